/*
 * Stores a collection's files as compact rows, then sorts, filters and copies them as text.
 * render_row flattens a result into one NUL-separated text, and Sheet::add parses that into a
 * SheetRow pointing into the sheet's blocks. Cells likely to repeat go through Sheet::shared and
 * are held in the row as numbers, while the path, file size and time lie together in a block.
 * SheetOrder holds only row numbers and reads cells through the sheet passed to it, so it must be
 * told of new rows with take_new_rows and cleared along with the sheet.
 */
#include "app/sheet.hpp"

#include "cli/columns.hpp"
#include "cli/utf8.hpp"
#include "platform/path_split.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace vexlor::app {

namespace {

using probe::Field;

// The cells after the path, in the sheet's order: the rendered text holds them in this order.
constexpr std::array<SheetColumn, k_sheet_column_count - 2> k_stored_columns{
    SheetColumn::file_size,     SheetColumn::codec,    SheetColumn::video_size,
    SheetColumn::time,          SheetColumn::fps,      SheetColumn::audio_codec,
    SheetColumn::sampling_rate, SheetColumn::channels, SheetColumn::subtitles,
    SheetColumn::divx_profile,  SheetColumn::pitfalls, SheetColumn::converter,
};

// Checks at compile time that stored cell i is sheet column i + 2, both as an enumerator and in
// k_sheet_columns: cell 0 is file_size, column 2. A stored column moved in one list alone stops
// the build.
constexpr bool stored_in_sheet_order()
{
    for (std::size_t i = 0; i < k_stored_columns.size(); ++i) {
        if (static_cast<std::size_t>(k_stored_columns[i]) != i + 2 ||
            k_sheet_columns[i + 2].column != k_stored_columns[i]) {
            return false;
        }
    }
    return k_sheet_columns[0].column == SheetColumn::name &&
           k_sheet_columns[1].column == SheetColumn::folder;
}
static_assert(stored_in_sheet_order(), "the stored cells follow the sheet's columns");

// Blocks big enough that a collection of any size needs few, small enough that a short one
// wastes little.
constexpr std::size_t k_block_size = 256 * 1024;

// A cell never holds more than its length's type counts; texts of a snapshot come nowhere near.
constexpr std::size_t k_most_cell_bytes = std::numeric_limits<std::uint16_t>::max();

// Changes only A to Z, whatever the locale; the bytes of longer UTF-8 sequences pass through
// unchanged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_separator(char c)
{
#ifdef _WIN32
    return c == '\\' || c == '/' || c == ':';
#else
    return c == '/';
#endif
}

// A figure at the start of `text`: its whole digits without leading zeros, and the digits after
// a decimal point.
struct Figure {
    std::string_view whole;
    std::string_view fraction;
    std::size_t length = 0;
};

// Expects a digit at the start of the text. "0012.50 x" gives whole "12", fraction "50" and length
// 7: the length counts the dropped zeros and the point, so the caller can step over the figure as
// written.
Figure read_figure(std::string_view text)
{
    Figure figure;
    std::size_t i = 0;
    while (i < text.size() && is_digit(text[i])) {
        ++i;
    }
    std::size_t first = 0;
    // Stops before the last digit, so that "000" still leaves "0".
    while (first + 1 < i && text[first] == '0') {
        ++first;
    }
    figure.whole = text.substr(first, i - first);
    // A point with no digit after it is not part of the figure and is left for the caller to
    // compare as text.
    if (i + 1 < text.size() && text[i] == '.' && is_digit(text[i + 1])) {
        const std::size_t start = ++i;
        while (i < text.size() && is_digit(text[i])) {
            ++i;
        }
        figure.fraction = text.substr(start, i - start);
    }
    figure.length = i;
    return figure;
}

// Works on the digits as text, so a figure of any length compares without overflow. With leading
// zeros gone, more whole digits means a larger value ("9" before "10"), and at equal length text
// order is value order.
int compare_figures(const Figure& a, const Figure& b)
{
    if (a.whole.size() != b.whole.size()) {
        return a.whole.size() < b.whole.size() ? -1 : 1;
    }
    if (const int whole = a.whole.compare(b.whole); whole != 0) {
        return whole;
    }
    // Digits after the point compare one by one; a missing digit counts as 0.
    const std::size_t digits = std::max(a.fraction.size(), b.fraction.size());
    for (std::size_t i = 0; i < digits; ++i) {
        const char x = i < a.fraction.size() ? a.fraction[i] : '0';
        const char y = i < b.fraction.size() ? b.fraction[i] : '0';
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return 0;
}

// Whether `text` holds `needle`, which is in small letters, with the text's letters in any case.
bool holds(std::string_view text, std::string_view needle)
{
    if (needle.size() > text.size()) {
        return false;
    }
    const auto found = std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                                   [](char t, char n) { return lower(t) == n; });
    return found != text.end();
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lower);
    return out;
}

