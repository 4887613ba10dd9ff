// The pieces the four windows are built from: text controls that report typed characters to a
// handler, the Escape rule that handler runs, the windows' font and colours, and the base of
// the three windows that are only ever shown modally.
#pragma once

#include "app/layout.hpp"

#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QRect>
#include <QTextEdit>

#include <functional>
#include <span>
#include <string_view>

class QKeyEvent;
class QLabel;

namespace vexlor::ui {

// Receives the control that had the key and the typed character; the character may be changed
// before the control sees it, though no handler here does.
using KeyPressHandler = std::function<void(QWidget* sender, QChar& key)>;

// Whether a key press types a character: letters, digits, Escape, Enter, Backspace and control
// combinations do; Shift, arrows and function keys alone do not.
bool types_character(const QKeyEvent& event);

// The character a key press types; Escape where the platform gives no text for it.
QChar typed_character(const QKeyEvent& event);

// The one key handler of the windows: closes the window of `sender` when the Escape rule says so
// for the character `key`, with the Escape key's state as of the key event being handled. Every
// text control that carries the rule runs it, so Escape, or any character typed while Escape is
// held, closes the window whose control has the focus.
void close_on_escape(QWidget* sender, QChar& key);

// A one-line text control whose typed characters go to `on_key_press` first. Its text sits at
// the top of the frame, where the design's edit controls draw it: the main window's fields are
// 21 pixels high but stand 16 apart, so each covers the bottom of the one above, and a line
// centred as Qt centres it would lose its descenders and underscores there.
class EditField : public QLineEdit {
public:
    explicit EditField(QWidget* parent);
    KeyPressHandler on_key_press;

    // The width a text may take and still show whole, with its start in view as these fields
    // show it.
    [[nodiscard]] int text_room() const;

    // Shows `text` from its start. A text wider than the field is also its tooltip, the one way
    // to read the whole of it without scrolling a read-only field; a text that fits has none.
    void show_text(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Keeps the start of the text in view when the focus selects all of it: the start is what
    // tells a figure or a path apart.
    void focusInEvent(QFocusEvent* event) override;
};

// A multi-line text control whose typed characters go to `on_key_press` first. Tab moves the
// focus on rather than typing a tab.
class MemoField : public QTextEdit {
public:
    explicit MemoField(QWidget* parent);
    KeyPressHandler on_key_press;

    // Keeps the text at least `margin` pixels off the frame and shows only whole lines: the
    // room below the last line that would show whole is left empty, and the scroll bar steps a
    // line at a time, so that no step, page or end of the text leaves a line cut across. Run
    // once the memo has its font and place.
    void show_whole_lines(int margin);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A group box drawn the classic way: an etched frame whose top line runs through the middle of
// the caption. Qt's own styles put the caption above the frame, where it would cover the
// first row of controls at their stored places.
class GroupFrame : public QGroupBox {
public:
    GroupFrame(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A stored place of the shared layout as Qt takes it, and back.
constexpr QRect to_qrect(const app::layout::Rect& place)
{
    return QRect(place.x, place.y, place.width, place.height);
}
constexpr app::layout::Rect to_rect(const QRect& place)
{
    return {place.x(), place.y(), place.width(), place.height()};
}

// A text of the shared layout as Qt takes it.
inline QString to_qstring(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A label at its stored place; fit_window_font later grows it to its text.
QLabel* make_label(QWidget* parent, const char* text, const QRect& place);

// An empty read-only one-line field at its stored place.
EditField* make_read_only_field(QWidget* parent, const QRect& place);

// The windows' font: Arial's metrics with characters 11 pixels high, chosen by name (Liberation
// Sans, which the package depends on, or Arial or Arimo). The control geometry is in pixels
// measured with such a font, so the size is in pixels too, whatever the screen's dpi. Where none
// of the three is installed, the desktop's sans serif stands in.
QFont window_font();

// Sets the windows' font on `window` at the largest pixel size, from 11 down to 8, at which every
// label and button caption of the window shows whole in the room its place leaves and
// `also_fits` holds. With an Arial-metric font that is 11; a wider face that stands in gets a
// smaller size rather than texts cut off at the next control. Each label then grows to hold its
// text. Run once the window's controls are in place.
void fit_window_font(QWidget& window, const std::function<bool(const QFont&)>& also_fits = {});

// The colours the windows name. Fixed ones are given as they are; the system ones follow the
// desktop's palette.
namespace colours {
inline constexpr QRgb silver = app::layout::k_silver;
QColor button_face();
// The grey of disabled text, darkened (or lightened) where it is too faint to read on the
// button face, as a light palette's disabled grey is, and further where `text` drawn in `font`
// would still show no glyph pixel that reads: small glyphs come out lighter than their pen.
QColor note_text(const QFont& font, const QString& text);
} // namespace colours

// A read-only text control on the button-face background, as the secondary windows show texts.
void show_as_read_only_text(QWidget& control);

// A read-only memo at `place` showing `lines`, one entry per line, on the button-face colour;
// `vertical_scroll` keeps a vertical scroll bar, the horizontal one is never shown.
MemoField* make_memo(QWidget* parent, const QRect& place, std::span<const std::string_view> lines,
                     bool vertical_scroll);

// Sets `widget`'s text colour, leaving the rest of its font and palette as they are.
void set_text_colour(QWidget& widget, const QColor& colour);

// Base of the Info, History and More info windows: a tool window of a fixed size that blocks the
// rest of the program while shown, opens at its stored screen place with a caret at the start of
// its first field, and is closed only by its close box or by its own Escape rule. Escape is no
// cancel key here: in a control without the rule it does nothing.
class SecondaryWindow : public QDialog {
public:
    // `outer` is the stored place and outer size on the screen.
    SecondaryWindow(std::string_view caption, const app::layout::Rect& outer);

    void setVisible(bool visible) override;

protected:
    // The control that has the focus each time the window opens.
    void set_first_control(QWidget* control) { m_first_control = control; }

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* m_first_control = nullptr;
};

} // namespace vexlor::ui
