#!/usr/bin/env python3
"""Times vexlor-cli on whole collections against the floor of reading each file's header.

Side by side, interleaved, several times over: the floor program (open, read the first 12489
bytes, ask the size, close; one file after another), `vexlor-cli --json -j 1` and
`vexlor-cli --json` with its default number of jobs, over the same corpus in four conditions:

  named  2,000 small AVI files named one by one on the command line, all in the page cache;
         the floor reads them from a list;
  walk   20,000 small AVI files in 200 folders and a few large sparse ones, all in the page
         cache, given as their top folder; the floor walks them too, listing each folder once
         and opening each file relative to it;
  cold   2,000 AVI files of 256 KB, each evicted from the page cache with
         posix_fadvise(POSIX_FADV_DONTNEED) before every run (no machine-wide cache drop);
  share  the same 2,000 files through vexlor-slowfs, a FUSE file system that adds a fixed
         latency (2 ms) to every open and read, mounted and unmounted here, twice: with the
         kernel's default max_background of 12 asynchronous requests (as sshfs, rclone mount and
         s3fs leave it) and with it raised to 256; the floor with many threads shows what the
         share itself can serve.

With --baseline OLD, an older vexlor-cli is timed beside the current one in the same runs.

Prints the time per file, the ratios to the floor, the processor time and the peak memory of
each command, then the peak memory of vexlor-cli for two collections of different sizes.
Figures only: nothing here passes or fails.
"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "support"))
import avi_files  # noqa: E402
import slow_share  # noqa: E402

FILES_PER_FOLDER = 100
LARGE_SIZES_GIB = [3, 5, 8, 17]
FLOOR = "floor (vexlor-floor)"
FUSE_CONNECTIONS = "/sys/fs/fuse/connections"


def avi_bytes(frames, size=9000):
    """A DivX header: 25 frames a second, 640x272 DIV3, MPEG layer 3 audio and a JUNK chunk
    with the writing program's name, `size` bytes in all."""
    return avi_files.avi_bytes(frames=frames, junk=b"VirtualDub build 1.4.13", size=size)


def build_collection(root, files, large=False, file_size=9000):
    """Writes `files` videos of `file_size` bytes into folders of a hundred, a subtitle beside
    some of them; returns every video's path in the order the walk reports them. The bytes are
    written, not left as holes, so that a cold file must come from the disk."""
    paths = []
    folders = (files + FILES_PER_FOLDER - 1) // FILES_PER_FOLDER
    width = len(str(folders))
    for f in range(folders):
        folder = os.path.join(root, f"f{f:0{width}}")
        os.makedirs(folder)
        if f % 3 == 0:
            with open(os.path.join(folder, "v000.txt"), "w") as subtitle:
                subtitle.write("1\n00:00:01,000 --> 00:00:02,000\nHello\n")
        for i in range(min(FILES_PER_FOLDER, files - f * FILES_PER_FOLDER)):
            paths.append(avi_files.write_avi(os.path.join(folder, f"v{i:03}.avi"),
                                             data=avi_bytes(1000 + i, file_size)))
    if large:
        folder = os.path.join(root, "large")
        os.makedirs(folder)
        for gib in LARGE_SIZES_GIB:
            # Sparse: only the header takes room on disk.
            paths.append(avi_files.write_avi(os.path.join(folder, f"{gib:02}gib.avi"), gib << 30,
                                             avi_bytes(25 * 3600 * gib)))
    return sorted(paths)


def write_list(path, paths):
    with open(path, "w") as out:
        out.writelines(p + "\n" for p in paths)
    return path


def touch(paths):
    """Reads each file's start, so that it is in the page cache: other programs' memory use can
    push a few files out between runs."""
    for path in paths:
        with open(path, "rb") as video:
            video.read(avi_files.SNAPSHOT_SIZE)


def evict(paths):
    """Drops each file's pages from the page cache, and only those."""
    for path in paths:
        fd = os.open(path, os.O_RDONLY)
        try:
            os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        finally:
            os.close(fd)


def run(command, work):
    """Wall seconds, processor seconds (user and system) and peak resident KiB of one run,
    output thrown away. The peak comes from GNU time: a child of this interpreter would start
    its count at the interpreter's own size."""
    report = os.path.join(work, "peak")
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report, *command],
                   stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL, check=True)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    with open(report) as figure:
        peak = int(figure.read().split()[-1])
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime), peak


def memory_table(cli, sizes, columns, work):
    """For each collection size, a row of the peak resident KiB of `cli --json` with each
    column's extra arguments: the higher of two runs, on a collection built for the row."""
    print(f"{'files':>10}" + "".join(f"{name:>10}" for name in columns))
    for size in sizes:
        collection = os.path.join(work, f"memory-{size}")
        build_collection(collection, size)
        peaks = [max(run([cli, "--json", *extra, collection], work)[2] for _ in range(2))
                 for extra in columns.values()]
        print(f"{size:>10,}" + "".join(f"{peak:>10,}" for peak in peaks), flush=True)
        shutil.rmtree(collection)