// Gives views into the result, which must outlive their use. Name and folder are cut from the path
// by SheetRow::cell, and pitfalls are joined by render_row, so those three come back empty here.
std::string_view stored_text(const cli::FileResult& result, SheetColumn column)
{
    switch (column) {
    case SheetColumn::file_size:
        return result.field(Field::file_size);
    case SheetColumn::codec:
        return result.field(Field::codec);
    case SheetColumn::video_size:
        return result.field(Field::video_size);
    case SheetColumn::time:
        return result.field(Field::time);
    case SheetColumn::fps:
        return result.field(Field::fps);
    case SheetColumn::audio_codec:
        return result.field(Field::audio_codec);
    case SheetColumn::sampling_rate:
        return result.field(Field::sampling_rate);
    case SheetColumn::channels:
        return result.field(Field::channels);
    case SheetColumn::subtitles:
        return result.field(Field::subtitles);
    case SheetColumn::divx_profile:
        return result.details.divx_profile ? std::string_view(*result.details.divx_profile)
                                           : std::string_view();
    case SheetColumn::converter:
        return result.report.converter_text;
    case SheetColumn::name:
    case SheetColumn::folder:
    case SheetColumn::pitfalls:
        break;
    }
    return {};
}

} // namespace

// Appends to `out` without clearing it: 'A' or 'R', then '1' or '0', then the path and the twelve
// stored cells, each ending in NUL. Sheet::add depends on exactly this layout.
void render_row(const cli::FileResult& result, std::string& out)
{
    const bool accepted = result.outcome == probe::Outcome::accepted;
    out += accepted ? 'A' : 'R';
    out += cli::may_not_play(result) ? '1' : '0';
    // A path never holds a NUL byte, and no text of the analysis does either.
    out += result.path;
    out += '\0';
    for (const SheetColumn column : k_stored_columns) {
        if (!accepted) {
            // A refused file says why where its codec would be.
            if (column == SheetColumn::codec) {
                out += probe::describe(result.outcome);
            }
        } else if (column == SheetColumn::pitfalls) {
            out += cli::joined(result.details.pitfalls);
        } else {
            out += stored_text(result, column);
        }
        // Written for an empty cell too, since add knows a cell only by its position. A refused
        // file thus has an empty size, the reason, then ten empty cells.
        out += '\0';
    }
}

// Which of a row's shared cells holds each column's text; the others are kept with the path.
constexpr std::size_t k_not_shared = std::numeric_limits<std::size_t>::max();

