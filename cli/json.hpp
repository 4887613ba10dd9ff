// Minimal JSON writing for the report lines: strings are always valid UTF-8, whatever bytes a
// file name or a file's JUNK chunk holds.
#pragma once

#include <string>
#include <string_view>

namespace vexlor::cli {

// Appends `text` as a JSON string, quotes included. Control characters are escaped; a byte that
// does not begin a well-formed UTF-8 sequence becomes U+FFFD.
void append_json_string(std::string& out, std::string_view text);

// The shortest decimal text that reads back as exactly the same float.
std::string float_text(float value);

// The same for a double.
std::string double_text(double value);

// `text` with every byte below 0x20 and DEL shown as \xNN, so a name cannot move a terminal's
// cursor or split a line.
std::string visible_text(std::string_view text);

} // namespace vexlor::cli
