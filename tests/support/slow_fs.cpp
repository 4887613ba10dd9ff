// A read-only FUSE view of a folder that behaves like a distant share: every open and every read
// waits a fixed time, many requests may wait at once, and opens or reads of chosen files fail.
// The benchmark measures latency hiding on it; the tests show how failures are reported.
//
//   vexlor-slowfs SOURCE MOUNTPOINT [--delay-ms=N] [--threads=N] [--max-background=N]
//                 [--fail-open=TEXT] [--fail-read=TEXT] [--most-waiting=FILE]
//                 [--most-reading=FILE]
//
// Runs in the foreground and prints "mounted" once the mount is in place; SIGTERM, SIGINT or an
// unmount ends it. A file whose name contains a --fail-open text cannot be opened (EIO), one
// whose name contains a --fail-read text opens but cannot be read (EIO). With --most-waiting, FILE
// holds the most opens and reads that have waited at once so far: how many a client had in
// flight; --most-reading, the same of the reads alone. --max-background is how many asynchronous
// requests (read-ahead, and the reads a client submits through io_uring) the kernel lets wait at
// once; the default is the kernel's own, 12, where sshfs, rclone mount and s3fs leave it.
#define FUSE_USE_VERSION 312
#include <fuse3/fuse.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

struct Settings {
    std::string source;
    long delay_ms = 0;
    unsigned threads = 128;
    unsigned max_background = 12; // the kernel's default
    std::vector<std::string> fail_open;
    std::vector<std::string> fail_read;
    std::string most_waiting_file;
    std::string most_reading_file;
};

Settings g_settings;
// Requests waiting now, and the most that have waited at once, recorded in a file when set.
struct Tally {
    std::atomic<unsigned> waiting{0};
    std::atomic<unsigned> most{0};
    const std::string* file = nullptr;
};

Tally g_requests{.file = &g_settings.most_waiting_file}; // opens and reads
Tally g_reads{.file = &g_settings.most_reading_file};

// Keeps the record of requests waiting at once; written only when it rises, a few times a run.
void count_waiting(Tally& tally, unsigned now)
{
    unsigned most = tally.most.load();
    while (now > most) {
        if (tally.most.compare_exchange_weak(most, now)) {
            if (FILE* file = std::fopen(tally.file->c_str(), "w")) {
                std::fprintf(file, "%u\n", tally.most.load());
                std::fclose(file);
            }
            return;
        }
    }
}

std::string source_path(const char* path) { return g_settings.source + path; }

// Waits as a share would; a read counts among the reads as well as among all requests.
void wait_like_a_share(bool read = false)
{
    if (g_settings.delay_ms <= 0) {
        return;
    }
    for (Tally* tally : {&g_requests, read ? &g_reads : nullptr}) {
        if (tally != nullptr) {
            const unsigned waiting = tally->waiting.fetch_add(1) + 1;
            if (!tally->file->empty()) {
                count_waiting(*tally, waiting);
            }
        }
    }
    timespec delay{g_settings.delay_ms / 1000, (g_settings.delay_ms % 1000) * 1'000'000};
    while (::nanosleep(&delay, &delay) != 0 && errno == EINTR) {
    }
    g_requests.waiting.fetch_sub(1);
    if (read) {
        g_reads.waiting.fetch_sub(1);
    }
}

