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

class QDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QToolButton;

namespace vexlor::ui {

class TForm1 : public QWidget, private app::MainWindowView {
public:
    TForm1();

    QGroupBox* GroupBox2;
    QLabel* Label5;
    EditField* Edit5;
    QLabel* Label6;
    EditField* Edit7;
    QLabel* Label3;
    EditField* Edit8;
    QLabel* Label12;
    EditField* Edit6;
    QGroupBox* GroupBox1;
    QLabel* Label4;
    EditField* Edit1;
    QLabel* Label1;
    EditField* Edit2;
    QLabel* Label2;
    EditField* Edit3;
    QLabel* Label8;
    EditField* Edit4;
    QGroupBox* GroupBox3;
    QLabel* Label7;
    EditField* Edit10;
    QLabel* Label9;
    EditField* Edit11;
    QLabel* Label10;
    EditField* Edit12;
    QGroupBox* GroupBox4;
    QLabel* Label15;
    EditField* Edit9;
    QToolButton* Info;
    QToolButton* SpeedButton1;
    QToolButton* Open;
    QToolButton* SpeedButton2;
    QFrame* Panel1;
    QLabel* Label11;
    QLabel* Label13;
    QLabel* Label14;
    QLabel* Label16;
    platform::OpenFileDialog OpenDialog1;

    // The desktop services the handlers use, replaceable so that tests never wait on a modal
    // loop: the message box, and the modal display of a secondary window.
    std::function<void(std::string_view text)> show_message;
    std::function<void(QDialog& form)> show_modal;

    // Runs once per run of the program: later activations do nothing.
    void FormActivate();
    void OpenClick();
    void InfoClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void Edit1KeyPress(QWidget* sender, QChar& key);
    void Edit2KeyPress(QWidget* sender, QChar& key);
    void Edit3KeyPress(QWidget* sender, QChar& key);
    void Edit4KeyPress(QWidget* sender, QChar& key);
    void Edit5KeyPress(QWidget* sender, QChar& key);
    void Edit6KeyPress(QWidget* sender, QChar& key);
    void Edit7KeyPress(QWidget* sender, QChar& key);
    void Edit8KeyPress(QWidget* sender, QChar& key);
    void Edit9KeyPress(QWidget* sender, QChar& key);
    void Edit10KeyPress(QWidget* sender, QChar& key);
    void Edit11KeyPress(QWidget* sender, QChar& key);
    void Edit12KeyPress(QWidget* sender, QChar& key);

    // The edit field with the given designer number, 1 to 12.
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

private:
    void build_controls();
    void centre_on_screen();

    void set_field(probe::Field field, std::string_view text) override;
    void show_message_box(std::string_view text) override;
    std::optional<std::string> choose_file() override;
    void start_dialog_at(const std::string& path) override;
    void show_open_button(bool shown) override;
    void focus_name_field() override;
    void close_window() override;

    std::array<EditField*, probe::k_field_count> m_fields{};
    app::MainWindow m_app{*this};
    bool m_painted = false;
    bool m_placed = false;
    bool m_placed_with_frame = false;
};

extern TForm1* Form1;

} // namespace vexlor::ui
