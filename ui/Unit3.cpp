#include "ui/Unit3.hpp"

#include "ui/application.hpp"

#include <QKeyEvent>
#include <QRect>

#include <string_view>

namespace vexlor::ui {

TForm3* Form3 = nullptr;

namespace {

constexpr std::string_view k_rule = "----------------------------";
static_assert(k_rule.size() == 28);

constexpr std::string_view k_history_lines[] = {
    "[v 0.15] (23.III.2002)",
    "Add new Video codecs (not DivX)",
    k_rule,
    "[v 0.14b] (5.XII.2001)",
    k_rule,
    "-simple changes",
    k_rule,
    "[v 0.14a] (27.XI.2001)",
    "- Better sound information",
    k_rule,
    "[v 0.14] (22.XI.2001)",
    k_rule,
    "-time bug fixed",
    "-parameters bug fixed",
    "-inform U when file is use in other ",
    "application",
    "-add some buttons",
    "-add more statistics",
    "-fix more bugs",
    k_rule,
    "[v. 0.12]  (14.XI.2001)",
    "-fix many bugs",
    k_rule,
    "[v. 0.11]  (13.XI.2001)",
    "-first version",
};
static_assert(std::size(k_history_lines) == 25, "the history has 25 lines");

} // namespace

TForm3::TForm3() : ModalForm(QStringLiteral("History"), QRect(353, 202, 206, 186))
{
    Memo1 = make_memo(this, QRect(8, 8, 185, 129), k_history_lines, true);
    Memo1->on_key_press = [this](QWidget* sender, QChar& key) {
        Memo1KeyPress(sender, key);
    };
    set_first_control(Memo1);
}

void TForm3::FormKeyPress(QWidget* /*sender*/, QChar& key) { close_on_escape(this, key); }

void TForm3::Memo1KeyPress(QWidget* /*sender*/, QChar& key) { close_on_escape(this, key); }

void TForm3::keyPressEvent(QKeyEvent* event)
{
    if (types_character(*event)) {
        QChar key = typed_character(*event);
        run_handler([&] { FormKeyPress(this, key); });
    }
    ModalForm::keyPressEvent(event);
}

} // namespace vexlor::ui
