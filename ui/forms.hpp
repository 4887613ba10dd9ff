// The program's four windows, created together and kept for the whole run.
#pragma once

namespace vexlor::ui {

// Creates Form1, Form2, Form3 and Form4, in that order, all hidden. Form1 is the main window.
void create_forms();

// Destroys the four windows, in the reverse order.
void destroy_forms();

} // namespace vexlor::ui
