// The More info window: rough figures of the last analysed file and the program that wrote it.
#pragma once

#include "probe/analysis.hpp"
#include "ui/controls.hpp"

class QLabel;

namespace vexlor::ui {

class TForm4 : public ModalForm {
public:
    TForm4();

    QLabel* Label4;
    QLabel* Label6;
    QLabel* Label2;
    EditField* Edit1;
    QLabel* Label3;
    EditField* Edit2;
    QLabel* Label1;
    EditField* Edit3;
    QLabel* Label5;
    EditField* Edit4;

    // Puts the figures and the converter text of `report` into the four fields, as More shows
    // them; showing the window is left to the caller.
    void show_report(const probe::Report& report);

    void Edit1KeyPress(QWidget* sender, QChar& key);
    void Edit2KeyPress(QWidget* sender, QChar& key);
    void Edit3KeyPress(QWidget* sender, QChar& key);
    void Edit4KeyPress(QWidget* sender, QChar& key);
};

extern TForm4* Form4;

} // namespace vexlor::ui
