// The Info window: the about text, the program's web address and its e-mail line.
#pragma once

#include "ui/controls.hpp"

namespace vexlor::ui {

class TForm2 : public ModalForm {
public:
    TForm2();

    MemoField* Memo1;
    EditField* Edit1;
    EditField* Edit2;

    void Memo1KeyPress(QWidget* sender, QChar& key);
};

extern TForm2* Form2;

} // namespace vexlor::ui
