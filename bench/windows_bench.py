#!/usr/bin/env python3
"""Times vexlor-cli.exe under Wine against the Linux vexlor-cli on the same machine.

One file (the whole run of the program, start-up included) and a corpus of small files built as
batch_bench.py builds it, each with -j 1 and with the default number of jobs. Wine runs in a
prefix of its own, made in a temporary folder and removed at the end, with its server kept
running between the runs, as a user's would be. Figures only: nothing here passes or fails.

    windows_bench.py --linux build/windows/host/cli/vexlor-cli \\
        --exe build/windows/cli/vexlor-cli.exe
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import batch_bench  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WINE_RUN = os.path.join(ROOT, "scripts", "wine-run.sh")
WINE_PREFIX = os.path.join(ROOT, "scripts", "wine-prefix.sh")


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def best_and_median(command, repeat, cwd):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL, check=True,
                       cwd=cwd)
        times.append(time.perf_counter() - start)
    return min(times), statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--linux", required=True, help="the Linux vexlor-cli")
    parser.add_argument("--exe", required=True, help="vexlor-cli.exe")
    parser.add_argument("--files", type=int, default=10_000, help="small files in the corpus")
    parser.add_argument("--repeat", type=int, default=5, help="runs of each command")
    args = parser.parse_args()
    linux = os.path.abspath(args.linux)
    exe = os.path.abspath(args.exe)

    with tempfile.TemporaryDirectory(prefix="vexlor-windows-bench-") as work:
        prefix = os.path.join(work, "wine-prefix")
        env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all")
        start = time.perf_counter()
        subprocess.run(["bash", WINE_PREFIX, "create", prefix], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        print(f"Wine prefix made in {time.perf_counter() - start:.1f} s")
        os.environ.update(env)
        subprocess.run(["wineserver", "-p"], check=True)
        try:
            corpus = os.path.join(work, "corpus")
            os.makedirs(corpus)
            one = batch_bench.build_collection(corpus, args.files)[0]
            runs = [
                ("one file", [linux, "--json", one],
                 [WINE_RUN, exe, "--json", windows_path(one)]),
                (f"{args.files} files, -j 1", [linux, "--json", "-j", "1", corpus],
                 [WINE_RUN, exe, "--json", "-j", "1", windows_path(corpus)]),
                (f"{args.files} files, default jobs", [linux, "--json", corpus],
                 [WINE_RUN, exe, "--json", windows_path(corpus)]),
            ]
            # Warms the page cache and Wine's server before anything is timed.
            best_and_median(runs[1][1], 1, work)
            best_and_median(runs[1][2], 1, work)
            print(f"{'':32} {'Linux best/median':>22} {'Wine best/median':>22}  ratio")
            for label, linux_command, wine_command in runs:
                linux_best, linux_median = best_and_median(linux_command, args.repeat, work)
                wine_best, wine_median = best_and_median(wine_command, args.repeat, work)
                print(f"{label:32} {linux_best * 1000:9.1f} /{linux_median * 1000:8.1f} ms "
                      f"{wine_best * 1000:9.1f} /{wine_median * 1000:8.1f} ms "
                      f"{wine_median / linux_median:6.1f}x")
        finally:
            subprocess.run(["wineserver", "-k"])
            subprocess.run(["bash", WINE_PREFIX, "remove", prefix], check=True)


if __name__ == "__main__":
    main()
