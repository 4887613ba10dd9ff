// The twelve fields as every report names them: the group each stands in, its caption in the
// windows and the text report, and its key in JSON and CSV. Data only: the windows place them
// (app/layout.hpp) and the CLI writes them (cli/columns.cpp), both from these rows.
#pragma once

#include "probe/analysis.hpp"

#include <array>
#include <cstddef>
#include <string_view>

namespace vexlor::probe {

enum class FieldGroup { general, video, audio, other };

inline constexpr std::array<std::string_view, 4> k_group_captions{"General", "Video", "Audio",
                                                                  "Other"};

struct FieldName {
    Field field;
    FieldGroup group;
    std::string_view caption;
    std::string_view key; // small letters and underscores only
};

// Group by group, each group's fields in the order the main window lists them; the JSON keys
// and CSV columns of the fields follow the same order.
inline constexpr std::array<FieldName, k_field_count> k_field_names{{
    {Field::name, FieldGroup::general, "Name", "name"},
    {Field::folder, FieldGroup::general, "Path", "folder"},
    {Field::file_size, FieldGroup::general, "File size", "file_size"},
    {Field::subtitles, FieldGroup::general, "Subtitles", "subtitles"},
    {Field::codec, FieldGroup::video, "Codec", "codec"},
    {Field::video_size, FieldGroup::video, "Video size", "video_size"},
    {Field::time, FieldGroup::video, "Time", "time"},
    {Field::fps, FieldGroup::video, "Fps", "fps"},
    {Field::audio_codec, FieldGroup::audio, "Codec", "audio_codec"},
    {Field::sampling_rate, FieldGroup::audio, "Sampling rate", "sampling_rate"},
    {Field::channels, FieldGroup::audio, "Channels", "channels"},
    {Field::all_in_one, FieldGroup::other, "All in one", "all_in_one"},
}};

constexpr const FieldName& field_name(Field field)
{
    for (const FieldName& row : k_field_names) {
        if (row.field == field) {
            return row;
        }
    }
    return k_field_names[0]; // not reached: every field has a row, as checked below
}

constexpr std::string_view group_caption(FieldGroup group)
{
    return k_group_captions[static_cast<std::size_t>(group)];
}

constexpr bool every_field_once_groups_in_order()
{
    std::array<int, k_field_count + 1> seen{};
    for (std::size_t i = 0; i < k_field_names.size(); ++i) {
        const auto number = static_cast<std::size_t>(k_field_names[i].field);
        if (number < 1 || number > k_field_count || seen[number]++ != 0) {
            return false;
        }
        if (i > 0 && k_field_names[i].group < k_field_names[i - 1].group) {
            return false;
        }
    }
    return true;
}
static_assert(every_field_once_groups_in_order(),
              "a field is missing, doubled or out of its group");

} // namespace vexlor::probe
