// One whole analysis of one file: the twelve field texts in the order the window fills them,
// the summary line, the converter text and the three rough figures.
#pragma once

#include "platform/file_routines.hpp"
#include "platform/path_split.hpp"
#include "probe/avi_layout.hpp"
#include "probe/details.hpp"
#include "probe/operacje_divx.hpp"
#include "probe/side_texts.hpp"
#include "probe/snapshot.hpp"

#include <cstdint>
#include <string>
#include <string_view>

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

// Where the field texts go: the main window, or a recorder in the CLI and the tests.
class FieldSink {
public:
    virtual void set_field(Field field, std::string_view text) = 0;

protected:
    ~FieldSink() = default;
};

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

// The snapshot-driven part of an analysis, for a file already read and accepted: `file_size` is
// above k_minimum_size, `path` the file's path split into folder and name, `subtitles` the
// verdict for that folder. A file without an audio stream gets "no audio" and no audio figures.
void analyse_snapshot(operacje_divx& probe, std::int64_t file_size, platform::PathParts path,
                      SubtitleVerdict subtitles, FieldSink& fields, Report& report);

// The same with the snapshot's chunks already walked into `layout`, so that a caller that also
// reads the details walks them once.
void analyse_snapshot(operacje_divx& probe, const AviLayout& layout, std::int64_t file_size,
                      platform::PathParts path, SubtitleVerdict subtitles, FieldSink& fields,
                      Report& report);

// The refusal that a failure to open stands for.
Outcome outcome_of(platform::OpenError error);

// Answers the subtitle test for a file's folder. A caller that analyses many files of one folder
// gives its own, so the folder is listed once instead of once per file.
class SubtitleLookup {
public:
    virtual SubtitleVerdict verdict(std::string_view folder, std::string_view base_name) = 0;

protected:
    ~SubtitleLookup() = default;
};

// Analyses the file at `path`. Refuses, changing nothing, a file that cannot be opened with no
// sharing, is 4096 bytes or less, or does not start as an AVI file.
Outcome analyse_file(const std::string& path, FieldSink& fields, Report& report);

// What an analysis gives beyond the fields and the report, for an accepted file.
struct AnalysisOptions {
    // Receives what read_details finds, all but the subtitle files; nothing when null.
    Details* details = nullptr;
    // With `details`, also what read_past_snapshot finds, which opens the file once more.
    bool read_past = false;
};

// A file's start as read_header_snapshot read it into a probe record: the file's size, or -1
// with the reason it could not be opened.
struct ReadStart {
    std::int64_t file_size = -1;
    platform::OpenError error = platform::OpenError::none;
};

// The same for a path its caller has split already into `parts`, with the subtitle verdict from
// `subtitles`, asked only for an accepted file.
Outcome analyse_file(const std::string& path, platform::PathParts parts, FieldSink& fields,
                     Report& report, SubtitleLookup& subtitles, AnalysisOptions options = {});

// The same for a file at `path` whose start the caller has read into `probe` already.
Outcome analyse_read_file(const std::string& path, operacje_divx& probe, ReadStart start,
                          platform::PathParts parts, FieldSink& fields, Report& report,
                          SubtitleLookup& subtitles, AnalysisOptions options = {});

// The base name the subtitle test looks for: the file name without its last four characters,
// empty when the name is shorter.
std::string_view base_name_of(std::string_view file_name);

} // namespace vexlor::probe
