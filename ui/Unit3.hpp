// The History window: the version history.
#pragma once

#include "ui/controls.hpp"

namespace vexlor::ui {

class TForm3 : public ModalForm {
public:
    TForm3();

    MemoField* Memo1;

    void FormKeyPress(QWidget* sender, QChar& key);
    void Memo1KeyPress(QWidget* sender, QChar& key);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

extern TForm3* Form3;

} // namespace vexlor::ui
