// The Info window: the about text, the program's web address and its e-mail line.
#pragma once

#include "ui/controls.hpp"

namespace vexlor::ui {

class InfoWindow : public SecondaryWindow {
public:
    InfoWindow();

    MemoField* about_memo;
    EditField* link_field;
    EditField* email_field;
};

// The Info window while the windows exist.
extern InfoWindow* info_window;

} // namespace vexlor::ui
