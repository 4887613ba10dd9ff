#include "ui/controls.hpp"

#include "app/colours.hpp"
#include "app/escape_rule.hpp"
#include "app/font_fit.hpp"
#include "platform/qt/key_state.hpp"
#include "ui/application.hpp"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextDocument>
#include <QToolButton>
#include <QtMath>

#include <algorithm>
#include <vector>

namespace vexlor::ui {

namespace {

// The frame of a resizable tool window on the system the window sizes were designed on: a
// four-pixel sizing border round a caption bar of sixteen. The stored sizes include it.
constexpr int k_design_border = 4;
constexpr int k_design_caption = 16;

// The line the design font needs: the stored height of a label.
constexpr int k_design_line_height = 13;

// Qt's line edit starts its text this many pixels inside its contents.
constexpr int k_line_edit_margin = 2;

// The width a label's text may take among the controls of its container, its line as high as
// the font's.
int label_room(const QLabel& label, int line_height)
{
    std::vector<app::layout::Rect> places;
    for (const QObject* object : label.parentWidget()->children()) {
        if (const auto* other = qobject_cast<const QWidget*>(object); other != nullptr) {
            places.push_back(to_rect(other->geometry()));
        }
    }
    return app::label_room(to_rect(label.geometry()), places, line_height,
                           label.parentWidget()->width());
}

// Grows `label` to the ink of its text in its font, which a label would clip at its edges.
void hold_text(QLabel& label)
{
    const QFontMetrics metrics(label.font());
    const int width = std::max(metrics.horizontalAdvance(label.text()),
                               metrics.boundingRect(label.text()).right() + 1);
    label.resize(std::max(label.width(), width), std::max(label.height(), metrics.height()));
}

// Whether every label and button caption of `window` shows whole in `font`.
bool captions_fit(const QWidget& window, const QFont& font)
{
    const QFontMetrics metrics(font);
    if (metrics.height() > k_design_line_height) {
        return false;
    }
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (metrics.horizontalAdvance(label->text()) > label_room(*label, metrics.height())) {
            return false;
        }
    }
    for (const QToolButton* button : window.findChildren<QToolButton*>()) {
        if (metrics.horizontalAdvance(button->text()) > app::button_caption_room(button->width())) {
            return false;
        }
    }
    return true;
}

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

void close_on_escape(QWidget* sender, QChar& key)
{
    if (app::escape_closes(key.unicode(), platform::escape_key_down())) {
        sender->window()->close();
    }
}

EditField::EditField(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

int EditField::text_room() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    return contents.marginsRemoved(textMargins()).width() - k_line_edit_margin;
}

void EditField::show_text(const QString& text)
{
    setText(text);
    setCursorPosition(0);
    const bool fits = fontMetrics().horizontalAdvance(text) <= text_room();
    setToolTip(fits ? QString() : text);
}

void EditField::keyPressEvent(QKeyEvent* event)
{
    if (on_key_press && types_character(*event)) {
        QChar key = typed_character(*event);
        run_handler([&] { on_key_press(this, key); });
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

void MemoField::show_whole_lines(int margin)
{
    // The style's frame, which decides the room inside it.
    ensurePolished();
    // The margin goes round the viewport instead of inside the document, so that the text's
    // lines, and so the scroll bar's every stop, fall on whole multiples of a line.
    document()->setDocumentMargin(0);
    // The height the document gives a line in the memo's font, from a line laid out alone.
    QTextDocument one_line;
    one_line.setDocumentMargin(0);
    one_line.setDefaultFont(font());
    one_line.setPlainText(QStringLiteral("X"));
    const int line = std::max(qCeil(one_line.size().height()), 1);
    const int room = contentsRect().height() - 2 * margin;
    setViewportMargins(margin, margin, margin, margin + room % line);
    verticalScrollBar()->setSingleStep(line);
}

void MemoField::keyPressEvent(QKeyEvent* event)
{
    if (on_key_press && types_character(*event)) {
        QChar key = typed_character(*event);
        run_handler([&] { on_key_press(this, key); });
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
    label->setGeometry(place);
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
    // By name, Liberation Sans first, so that the window looks the same wherever the package's
    // font is installed; Arial and Arimo have the same metrics.
    font.setFamilies(
        {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("Arimo")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(app::k_design_pixel_size);
    return font;
}

void fit_window_font(QWidget& window, const std::function<bool(const QFont&)>& also_fits)
{
    QFont font = window_font();
    const int pixel_size = app::fitting_pixel_size(
        app::k_design_pixel_size, app::k_smallest_pixel_size, [&](int tried) {
            font.setPixelSize(tried);
            return captions_fit(window, font) && (!also_fits || also_fits(font));
        });
    font.setPixelSize(pixel_size);
    window.setFont(font);
    for (QLabel* label : window.findChildren<QLabel*>()) {
        hold_text(*label);
    }
}

namespace colours {

QColor button_face() { return QApplication::palette().color(QPalette::Active, QPalette::Window); }

QColor note_text(const QFont& font, const QString& text)
{
    const QColor grey = QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
    const QRgb face = button_face().rgb() & 0xFFFFFF;
    const QFontMetrics metrics(font);
    QImage drawn(metrics.horizontalAdvance(text) + 4, metrics.height() + 4, QImage::Format_RGB32);
    // The text drawn as a label draws it, and the pixel of most contrast with the face.
    const auto strongest_drawn = [&](app::layout::Rgb pen) {
        drawn.fill(face);
        {
            QPainter painter(&drawn);
            painter.setFont(font);
            painter.setPen(QColor::fromRgb(pen));
            // On a whole pixel, as a label places its text: a centred text may fall between
            // rows and be smoothed otherwise.
            painter.drawText(QPoint(2, 2 + metrics.ascent()), text);
        }
        app::layout::Rgb strongest = face;
        double strongest_ratio = 1.0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const app::layout::Rgb pixel = drawn.pixel(x, y) & 0xFFFFFF;
                const double ratio = app::contrast_ratio(pixel, face);
                if (ratio > strongest_ratio) {
                    strongest = pixel;
                    strongest_ratio = ratio;
                }
            }
        }
        return strongest;
    };
    return QColor::fromRgb(app::readable_when_drawn(grey.rgb() & 0xFFFFFF, face, strongest_drawn));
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

// A caption with a close box and nothing else: the controls stand at fixed places, so a window
// manager would otherwise offer to maximize the window, and squeeze its caption for the button.
constexpr Qt::WindowFlags k_secondary_window_flags =
    Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

SecondaryWindow::SecondaryWindow(std::string_view caption, const app::layout::Rect& outer)
    : QDialog(nullptr, k_secondary_window_flags)
{
    setWindowTitle(to_qstring(caption));
    setFont(window_font());
    setWindowModality(Qt::ApplicationModal);
    setSizeGripEnabled(false);
    // A stored place: moving before the first show also keeps the window from being centred.
    move(outer.x, outer.y);
    // A window manager offers to maximize any window that can be resized.
    setFixedSize(outer.width - 2 * k_design_border,
                 outer.height - 2 * k_design_border - k_design_caption);
}

void SecondaryWindow::setVisible(bool visible)
{
    QDialog::setVisible(visible);
    // A dialog hands its first field the focus as a Tab would, which selects the whole text;
    // the window opens with a caret at the start instead, as a field given the focus does.
    if (auto* field = qobject_cast<QLineEdit*>(m_first_control); visible && field != nullptr) {
        field->deselect();
        field->setCursorPosition(0);
    }
}

void SecondaryWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_first_control != nullptr) {
        m_first_control->setFocus(Qt::OtherFocusReason);
    }
}

void SecondaryWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace vexlor::ui
