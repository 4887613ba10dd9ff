// The ids of the desktop program's controls, shared with the program that reads its windows
// from outside in the end-to-end tests.
#pragma once

namespace vexlor::win32 {

// A field's id is its probe::Field value past this base, so that a program reading the window
// finds the twelve fields by number; More info's four fields likewise by their row.
inline constexpr int k_field_id_base = 1000;
inline constexpr int k_more_field_id_base = 3000;

inline constexpr int k_info_id = 2001;
inline constexpr int k_history_id = 2002;
inline constexpr int k_open_id = 2003;
inline constexpr int k_more_id = 2004;

} // namespace vexlor::win32
