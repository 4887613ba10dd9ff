// The collection window's sheet, apart from any toolkit: one row per file of a folder tree, its
// columns, how rows sort and which a filter keeps, and the rows as text to copy. Both toolkits'
// tables show a Sheet and ask it; the files themselves come from app/collection.hpp.
#pragma once

#include "cli/file_result.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexlor::app {

enum class SheetColumn : std::uint8_t {
    name,
    folder,
    file_size,
    codec,
    video_size,
    time,
    fps,
    audio_codec,
    sampling_rate,
    channels,
    subtitles,
    divx_profile,
    pitfalls,
    converter,
};

inline constexpr std::size_t k_sheet_column_count = 14;

struct SheetColumnInfo {
    SheetColumn column;
    std::string_view title;
    // Figures: sorted by their value and shown to the right, as a spreadsheet shows them.
    bool figures;
    // A width to start with, in average characters.
    int width;
};

// The columns in the sheet's order, by SheetColumn.
inline constexpr std::array<SheetColumnInfo, k_sheet_column_count> k_sheet_columns{{
    {SheetColumn::name, "Name", false, 28},
    {SheetColumn::folder, "Folder", false, 18},
    {SheetColumn::file_size, "File size", true, 9},
    {SheetColumn::codec, "Codec", false, 24},
    {SheetColumn::video_size, "Video size", true, 9},
    {SheetColumn::time, "Time", true, 12},
    {SheetColumn::fps, "Fps", true, 6},
    {SheetColumn::audio_codec, "Audio codec", false, 22},
    {SheetColumn::sampling_rate, "Sampling rate", true, 10},
    {SheetColumn::channels, "Channels", false, 10},
    {SheetColumn::subtitles, "Subtitles", false, 8},
    {SheetColumn::divx_profile, "DivX profile", false, 12},
    {SheetColumn::pitfalls, "Pitfalls", false, 24},
    {SheetColumn::converter, "Converter", false, 16},
}};

[[nodiscard]] constexpr const SheetColumnInfo& column_info(SheetColumn column)
{
    return k_sheet_columns[static_cast<std::size_t>(column)];
}

// One file's row, as made on the thread that analysed the file: the path and the cells in one
// text. Made by render_row and read back by Sheet::add.
void render_row(const cli::FileResult& result, std::string& out);

// One row of a Sheet: views into the sheet's own storage, valid as long as the sheet.
class SheetRow {
public:
    // The cell's text: UTF-8, except the name and the folder, which are the path's own bytes in
    // the file system's encoding (UTF-8 on Windows).
    [[nodiscard]] std::string_view cell(SheetColumn column) const;
    [[nodiscard]] std::string_view path() const { return {m_text, m_path_length}; }
    [[nodiscard]] bool accepted() const { return m_accepted; }
    // Refused, with a pitfall, or fit for no DivX profile: what vexlor-cli --pitfalls lists.
    [[nodiscard]] bool may_not_play() const { return m_may_not_play; }

private:
    friend class Sheet;
    // The cells that a collection repeats from file to file (the codecs, the rates, the
    // converter) are kept once for the whole sheet; the others after the path.
    static constexpr std::size_t k_shared_cells = 10;

    const char* m_text = nullptr; // the path, the file size and the time, each ending in NUL
    const std::vector<std::string_view>* m_shared = nullptr;
    std::uint32_t m_path_length = 0;
    std::uint32_t m_folder_start = 0;
    std::uint32_t m_name_start = 0;
    std::uint16_t m_file_size_length = 0;
    std::uint16_t m_time_length = 0;
    std::array<std::uint32_t, k_shared_cells> m_shared_cells{};
    bool m_accepted = false;
    bool m_may_not_play = false;
};

// The rows in the order the files were found. Rows only ever come at the end, so a row's number
// never changes; their texts lie in large blocks, and a text that many rows hold is kept once,
// so that a hundred thousand rows take about ten megabytes.
class Sheet {
public:
    Sheet();
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;
    // A row's texts stay where they are when the sheet moves.
    Sheet(Sheet&&) noexcept;
    Sheet& operator=(Sheet&&) noexcept;
    ~Sheet();

