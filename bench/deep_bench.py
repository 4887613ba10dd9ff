#!/usr/bin/env python3
"""Times vexlor-cli on a whole collection against the floor of reading each file's header.

Builds a corpus of small AVI files (and a few large sparse ones) in a temporary folder, warms
the page cache, then runs side by side, several times over: the floor program (open, read the
first 12489 bytes, ask the size, close; one file after another), `vexlor-cli --json -j 1` and
`vexlor-cli --json` with its default number of jobs, the same with --deep, and the same for a
second vexlor-cli given with --baseline (an earlier build, so that a change is measured against
it in the same quiet moment). Prints the time per file and the ratios to the floor, then what
--deep costs on files whose idx1 lies past the first 12489 bytes, so that each file costs a
read, then the peak memory of vexlor-cli with and without --deep for two collections of
different sizes.
Figures only: nothing here passes or fails.
"""
import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "support"))
import avi_files  # noqa: E402

sys.path.insert(0, os.path.dirname(__file__))
# The same corpus as the main benchmark, so the figures compare.
from batch_bench import (FLOOR, LARGE_SIZES_GIB, build_collection, goal, measure,  # noqa: E402
                         memory_table, write_list)



def build_deep_collection(root, files):
    """`files` videos of 32 KiB whose idx1 starts at 30,000, past the first 12489 bytes; their
    paths."""
    os.makedirs(root)
    paths = []
    for i in range(files):
        paths.append(os.path.join(root, f"v{i:05}.avi"))
        avi_files.write_avi(paths[-1],
                            data=avi_files.avi_bytes(frames=1000 + i, junk=b"VirtualDub",
                                                     size=32768, index_at=30000))
    return paths


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True, help="the vexlor-cli binary")
    parser.add_argument("--floor", required=True, help="the vexlor-floor binary")
    parser.add_argument("--baseline", help="an earlier vexlor-cli to time beside --cli")
    parser.add_argument("--deep-files", type=int, default=2000,
                        help="files in the corpus for --deep ('0' for none)")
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
        path_list = write_list(os.path.join(work, "paths.txt"), paths)

        jobs = os.cpu_count() or 1
        commands = {
            FLOOR: [args.floor, path_list],
            "vexlor-cli --json -j 1": [args.cli, "--json", "-j", "1", corpus],
            f"vexlor-cli --json (default -j {jobs})": [args.cli, "--json", corpus],
        }
        if args.baseline:
            commands["baseline --json -j 1"] = [args.baseline, "--json", "-j", "1", corpus]
            commands[f"baseline --json (default -j {jobs})"] = [args.baseline, "--json", corpus]
        commands["vexlor-cli --json --deep -j 1"] = [args.cli, "--json", "--deep", "-j", "1",
                                                     corpus]
        medians = measure("page cache warm", commands, len(paths), args.repeat, work,
                          warm_up=True)
        names = list(medians)
        print()
        goal("-j 1", medians[names[1]] / medians[FLOOR], 1.25)
        goal(f"default -j on {jobs} cores", medians[names[2]] / medians[FLOOR], 0.8)
        if args.baseline:
            for new, old in ((names[1], names[3]), (names[2], names[4])):
                print(f"{new} against the baseline: {medians[new] / medians[old]:.3f}x")

        if args.deep_files:
            deep = os.path.join(work, "deep")
            deep_paths = build_deep_collection(deep, args.deep_files)
            deep_commands = {
                FLOOR: [args.floor, write_list(os.path.join(work, "deep.txt"), deep_paths)],
                "vexlor-cli --json -j 1": [args.cli, "--json", "-j", "1", deep],
                "vexlor-cli --json --deep -j 1": [args.cli, "--json", "--deep", "-j", "1", deep],
                f"vexlor-cli --json --deep (default -j {jobs})": [args.cli, "--json", "--deep",
                                                                   deep],
            }
            measure("of 32 KiB, idx1 past the first 12489 bytes (one read each)", deep_commands,
                    len(deep_paths), args.repeat, work, warm_up=True)
            shutil.rmtree(deep)

        # What --deep adds to the peak; the main benchmark gives the peak without it by size.
        sizes = [int(size) for size in args.memory.split(",") if size]
        if sizes:
            shutil.rmtree(corpus)
            print("\nPeak resident memory of vexlor-cli --json, default -j, KiB "
                  "(GNU time's maximum resident set)")
            memory_table(args.cli, sizes, {"plain": [], "--deep": ["--deep"]}, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
