#!/usr/bin/env python3
"""Times the collection window filling from a folder against vexlor-cli --csv on the same files.

Interleaved, several times over, on the walk corpus of batch_bench.py (20,000 small AVI files
in 200 folders, in the page cache): `vexlor-cli --csv FOLDER` as a whole run, and the window
(vexlor-collection-bench, Qt's offscreen platform) from its opening until the last row is in,
with the longest time its event loop could not answer while it filled, also with the sheet
sorted from the start. Then the window's peak memory on a larger collection (100,000 files). Figures only: nothing here passes or fails.

    collection_bench.py --cli build/bench/cli/vexlor-cli \\
        --window build/bench/bench/vexlor-collection-bench
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import batch_bench  # noqa: E402


def parse(text):
    """'rows 20000', 'last row 1.234 s', ...: the number after each name."""
    figures = {}
    for line in text.splitlines():
        words = line.split()
        for i, word in enumerate(words):
            try:
                figures[" ".join(words[:i])] = float(word)
                break
            except ValueError:
                continue
    return figures


def run_window(window, folder, *options):
    environment = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    start = time.perf_counter()
    done = subprocess.run([window, folder, *options], capture_output=True, text=True, check=True,
                          stdin=subprocess.DEVNULL, env=environment)
    figures = parse(done.stdout)
    figures["whole run"] = time.perf_counter() - start
    return figures


def run_cli(cli, folder):
    start = time.perf_counter()
    subprocess.run([cli, "--csv", folder], stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                   check=True)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True, help="the vexlor-cli binary")
    parser.add_argument("--window", required=True, help="the vexlor-collection-bench binary")
    parser.add_argument("--files", type=int, default=20_000, help="files of the timed runs")
    parser.add_argument("--repeat", type=int, default=5, help="runs of each, interleaved")
    parser.add_argument("--memory-files", type=int, default=100_000,
                        help="files of the peak-memory run")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="vexlor-collection-bench-")
    try:
        corpus = os.path.join(work, "walk")
        print(f"Building {args.files:,} small AVI files in {work} ...", flush=True)
        paths = batch_bench.build_collection(corpus, args.files)
        cli_times, last_rows, stalls, whole_runs = [], [], [], []
        batch_bench.touch(paths)
        run_cli(args.cli, corpus)  # warm-up
        for _ in range(args.repeat):
            batch_bench.touch(paths)
            cli_times.append(run_cli(args.cli, corpus))
            batch_bench.touch(paths)
            figures = run_window(args.window, corpus)
            if int(figures["rows"]) != len(paths):
                sys.exit(f"the window showed {int(figures['rows'])} rows of {len(paths)}")
            last_rows.append(figures["last row"])
            stalls.append(figures["longest stall"])
            whole_runs.append(figures["whole run"])
        print(f"\n{len(paths):,} files, page cache warm, {args.repeat} interleaved runs, "
              f"{batch_bench.load()}")
        print(f"{'':44}{'median':>10}{'best':>10}{'worst':>10}")
        rows = [("vexlor-cli --csv, whole run (s)", cli_times),
                ("window, opening to last row (s)", last_rows),
                ("window, whole run with start-up (s)", whole_runs),
                ("window, longest event-loop stall (ms)", stalls)]
        for name, values in rows:
            print(f"{name:44}{statistics.median(values):>10.3f}{min(values):>10.3f}"
                  f"{max(values):>10.3f}")
        ratio = statistics.median(last_rows) / statistics.median(cli_times)
        print(f"\nGoal last row at most 1.5x vexlor-cli --csv: {ratio:.2f}x")
        print(f"Goal longest stall at most 50 ms: {max(stalls):.1f} ms (worst run)")
        sorted_stalls = []
        for _ in range(3):
            batch_bench.touch(paths)
            sorted_stalls.append(run_window(args.window, corpus, "--sorted")["longest stall"])
        print(f"Sorted by Time while filling, longest stall: {max(sorted_stalls):.1f} ms "
              f"(worst of 3)")
        shutil.rmtree(corpus)

        corpus = os.path.join(work, "memory")
        print(f"\nBuilding {args.memory_files:,} small AVI files ...", flush=True)
        paths = batch_bench.build_collection(corpus, args.memory_files)
        batch_bench.touch(paths)
        figures = run_window(args.window, corpus)
        print(f"{int(figures['rows']):,} rows: peak memory {figures['peak memory']:.1f} MB, "
              f"last row {figures['last row']:.2f} s, longest stall "
              f"{figures['longest stall']:.1f} ms")
        print(f"Goal peak memory for {args.memory_files:,} rows at most 64 MB: "
              f"{figures['peak memory']:.1f} MB")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
