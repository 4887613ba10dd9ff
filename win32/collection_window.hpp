// The collection window: a folder or several files as a sheet, a row per file, read on a thread
// of its own while the window goes on answering. The rows, their order, the filter, the copies
// and the reports are the toolkit-free layer's; this window shows them in a virtual list view
// and hands its events over.
#pragma once

#include "app/collection.hpp"
#include "app/sheet.hpp"
#include "win32/gdi_object.hpp"
#include "win32/window_base.hpp"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vexlor::win32 {

inline constexpr wchar_t k_collection_class[] = L"VexlorCollectionWindow";

class Program;

// An image list owned by the window that uses it.
class ImageListHeld {
public:
    ImageListHeld() = default;
    ~ImageListHeld() { reset(); }
    ImageListHeld(const ImageListHeld&) = delete;
    ImageListHeld& operator=(const ImageListHeld&) = delete;

    // Takes `list`, destroying the one held before.
    void reset(HIMAGELIST list = nullptr)
    {
        if (m_list != nullptr) {
            ImageList_Destroy(m_list);
        }
        m_list = list;
    }
    [[nodiscard]] HIMAGELIST get() const { return m_list; }

private:
    HIMAGELIST m_list = nullptr;
};

class CollectionWindow final : public WindowBase {
public:
    explicit CollectionWindow(Program& program);
    ~CollectionWindow();
    CollectionWindow(const CollectionWindow&) = delete;
    CollectionWindow& operator=(const CollectionWindow&) = delete;

    // Creates the window on `paths`, shows it with `show_command` and starts reading.
    bool create(std::vector<std::string> paths, int show_command);

    [[nodiscard]] HWND window() const { return m_window; }

    // The window's own keys, offered before the keyboard navigation sees `message`; returns
    // whether it took the message.
    bool key_pressed(const MSG& message);

private:
    // A report being made on a thread of its own: the CSV export into a file, or the summary
    // lines for the clipboard.
    struct Report {
        app::ReportKind kind = app::ReportKind::csv;
        std::wstring target;    // the CSV file chosen
        std::wstring temporary; // written first, beside it
        HANDLE file = INVALID_HANDLE_VALUE;
        std::atomic<DWORD> error{0}; // the system's code of a failed write
        std::string text;            // the summary lines
        std::unique_ptr<app::ReportJob> job;
    };

    std::optional<LRESULT> handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    void scale_changed(HWND window, UINT dpi) override;

    void build_controls();
    // The font, the columns' widths and the controls' places at the window's scale.
    void apply_scale();
    void place_controls();
    [[nodiscard]] SIZE start_size() const;

    // Starts reading `paths` in place of what the window showed.
    void start(std::vector<std::string> paths);
    void tick();
    void show_progress(const app::CollectionRun::Progress& progress);

    void refilter();
    void sort_by(int column);
    void show_sort_arrow();
    // The sheet's rows that are selected, in the order shown, and the one with the focus.
    [[nodiscard]] std::vector<std::uint32_t> selected_rows() const;
    [[nodiscard]] std::optional<std::uint32_t> focused_row() const;
    // Selects the same rows again after the order changed.
    void reselect(const std::vector<std::uint32_t>& rows, std::optional<std::uint32_t> focused);

    void answer_cell(NMLVDISPINFOW& info);
    [[nodiscard]] int find_row(const NMLVFINDITEMW& find) const;
    void open_row(int place);
    void open_focused_row();
    void copy_rows();
    void export_csv();
    void copy_summaries();
    void start_report(std::unique_ptr<Report> report, std::vector<std::string> paths);
    void finish_report();
    void dropped(HDROP drop);
    void focus_filter();

    Program& m_program;
    HWND m_window = nullptr;
    HWND m_filter_label = nullptr;
    HWND m_filter = nullptr;
    HWND m_only_pitfalls = nullptr;
    HWND m_list = nullptr;
    HWND m_export = nullptr;
    HWND m_summaries = nullptr;
    HWND m_stop = nullptr;
    HWND m_status = nullptr;
    HWND m_progress = nullptr;
    HWND m_tooltip = nullptr;
    // The control that had the keyboard when the window was left, which gets it back.
    HWND m_focus = nullptr;
    GdiObject<HFONT> m_font;
    ImageListHeld m_row_images;
    int m_line_height = 0;
    int m_average_width = 0;

    std::vector<std::string> m_paths;
    std::unique_ptr<app::CollectionRun> m_run;
    app::Sheet m_sheet;
    app::SheetOrder m_order;
    bool m_timer = false;
    std::unique_ptr<Report> m_report;
    std::wstring m_export_folder;
};

} // namespace vexlor::win32
