// The four windows as plain data: every control's caption, hint, place and size, the groups'
// focus order, the fixed colours and the texts of Info and History. Each toolkit's views build
// their controls from these rows, so the windows look and read alike everywhere.
#pragma once

#include "probe/analysis.hpp"
#include "probe/report_fields.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace vexlor::app::layout {

// A control's place within its parent's client area, or a window's on the screen, in pixels
// at 96 dots per inch.
struct Rect {
    int x;
    int y;
    int width;
    int height;
};

// A fixed colour as 0xRRGGBB.
using Rgb = std::uint32_t;
inline constexpr Rgb k_green = 0x008000;
inline constexpr Rgb k_purple = 0x800080;
inline constexpr Rgb k_silver = 0xC0C0C0;

struct Label {
    std::string_view caption;
    Rect place;
};

struct Button {
    std::string_view caption;
    std::string_view hint;
    Rect place;
};

// ---- The main window --------------------------------------------------------------------

// The main window's client area; it cannot be resized.
inline constexpr int k_main_client_width = 203;
inline constexpr int k_main_client_height = 458;

// The four group boxes of fields, in the order they are created; `tab_order` is their place in
// the window's focus order.
struct Group {
    std::string_view caption;
    Rect place;
    int tab_order;
};

enum GroupIndex { general, video, audio, other };
static_assert(general == static_cast<int>(probe::FieldGroup::general) &&
                  other == static_cast<int>(probe::FieldGroup::other),
              "the groups are the probe's, in its order");

inline constexpr std::array<Group, 4> k_groups{{
    {probe::group_caption(probe::FieldGroup::general), {8, 8, 185, 89}, 1},
    {probe::group_caption(probe::FieldGroup::video), {8, 104, 185, 89}, 0},
    {probe::group_caption(probe::FieldGroup::audio), {8, 200, 185, 73}, 2},
    {probe::group_caption(probe::FieldGroup::other), {8, 272, 185, 41}, 4},
}};

// The twelve fields with their labels, each group's rows in its focus order; places are within
// the group. `number` is the value of the field's probe::Field, by which the analysis names it;
// the group and the caption are the probe's.
struct FieldRow {
    int number;
    GroupIndex group;
    std::string_view caption;
    Rect label_place;
    Rect field_place;
};

constexpr FieldRow field_row(probe::Field field, Rect label_place, Rect field_place)
{
    const probe::FieldName& name = probe::field_name(field);
    return {static_cast<int>(field), static_cast<GroupIndex>(name.group), name.caption, label_place,
            field_place};
}

inline constexpr std::array<FieldRow, probe::k_field_count> k_fields{{
    field_row(probe::Field::name, {8, 16, 28, 13}, {80, 16, 97, 21}),
    field_row(probe::Field::folder, {8, 32, 22, 13}, {80, 32, 97, 21}),
    field_row(probe::Field::file_size, {8, 48, 41, 13}, {80, 48, 97, 21}),
    field_row(probe::Field::subtitles, {8, 64, 40, 13}, {80, 64, 97, 21}),
    field_row(probe::Field::codec, {8, 16, 31, 13}, {80, 16, 97, 21}),
    field_row(probe::Field::video_size, {8, 32, 48, 13}, {80, 32, 97, 21}),
    field_row(probe::Field::time, {8, 48, 23, 13}, {80, 48, 97, 21}),
    field_row(probe::Field::fps, {8, 64, 17, 13}, {80, 64, 97, 21}),
    field_row(probe::Field::audio_codec, {8, 17, 31, 13}, {80, 16, 97, 21}),
    field_row(probe::Field::sampling_rate, {8, 33, 73, 13}, {80, 32, 97, 21}),
    field_row(probe::Field::channels, {8, 50, 44, 13}, {80, 48, 97, 21}),
    field_row(probe::Field::all_in_one, {8, 20, 43, 13}, {80, 12, 97, 21}),
}};

// The name a screen reader gives a field: its label's caption, with the stream named where the
// video and the audio group each label a field "Codec".
struct AccessibleName {
    probe::Field field;
    std::string_view name;
};
inline constexpr std::array<AccessibleName, 2> k_stream_field_names{{
    {probe::Field::codec, "Video codec"},
    {probe::Field::audio_codec, "Audio codec"},
}};

constexpr std::string_view accessible_name(const FieldRow& row)
{
    for (const AccessibleName& named : k_stream_field_names) {
        if (static_cast<int>(named.field) == row.number) {
            return named.name;
        }
    }
    return row.caption;
}

// Each field number once, and every field and label inside its group's frame.
constexpr bool fields_fit_their_groups()
{
    std::array<int, probe::k_field_count + 1> seen{};
    for (const FieldRow& row : k_fields) {
        if (row.number < 1 || row.number > probe::k_field_count ||
            seen[static_cast<std::size_t>(row.number)]++ != 0) {
            return false;
        }
        const Rect& group = k_groups[row.group].place;
        for (const Rect& place : {row.label_place, row.field_place}) {
            if (place.x + place.width > group.width || place.y + place.height > group.height) {
                return false;
            }
        }
    }
    return true;
}
static_assert(fields_fit_their_groups(), "a field number is doubled or a field leaves its group");

// The fields' numbers in the window's focus order: the groups by their tab order, each group's
// rows as listed. The first has the focus when the window opens.
constexpr std::array<int, probe::k_field_count> focus_order()
{
    std::array<std::size_t, k_groups.size()> groups{};
    for (std::size_t g = 0; g < groups.size(); ++g) {
        groups[g] = g;
    }
    std::ranges::sort(groups, {}, [](std::size_t g) { return k_groups[g].tab_order; });
    std::array<int, probe::k_field_count> order{};
    std::size_t next = 0;
    for (const std::size_t g : groups) {
        for (const FieldRow& row : k_fields) {
            if (static_cast<std::size_t>(row.group) == g) {
                order[next++] = row.number;
            }
        }
    }
    return order;
}
inline constexpr std::array<int, probe::k_field_count> k_focus_order = focus_order();

