/*
 * Ties each native window to its object and passes its messages to handle(). Static colours and
 * scale changes are answered before that and never reach handle(); what it leaves unanswered goes
 * to the system's default.
 */
#include "win32/window_base.hpp"

namespace vexlor::win32 {

LRESULT CALLBACK WindowBase::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        // The creation parameter must be a WindowBase pointer, since it is read back as one;
        // messages before this one find null.
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<WindowBase*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(window, message, wparam, lparam);
    }
    switch (message) {
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<LRESULT>(colour_static(
            self->m_state, reinterpret_cast<HWND>(lparam), reinterpret_cast<HDC>(wparam)));
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        // The controls take the new scale first, so the resize below already meets the new state.
        self->scale_changed(window, HIWORD(wparam));
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    default:
        break;
    }
    if (const std::optional<LRESULT> answer = self->handle(window, message, wparam, lparam)) {
        return *answer;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace vexlor::win32
