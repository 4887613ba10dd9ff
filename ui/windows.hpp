// The program's four windows, created together and kept for the whole run.
#pragma once

namespace vexlor::ui {

// Creates the main window, then Info, History and More info, all hidden.
void create_windows();

// Destroys the four windows, in the reverse order.
void destroy_windows();

} // namespace vexlor::ui
