/*
 * Converts UTF-8 text into a box and runs it modally, so that the caller waits inside exec() while
 * events are still handled.
 */
#include "platform/qt/message_box.hpp"

#include <QMessageBox>
#include <QString>

namespace vexlor::platform {

std::unique_ptr<QMessageBox> make_message_box(std::string_view text)
{
    auto box = std::make_unique<QMessageBox>(
        QMessageBox::NoIcon, QStringLiteral("Info"),
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QMessageBox::Ok);
    // Qt's default text format guesses whether a text is markup, so plain text has to be set
    // explicitly.
    box->setTextFormat(Qt::PlainText);
    return box;
}

void show_message(std::string_view text) { make_message_box(text)->exec(); }

} // namespace vexlor::platform
