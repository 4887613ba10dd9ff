#include "platform/qt/open_dialog.hpp"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QSettings>
#include <QStringList>

#include <filesystem>
#include <system_error>

namespace vexlor::platform {

namespace {

std::optional<std::string> run_file_dialog(QWidget* owner, const std::string& initial)
{
    const std::unique_ptr<QFileDialog> dialog = make_open_file_dialog(owner, initial);
    if (dialog->exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return file_system_path(chosen.constFirst());
}

} // namespace

std::string file_system_path(const QString& path)
{
    std::string encoded = QFile::encodeName(path).toStdString();
    if (!path.contains(QChar::ReplacementCharacter)) {
        return encoded;
    }
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(encoded, error))) {
        // The name really holds the replacement character.
        return encoded;
    }
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        return encoded;
    }
    const QString name = path.mid(slash + 1);
    // The folder's own name may have lost its bytes as well.
    const std::string folder = slash == 0 ? std::string() : file_system_path(path.left(slash));
    std::optional<std::string> found;
    std::filesystem::directory_iterator entry(folder.empty() ? "/" : folder, error);
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const std::string candidate = entry->path().filename().native();
        if (QFile::decodeName(QByteArray::fromStdString(candidate)) != name) {
            continue;
        }
        if (found) {
            // Two names that read alike: which one was meant cannot be told.
            return encoded;
        }
        found = candidate;
    }
    return found ? folder + "/" + *found : encoded;
}

OpenFileDialog::OpenFileDialog(QWidget* owner)
    : m_owner(owner),
      m_chooser([this](const std::string& initial) { return run_file_dialog(m_owner, initial); })
{}

bool OpenFileDialog::execute()
{
    std::optional<std::string> chosen = m_chooser(m_file_name);
    if (!chosen) {
        return false;
    }
    m_file_name = std::move(*chosen);
    return true;
}

std::unique_ptr<QFileDialog> make_open_file_dialog(QWidget* owner, const std::string& initial)
{
    // Vexlor writes no file. Qt's dialog loads the history and folders that all Qt programs
    // share from the user's settings as it is made, and saves them as it is destroyed, through
    // a QSettings that always takes the native format, so no format of ours can stand in. The
    // user's settings are placed under /dev/null instead, where no folder can be made: there
    // is nothing to load, and the save gives up before it opens a file.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
    // Qt's own dialog on every desktop: the GTK chooser that GNOME's theme puts in its place
    // keeps its window size in dconf and makes folders in the home folder. It is chosen as the
    // dialog is made, so a dialog option set afterwards comes too late.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    auto dialog = std::make_unique<QFileDialog>(owner);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Any name may be typed, as in the dialogs this program's users know; a file that is not
    // there is reported by the open test that follows.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("DivX file (*.avi *.divx)"));
    if (!initial.empty()) {
        dialog->selectFile(QFile::decodeName(QByteArray::fromStdString(initial)));
    }
    return dialog;
}

} // namespace vexlor::platform