// The numbers must be distinct and below SheetRow's k_shared_cells, as they index m_shared_cells.
// Callers deal with the four unshared columns first, because k_not_shared is no valid index.
constexpr std::size_t shared_index(SheetColumn column)
{
    switch (column) {
    case SheetColumn::name:
    case SheetColumn::folder:
    case SheetColumn::file_size:
    case SheetColumn::time:
        return k_not_shared;
    case SheetColumn::codec:
        return 0;
    case SheetColumn::video_size:
        return 1;
    case SheetColumn::fps:
        return 2;
    case SheetColumn::audio_codec:
        return 3;
    case SheetColumn::sampling_rate:
        return 4;
    case SheetColumn::channels:
        return 5;
    case SheetColumn::subtitles:
        return 6;
    case SheetColumn::divx_profile:
        return 7;
    case SheetColumn::pitfalls:
        return 8;
    case SheetColumn::converter:
        return 9;
    }
    return k_not_shared;
}

std::string_view SheetRow::cell(SheetColumn column) const
{
    switch (column) {
    case SheetColumn::name:
        return {m_text + m_name_start, m_path_length - m_name_start};
    case SheetColumn::folder:
        return {m_text + m_folder_start, m_name_start - m_folder_start};
    case SheetColumn::file_size:
        return {m_text + m_path_length + 1, m_file_size_length};
    case SheetColumn::time:
        // Skips the path, the size and the NUL after each: with a path of 8 bytes and a size of 4,
        // the size starts at 9 and the time at 14.
        return {m_text + m_path_length + 1 + m_file_size_length + 1, m_time_length};
    default:
        return (*m_shared)[m_shared_cells[shared_index(column)]];
    }
}

// The texts kept once: each text's number, and the text by its number.
struct Sheet::Shared {
    // The keys view the sheet's own blocks, so they may be used only as long as those blocks
    // exist.
    std::unordered_map<std::string_view, std::uint32_t> numbers;
    std::vector<std::string_view> texts;
};

// The special members are defined here because unique_ptr needs the complete Shared to destroy it.
Sheet::Sheet() : m_shared(std::make_unique<Shared>()) {}
Sheet::Sheet(Sheet&&) noexcept = default;
Sheet& Sheet::operator=(Sheet&&) noexcept = default;
Sheet::~Sheet() = default;

// Hands out uninitialised bytes from the current block, which the caller must fill. When they
// don't fit, a new block starts and the old one's tail stays unused; a request above k_block_size
// gets a block of its own size. Blocks are never resized, so earlier views hold.
char* Sheet::room(std::size_t size)
{
    if (size > m_block_left) {
        const std::size_t block = std::max(size, k_block_size);
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(block));
        m_block_next = m_blocks.back().get();
        m_block_left = block;
    }
    char* room = m_block_next;
    m_block_next += size;
    m_block_left -= size;
    return room;
}

std::uint32_t Sheet::shared(std::string_view text)
{
    const auto found = m_shared->numbers.find(text);
    if (found != m_shared->numbers.end()) {
        return found->second;
    }
    char* kept = room(text.size());
    // An empty text may come before any block, where there is no room to copy into at all.
    if (!text.empty()) {
        std::memcpy(kept, text.data(), text.size());
    }
    const std::string_view view(kept, text.size());
    const auto number = static_cast<std::uint32_t>(m_shared->texts.size());
    m_shared->texts.push_back(view);
    // The key has to be the kept copy: `text` may point into a rendered string that is gone after
    // the add.
    m_shared->numbers.emplace(view, number);
    return number;
}

