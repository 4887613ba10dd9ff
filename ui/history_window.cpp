#include "ui/history_window.hpp"

#include "ui/application.hpp"

#include <QKeyEvent>
#include <QRect>

namespace vexlor::ui {

HistoryWindow* history_window = nullptr;

namespace layout = app::layout;

namespace {

// The room between the frame and the text.
constexpr int k_text_margin = 4;

} // namespace

HistoryWindow::HistoryWindow()
    : SecondaryWindow(layout::k_history_caption, layout::k_history_window)
{
    history_memo =
        make_memo(this, to_qrect(layout::k_history_memo_place), layout::k_history_lines, true);
    history_memo->on_key_press = close_on_escape;
    // Off the frame, and no line cut across at the bottom.
    history_memo->show_whole_lines(k_text_margin);
    set_first_control(history_memo);
}

void HistoryWindow::keyPressEvent(QKeyEvent* event)
{
    if (types_character(*event)) {
        QChar key = typed_character(*event);
        run_handler([&] { close_on_escape(this, key); });
    }
    SecondaryWindow::keyPressEvent(event);
}

} // namespace vexlor::ui