def load():
    return "load average " + ", ".join(f"{figure:.2f}" for figure in os.getloadavg())


def measure(title, commands, count, repeat, work, before_each=None, warm_up=False):
    """Runs the commands interleaved, so that other load falls on all alike, and prints their
    figures; returns the median wall seconds by name."""
    if warm_up:
        for command in commands.values():  # fills the page cache and the dentry cache
            run(command, work)
    load_before = load()
    figures = {name: [] for name in commands}
    for _ in range(repeat):
        for name, command in commands.items():
            if before_each:
                before_each()
            figures[name].append(run(command, work))
    print(f"\n{count:,} files, {title}, {repeat} runs each, interleaved "
          f"({load_before}; after: {load()})\n")
    print(f"{'':44}{'median':>9}{'x floor':>9}{'fastest':>9}{'x floor':>9}{'cpu':>9}"
          f"{'peak':>9}")
    print(f"{'':44}{'µs/file':>9}{'':>9}{'µs/file':>9}{'':>9}{'µs/file':>9}{'KiB':>9}")
    floor = statistics.median(w for w, _, _ in figures[FLOOR])
    floor_min = min(w for w, _, _ in figures[FLOOR])
    medians = {}
    for name, runs in figures.items():
        walls = [w for w, _, _ in runs]
        median = statistics.median(walls)
        medians[name] = median
        cpu = statistics.median(c for _, c, _ in runs)
        peak = max(p for _, _, p in runs)
        print(f"{name:44}{median / count * 1e6:9.1f}{median / floor:9.2f}"
              f"{min(walls) / count * 1e6:9.1f}{min(walls) / floor_min:9.2f}"
              f"{cpu / count * 1e6:9.1f}{peak:9,}", flush=True)
    return medians


