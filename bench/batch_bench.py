#!/usr/bin/env python3
"""Times vexlor-cli on a whole collection against the floor of reading each file's header.

Builds a corpus of small AVI files (and a few large sparse ones) in a temporary folder, warms
the page cache, then runs side by side, several times over: the floor program (open, read the
first 12489 bytes, ask the size, close; one file after another), `vexlor-cli --json -j 1` and
`vexlor-cli --json` with its default number of jobs. Prints the time per file and the ratios to
the floor, then the peak memory of vexlor-cli for two collections of different sizes.
Figures only: nothing here passes or fails.
"""
import argparse
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

SNAPSHOT = 12489
FILES_PER_FOLDER = 100
LARGE_SIZES_GIB = [3, 5, 8, 17]


def avi_bytes(frames):
    """A 9000-byte DivX header: RIFF AVI hdrl avih, a DIV3 video stream, MPEG layer 3 audio and
    a JUNK chunk with the writing program's name."""
    data = bytearray(9000)
    data[0:4] = b"RIFF"
    data[8:16] = b"AVI LIST"
    data[20:28] = b"hdrlavih"
    struct.pack_into("<III", data, 32, 40000, 0, 0)
    struct.pack_into("<I", data, 48, frames)
    struct.pack_into("<II", data, 64, 640, 272)
    data[108:116] = b"vidsDIV3"
    data[288:292] = b"strf"
    struct.pack_into("<HHii", data, 296, 0x55, 2, 48000, 16000)
    data[8192:8196] = b"JUNK"
    data[8200:8223] = b"VirtualDub build 1.4.13"
    return bytes(data)


def build_collection(root, files, large=False):
    """Writes `files` small videos into folders of a hundred, a subtitle beside some of them;
    returns every video's path in the order the walk reports them."""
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
            path = os.path.join(folder, f"v{i:03}.avi")
            with open(path, "wb") as out:
                out.write(avi_bytes(1000 + i))
            paths.append(path)
    if large:
        folder = os.path.join(root, "large")
        os.makedirs(folder)
        for gib in LARGE_SIZES_GIB:
            path = os.path.join(folder, f"{gib:02}gib.avi")
            with open(path, "wb") as out:
                out.write(avi_bytes(25 * 3600 * gib))
                out.truncate(gib << 30)  # sparse: only the header takes room on disk
            paths.append(path)
    return sorted(paths)


def run(command):
    """Wall seconds and peak resident memory in KiB of one run, output thrown away."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"{' '.join(command)} ended with status {code}")
    return wall, usage.ru_maxrss


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True, help="the vexlor-cli binary")
    parser.add_argument("--floor", required=True, help="the vexlor-floor binary")
    parser.add_argument("--files", type=int, default=10_000, help="small files in the corpus")
    parser.add_argument("--repeat", type=int, default=7, help="runs of each command")
    parser.add_argument("--memory", default="1000,100000",
                        help="collection sizes for the peak-memory figures ('' for none)")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="vexlor-bench-")
    try:
        corpus = os.path.join(work, "corpus")
        print(f"Building {args.files:,} small AVI files and {len(LARGE_SIZES_GIB)} large sparse "
              f"ones in {work} ...", flush=True)
        paths = build_collection(corpus, args.files, large=True)
        path_list = os.path.join(work, "paths.txt")
        with open(path_list, "w") as out:
            out.writelines(p + "\n" for p in paths)

        jobs = os.cpu_count() or 1
        commands = {
            "floor (vexlor-floor)": [args.floor, path_list],
            "vexlor-cli --json -j 1": [args.cli, "--json", "-j", "1", corpus],
            f"vexlor-cli --json (default -j {jobs})": [args.cli, "--json", corpus],
        }
        for command in commands.values():  # fills the page cache and the dentry cache
            run(command)
        walls = {name: [] for name in commands}
        for _ in range(args.repeat):
            for name, command in commands.items():  # interleaved, so load falls on all alike
                walls[name].append(run(command)[0])

        count = len(paths)
        floor = statistics.median(walls["floor (vexlor-floor)"])
        print(f"\n{count:,} files, page cache warm, median of {args.repeat} runs each\n")
        print(f"{'':36}{'wall ms':>10}{'µs/file':>10}{'x floor':>10}{'min µs/file':>13}")
        for name, times in walls.items():
            median = statistics.median(times)
            print(f"{name:36}{median * 1e3:10.1f}{median / count * 1e6:10.2f}"
                  f"{median / floor:10.2f}{min(times) / count * 1e6:13.2f}")
        single = statistics.median(walls["vexlor-cli --json -j 1"]) / floor
        several = statistics.median(list(walls.values())[2]) / floor
        print(f"\nGoal -j 1 within 1.25x of the floor: {single:.2f}x "
              f"({'met' if single <= 1.25 else 'not met'})")
        print(f"Goal default -j faster than the floor: {several:.2f}x "
              f"({'met' if several < 1 else 'not met'})")

        sizes = [int(size) for size in args.memory.split(",") if size]
        if sizes:
            shutil.rmtree(corpus)
            print("\nPeak resident memory of vexlor-cli --json (KiB, ru_maxrss as time -v gives it)")
            print(f"{'files':>10}{'-j 1':>10}{f'-j {jobs}':>10}")
            for size in sizes:
                collection = os.path.join(work, f"memory-{size}")
                build_collection(collection, size)
                peaks = [max(run([args.cli, "--json", *j, collection])[1] for _ in range(2))
                         for j in (["-j", "1"], [])]
                print(f"{size:>10,}{peaks[0]:>10,}{peaks[1]:>10,}", flush=True)
                shutil.rmtree(collection)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
