/*
 * Owns the four windows through plain pointers, so a second create_forms without destroy_forms
 * between would leak them.
 */
#include "ui/forms.hpp"

#include "ui/Unit1.hpp"
#include "ui/Unit2.hpp"
#include "ui/Unit3.hpp"
#include "ui/Unit4.hpp"

namespace vexlor::ui {

void create_forms()
{
    Form1 = new TForm1;
    Form2 = new TForm2;
    Form3 = new TForm3;
    Form4 = new TForm4;
}

void destroy_forms()
{
    delete Form4;
    // Nulled, so a repeated call deletes nothing.
    Form4 = nullptr;
    delete Form3;
    Form3 = nullptr;
    delete Form2;
    Form2 = nullptr;
    delete Form1;
    Form1 = nullptr;
}

} // namespace vexlor::ui
