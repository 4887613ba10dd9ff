// The History window: the version history.
#pragma once

#include "ui/controls.hpp"

namespace vexlor::ui {

class HistoryWindow : public SecondaryWindow {
public:
    HistoryWindow();

    MemoField* history_memo;

protected:
    // The window's own keys follow the Escape rule too.
    void keyPressEvent(QKeyEvent* event) override;
};

// The History window while the windows exist.
extern HistoryWindow* history_window;

} // namespace vexlor::ui
