// One analysed path, as the CLI prints it in each of its formats.
#pragma once

#include "platform/folder_walk.hpp"
#include "platform/path_split.hpp"
#include "probe/analysis.hpp"
#include "probe/operacje_divx.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vexlor::cli {

struct FileResult {
    std::string path;
    probe::Outcome outcome = probe::Outcome::accepted;
    std::array<std::string, probe::k_field_count + 1> fields; // by edit number; [0] unused
    probe::Report report;
    probe::Details details;
    // Whether the reads past the snapshot were asked for, which alone fill two of the details.
    bool read_past = false;

    [[nodiscard]] const std::string& field(probe::Field which) const
    {
        return fields[static_cast<std::size_t>(which)];
    }
};

// Keeps each field the analysis reports in `result`.
class FieldRecorder final : public probe::FieldSink {
public:
    explicit FieldRecorder(FileResult& result) : m_result(result) {}
    void set_field(probe::Field field, std::string_view text) override
    {
        m_result.fields[static_cast<std::size_t>(field)] = text;
    }

private:
    FileResult& m_result;
};

// Runs the analysis of `path` and keeps everything it reports, the details included; with
// `read_past`, also what only a few reads past the snapshot tell.
FileResult analyse_path(const std::string& path, bool read_past = false);

// The same for a path the caller has split into `parts` already, with the subtitle verdict and
// the subtitle files taken from `text_files`, the listing of the file's folder that the caller
// already holds.
FileResult analyse_path(const std::string& path, platform::PathParts parts,
                        const platform::TextFileNames& text_files, bool read_past = false);

// The same for a file whose start the caller has read into `probe` already.
FileResult analyse_read_path(const std::string& path, platform::PathParts parts,
                             const platform::TextFileNames& text_files, probe::operacje_divx& probe,
                             probe::ReadStart start, bool read_past = false);

// The line for standard error that explains a refusal.
std::string refusal_message(const FileResult& result);

} // namespace vexlor::cli