void Sheet::add(std::string_view rendered, std::size_t walked_from)
{
    SheetRow row;
    // Points at the vector itself, not its elements, so it holds when the vector grows.
    row.m_shared = &m_shared->texts;
    row.m_accepted = rendered.size() > 0 && rendered[0] == 'A';
    row.m_may_not_play = rendered.size() > 1 && rendered[1] == '1';
    // The std::min calls here and below keep a text that ends early from throwing or running past
    // its end; its remaining cells become empty.
    std::string_view rest = rendered.substr(std::min<std::size_t>(2, rendered.size()));
    const std::string_view path = rest.substr(0, rest.find('\0'));
    rest.remove_prefix(std::min(rest.size(), path.size() + 1));

    std::string_view file_size;
    std::string_view time;
    for (const SheetColumn column : k_stored_columns) {
        const std::size_t end = std::min(rest.find('\0'), rest.size());
        const std::string_view cell = rest.substr(0, std::min(end, k_most_cell_bytes));
        // Steps over the whole cell even when the copy was cut to k_most_cell_bytes, so the next
        // cell still starts in the right place.
        rest.remove_prefix(std::min(rest.size(), end + 1));
        if (column == SheetColumn::file_size) {
            file_size = cell;
        } else if (column == SheetColumn::time) {
            time = cell;
        } else {
            row.m_shared_cells[shared_index(column)] = shared(cell);
        }
    }
    // One request for all three texts and their NULs, as SheetRow::cell finds the size and the
    // time by offset from the path.
    char* text = room(path.size() + file_size.size() + time.size() + 3);
    row.m_text = text;
    for (const std::string_view part : {path, file_size, time}) {
        std::memcpy(text, part.data(), part.size());
        text += part.size();
        *text++ = '\0';
    }
    row.m_path_length = static_cast<std::uint32_t>(path.size());
    row.m_file_size_length = static_cast<std::uint16_t>(file_size.size());
    row.m_time_length = static_cast<std::uint16_t>(time.size());

    const platform::PathParts parts = platform::split_path(path);
    const std::size_t name_start = parts.folder.size();
    std::size_t folder_start = 0;
    // For "/films/new/a.avi" walked from "/films", the start moves from 6 past the separator to 7,
    // and with the name at 11 the Folder reads "new/". A length of 0, or one reaching into the
    // name, leaves the whole folder.
    if (walked_from > 0 && walked_from <= name_start) {
        folder_start = walked_from;
        while (folder_start < name_start && is_separator(path[folder_start])) {
            ++folder_start;
        }
    }
    row.m_name_start = static_cast<std::uint32_t>(name_start);
    row.m_folder_start = static_cast<std::uint32_t>(folder_start);
    m_rows.push_back(row);
    m_refused += row.m_accepted ? 0 : 1;
    m_may_not_play += row.m_may_not_play ? 1 : 0;
}

void Sheet::add(const cli::FileResult& result, std::size_t walked_from)
{
    std::string rendered;
    render_row(result, rendered);
    add(rendered, walked_from);
}

void Sheet::clear()
{
    m_rows.clear();
    m_blocks.clear();
    // Without this reset, room would go on writing into a block just freed.
    m_block_left = 0;
    m_block_next = nullptr;
    m_shared->numbers.clear();
    m_shared->texts.clear();
    m_refused = 0;
    m_may_not_play = 0;
}

// Walks both texts together, taking a whole figure at a time where both have a digit. Figures
// equal in value, such as "1.5" and "1.50", are each passed at their own length, so cells spelled
// differently can compare as 0.
int compare_cells(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            const Figure x = read_figure(a.substr(i));
            const Figure y = read_figure(b.substr(j));
            if (const int figures = compare_figures(x, y); figures != 0) {
                return figures;
            }
            i += x.length;
            j += y.length;
            continue;
        }
        const char x = lower(a[i]);
        const char y = lower(b[j]);
        if (x != y) {
            // Compared as unsigned, so that bytes above 0x7F come after ASCII whether or not char
            // is signed.
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
        }
        ++i;
        ++j;
    }
    if (i < a.size()) {
        return 1;
    }
    return j < b.size() ? -1 : 0;
}

bool sorts_before(const Sheet& sheet, SheetColumn column, std::size_t a, std::size_t b)
{
    const int order = compare_cells(sheet.row(a).cell(column), sheet.row(b).cell(column));
    return order != 0 ? order < 0 : a < b;
}

