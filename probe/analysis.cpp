#include "probe/analysis.hpp"

#include "platform/path_split.hpp"
#include "probe/avi_layout.hpp"
#include "probe/header_list.hpp"
#include "probe/number_text.hpp"
#include "probe/operacje_divx.hpp"
#include "probe/past_snapshot.hpp"
#include "probe/playback.hpp"

#include <algorithm>

namespace vexlor::probe {

namespace {

constexpr std::int64_t k_bytes_per_megabyte = 1'048'576;
constexpr std::string_view k_no_audio_text = "no audio";
constexpr std::string_view k_no_video_text = "no video";

struct SubtitleTexts {
    std::string_view field;
    std::string_view summary;
};

SubtitleTexts subtitle_texts(SubtitleVerdict verdict)
{
    switch (verdict) {
    case SubtitleVerdict::yes:
        return {"yes", "subtitles | "};
    case SubtitleVerdict::probably:
        return {"probably", "probably subtitles | "};
    case SubtitleVerdict::none:
        break;
    }
    return {"no", "no subtitles | "};
}

} // namespace

std::string_view describe(Outcome outcome)
{
    switch (outcome) {
    case Outcome::accepted:
        return "accepted";
    case Outcome::missing:
        return "no such file";
    case Outcome::not_regular_file:
        return "not a regular file";
    case Outcome::in_use:
        return "in use by another program";
    case Outcome::permission:
        return "permission denied";
    case Outcome::too_small:
        return "4096 bytes or less: too small for a video";
    case Outcome::not_avi:
        return "not an AVI file";
    case Outcome::unreadable:
        break;
    }
    return "cannot be opened";
}

Outcome outcome_of(platform::OpenError error)
{
    switch (error) {
    case platform::OpenError::none:
        return Outcome::accepted;
    case platform::OpenError::missing:
        return Outcome::missing;
    case platform::OpenError::not_regular_file:
        return Outcome::not_regular_file;
    case platform::OpenError::in_use:
        return Outcome::in_use;
    case platform::OpenError::permission:
        return Outcome::permission;
    case platform::OpenError::other:
        break;
    }
    return Outcome::unreadable;
}

std::string_view base_name_of(std::string_view file_name)
{
    return file_name.size() < 4 ? std::string_view{} : file_name.substr(0, file_name.size() - 4);
}

void analyse_snapshot(operacje_divx& probe, std::int64_t file_size, platform::PathParts path,
                      SubtitleVerdict subtitles, FieldSink& fields, Report& report)
{
    analyse_snapshot(probe, walk_avi(probe.header_bytes(), WalkDepth::first_frame), file_size, path,
                     subtitles, fields, report);
}

void analyse_snapshot(operacje_divx& probe, const AviLayout& layout, std::int64_t file_size,
                      platform::PathParts path, SubtitleVerdict subtitles, FieldSink& fields,
                      Report& report)
{
    probe.take_layout(layout, file_size);
    const std::int64_t megabytes = file_size / k_bytes_per_megabyte;
    std::string size_text;
    append_decimal(size_text, megabytes);
    size_text += " mB";

    std::string summary = "| ";
    fields.set_field(Field::name, path.name);
    summary += path.name;
    fields.set_field(Field::folder, path.folder);
    summary += ", ";
    fields.set_field(Field::file_size, size_text);
    summary += size_text;
    summary += ", ";
    const SubtitleTexts subtitle = subtitle_texts(subtitles);
    fields.set_field(Field::subtitles, subtitle.field);
    summary += subtitle.summary;

    // Each operation overwrites the record's one text, so each is used before the next call.
    const auto show = [&](Field field, std::string_view text, std::string_view separator) {
        fields.set_field(field, text);
        summary += text;
        summary += separator;
    };
    std::int64_t seconds = 0;
    if (has_no_video(layout)) {
        // No picture to measure or count: the sound's own header gives the playing time.
        show(Field::codec, k_no_video_text, ", ");
        fields.set_field(Field::video_size, {});
        show(Field::time, probe.audio_playing_time_text(), " sec. | ");
        fields.set_field(Field::fps, {});
        seconds = probe.seconds;
    } else {
        show(Field::codec, probe.identify_video_codec(), ", ");
        show(Field::video_size, probe.frame_size_text(), " pixels, ");
        show(Field::time, probe.playing_time_text(), " sec., ");
        show(Field::fps, probe.fps_text(), " frames per sec. | ");
        seconds = probe.duration_seconds();
    }
    // Without an audio stream the fixed places of the audio format hold other bytes.
    const bool audio = has_audio_stream(layout);
    if (audio) {
        show(Field::audio_codec, probe.audio_format_text(), ", ");
        show(Field::sampling_rate, probe.audio_sampling_text(), ", ");
        show(Field::channels, probe.audio_channels_text(), " |");
    } else {
        show(Field::audio_codec, k_no_audio_text, " |");
        fields.set_field(Field::sampling_rate, {});
        fields.set_field(Field::channels, {});
    }
    fields.set_field(Field::all_in_one, summary);

    report.summary_line = std::move(summary);
    report.converter_text = probe.read_converter_text();

    // The figures take the file's exact size: in whole megabytes a file under one would have
    // no room for its video and no rate at all. No stream is larger than the file, and what
    // the sound leaves is never below nothing.
    const std::int32_t kbit = audio ? probe.audio_kbit() : 0;
    const double exact_megabytes =
        static_cast<double>(file_size) / static_cast<double>(k_bytes_per_megabyte);
    const double audio_megabytes =
        static_cast<double>(seconds) * static_cast<double>(static_cast<float>(kbit)) * 0.125 / 1024;
    report.audio_megabytes = static_cast<float>(std::clamp(audio_megabytes, 0.0, exact_megabytes));
    report.video_megabytes = static_cast<float>(
        std::max(0.0, exact_megabytes - static_cast<double>(report.audio_megabytes)));
    // Left from another file it would be a lie: with no playing time there is no rate.
    report.average_rate =
        seconds <= 0
            ? 0
            : static_cast<std::int64_t>(exact_megabytes * 1024 / static_cast<double>(seconds));
}

namespace {

// Lists the folder for every file, as a single analysis does.
class FolderListing final : public SubtitleLookup {
public:
    SubtitleVerdict verdict(std::string_view folder, std::string_view base_name) override
    {
        return check_subtitles(folder, base_name);
    }
};

} // namespace

Outcome analyse_file(const std::string& path, FieldSink& fields, Report& report)
{
    FolderListing listing;
    return analyse_file(path, platform::split_path(path), fields, report, listing);
}

Outcome analyse_file(const std::string& path, platform::PathParts parts, FieldSink& fields,
                     Report& report, SubtitleLookup& subtitles, AnalysisOptions options)
{
    operacje_divx probe;
    ReadStart start;
    start.file_size = probe.read_header_snapshot(path, start.error);
    return analyse_read_file(path, probe, start, parts, fields, report, subtitles, options);
}

Outcome analyse_read_file(const std::string& path, operacje_divx& probe, ReadStart start,
                          platform::PathParts parts, FieldSink& fields, Report& report,
                          SubtitleLookup& subtitles, AnalysisOptions options)
{
    if (start.file_size < 0) {
        return start.error == platform::OpenError::none ? Outcome::unreadable
                                                        : outcome_of(start.error);
    }
    if (start.file_size <= k_minimum_size) {
        return Outcome::too_small;
    }
    if (!is_riff_avi(probe.header_buffer)) {
        return Outcome::not_avi;
    }
    const SubtitleVerdict verdict = subtitles.verdict(parts.folder, base_name_of(parts.name));
    read_header_list(probe, static_cast<std::uint64_t>(start.file_size), path);
    // One walk for the fields and the details, into the first frames, whose rates the audio
    // field may need.
    const AviLayout layout = walk_avi(probe.header_bytes(), WalkDepth::first_frame);
    analyse_snapshot(probe, layout, start.file_size, parts, verdict, fields, report);
    if (options.details != nullptr) {
        *options.details = read_details(probe.header_bytes(), layout);
        if (options.read_past) {
            add_past_snapshot(*options.details, path, probe.header_bytes(), layout);
        }
        judge_playback(*options.details, {start.file_size, report.average_rate});
    }
    return Outcome::accepted;
}

} // namespace vexlor::probe
