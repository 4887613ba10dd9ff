// The least any tool that reads a file's header must do: for each path, open the file, read its
// first 12489 bytes, ask its size and close it, one file after another. The batch benchmark
// compares vexlor-cli's time per file with this one's.
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t k_snapshot_size = 12489;

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr,
                     "Usage: vexlor-floor PATH-LIST\n"
                     "Reads the header of each file named in PATH-LIST, one path a line.\n");
        return 2;
    }
    std::ifstream list(argv[1]);
    if (!list) {
        std::fprintf(stderr, "vexlor-floor: cannot read %s\n", argv[1]);
        return 2;
    }
    std::vector<std::uint8_t> buffer(k_snapshot_size);
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
    std::uint64_t sizes = 0;
    std::string path;
    while (std::getline(list, path)) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), 0);
        struct stat info {};
        if (::fstat(fd, &info) == 0) {
            sizes += static_cast<std::uint64_t>(info.st_size);
        }
        ::close(fd);
        bytes += got > 0 ? static_cast<std::uint64_t>(got) : 0;
        ++files;
    }
    // Printed so that no read can be left out as unused.
    std::printf("%llu files, %llu bytes read, %llu bytes in all\n",
                static_cast<unsigned long long>(files), static_cast<unsigned long long>(bytes),
                static_cast<unsigned long long>(sizes));
    return 0;
}
