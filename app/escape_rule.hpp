// The Escape rule that the program's windows follow, for the views of every toolkit.
#pragma once

namespace vexlor::app {

// Whether a character typed into a control that carries the rule closes the control's window.
// `escape_down` is the state of the Escape key as of that key press. The character plays no
// part: Escape types one of its own, so pressing it closes the window, and so does any other
// character typed while Escape is held; a character that arrives with the key up, such as the
// Escape code entered by its number, leaves the window open. Keys that type no character
// (Shift, arrows, function keys alone) never reach the rule.
bool escape_closes(char32_t typed, bool escape_down);

} // namespace vexlor::app
