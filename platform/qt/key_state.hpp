// Whether the Escape key is held down, as of the key event being handled. Qt only reports the
// key that an event carries, so the state is followed by watching every key event the
// application receives, in the order it handles them.
#pragma once

class QCoreApplication;

namespace vexlor::platform {

// Starts following the Escape key for `app`. Call once, before the first window is shown.
void track_escape_key(QCoreApplication& app);

bool escape_key_down();

} // namespace vexlor::platform
