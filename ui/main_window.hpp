// The main window: the column of read-only fields that an analysis fills, the Info, History,
// Open and More buttons, and the two ways a file reaches the analysis: the first command-line
// argument and the Open button (or a file dropped on the window). What happens to a file is
// decided by app::MainWindow; this window shows its answers.
#pragma once

#include "app/main_window.hpp"
#include "platform/qt/open_dialog.hpp"
#include "probe/analysis.hpp"
#include "ui/controls.hpp"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QToolButton;

namespace vexlor::ui {

class MainWindow : public QWidget, private app::MainWindowView {
public:
    MainWindow();

    QGroupBox* general_group;
    QLabel* name_label;
    EditField* name_field;
    QLabel* folder_label;
    EditField* folder_field;
    QLabel* file_size_label;
    EditField* file_size_field;
    QLabel* subtitles_label;
    EditField* subtitles_field;
    QGroupBox* video_group;
    QLabel* codec_label;
    EditField* codec_field;
    QLabel* video_size_label;
    EditField* video_size_field;
    QLabel* time_label;
    EditField* time_field;
    QLabel* fps_label;
    EditField* fps_field;
    QGroupBox* audio_group;
    QLabel* audio_codec_label;
    EditField* audio_codec_field;
    QLabel* sampling_rate_label;
    EditField* sampling_rate_field;
    QLabel* channels_label;
    EditField* channels_field;
    QGroupBox* other_group;
    QLabel* summary_label;
    EditField* summary_field;
    QToolButton* info_button;
    QToolButton* history_button;
    QToolButton* open_button;
    QToolButton* more_info_button;
    QFrame* panel;
    QLabel* panel_label;
    std::array<QLabel*, app::layout::k_greeting_labels.size()> greeting_labels{};
    platform::OpenFileDialog open_dialog;

    // The desktop services the handlers use, replaceable so that tests never wait on a modal
    // loop: the message box, and the modal display of a secondary window.
    std::function<void(std::string_view text)> show_message;
    std::function<void(QDialog& window)> show_modal;

    // Runs once per run of the program: later activations do nothing.
    void activate();
    void open_clicked();
    void open_folder_clicked();
    void info_clicked();
    void history_clicked();
    void more_info_clicked();

    // A file of a collection window, shown as a file chosen with Open, the window brought up.
    void show_from_collection(const std::string& path);

    // The field that shows `number`, the value of its probe::Field, 1 to 12.
    [[nodiscard]] EditField* field(int number) const;

    // The values of the last accepted file, as the More info window shows them.
    [[nodiscard]] const probe::Report& report() const { return m_app.report(); }

    // The first command-line argument once the first activation has taken it; any length.
    [[nodiscard]] const std::string& command_line_path() const { return m_app.command_line_path(); }

protected:
    bool event(QEvent* event) override;
    // Centres the window on the screen when it first appears, and again once its frame is known.
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The buttons' keys, from a field that has the focus or from the window itself.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Runs the button that `event`'s key stands for, if any; returns whether it did.
    bool run_key(const QKeyEvent& event);

    void build_controls();
    void centre_on_screen();

    void set_field(probe::Field field, std::string_view text) override;
    void show_message_box(std::string_view text) override;
    std::vector<std::string> choose_files() override;
    void start_dialog_at(const std::string& path) override;
    std::optional<std::string> choose_folder() override;
    void open_collection(std::vector<std::string> paths) override;
    void show_open_button(bool shown) override;
    void focus_name_field() override;
    void close_window() override;

    app::MainWindow m_app{*this};
    bool m_painted = false;
    bool m_placed = false;
    bool m_placed_with_frame = false;
};

// The program's main window while the windows exist.
extern MainWindow* main_window;

} // namespace vexlor::ui
