#include "ui/controls.hpp"

#include "app/escape_rule.hpp"
#include "platform/qt/key_state.hpp"

#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <QStringList>
#include <QTextDocument>

#include <algorithm>

namespace vexlor::ui {

namespace {

// The frame of a resizable tool window on the system the window sizes were designed on: a
// four-pixel sizing border round a caption bar of sixteen. The stored sizes include it.
constexpr int k_design_border = 4;
constexpr int k_design_caption = 16;

} // namespace

bool types_character(const QKeyEvent& event)
{
    // Escape types a character everywhere, even where the platform leaves its text empty.
    return !event.text().isEmpty() || event.key() == Qt::Key_Escape;
}

QChar typed_character(const QKeyEvent& event)
{
    const QString text = event.text();
    return text.isEmpty() ? QChar(0x1B) : text.front();
}

void close_on_escape(QWidget* form, QChar typed)
{
    if (app::escape_closes(typed.unicode(), platform::escape_key_down())) {
        form->close();
    }
}

void EditField::keyPressEvent(QKeyEvent* event)
{
    if (on_key_press && types_character(*event)) {
        QChar key = typed_character(*event);
        on_key_press(this, key);
    }
    QLineEdit::keyPressEvent(event);
}

void EditField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    const auto length = static_cast<int>(text().size());
    if (length > 0 && selectedText().size() == length) {
        setSelection(length, -length);
    }
}

MemoField::MemoField(QWidget* parent) : QTextEdit(parent)
{
    setTabChangesFocus(true);
    setAcceptRichText(false);
    // A narrow margin, as the lines were written to fit the memo's width.
    document()->setDocumentMargin(1);
}

void MemoField::keyPressEvent(QKeyEvent* event)
{
    if (on_key_press && types_character(*event)) {
        QChar key = typed_character(*event);
        on_key_press(this, key);
    }
    QTextEdit::keyPressEvent(event);
}

void GroupFrame::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const QRect frame = rect().adjusted(0, metrics.height() / 2, -1, -1);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.adjusted(1, 1, 0, 0));

    const QString caption = title();
    const QRect caption_place(8, 0, metrics.horizontalAdvance(caption) + 2, metrics.height());
    painter.fillRect(caption_place, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(caption_place, Qt::AlignCenter, caption);
}

QLabel* make_label(QWidget* parent, const char* text, const QRect& place)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QSize needed = label->sizeHint();
    label->setGeometry(place.x(), place.y(), std::max(place.width(), needed.width()),
                       std::max(place.height(), needed.height()));
    return label;
}

EditField* make_read_only_field(QWidget* parent, const QRect& place)
{
    auto* field = new EditField(parent);
    field->setGeometry(place);
    field->setReadOnly(true);
    return field;
}

QFont window_font()
{
    QFont font;
    // The first one present wins; the narrow ones first, as the labels were measured with a
    // narrow face and must not run into the fields beside them.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica"),
                      QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

namespace colours {

QColor button_face() { return QApplication::palette().color(QPalette::Active, QPalette::Window); }

QColor gray_text()
{
    // Halfway between the text and its background: readable, and plainly a side remark.
    const QPalette palette = QApplication::palette();
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    const QColor back = palette.color(QPalette::Active, QPalette::Window);
    return QColor((text.red() + back.red()) / 2, (text.green() + back.green()) / 2,
                  (text.blue() + back.blue()) / 2);
}

} // namespace colours

void show_as_read_only_text(QWidget& control)
{
    QPalette palette = control.palette();
    palette.setColor(QPalette::Base, colours::button_face());
    control.setPalette(palette);
}

MemoField* make_memo(QWidget* parent, const QRect& place, std::span<const std::string_view> lines,
                     bool vertical_scroll)
{
    auto* memo = new MemoField(parent);
    memo->setGeometry(place);
    memo->setReadOnly(true);
    memo->setVerticalScrollBarPolicy(vertical_scroll ? Qt::ScrollBarAlwaysOn
                                                     : Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    show_as_read_only_text(*memo);
    QStringList text;
    for (const std::string_view line : lines) {
        text << QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    }
    memo->setPlainText(text.join(QLatin1Char('\n')));
    return memo;
}

void set_text_colour(QWidget& widget, const QColor& colour)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget.setPalette(palette);
}

ModalForm::ModalForm(const QString& caption, const QRect& outer) : QDialog(nullptr, Qt::Tool)
{
    setWindowTitle(caption);
    setFont(window_font());
    setWindowModality(Qt::ApplicationModal);
    setSizeGripEnabled(false);
    // A stored place: moving before the first show also keeps the window from being centred.
    move(outer.topLeft());
    resize(outer.width() - 2 * k_design_border,
           outer.height() - 2 * k_design_border - k_design_caption);
}

void ModalForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_first_control != nullptr) {
        m_first_control->setFocus(Qt::OtherFocusReason);
    }
}

void ModalForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace vexlor::ui
