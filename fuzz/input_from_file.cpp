// Turns a whole AVI file into an input of the analysis fuzzer: its size, a name, the answers to
// the reads past the snapshot that the analysis of this very file makes (with --deep), in the
// order it makes them, then its first 12489 bytes. The fuzzer answers each read with the next
// bytes of its input whatever the offset, so only a run of the analysis knows which bytes of the
// file those are; make_seeds.py writes its seeds from real files with this.
//
//     vexlor_fuzz_input FILE NAME >INPUT
//
// The settings' length is 16 bits: answers beyond that are cut, and the read they cut is the
// last one answered, as a file that ends there would answer it.
#include "platform/path_split.hpp"
#include "probe/analysis.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr std::size_t k_settings_limit = 0xFFFF;
constexpr std::size_t k_size_bytes = 7;

// Reads the file at the offsets asked and keeps each answer, until one comes back short (the
// fuzzer's answers would run on into the next one's) or the settings have no room left.
class RecordingFile final : public vexlor::probe::FileReader {
public:
    RecordingFile(std::ifstream& file, std::size_t room) : m_file(file), m_room(room) {}

    std::size_t read_at(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) override
    {
        m_file.clear();
        m_file.seekg(static_cast<std::streamoff>(offset));
        m_file.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(size));
        const auto got = static_cast<std::size_t>(std::max<std::streamsize>(m_file.gcount(), 0));
        if (!m_done) {
            const std::size_t kept = std::min(got, m_room - m_answers.size());
            m_answers.insert(m_answers.end(), buffer, buffer + kept);
            m_done = kept < size;
        }
        return got;
    }

    [[nodiscard]] const std::vector<std::uint8_t>& answers() const { return m_answers; }

private:
    std::ifstream& m_file;
    std::size_t m_room;
    std::vector<std::uint8_t> m_answers;
    bool m_done = false;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: vexlor_fuzz_input FILE NAME >INPUT\n";
        return 2;
    }
    const std::string name = argv[2];
    std::ifstream file(argv[1], std::ios::binary | std::ios::ate);
    if (!file || name.size() > 255) {
        std::cerr << "vexlor_fuzz_input: cannot read " << argv[1] << " or the name is too long\n";
        return 1;
    }
    const auto file_size = static_cast<std::int64_t>(file.tellg());
    file.seekg(0);
    vexlor::probe::operacje_divx probe;
    file.read(reinterpret_cast<char*>(probe.snapshot.data()),
              static_cast<std::streamsize>(probe.snapshot.size()));
    const auto snapshot_bytes = static_cast<std::size_t>(file.gcount());
    probe.take_snapshot(snapshot_bytes);

    RecordingFile reads(file, k_settings_limit - k_size_bytes - 1 - name.size());
    const std::vector<std::string> no_subtitles;
    vexlor::probe::FileRead read;
    read.path = name;
    read.parts = vexlor::platform::split_path(name);
    read.file_size = file_size;
    read.subtitle_files = &no_subtitles;
    read.reader = &reads;
    read.deep = true;
    (void)vexlor::probe::analyse(probe, read);

    std::vector<std::uint8_t> settings;
    const std::int64_t extra = file_size - (vexlor::probe::k_minimum_size + 1);
    for (std::size_t i = k_size_bytes; i-- > 0;) {
        settings.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(extra) >> (8 * i)));
    }
    settings.push_back(static_cast<std::uint8_t>(name.size()));
    settings.insert(settings.end(), name.begin(), name.end());
    settings.insert(settings.end(), reads.answers().begin(), reads.answers().end());

    std::vector<std::uint8_t> input = {static_cast<std::uint8_t>(settings.size() & 0xFF),
                                       static_cast<std::uint8_t>(settings.size() >> 8)};
    input.insert(input.end(), settings.begin(), settings.end());
    input.insert(input.end(), probe.snapshot.begin(),
                 probe.snapshot.begin() + static_cast<std::ptrdiff_t>(snapshot_bytes));
    std::fwrite(input.data(), 1, input.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
