// What the main window decides: start-up with or without a file, Open and dropped files with
// their messages, and the figures kept for More info. A view (a Qt widget, a Win32 window)
// implements MainWindowView, hands its events to a MainWindow and draws what it is told.
#pragma once

#include "app/keys.hpp"
#include "probe/analysis.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexlor::app {

// What the main window's view provides. The field texts arrive through set_field: UTF-8, except
// the name and the folder, which are the path's own bytes in the file system's encoding.
class MainWindowView {
public:
    virtual void set_field(probe::Field field, std::string_view text) = 0;

    // A message box of its own, tied to no window: caption "Info", an OK button, no icon.
    // Returns once the user has dismissed it.
    virtual void show_message_box(std::string_view text) = 0;

    // Runs the open-file dialog, which starts at the file it last chose or was given by
    // start_dialog_at and takes one file or several. Returns the chosen paths as the file system
    // spells them, or none when the user cancelled, which leaves the dialog's file as it was.
    virtual std::vector<std::string> choose_files() = 0;
    virtual void start_dialog_at(const std::string& path) = 0;
    // Runs the dialog that chooses a folder; nothing when the user cancelled.
    virtual std::optional<std::string> choose_folder() = 0;

    // Opens a collection window on `paths`, a folder or several files, beside this window.
    virtual void open_collection(std::vector<std::string> paths) = 0;

    virtual void show_open_button(bool shown) = 0;
    virtual void focus_name_field() = 0;

    // Closes the main window, which ends the program.
    virtual void close_window() = 0;

protected:
    ~MainWindowView() = default;
};

class MainWindow {
public:
    // `view` must outlive the MainWindow; nothing is asked of it until the first event.
    explicit MainWindow(MainWindowView& view) : m_view(view) {}
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // The window became the active one. Only the first activation of a run does anything: the
    // focus goes to the Name field and the command line is taken; a file given there is analysed
    // at once, and if it is refused the user is told it is not DivX and the window closes.
    // `first_argument` is the first argument after the program's own path, or nothing when
    // there is none.
    void activate(const std::optional<std::string>& first_argument);

    // The Open button: runs the dialog and tries the chosen file; several files chosen open a
    // collection window. A cancel changes nothing.
    void open();
    // Open's folder: runs the folder dialog and opens a collection window on the chosen folder.
    void open_folder();

    // Whether what is dropped on the window is taken: one file only while Open is shown, as a
    // run started on a file shows that file alone; a folder or several files always, for a
    // collection window of their own.
    [[nodiscard]] bool takes_drop(const std::vector<std::string>& paths) const;

    // What `key` pressed with `modifiers` does in the main window, by the rule of app/keys.hpp
    // with Open as it is now shown or hidden; the view then runs it as the button's click.
    [[nodiscard]] std::optional<KeyAction> key_action(Key key, unsigned modifiers) const
    {
        return app::key_action(key, modifiers, m_open_shown);
    }

    // Files or folders dropped on the window: a folder or several files open a collection
    // window; one file is tried as one chosen with Open, and the dialog then starts at it.
    void drop(const std::vector<std::string>& paths);

    // A file of a collection window, shown here as a file chosen with Open is. A window that has
    // shown nothing yet starts as one started without a file, with Open shown.
    void show_from_collection(const std::string& path);

    // The values of the last accepted file, with the figures at 0 after a failed Open; what the
    // More info window shows.
    [[nodiscard]] const probe::Report& report() const { return m_report; }

    // The first command-line argument once the first activation has taken it; any length.
    [[nodiscard]] const std::string& command_line_path() const { return m_command_line_path; }

    // Whether the first activation has come, after which activate does nothing.
    [[nodiscard]] bool activated() const { return m_activated; }

private:
    // With a first argument, keeps it as the command-line path, hides Open for the rest of the
    // run and returns true. Without one, shows Open and returns false.
    bool take_command_line(const std::optional<std::string>& first_argument);

    // The open test with no sharing, then the analysis. Either refusal leaves the fields and the
    // converter text of the last accepted file and sets the three figures to 0.
    void try_file(const std::string& path);
    void refuse(std::string_view message);
    // Analyses the file; an accepted one fills the fields and becomes what More info shows.
    bool show_file(const std::string& path);

    MainWindowView& m_view;
    probe::Report m_report;
    std::string m_command_line_path;
    bool m_activated = false;
    // As the window is stored: Open shows until the command line is taken.
    bool m_open_shown = true;
};

} // namespace vexlor::app
