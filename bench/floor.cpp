// The least any tool that reads a file's header must do: for each path, open the file, read its
// first 12489 bytes, ask its size and close it, one file after another. The batch benchmark
// compares vexlor-cli's time per file with this one's. With --threads N, N threads share the
// list, each still one file after another: on a share that makes every call wait, that shows
// how many files the share itself can serve at once. With --walk FOLDER, the same for every
// regular file below FOLDER, each folder listed once and each file opened relative to it: the
// floor of a walk, which must list what it reads.
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t k_snapshot_size = 12489;

struct Totals {
    std::atomic<std::uint64_t> files{0};
    std::atomic<std::uint64_t> bytes{0};
    std::atomic<std::uint64_t> sizes{0};
};

void read_headers(const std::vector<std::string>& paths, std::atomic<std::size_t>& next,
                  Totals& totals)
{
    std::vector<std::uint8_t> buffer(k_snapshot_size);
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
    std::uint64_t sizes = 0;
    for (std::size_t i = next++; i < paths.size(); i = next++) {
        const int fd = ::open(paths[i].c_str(), O_RDONLY | O_CLOEXEC);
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
    totals.files += files;
    totals.bytes += bytes;
    totals.sizes += sizes;
}

// Reads the header of each regular file below the open folder `folder`, which it closes,
// folders in the order the system lists them.
void walk_headers(int folder, std::vector<std::uint8_t>& buffer, Totals& totals)
{
    DIR* listing = ::fdopendir(folder);
    if (listing == nullptr) {
        ::close(folder);
        return;
    }
    std::vector<std::string> folders;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        if (entry->d_type == DT_DIR) {
            folders.emplace_back(name);
            continue;
        }
        if (entry->d_type != DT_REG) {
            continue;
        }
        const int fd = ::openat(folder, entry->d_name, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), 0);
        struct stat info {};
        if (::fstat(fd, &info) == 0) {
            totals.sizes += static_cast<std::uint64_t>(info.st_size);
        }
        ::close(fd);
        totals.bytes += got > 0 ? static_cast<std::uint64_t>(got) : 0;
        ++totals.files;
    }
    for (const std::string& name : folders) {
        const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (inner >= 0) {
            walk_headers(inner, buffer, totals);
        }
    }
    ::closedir(listing);
}

int usage()
{
    std::fprintf(stderr, "Usage: vexlor-floor [--threads N] PATH-LIST\n"
                         "       vexlor-floor --walk FOLDER\n"
                         "Reads the header of each file named in PATH-LIST, one path a line, or\n"
                         "of each regular file below FOLDER.\n");
    return 2;
}

void print_totals(const Totals& totals)
{
    // Printed so that no read can be left out as unused.
    std::printf("%llu files, %llu bytes read, %llu bytes in all\n",
                static_cast<unsigned long long>(totals.files.load()),
                static_cast<unsigned long long>(totals.bytes.load()),
                static_cast<unsigned long long>(totals.sizes.load()));
}

} // namespace

int main(int argc, char** argv)
{
    unsigned threads = 1;
    const char* list_path = nullptr;
    if (argc == 3 && std::string_view(argv[1]) == "--walk") {
        const int folder = ::open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0) {
            std::fprintf(stderr, "vexlor-floor: cannot open %s\n", argv[2]);
            return 2;
        }
        std::vector<std::uint8_t> buffer(k_snapshot_size);
        Totals totals;
        walk_headers(folder, buffer, totals);
        print_totals(totals);
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--threads" && i + 1 < argc) {
            const std::string_view value = argv[++i];
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), threads);
            if (error != std::errc{} || end != value.data() + value.size() || threads == 0) {
                return usage();
            }
        } else if (list_path == nullptr) {
            list_path = argv[i];
        } else {
            return usage();
        }
    }
    if (list_path == nullptr) {
        return usage();
    }
    std::ifstream list(list_path);
    if (!list) {
        std::fprintf(stderr, "vexlor-floor: cannot read %s\n", list_path);
        return 2;
    }
    std::vector<std::string> paths;
    for (std::string path; std::getline(list, path);) {
        paths.push_back(std::move(path));
    }
    Totals totals;
    std::atomic<std::size_t> next{0};
    if (threads == 1) {
        read_headers(paths, next, totals);
    } else {
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < threads; ++t) {
            pool.emplace_back([&] { read_headers(paths, next, totals); });
        }
        for (std::thread& thread : pool) {
            thread.join();
        }
    }
    print_totals(totals);
    return 0;
}
