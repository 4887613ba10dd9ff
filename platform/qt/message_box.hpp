// The program's one kind of message to the user: a box of its own, tied to no window, with the
// caption "Info", an OK button and no icon.
#pragma once

#include <memory>
#include <string_view>

class QMessageBox;

namespace vexlor::platform {

// The box as show_message shows it, not yet shown. `text` is UTF-8 and shown as it stands: never
// read as markup, so a file name with angle brackets in a future message stays readable.
std::unique_ptr<QMessageBox> make_message_box(std::string_view text);

// Shows the box and returns once the user has dismissed it.
void show_message(std::string_view text);

} // namespace vexlor::platform
