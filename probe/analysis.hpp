// One whole analysis of one file, the one road from what was read of it to what every front end
// shows: the twelve field texts, the summary line, the converter text, the three rough figures
// and the details.
#pragma once

#include "platform/file_routines.hpp"
#include "platform/path_split.hpp"
#include "probe/avi_layout.hpp"
#include "probe/details.hpp"
#include "probe/operacje_divx.hpp"
#include "probe/past_snapshot.hpp"
#include "probe/side_texts.hpp"
#include "probe/snapshot.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexlor::probe {

// The report's fields; each value is the number of the window's edit field that shows it.
enum class Field {
    codec = 1,
    video_size = 2,
    time = 3,
    fps = 4,
    name = 5,
    subtitles = 6,
    folder = 7,
    file_size = 8,
    all_in_one = 9,
    audio_codec = 10,
    sampling_rate = 11,
    channels = 12,
};

inline constexpr int k_field_count = 12;

// What the More info window shows: the values of the last accepted file. The caller keeps it;
// a refused file leaves it as it was.
struct Report {
    std::string summary_line;
    std::string converter_text;
    float audio_megabytes = 0.0F;
    float video_megabytes = 0.0F;
    // 64-bit: a huge sparse file of a few seconds gives more than 32 bits hold.
    std::int64_t average_rate = 0;
};

enum class Outcome {
    accepted,
    missing,
    not_regular_file,
    in_use,
    permission,
    too_small, // 4096 bytes or less
    not_avi,   // does not start as an AVI file
    unreadable,
};

// Words for a refusal, fit to follow the file's path.
std::string_view describe(Outcome outcome);

// Files of this size or less are refused.
inline constexpr std::int64_t k_minimum_size = 4096;

// The refusal that a failure to open stands for.
Outcome outcome_of(platform::OpenError error);

// One file's analysis: its outcome, and for an accepted file the twelve field texts, the
// report and the details. A refused file has empty fields and details.
struct Analysis {
    Outcome outcome = Outcome::accepted;
    std::array<std::string, k_field_count> fields; // by Field, the edit number less one
    Report report;
    Details details;
    // Whether the reads past the snapshot were made, which alone answer two of the details.
    bool read_past = false;

    [[nodiscard]] const std::string& field(Field which) const
    {
        return fields[static_cast<std::size_t>(which) - 1];
    }
    std::string& field(Field which) { return fields[static_cast<std::size_t>(which) - 1]; }
};

// The order in which the main window fills its fields, the summary last.
inline constexpr std::array<Field, k_field_count> k_fill_order{
    Field::name,        Field::folder,        Field::file_size, Field::subtitles,
    Field::codec,       Field::video_size,    Field::time,      Field::fps,
    Field::audio_codec, Field::sampling_rate, Field::channels,  Field::all_in_one,
};

// What was read of one file before its analysis: the snapshot itself is in the probe record
// that the analysis is given.
struct FileRead {
    // The file's path, opened again for the reads past the snapshot where no `reader` is given.
    std::string_view path;
    // The path split into folder and name.
    platform::PathParts parts;
    // The file's size, or -1 with the reason it could not be opened.
    std::int64_t file_size = -1;
    platform::OpenError error = platform::OpenError::none;
    // The subtitle files of the file's folder as platform::subtitle_file_names lists them; where
    // null, the folder is listed for an accepted file alone.
    const std::vector<std::string>* subtitle_files = nullptr;
    // The reads past the snapshot: the rest of a long header list and, with `deep`, the index
    // and the first video frame. Null: the file at `path` is opened once more if they are needed.
    FileReader* reader = nullptr;
    bool deep = false;
};

// Analyses a file whose snapshot is in `probe`. Refuses a file that could not be opened, is
// 4096 bytes or less, or does not start as an AVI file.
Analysis analyse(operacje_divx& probe, const FileRead& read);

// The same for a file that its caller has not read: its snapshot is read first.
Analysis analyse_file(const std::string& path, bool deep = false);

// The base name the subtitle test looks for: the file name without its last four characters,
// empty when the name is shorter.
std::string_view base_name_of(std::string_view file_name);

} // namespace vexlor::probe
