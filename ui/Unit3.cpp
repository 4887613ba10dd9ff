/*
 * Builds the History window, a memo with the lines of layout::k_history_lines, and closes it on
 * Escape whether the key reaches the memo or the window itself.
 */
#include "ui/Unit3.hpp"

#include "ui/application.hpp"

#include <QKeyEvent>
#include <QRect>

#include <string_view>

namespace vexlor::ui {

TForm3* Form3 = nullptr;

namespace layout = app::layout;

TForm3::TForm3()
    : ModalForm(QString::fromUtf8(layout::k_history_caption.data(),
                                  static_cast<qsizetype>(layout::k_history_caption.size())),
                to_qrect(layout::k_history_window))
{
    Memo1 = make_memo(this, to_qrect(layout::k_history_memo_place), layout::k_history_lines, true);
    Memo1->on_key_press = [this](QWidget* sender, QChar& key) {
        Memo1KeyPress(sender, key);
    };
    set_first_control(Memo1);
}

void TForm3::FormKeyPress(QWidget* /*sender*/, QChar& key) { close_on_escape(this, key); }

void TForm3::Memo1KeyPress(QWidget* /*sender*/, QChar& key) { close_on_escape(this, key); }

// The handler gets a local copy of the character, so a change it makes to the key does not reach
// ModalForm, which gets the event in either case.
void TForm3::keyPressEvent(QKeyEvent* event)
{
    if (types_character(*event)) {
        QChar key = typed_character(*event);
        run_handler([&] { FormKeyPress(this, key); });
    }
    ModalForm::keyPressEvent(event);
}

} // namespace vexlor::ui
