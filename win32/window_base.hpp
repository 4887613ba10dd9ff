// What every top-level window of the program shares: one window procedure that finds the object
// behind the window, and the messages all of them answer alike, the colours of their static
// controls and a move to a monitor of another scale.
#pragma once

#include "win32/controls.hpp"

#include <windows.h>

#include <optional>

namespace vexlor::win32 {

class WindowBase {
public:
    // The procedure of every window class of the program. The window is created with its
    // WindowBase as the creation parameter.
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

protected:
    WindowBase() = default;
    ~WindowBase() = default;
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;

    // The window's own answer to `message`; none leaves it to the system's default.
    virtual std::optional<LRESULT> handle(HWND window, UINT message, WPARAM wparam,
                                          LPARAM lparam) = 0;

    // The window moved to a monitor of another scale, before it takes its new size: places its
    // controls again at `dpi`. A window whose controls stand at stored places takes them at the
    // new scale; one that lays them out itself answers on its own.
    virtual void scale_changed(HWND window, UINT dpi) { rescale(window, m_state, dpi); }

    WindowState m_state;
};

} // namespace vexlor::win32