bool SheetFilter::keeps(const SheetRow& row) const
{
    if (only_may_not_play && !row.may_not_play()) {
        return false;
    }
    if (text.empty()) {
        return true;
    }
    // Each cell is searched by itself, so a text that would run from one column into the next is
    // not found.
    return std::any_of(
        k_sheet_columns.begin(), k_sheet_columns.end(),
        [&](const SheetColumnInfo& info) { return holds(row.cell(info.column), text); });
}

SheetFilter make_filter(std::string_view typed, bool only_may_not_play)
{
    return {lowered(typed), only_may_not_play};
}

bool SheetOrder::before(const Sheet& sheet, std::uint32_t a, std::uint32_t b) const
{
    if (!m_column) {
        return a < b;
    }
    const int order = compare_cells(sheet.row(a).cell(*m_column), sheet.row(b).cell(*m_column));
    if (order != 0) {
        // Descending turns round only the comparison of cells. Rows 3 and 7 with the same codec
        // show 3 first in both directions, and this tie-break also gives std::sort a definite
        // order for equal cells.
        return m_ascending ? order < 0 : order > 0;
    }
    return a < b;
}

void SheetOrder::sort_by(const Sheet& sheet, std::optional<SheetColumn> column, bool ascending)
{
    m_column = column;
    m_ascending = ascending;
    rebuild(sheet);
}

void SheetOrder::filter_by(const Sheet& sheet, SheetFilter filter)
{
    m_filter = std::move(filter);
    rebuild(sheet);
}

// With nothing shown and nothing seen, take_new_rows treats every row of the sheet as new.
void SheetOrder::rebuild(const Sheet& sheet)
{
    m_shown.clear();
    m_seen = 0;
    take_new_rows(sheet);
}

// Relies on the rows already shown being in order for the present column, which holds because
// sort_by rebuilds whenever it changes.
void SheetOrder::take_new_rows(const Sheet& sheet)
{
    const std::size_t old_size = m_shown.size();
    for (; m_seen < sheet.size(); ++m_seen) {
        if (m_filter.keeps(sheet.row(m_seen))) {
            m_shown.push_back(static_cast<std::uint32_t>(m_seen));
        }
    }
    if (!m_column) {
        return; // found order: the new rows come last already
    }
    const auto less = [&](std::uint32_t a, std::uint32_t b) {
        return before(sheet, a, b);
    };
    // Made from the old size only after the loop, as push_back can invalidate iterators.
    const auto middle = m_shown.begin() + static_cast<std::ptrdiff_t>(old_size);
    std::sort(middle, m_shown.end(), less);
    std::inplace_merge(m_shown.begin(), middle, m_shown.end(), less);
}

// Keeps the column, direction and filter for the rows to come. Needed when the sheet is cleared,
// or the old row numbers would point past its end.
void SheetOrder::clear()
{
    m_shown.clear();
    m_seen = 0;
}

std::string plain_cell(std::string_view cell)
{
    std::string text = cli::valid_utf8(cell);
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Cannot hit part of a longer UTF-8 character, whose bytes are all 0x80 or above.
        if (byte < 0x20 || byte == 0x7F) {
            c = ' ';
        }
    }
    return text;
}

// Takes row numbers of the sheet, as SheetOrder::shown gives them, each below sheet.size(). No
// rows gives the title line alone.
std::string tab_separated(const Sheet& sheet, std::span<const std::uint32_t> rows,
                          std::string_view line_end)
{
    std::string out;
    std::string_view separator;
    for (const SheetColumnInfo& info : k_sheet_columns) {
        out += separator;
        separator = "\t";
        out += info.title;
    }
    out += line_end;
    for (const std::uint32_t index : rows) {
        // Emptied for each row, so that a tab stands between cells but not before the first.
        separator = {};
        for (const SheetColumnInfo& info : k_sheet_columns) {
            out += separator;
            separator = "\t";
            out += plain_cell(sheet.row(index).cell(info.column));
        }
        out += line_end;
    }
    return out;
}

} // namespace vexlor::app
