// The three secondary windows, Info, History and More info: each runs at its stored screen
// place and blocks the main window until its close box or its Escape rule closes it.
#pragma once

#include "app/more_info.hpp"

#include <windows.h>

namespace vexlor::win32 {

inline constexpr wchar_t k_secondary_class[] = L"VexlorSecondaryWindow";

void run_info(HWND owner);
void run_history(HWND owner);
void run_more_info(HWND owner, const app::MoreTexts& texts);

} // namespace vexlor::win32
