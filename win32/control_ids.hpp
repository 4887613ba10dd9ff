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
// Open's menu entry for a folder.
inline constexpr int k_open_folder_id = 2005;

// The collection window's controls.
inline constexpr int k_collection_filter_id = 4001;
inline constexpr int k_collection_pitfalls_id = 4002;
inline constexpr int k_collection_list_id = 4003;
inline constexpr int k_collection_export_id = 4004;
inline constexpr int k_collection_summaries_id = 4005;
inline constexpr int k_collection_stop_id = 4006;
inline constexpr int k_collection_status_id = 4007;
inline constexpr int k_collection_progress_id = 4008;

} // namespace vexlor::win32
