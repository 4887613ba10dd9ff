// The --json format: minimal JSON writing for the report lines, whose strings are always valid
// UTF-8, whatever bytes a file name or a file's JUNK chunk holds.
#pragma once

#include "cli/output_format.hpp"

#include <string>
#include <string_view>

namespace vexlor::cli {

// Appends `text` as a JSON string, quotes included. Control characters are escaped; a byte that
// does not begin a well-formed UTF-8 sequence becomes U+FFFD.
void append_json_string(std::string& out, std::string_view text);

// A result as one JSON object on a line of its own: JSON Lines.
extern const OutputFormat k_json_format;

// --pitfalls --json: the files that may not play, each an object of the pitfall columns.
extern const OutputFormat k_json_pitfalls_format;

} // namespace vexlor::cli