    // Adds a row from render_row's text. `walked_from` is the length of the opened folder's path
    // for a file found below it, whose Folder then shows the folders between; 0 for a file
    // opened itself, whose Folder is its whole folder.
    void add(std::string_view rendered, std::size_t walked_from);
    // The same for a result at hand.
    void add(const cli::FileResult& result, std::size_t walked_from);

    [[nodiscard]] std::size_t size() const { return m_rows.size(); }
    [[nodiscard]] const SheetRow& row(std::size_t index) const { return m_rows[index]; }
    [[nodiscard]] std::size_t refused() const { return m_refused; }
    [[nodiscard]] std::size_t may_not_play() const { return m_may_not_play; }

    void clear();

private:
    struct Shared;

    char* room(std::size_t size);
    // The number of `text` among the texts kept once, kept now if it is new.
    std::uint32_t shared(std::string_view text);

    // A deque, not a vector: it grows without a copy of every row at twice its size.
    std::deque<SheetRow> m_rows;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::size_t m_block_left = 0;
    char* m_block_next = nullptr;
    // On the heap, so that the rows' pointer to it holds when the sheet moves.
    std::unique_ptr<Shared> m_shared;
    std::size_t m_refused = 0;
    std::size_t m_may_not_play = 0;
};

// Two cells in the sheet's sort order: negative, 0 or positive. Figures go by their
// value ("9 mB" before "10 mB", "23.976" before "25.00", "640x480" by width, then height), every
// column's runs of digits go by value too ("film 2" before "film 10"), and letters go without
// regard to case; an empty cell comes first.
int compare_cells(std::string_view a, std::string_view b);

// The same for two rows; rows alike in that column keep the order they were found in.
bool sorts_before(const Sheet& sheet, SheetColumn column, std::size_t a, std::size_t b);

// What the sheet shows: every row whose texts hold `text` (letters in any case), and with
// `only_may_not_play` only the rows that may not play.
struct SheetFilter {
    std::string text; // in small letters: make_filter lowers what was typed
    bool only_may_not_play = false;

    [[nodiscard]] bool keeps(const SheetRow& row) const;
};

SheetFilter make_filter(std::string_view typed, bool only_may_not_play);

// The rows shown, in the order shown, for a toolkit without a sorting model of its own: kept in
// order as rows come, so that a row's arrival costs a merge, not a new sort.
class SheetOrder {
public:
    // Sorts by `column`, ascending or not; an empty `column` is the order found.
    void sort_by(const Sheet& sheet, std::optional<SheetColumn> column, bool ascending);
    void filter_by(const Sheet& sheet, SheetFilter filter);
    // Takes in the rows added to `sheet` since the last call.
    void take_new_rows(const Sheet& sheet);
    void clear();

    [[nodiscard]] std::size_t size() const { return m_shown.size(); }
    // The sheet's row number of the row shown at `place`.
    [[nodiscard]] std::size_t row_at(std::size_t place) const { return m_shown[place]; }
    [[nodiscard]] std::span<const std::uint32_t> shown() const { return m_shown; }
    [[nodiscard]] std::optional<SheetColumn> sort_column() const { return m_column; }
    [[nodiscard]] bool ascending() const { return m_ascending; }
    [[nodiscard]] const SheetFilter& filter() const { return m_filter; }

private:
    [[nodiscard]] bool before(const Sheet& sheet, std::uint32_t a, std::uint32_t b) const;
    void rebuild(const Sheet& sheet);

    std::vector<std::uint32_t> m_shown;
    std::size_t m_seen = 0; // rows of the sheet looked at so far
    std::optional<SheetColumn> m_column;
    bool m_ascending = true;
    SheetFilter m_filter;
};

// A cell as text for other programs: valid UTF-8, with tabs, line breaks and other control
// characters as spaces, so that one row stays one line of tab-separated cells.
std::string plain_cell(std::string_view cell);

// The rows as tab-separated text with the column titles first, a line each, ending in CR LF on
// Windows and LF elsewhere, as the clipboard of each expects.
std::string tab_separated(const Sheet& sheet, std::span<const std::uint32_t> rows,
                          std::string_view line_end);

} // namespace vexlor::app
