/*
 * Owns the main and collection windows, routes their messages and ends the program with the last
 * of them. start() has to make a window before run() is called, because the loop lasts only while
 * some window() is not null. Closed collection windows and replaced main windows keep their
 * objects until dispatch() has returned to run().
 */
#include "win32/program.hpp"

#include "app/collection.hpp"
#include "platform/wide_text.hpp"
#include "win32/collection_window.hpp"
#include "win32/main_window.hpp"
#include "win32/secondary_windows.hpp"
#include "win32/window_base.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

namespace vexlor::win32 {

// Defined here, like the destructor, because the unique_ptr members can delete their windows only
// where both classes are complete.
Program::Program() = default;

Program::~Program() = default;

bool Program::start(const std::vector<std::string>& arguments, int show_command)
{
    m_show_command = show_command;
    if (app::is_collection(arguments)) {
        open_collection(arguments);
        return any_window_open();
    }
    m_main = std::make_unique<MainWindow>(*this);
    return m_main->create(show_command, arguments.empty()
                                            ? std::nullopt
                                            : std::optional<std::string>(arguments.front()));
}

int Program::run()
{
    MSG message{};
    while (any_window_open() && GetMessageW(&message, nullptr, 0, 0) > 0) {
        dispatch(message);
        forget_closed_windows();
    }
    return message.message == WM_QUIT ? static_cast<int>(message.wParam) : 0;
}

void Program::open_collection(std::vector<std::string> paths)
{
    auto window = std::make_unique<CollectionWindow>(*this);
    // The start-up show command applies only while the program holds no other window object.
    if (window->create(std::move(paths),
                       m_collections.empty() && !m_main ? m_show_command : SW_SHOWNORMAL)) {
        m_collections.push_back(std::move(window));
    }
}

void Program::show_in_main_window(const std::string& path)
{
    if (!m_main || m_main->window() == nullptr) {
        if (m_main) {
            // Moving the old object out leaves m_main null, so if the creation below fails, the
            // next call simply tries again.
            m_closed_mains.push_back(std::move(m_main));
        }
        auto window = std::make_unique<MainWindow>(*this);
        if (!window->create(SW_SHOWNORMAL, std::nullopt)) {
            return;
        }
        m_main = std::move(window);
    } else {
        if (IsIconic(m_main->window()) != 0) {
            ShowWindow(m_main->window(), SW_RESTORE);
        }
        SetForegroundWindow(m_main->window());
    }
    m_main->show_from_collection(path);
}

void Program::window_closed()
{
    // The closing window must already return null from window(), or it still counts as open and no
    // WM_QUIT is posted.
    if (!any_window_open()) {
        PostQuitMessage(0);
    }
}

bool Program::any_window_open() const
{
    if (m_main && m_main->window() != nullptr) {
        return true;
    }
    return std::any_of(m_collections.begin(), m_collections.end(),
                       [](const auto& window) { return window->window() != nullptr; });
}

void Program::forget_closed_windows()
{
    // A closed main window that was not replaced stays in m_main.
    m_closed_mains.clear();
    std::erase_if(m_collections, [](const auto& window) { return window->window() == nullptr; });
}

std::vector<std::string> dropped_paths(HDROP drop)
{
    std::vector<std::string> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // The length excludes the terminator: a path of 8 characters gets a buffer of 9, the
        // second call must return 8, and the resize drops the zero.
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring path(length + 1, L'\0');
        if (length > 0 && DragQueryFileW(drop, i, path.data(), length + 1) == length) {
            path.resize(length);
            paths.push_back(platform::utf8_from_wide(path));
        }
    }
    DragFinish(drop);
    return paths;
}

void dispatch(MSG& message)
{
    // Key messages name the focused control, so its top-level window is looked up; a thread
    // message has none.
    HWND root = message.hwnd == nullptr ? nullptr : GetAncestor(message.hwnd, GA_ROOT);
    if (root != nullptr) {
        wchar_t name[64] = {};
        GetClassNameW(root, name, 64);
        const std::wstring_view class_name = name;
        if (class_name == k_collection_class) {
            // The stored value is a WindowBase pointer, whose address may differ from the whole
            // object's, hence the two casts.
            auto* window = static_cast<CollectionWindow*>(
                reinterpret_cast<WindowBase*>(GetWindowLongPtrW(root, GWLP_USERDATA)));
            if (window != nullptr && window->key_pressed(message)) {
                return;
            }
        }
        // What IsDialogMessageW has handled must not be dispatched a second time.
        if ((class_name == k_collection_class || class_name == k_main_class ||
             class_name == k_secondary_class) &&
            IsDialogMessageW(root, &message) != 0) {
            return;
        }
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

} // namespace vexlor::win32
