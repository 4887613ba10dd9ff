// The formats for people: the text report, grouped as the main window groups the fields and
// followed by the rough figures and the details, and the one summary line.
#pragma once

#include "cli/output_format.hpp"

namespace vexlor::cli {

extern const OutputFormat k_text_format;
extern const OutputFormat k_summary_format;
// --pitfalls: a line for each file that may not play, its path, DivX profile and pitfalls.
extern const OutputFormat k_pitfalls_format;

} // namespace vexlor::cli
