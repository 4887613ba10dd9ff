// The pieces the four windows are built from: text controls that report typed characters to a
// handler, the Escape rule those handlers run, the windows' font and colours, and the base of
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

// Closes `form` when the Escape rule says so for the character `typed`, with the Escape key's
// state as of the key event being handled. Every window's key handlers run it, so Escape, or
// any character typed while Escape is held, closes the window whose control has the focus.
void close_on_escape(QWidget* form, QChar typed);

// A one-line text control whose typed characters go to `on_key_press` first.
class EditField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    KeyPressHandler on_key_press;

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

// A stored place of the shared layout as Qt takes it.
constexpr QRect to_qrect(const app::layout::Rect& place)
{
    return QRect(place.x, place.y, place.width, place.height);
}

// A label at its stored place. Labels size themselves to their text, so a font larger than the
// one the layout was measured with grows the label rather than cutting its text.
QLabel* make_label(QWidget* parent, const char* text, const QRect& place);

// An empty read-only one-line field at its stored place.
EditField* make_read_only_field(QWidget* parent, const QRect& place);

// The windows' font: a plain sans serif with characters 11 pixels high. The control geometry is
// in pixels measured with such a font, so the size is in pixels too, whatever the screen's dpi.
QFont window_font();

// The colours the windows name. Fixed ones are given as they are; the system ones follow the
// desktop's palette.
namespace colours {
inline constexpr QRgb green = app::layout::k_green;
inline constexpr QRgb purple = app::layout::k_purple;
inline constexpr QRgb silver = app::layout::k_silver;
QColor button_face();
QColor gray_text();
} // namespace colours

// A read-only text control on the button-face background, as the secondary windows show texts.
void show_as_read_only_text(QWidget& control);

// A read-only memo at `place` showing `lines`, one entry per line, on the button-face colour;
// `vertical_scroll` keeps a vertical scroll bar, the horizontal one is never shown.
MemoField* make_memo(QWidget* parent, const QRect& place, std::span<const std::string_view> lines,
                     bool vertical_scroll);

// Sets `widget`'s text colour, leaving the rest of its font and palette as they are.
void set_text_colour(QWidget& widget, const QColor& colour);

// Base of the Info, History and More info windows: a resizable tool window that blocks the
// rest of the program while shown, opens at its stored screen place and is closed only by its
// close box or by its own Escape rule. Escape is no cancel key here: in a control without the
// rule it does nothing.
class ModalForm : public QDialog {
public:
    // `outer` is the stored place and outer size on the screen.
    ModalForm(const QString& caption, const QRect& outer);

protected:
    // The control that has the focus each time the window opens.
    void set_first_control(QWidget* control) { m_first_control = control; }

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* m_first_control = nullptr;
};

} // namespace vexlor::ui
