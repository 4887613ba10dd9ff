// The four windows as the program creates them, with the message box, the open-file dialog and
// the modal display replaced by recorders, so that no test waits on a modal loop.
#pragma once

#include "platform/qt/command_line.hpp"
#include "platform/qt/key_state.hpp"
#include "tests/support/temp_dir.hpp"
#include "ui/history_window.hpp"
#include "ui/info_window.hpp"
#include "ui/main_window.hpp"
#include "ui/more_info_window.hpp"
#include "ui/windows.hpp"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace vexlor::test {

class WindowsFixture {
public:
    // The More info window's four texts at the moment it was shown.
    struct Shown {
        QDialog* window;
        QString caption;
        QStringList figures;
    };

    std::vector<std::string> messages;
    std::vector<Shown> shown;
    std::vector<std::string> dialog_starts;
    // What the dialog answers, one entry per run; nothing means Cancel.
    std::deque<std::optional<std::string>> dialog_answers;
    // The same for the folder dialog, and how often it ran.
    std::deque<std::optional<std::string>> folder_answers;
    int folder_dialogs = 0;
    TempDir folder;

    // Creates the windows for a run with the given arguments after the program's path.
    explicit WindowsFixture(const std::vector<std::string>& arguments = {})
    {
        std::vector<const char*> argv{"vexlor"};
        for (const std::string& argument : arguments) {
            argv.push_back(argument.c_str());
        }
        platform::keep_command_line(static_cast<int>(argv.size()), argv.data());
        ui::create_windows();
        ui::main_window->show_message = [this](std::string_view text) {
            messages.emplace_back(text);
        };
        ui::main_window->show_modal = [this](QDialog& window) {
            QStringList figures;
            if (&window == ui::more_info_window) {
                for (const QLineEdit* field : ui::more_info_window->fields()) {
                    figures << field->text();
                }
            }
            shown.push_back({&window, window.windowTitle(), figures});
        };
        ui::main_window->open_dialog.set_chooser([this](const std::string& start) {
            dialog_starts.push_back(start);
            std::vector<std::string> answer;
            if (!dialog_answers.empty()) {
                if (dialog_answers.front()) {
                    answer.push_back(*dialog_answers.front());
                }
                dialog_answers.pop_front();
            }
            return answer;
        });
        ui::main_window->open_dialog.set_folder_chooser([this](const std::string& /*start*/) {
            ++folder_dialogs;
            std::optional<std::string> answer;
            if (!folder_answers.empty()) {
                answer = folder_answers.front();
                folder_answers.pop_front();
            }
            return answer;
        });
    }

    ~WindowsFixture()
    {
        ui::destroy_windows();
        platform::keep_command_line(0, nullptr);
        // A test that left Escape held must not hand it to the next one.
        if (platform::escape_key_down()) {
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(qApp, &release);
        }
    }

    WindowsFixture(const WindowsFixture&) = delete;
    WindowsFixture& operator=(const WindowsFixture&) = delete;

    // A path inside the test's folder, as the file system spells it.
    [[nodiscard]] std::string path(const std::string& name) const { return folder.path(name); }

    // Writes `sample` at `name` in the test's folder and returns its path.
    std::string write(const std::string& name, const SampleAvi& sample = {}) const
    {
        return folder.write(name, sample);
    }

    // Chooses `path` in the open-file dialog.
    void open(const std::string& path)
    {
        dialog_answers.emplace_back(path);
        ui::main_window->open_clicked();
    }

    // The twelve fields' texts, by field number.
    [[nodiscard]] static QStringList field_texts()
    {
        QStringList texts;
        for (int number = 1; number <= 12; ++number) {
            texts << ui::main_window->field(number)->text();
        }
        return texts;
    }
};

// The sample film's texts of fields 1 to 12 for a file `name` in folder `folder`, whose
// size shows as `size`.
inline QStringList sample_film_fields(const QString& name, const QString& folder,
                                         const QString& size = QStringLiteral("700 mB"))
{
    return {
        QStringLiteral("DivX ;-) MPEG-4 Low-Motion"),
        QStringLiteral("640x272"),
        QStringLiteral("00:01:35:12"),
        QStringLiteral("25.00"),
        name,
        QStringLiteral("no"),
        folder,
        size,
        QStringLiteral("| ") + name + QStringLiteral(", ") + size +
            QStringLiteral(", no subtitles | DivX ;-) MPEG-4 Low-Motion, 640x272 pixels, "
                           "00:01:35:12 sec., 25.00 frames per sec. | MPEG Layer 3, 128 kbit, "
                           "48000 Hz, 2 (stereo) |"),
        QStringLiteral("MPEG Layer 3, 128 kbit"),
        QStringLiteral("48000 Hz"),
        QStringLiteral("2 (stereo)"),
    };
}

} // namespace vexlor::test
