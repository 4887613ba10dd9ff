// Every text the CLI writes is valid UTF-8, whatever bytes a file name or a JUNK chunk holds,
// so that JSON and CSV readers never choke on a line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vexlor::cli {

// The length of the well-formed UTF-8 sequence at the start of `text`, which is not empty, or 0
// when it does not begin with one (no overlong forms, no surrogates, nothing above U+10FFFF).
std::size_t utf8_sequence_length(std::string_view text);

// `text` with each byte that does not begin a well-formed sequence replaced by U+FFFD.
std::string valid_utf8(std::string_view text);

// `text` with every byte below 0x20 and DEL shown as \xNN, so a name cannot move a terminal's
// cursor or split a line.
std::string visible_text(std::string_view text);

} // namespace vexlor::cli
