#include "app/main_window.hpp"

#include "app/collection.hpp"
#include "app/texts.hpp"
#include "platform/file_routines.hpp"

#include <utility>

namespace vexlor::app {

namespace {

// The open test of a chosen file: readable, and held open by no other program. The file is
// closed again before the analysis opens it.
bool opens_unshared(const std::string& path)
{
    platform::UnsharedFile file;
    return platform::open_unshared(path, file) == platform::OpenError::none;
}

} // namespace

void MainWindow::activate(const std::optional<std::string>& first_argument)
{
    if (m_activated) {
        return;
    }
    m_activated = true;
    m_view.focus_name_field();
    if (!take_command_line(first_argument)) {
        return;
    }
    // No open test on this path: every refusal of the command-line file, one that cannot be
    // opened included, is reported as not DivX.
    if (!show_file(m_command_line_path)) {
        m_view.show_message_box(k_not_divx_message);
        m_view.close_window();
    }
}

bool MainWindow::take_command_line(const std::optional<std::string>& first_argument)
{
    if (first_argument) {
        m_command_line_path = *first_argument;
        m_open_shown = false;
        m_view.show_open_button(false);
        return true;
    }
    m_open_shown = true;
    m_view.show_open_button(true);
    return false;
}

void MainWindow::open()
{
    m_view.focus_name_field();
    std::vector<std::string> chosen = m_view.choose_files();
    if (chosen.size() > 1) {
        m_view.open_collection(std::move(chosen));
    } else if (chosen.size() == 1) {
        try_file(chosen.front());
    }
}

void MainWindow::open_folder()
{
    m_view.focus_name_field();
    if (std::optional<std::string> chosen = m_view.choose_folder()) {
        m_view.open_collection({std::move(*chosen)});
    }
}

bool MainWindow::takes_drop(const std::vector<std::string>& paths) const
{
    return is_collection(paths) || (paths.size() == 1 && m_open_shown);
}

void MainWindow::drop(const std::vector<std::string>& paths)
{
    if (is_collection(paths)) {
        m_view.open_collection(paths);
        return;
    }
    if (paths.size() != 1 || !m_open_shown) {
        return;
    }
    m_view.focus_name_field();
    m_view.start_dialog_at(paths.front());
    try_file(paths.front());
}

void MainWindow::show_from_collection(const std::string& path)
{
    if (!m_activated) {
        m_activated = true;
        take_command_line(std::nullopt);
    }
    m_view.focus_name_field();
    m_view.start_dialog_at(path);
    try_file(path);
}

void MainWindow::try_file(const std::string& path)
{
    if (!opens_unshared(path)) {
        refuse(k_cannot_open_message);
        return;
    }
    if (!show_file(path)) {
        refuse(k_not_divx_message);
    }
}

bool MainWindow::show_file(const std::string& path)
{
    probe::Analysis analysis = probe::analyse_file(path);
    if (analysis.outcome != probe::Outcome::accepted) {
        return false;
    }
    for (const probe::Field field : probe::k_fill_order) {
        m_view.set_field(field, analysis.field(field));
    }
    m_report = std::move(analysis.report);
    return true;
}

void MainWindow::refuse(std::string_view message)
{
    m_view.show_message_box(message);
    // The texts stay: the fields go on showing the last accepted file.
    m_report.video_megabytes = 0.0F;
    m_report.audio_megabytes = 0.0F;
    m_report.average_rate = 0;
}

} // namespace vexlor::app
