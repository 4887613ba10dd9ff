#include "cli/file_result.hpp"

#include "cli/utf8.hpp"
#include "platform/text_files.hpp"

namespace vexlor::cli {

namespace {

class ListedFolder final : public probe::SubtitleLookup {
public:
    explicit ListedFolder(const platform::TextFileNames& text_files) : m_text_files(text_files) {}
    probe::SubtitleVerdict verdict(std::string_view, std::string_view base_name) override
    {
        return probe::check_subtitles(base_name, m_text_files);
    }

private:
    const platform::TextFileNames& m_text_files;
};

} // namespace

FileResult analyse_path(const std::string& path, bool read_past)
{
    const platform::PathParts parts = platform::split_path(path);
    return analyse_path(path, parts, platform::text_file_names(parts.folder), read_past);
}

FileResult analyse_path(const std::string& path, platform::PathParts parts,
                        const platform::TextFileNames& text_files, bool read_past)
{
    probe::operacje_divx probe;
    probe::ReadStart start;
    start.file_size = probe.read_header_snapshot(path, start.error);
    return analyse_read_path(path, parts, text_files, probe, start, read_past);
}

FileResult analyse_read_path(const std::string& path, platform::PathParts parts,
                             const platform::TextFileNames& text_files, probe::operacje_divx& probe,
                             probe::ReadStart start, bool read_past)
{
    FileResult result;
    result.path = path;
    result.read_past = read_past;
    FieldRecorder recorder(result);
    ListedFolder listed(text_files);
    result.outcome = probe::analyse_read_file(path, probe, start, parts, recorder, result.report,
                                              listed, {&result.details, read_past});
    if (result.outcome == probe::Outcome::accepted) {
        result.details.subtitle_files = probe::subtitle_files(parts.name, text_files);
    }
    return result;
}

std::string refusal_message(const FileResult& result)
{
    return "vexlor-cli: " + visible_text(result.path) + ": " +
           std::string(probe::describe(result.outcome)) + "\n";
}

} // namespace vexlor::cli