def goal(text, ratio, limit):
    print(f"Goal {text} at most {limit}x the floor: {ratio:.2f}x "
          f"({'met' if ratio <= limit else 'not met'})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True, help="the vexlor-cli binary")
    parser.add_argument("--floor", required=True, help="the vexlor-floor binary")
    parser.add_argument("--slowfs", default="", help="the vexlor-slowfs binary ('' for none)")
    parser.add_argument("--files", type=int, default=20_000, help="small files, walked warm")
    parser.add_argument("--named", type=int, default=2_000,
                        help="small files named on the command line, warm")
    parser.add_argument("--baseline", default="",
                        help="an older vexlor-cli to time beside --cli ('' for none)")
    parser.add_argument("--repeat", type=int, default=7, help="runs of each command, warm")
    parser.add_argument("--cold-files", type=int, default=2_000,
                        help="files of 256 KB, cold and on the share")
    parser.add_argument("--cold-repeat", type=int, default=5, help="runs of each command, cold")
    parser.add_argument("--share-repeat", type=int, default=3,
                        help="runs of each command on the share")
    parser.add_argument("--delay-ms", type=int, default=2, help="the share's wait per call")
    parser.add_argument("--only", default="named,walk,cold,share,memory",
                        help="which parts to run, of named,walk,cold,share,memory")
    parser.add_argument("--memory", default="1000,100000",
                        help="collection sizes for the peak-memory figures")
    args = parser.parse_args()
    parts = set(args.only.split(","))
    if not os.access("/usr/bin/time", os.X_OK):
        sys.exit("batch_bench.py: /usr/bin/time is missing (Debian package 'time')")

    jobs = os.cpu_count() or 1
    work = tempfile.mkdtemp(prefix="vexlor-bench-")

    def commands(floor, targets):
        """The floor, then each vexlor-cli at -j 1 and at its default, over `targets`."""
        runs = {FLOOR: [args.floor, *floor]}
        for label, cli in [("", args.cli), ("baseline ", args.baseline)]:
            if cli:
                runs[f"{label}vexlor-cli --json -j 1"] = [cli, "--json", "-j", "1", *targets]
                runs[f"{label}vexlor-cli --json (default -j {jobs})"] = [cli, "--json", *targets]
        return runs

    def warm_goals(medians):
        names = list(medians)
        print()
        goal("-j 1", medians[names[1]] / medians[FLOOR], 1.3)
        goal(f"default -j on {jobs} cores", medians[names[2]] / medians[FLOOR], 0.7)

    def share_figures(mount, background):
        with slow_share.SlowShare(args.slowfs, corpus, mount, f"--delay-ms={args.delay_ms}",
                                  "--threads=256", f"--max-background={background}"):
            share_list = write_list(os.path.join(work, "share.txt"),
                                    [os.path.join(mount, os.path.relpath(p, corpus))
                                     for p in paths])
            share = commands([share_list], [mount])
            share["vexlor-cli --json -j 64"] = [args.cli, "--json", "-j", "64", mount]
            plain_64 = "VEXLOR_PLAIN_READS=1 vexlor-cli --json -j 64"
            share[plain_64] = ["env", "VEXLOR_PLAIN_READS=1", args.cli, "--json", "-j", "64",
                               mount]
            threads_64 = "64 plain threads: vexlor-floor --threads 64"
            share[threads_64] = [args.floor, "--threads", "64", share_list]
            share["128 plain threads: vexlor-floor --threads 128"] = [
                args.floor, "--threads", "128", share_list]
            medians = measure(f"on a FUSE share adding {args.delay_ms} ms to every open and "
                              f"read, max_background {background}", share, len(paths),
                              args.share_repeat, work)
            names = list(medians)
            print()
            goal("on the share, default -j", medians[names[2]] / medians[FLOOR], 0.1)
            for name in [names[2], "vexlor-cli --json -j 64", plain_64]:
                print(f"{name}: {medians[name] / medians[threads_64]:.2f}x 64 plain threads")
            print(f"Goal default -j at most 1.15x 64 plain threads "
                  f"(max_background {background}): "
                  f"{medians[names[2]] / medians[threads_64]:.2f}x")

    try:
        if parts & {"named", "walk"}:
            corpus = os.path.join(work, "warm")
            print(f"Building {args.files:,} small AVI files and {len(LARGE_SIZES_GIB)} large "
                  f"sparse ones in {work} ...", flush=True)
            paths = build_collection(corpus, args.files, large=True)

        if "named" in parts:
            # Small files only, spread over the folders, as a person picks them out.
            small = [p for p in paths if "large" not in p]
            named = small[::max(1, len(small) // args.named)][:args.named]
            runs = commands([write_list(os.path.join(work, "named.txt"), named)], named)
            medians = measure("named on the command line, page cache warm", runs, len(named),
                              args.repeat, work, before_each=lambda: touch(named), warm_up=True)
            warm_goals(medians)

        if "walk" in parts:
            runs = commands(["--walk", corpus], [corpus])
            medians = measure(f"walked in {len(paths) // FILES_PER_FOLDER} folders, page cache "
                              "warm", runs, len(paths), args.repeat, work,
                              before_each=lambda: touch(paths), warm_up=True)
            warm_goals(medians)

        if parts & {"named", "walk"}:
            shutil.rmtree(corpus)

        if parts & {"cold", "share"}:
            corpus = os.path.join(work, "cold")
            print(f"\nBuilding {args.cold_files:,} AVI files of 256 KB ...", flush=True)
            paths = build_collection(corpus, args.cold_files, file_size=256 * 1024)
            os.sync()  # written pages must reach the disk before they can be dropped

        if "cold" in parts:
            cold_list = write_list(os.path.join(work, "cold.txt"), paths)
            cold = commands([cold_list], [corpus])
            threads_64 = "64 plain threads: vexlor-floor --threads 64"
            cold[threads_64] = [args.floor, "--threads", "64", cold_list]
            medians = measure("each file evicted from the page cache before every run", cold,
                              len(paths), args.cold_repeat, work,
                              before_each=lambda: evict(paths), warm_up=True)
            default = list(medians)[2]
            print()
            goal("cold, default -j", medians[default] / medians[FLOOR], 0.35)
            print(f"Goal cold, default -j at most 0.7x 64 plain threads: "
                  f"{medians[default] / medians[threads_64]:.2f}x")

        if "share" in parts:
            reason = slow_share.unavailable(args.slowfs)
            if reason:
                print(f"\nNo figures on a share: {reason}.")
            else:
                # Without fusectl the default cannot read a share's limit and reads every FUSE
                # share with plain calls; desktops mount it.
                shown = os.path.ismount(FUSE_CONNECTIONS)
                print(f"\nFUSE limits {'shown' if shown else 'not shown'} in {FUSE_CONNECTIONS} "
                      f"(fusectl{'' if shown else ' not mounted'})")
                mount = os.path.join(work, "share")
                # The kernel's own limit on asynchronous requests, which sshfs, rclone mount and
                # s3fs leave as it is, and one raised above every file in flight.
                for background in (12, 256):
                    try:
                        share_figures(mount, background)
                    except slow_share.MountError as error:
                        print(f"\nNo figures on a share: {error}")

        if "memory" in parts:
            sizes = [int(size) for size in args.memory.split(",") if size]
            print("\nPeak resident memory of vexlor-cli --json, KiB "
                  "(GNU time's maximum resident set)")
            memory_table(args.cli, sizes, {"-j 1": ["-j", "1"], f"-j {jobs}": []}, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