// The buttons, which never take the focus.
inline constexpr Button k_info_button{"Info", "Info about program", {8, 320, 41, 33}};
inline constexpr Button k_history_button{"History", "History of program", {56, 320, 41, 33}};
inline constexpr Button k_open_button{"Open", "Open *.avi file", {104, 320, 41, 33}};
inline constexpr Button k_more_button{"More", "Show me more", {152, 320, 41, 33}};

// A raised panel with one line on silver; the label's place is within the panel.
inline constexpr Rect k_panel_place{8, 360, 185, 25};
inline constexpr Label k_panel_label{"Vexlor: what an AVI file holds", {8, 4, 172, 13}};

inline constexpr std::array<Label, 3> k_greeting_labels{{
    {"Greetings to all who try it,", {8, 392, 159, 13}},
    {"report a fault or send an", {8, 408, 147, 13}},
    {"idea. Enjoy your films!", {8, 424, 144, 13}},
}};

// The open-file dialog's one filter: the text both builds' dialogs show, and the patterns in
// the system's own form.
inline constexpr std::string_view k_open_filter_name = "DivX file (*.avi *.divx)";
inline constexpr std::string_view k_open_filter_patterns = "*.avi;*.divx";

// ---- Info --------------------------------------------------------------------------------

// The three secondary windows' stored place and outer size on the screen.
inline constexpr std::string_view k_info_caption = "Info";
inline constexpr Rect k_info_window{217, 228, 269, 262};
inline constexpr Rect k_info_memo_place{40, 8, 177, 161};

// One entry per line, after the first, which quotes the main window's caption
// ("\"" + caption + "\" is "); the memo wraps the long ones and centres every line. Several
// lines end in a blank on purpose: copied out, they join into sentences.
inline constexpr std::array<std::string_view, 10> k_about_lines_after_caption{
    "a free",
    "program. This program shows U info",
    "about Divx file. U can use it with ",
    "programs like \"Windows ",
    "Commander\".",
    "Written by the Vexlor developers,",
    "tested by its first users. Thanks to ",
    "DizE Dudo ",
    "",
    "[23.III.2002]",
};

// Read-only one-line texts on the button face, each in a colour of its own.
struct ColouredText {
    std::string_view text;
    Rect place;
    Rgb colour;
};
inline constexpr ColouredText k_info_link{
    "http://www.example.org/vexlor/", {56, 176, 153, 21}, k_green};
inline constexpr ColouredText k_info_email{
    "email: vexlor@example.org", {56, 208, 153, 21}, k_purple};

// ---- History -----------------------------------------------------------------------------

inline constexpr std::string_view k_history_caption = "History";
inline constexpr Rect k_history_window{353, 202, 206, 186};
// With a vertical scroll bar always shown, never a horizontal one.
inline constexpr Rect k_history_memo_place{8, 8, 185, 129};

inline constexpr std::string_view k_history_rule = "----------------------------";
static_assert(k_history_rule.size() == 28);
inline constexpr std::array<std::string_view, 25> k_history_lines{
    "[v 0.15] (23.III.2002)",
    "Add new Video codecs (not DivX)",
    k_history_rule,
    "[v 0.14b] (5.XII.2001)",
    k_history_rule,
    "-simple changes",
    k_history_rule,
    "[v 0.14a] (27.XI.2001)",
    "- Better sound information",
    k_history_rule,
    "[v 0.14] (22.XI.2001)",
    k_history_rule,
    "-time bug fixed",
    "-parameters bug fixed",
    "-inform U when file is use in other ",
    "application",
    "-add some buttons",
    "-add more statistics",
    "-fix more bugs",
    k_history_rule,
    "[v. 0.12]  (14.XI.2001)",
    "-fix many bugs",
    k_history_rule,
    "[v. 0.11]  (13.XI.2001)",
    "-first version",
};

// ---- More info ---------------------------------------------------------------------------

inline constexpr std::string_view k_more_caption = "More info";
// Wider than first drawn, so that a length near a hundred gigabytes shows whole in the system's
// message font rather than in one too small to read.
inline constexpr Rect k_more_window{204, 326, 200, 173};

// Shown in the system's grey text colour, darkened where it is too faint to read.
inline constexpr std::array<Label, 2> k_more_remarks{{
    {"Some results are probably", {16, 0, 121, 13}},
    {"not precise.", {16, 16, 55, 13}},
}};

// The widest length a real film's stream gives, near a hundred gigabytes: it shows whole in the
// window's font, which is chosen smaller only where a wide system font leaves no other way.
inline constexpr std::string_view k_more_widest_length = "99999.9 megabytes";

// The four figures in focus order: video length, audio length, converter, KB/s. `widest` is the
// widest value the field must show whole, where a field has one: a converter text may be of
// any length and scrolls.
struct MoreRow {
    Label label;
    Rect field_place;
    std::string_view widest;
};
inline constexpr std::array<MoreRow, 4> k_more_rows{{
    {{"Video length", {8, 40, 59, 13}}, {72, 40, 112, 21}, k_more_widest_length},
    {{"Audio legth", {8, 64, 53, 13}}, {64, 64, 120, 21}, k_more_widest_length},
    {{"Converter", {8, 88, 46, 13}}, {56, 88, 128, 21}, {}},
    {{"KB/s", {8, 114, 24, 13}}, {40, 112, 144, 21}, {}},
}};

} // namespace vexlor::app::layout
