#include "platform/qt/open_dialog.hpp"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <filesystem>
#include <system_error>

namespace vexlor::platform {

namespace {

std::vector<std::string> run_dialog(QFileDialog& dialog)
{
    std::vector<std::string> paths;
    if (dialog.exec() == QDialog::Accepted) {
        for (const QString& chosen : dialog.selectedFiles()) {
            paths.push_back(file_system_path(chosen));
        }
    }
    return paths;
}

// Qt's dialogs as Vexlor shows them: Qt's own everywhere, keeping no settings.
void keep_dialogs_from_writing()
{
    // Vexlor writes no file it is not asked to. Qt's dialog loads the history and folders that
    // all Qt programs share from the user's settings as it is made, and saves them as it is
    // destroyed, through a QSettings that always takes the native format, so no format of ours
    // can stand in. The user's settings are placed under /dev/null instead, where no folder can
    // be made: there is nothing to load, and the save gives up before it opens a file.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
    // Qt's own dialog on every desktop: the GTK chooser that GNOME's theme puts in its place
    // keeps its window size in dconf and makes folders in the home folder. It is chosen as the
    // dialog is made, so a dialog option set afterwards comes too late.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

QString decoded(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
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
    : m_owner(owner), m_chooser([this](const std::string& initial) {
          return run_dialog(*make_open_file_dialog(m_owner, initial));
      }),
      m_folder_chooser([this](const std::string& initial) -> std::optional<std::string> {
          std::vector<std::string> chosen = run_dialog(*make_open_folder_dialog(m_owner, initial));
          if (chosen.empty()) {
              return std::nullopt;
          }
          return std::move(chosen.front());
      })
{}

bool OpenFileDialog::execute()
{
    std::vector<std::string> chosen = m_chooser(m_file_name);
    if (chosen.empty()) {
        return false;
    }
    m_files = std::move(chosen);
    m_file_name = m_files.front();
    return true;
}

std::optional<std::string> OpenFileDialog::execute_for_folder()
{
    return m_folder_chooser(m_file_name);
}

std::unique_ptr<QFileDialog> make_open_file_dialog(QWidget* owner, const std::string& initial)
{
    keep_dialogs_from_writing();
    auto dialog = std::make_unique<QFileDialog>(owner);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Several files open a collection; a typed name must then be there, as Qt's dialog cannot
    // take both several files and names that are not there.
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setNameFilter(QStringLiteral("DivX file (*.avi *.divx)"));
    if (!initial.empty()) {
        dialog->selectFile(decoded(initial));
    }
    return dialog;
}

std::unique_ptr<QFileDialog> make_open_folder_dialog(QWidget* owner, const std::string& initial)
{
    keep_dialogs_from_writing();
    auto dialog = std::make_unique<QFileDialog>(owner);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setWindowTitle(QStringLiteral("Open folder"));
    if (!initial.empty()) {
        dialog->setDirectory(QFileInfo(decoded(initial)).absolutePath());
    }
    return dialog;
}

std::optional<std::string> choose_save_path(QWidget* owner, const std::string& initial,
                                            const QString& filter)
{
    keep_dialogs_from_writing();
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    if (!initial.empty()) {
        dialog.selectFile(decoded(initial));
    }
    std::vector<std::string> chosen = run_dialog(dialog);
    if (chosen.empty()) {
        return std::nullopt;
    }
    return std::move(chosen.front());
}

} // namespace vexlor::platform
