// The open dialogs of the main window, for files and for a folder, and the dialog that names
// the file a collection is exported to. One object serves the whole run, so every run of the
// dialog starts at the file chosen the time before.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QFileDialog;
class QString;
class QWidget;

namespace vexlor::platform {

class OpenFileDialog {
public:
    // The modal part: given the file name to start with (empty at first), returns the paths the
    // user chose, or none when the user cancelled. Tests put their own in place.
    using Chooser = std::function<std::vector<std::string>(const std::string& initial)>;
    // The same for a folder: nothing when the user cancelled.
    using FolderChooser = std::function<std::optional<std::string>(const std::string& initial)>;

    // `owner` is the window the dialog stays above.
    explicit OpenFileDialog(QWidget* owner);
    OpenFileDialog(const OpenFileDialog&) = delete;
    OpenFileDialog& operator=(const OpenFileDialog&) = delete;

    // Runs the dialog; true when the user chose one file or several, which files() then holds
    // and the first of which file_name() is. A cancel leaves the previous file name.
    bool execute();
    [[nodiscard]] const std::vector<std::string>& files() const { return m_files; }

    // Runs the folder dialog, which starts in the folder of the last file; nothing when the
    // user cancelled.
    std::optional<std::string> execute_for_folder();

    // The full path as the file system spells it: raw bytes, never cut.
    [[nodiscard]] const std::string& file_name() const { return m_file_name; }
    void set_file_name(std::string path) { m_file_name = std::move(path); }

    void set_chooser(Chooser chooser) { m_chooser = std::move(chooser); }
    void set_folder_chooser(FolderChooser chooser) { m_folder_chooser = std::move(chooser); }

private:
    QWidget* m_owner;
    std::string m_file_name;
    std::vector<std::string> m_files;
    Chooser m_chooser;
    FolderChooser m_folder_chooser;
};

// The path as the file system spells it, for a path given as text by the dialog or a drop. A
// name whose bytes are not UTF-8 arrives there with replacement characters, and encoding those
// back gives other bytes, so such a name is looked up among its folder's entries; it is kept as
// given when none of them, or more than one, reads the same.
std::string file_system_path(const QString& path);

// The dialog as the default chooser shows it, not yet shown: one filter entry,
// "DivX file (*.avi *.divx)", one existing file or several, and `initial` preselected with its
// folder open. It is Qt's own dialog on every desktop and keeps no settings, so that running it
// writes nothing.
std::unique_ptr<QFileDialog> make_open_file_dialog(QWidget* owner, const std::string& initial);

// The folder dialog, made the same way: existing folders only, starting at `initial`.
std::unique_ptr<QFileDialog> make_open_folder_dialog(QWidget* owner, const std::string& initial);

// Asks where to save a file of the kind `filter` names ("CSV file (*.csv)"), starting at
// `initial`; the path as the file system spells it, or nothing when the user cancelled.
std::optional<std::string> choose_save_path(QWidget* owner, const std::string& initial,
                                            const QString& filter);

} // namespace vexlor::platform