bool name_contains_any(const char* path, const std::vector<std::string>& texts)
{
    const std::string_view whole(path);
    const std::string_view name = whole.substr(whole.rfind('/') + 1);
    for (const std::string& text : texts) {
        if (name.find(text) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

void* slow_init(fuse_conn_info* connection, fuse_config* config)
{
    // Inode numbers from the source, so that hard links stay one file, as on any share.
    config->use_ino = 1;
    // Background requests (read-ahead, reads submitted asynchronously) that may wait together;
    // the threshold where the kernel reports congestion at the same three quarters it defaults to.
    connection->max_background = g_settings.max_background;
    connection->congestion_threshold = std::max(1U, g_settings.max_background * 3 / 4);
    return nullptr;
}

int slow_getattr(const char* path, struct stat* info, fuse_file_info*)
{
    return ::lstat(source_path(path).c_str(), info) == 0 ? 0 : -errno;
}

int slow_readlink(const char* path, char* buffer, std::size_t size)
{
    const ssize_t got = ::readlink(source_path(path).c_str(), buffer, size - 1);
    if (got < 0) {
        return -errno;
    }
    buffer[got] = '\0';
    return 0;
}

int slow_readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
                 fuse_readdir_flags)
{
    DIR* dir = ::opendir(source_path(path).c_str());
    if (dir == nullptr) {
        return -errno;
    }
    while (const dirent* entry = ::readdir(dir)) {
        struct stat info {};
        info.st_ino = entry->d_ino;
        info.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
        if (fill(buffer, entry->d_name, &info, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) {
            break;
        }
    }
    ::closedir(dir);
    return 0;
}

int slow_open(const char* path, fuse_file_info* file)
{
    if ((file->flags & O_ACCMODE) != O_RDONLY) {
        return -EROFS;
    }
    wait_like_a_share();
    if (name_contains_any(path, g_settings.fail_open)) {
        return -EIO;
    }
    const int fd = ::open(source_path(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return -errno;
    }
    file->fh = static_cast<std::uint64_t>(fd);
    // Every read comes here and waits, as it would for a share that caches nothing.
    file->direct_io = 1;
    return 0;
}

int slow_read(const char* path, char* buffer, std::size_t size, off_t offset, fuse_file_info* file)
{
    wait_like_a_share(true);
    if (name_contains_any(path, g_settings.fail_read)) {
        return -EIO;
    }
    const ssize_t got = ::pread(static_cast<int>(file->fh), buffer, size, offset);
    return got < 0 ? -errno : static_cast<int>(got);
}

int slow_release(const char*, fuse_file_info* file)
{
    ::close(static_cast<int>(file->fh));
    return 0;
}

int slow_statfs(const char* path, struct statvfs* info)
{
    return ::statvfs(source_path(path).c_str(), info) == 0 ? 0 : -errno;
}

bool parse_number(std::string_view text, auto& number)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc{} && end == text.data() + text.size();
}

int usage()
{
    std::fputs("Usage: vexlor-slowfs SOURCE MOUNTPOINT [--delay-ms=N] [--threads=N]\n"
               "                     [--max-background=N] [--fail-open=TEXT] [--fail-read=TEXT]\n"
               "                     [--most-waiting=FILE] [--most-reading=FILE]\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> places;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto value = [&](std::string_view option) {
            return arg.substr(option.size());
        };
        if (arg.starts_with("--delay-ms=")) {
            if (!parse_number(value("--delay-ms="), g_settings.delay_ms)) {
                return usage();
            }
        } else if (arg.starts_with("--threads=")) {
            if (!parse_number(value("--threads="), g_settings.threads) || g_settings.threads == 0) {
                return usage();
            }
        } else if (arg.starts_with("--max-background=")) {
            if (!parse_number(value("--max-background="), g_settings.max_background) ||
                g_settings.max_background == 0 || g_settings.max_background > 65535) {
                return usage();
            }
        } else if (arg.starts_with("--fail-open=")) {
            g_settings.fail_open.emplace_back(value("--fail-open="));
        } else if (arg.starts_with("--fail-read=")) {
            g_settings.fail_read.emplace_back(value("--fail-read="));
        } else if (arg.starts_with("--most-waiting=")) {
            g_settings.most_waiting_file = value("--most-waiting=");
        } else if (arg.starts_with("--most-reading=")) {
            g_settings.most_reading_file = value("--most-reading=");
        } else if (arg.starts_with("--")) {
            return usage();
        } else {
            places.emplace_back(arg);
        }
    }
    if (places.size() != 2) {
        return usage();
    }
    char* source = ::realpath(places[0].c_str(), nullptr);
    if (source == nullptr) {
        std::perror(places[0].c_str());
        return 1;
    }
    g_settings.source = source;
    std::free(source);

    fuse_operations operations{};
    operations.init = slow_init;
    operations.getattr = slow_getattr;
    operations.readlink = slow_readlink;
    operations.readdir = slow_readdir;
    operations.open = slow_open;
    operations.read = slow_read;
    operations.release = slow_release;
    operations.statfs = slow_statfs;

    // "ro" and "default_permissions": the kernel checks modes itself, as a mounted share would.
    char program[] = "vexlor-slowfs";
    char option[] = "-o";
    char mount_options[] = "ro,default_permissions,fsname=vexlor-slowfs,subtype=slowfs";
    char* fuse_argv[] = {program, option, mount_options, nullptr};
    fuse_args args = FUSE_ARGS_INIT(3, fuse_argv);
    fuse* fs = fuse_new(&args, &operations, sizeof operations, nullptr);
    if (fs == nullptr) {
        return 1;
    }
    int status = 1;
    if (fuse_mount(fs, places[1].c_str()) == 0) {
        if (fuse_set_signal_handlers(fuse_get_session(fs)) == 0) {
            std::puts("mounted");
            std::fflush(stdout);
            fuse_loop_config* loop = fuse_loop_cfg_create();
            fuse_loop_cfg_set_max_threads(loop, g_settings.threads);
            fuse_loop_cfg_set_idle_threads(loop, g_settings.threads);
            status = fuse_loop_mt(fs, loop) == 0 ? 0 : 1;
            fuse_loop_cfg_destroy(loop);
            fuse_remove_signal_handlers(fuse_get_session(fs));
        }
        fuse_unmount(fs);
    }
    fuse_destroy(fs);
    fuse_opt_free_args(&args);
    return status;
}
