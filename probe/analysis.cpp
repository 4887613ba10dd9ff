#include "probe/analysis.hpp"

#include "platform/path_split.hpp"
#include "platform/subtitle_files.hpp"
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

namespace {

// The twelve fields, the summary line and the rough figures of an accepted file whose chunks
// are walked into `layout`.
void fill_fields(operacje_divx& probe, const AviLayout& layout, std::int64_t file_size,
                 platform::PathParts path, SubtitleVerdict subtitles, Analysis& analysis)
{
    Report& report = analysis.report;
    const auto set_field = [&](Field field, std::string_view text) {
        analysis.field(field) = text;
    };
    probe.take_layout(layout, file_size);
    const std::int64_t megabytes = file_size / k_bytes_per_megabyte;
    std::string size_text;
    append_decimal(size_text, megabytes);
    size_text += " mB";

    std::string summary = "| ";
    set_field(Field::name, path.name);
    summary += path.name;
    set_field(Field::folder, path.folder);
    summary += ", ";
    set_field(Field::file_size, size_text);
    summary += size_text;
    summary += ", ";
    const SubtitleTexts subtitle = subtitle_texts(subtitles);
    set_field(Field::subtitles, subtitle.field);
    summary += subtitle.summary;

    // Each operation overwrites the record's one text, so each is used before the next call.
    const auto show = [&](Field field, std::string_view text, std::string_view separator) {
        set_field(field, text);
        summary += text;
        summary += separator;
    };
    std::int64_t seconds = 0;
    if (has_no_video(layout)) {
        // No picture to measure or count: the sound's own header gives the playing time.
        show(Field::codec, k_no_video_text, ", ");
        set_field(Field::video_size, {});
        show(Field::time, probe.audio_playing_time_text(), " sec. | ");
        set_field(Field::fps, {});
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
        set_field(Field::sampling_rate, {});
        set_field(Field::channels, {});
    }
    set_field(Field::all_in_one, summary);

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

} // namespace

Analysis analyse(operacje_divx& probe, const FileRead& read)
{
    Analysis analysis;
    analysis.read_past = read.deep;
    if (read.file_size < 0) {
        analysis.outcome =
            read.error == platform::OpenError::none ? Outcome::unreadable : outcome_of(read.error);
        return analysis;
    }
    if (read.file_size <= k_minimum_size) {
        analysis.outcome = Outcome::too_small;
        return analysis;
    }
    if (!is_riff_avi(probe.snapshot)) {
        analysis.outcome = Outcome::not_avi;
        return analysis;
    }
    // A folder is listed only for a file worth it; a caller reading many files of one folder
    // lists it once and hands the listing in.
    std::vector<std::string> listed;
    if (read.subtitle_files == nullptr) {
        listed = platform::subtitle_file_names(read.parts.folder);
    }
    const std::vector<std::string>& subtitle_files =
        read.subtitle_files != nullptr ? *read.subtitle_files : listed;

    // Opened again only if a read past the snapshot is asked for.
    const std::string path = read.reader != nullptr ? std::string() : std::string(read.path);
    ReopenedFile reopened(platform::FileToRead{path.c_str()});
    FileReader& reader = read.reader != nullptr ? *read.reader : reopened;
    const auto file_size = static_cast<std::uint64_t>(read.file_size);
    read_header_list(probe, file_size, reader);
    // One walk for the fields and the details, into the first frames, whose rates the audio
    // field may need.
    const AviLayout layout = walk_avi(probe.header_bytes(), WalkDepth::first_frame);
    fill_fields(probe, layout, read.file_size, read.parts,
                check_subtitles(base_name_of(read.parts.name), subtitle_files), analysis);
    analysis.details = read_details(probe.header_bytes(), layout);
    if (read.deep) {
        add_past_snapshot(analysis.details, probe.header_bytes(), layout, file_size, reader);
    }
    judge_playback(analysis.details, {read.file_size, analysis.report.average_rate});
    analysis.details.subtitle_files = probe::subtitle_files(read.parts.name, subtitle_files);
    return analysis;
}

Analysis analyse_file(const std::string& path, bool deep)
{
    operacje_divx probe;
    FileRead read;
    read.path = path;
    read.parts = platform::split_path(path);
    read.file_size = probe.read_snapshot(path, read.error);
    read.deep = deep;
    return analyse(probe, read);
}

} // namespace vexlor::probe
