#!/usr/bin/env python3
"""The desktop program where it opens no window: --version and --help answer on standard output
and end with status 0 even without a display, which shows that they open none; without a
display, any other start (no argument, a file, a name that merely looks like an option) ends
with status 1 and one line on standard error instead of Qt's lines and an abort.

Usage: without_window_test.py VEXLOR VERSION
"""
import os
import subprocess
import sys
import tempfile
from pathlib import Path


def free_display():
    """An X display number that no server answers on."""
    number = 90
    while Path(f"/tmp/.X11-unix/X{number}").exists() or Path(f"/tmp/.X{number}-lock").exists():
        number += 1
    return f":{number}"


def main():
    vexlor, version = sys.argv[1], sys.argv[2]
    # Nothing that names a display or a platform, whatever the test was started from.
    base = {key: value for key, value in os.environ.items()
            if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE")}
    no_display = "vexlor: no display found\n"

    with tempfile.TemporaryDirectory() as folder:
        film = Path(folder) / "film.avi"
        film.write_bytes(b"RIFF" + bytes(5000))
        usage_start = "Usage: vexlor [FILE | FOLDER | FILE FILE...]\n"
        # label | arguments | environment added | status | standard output | standard error;
        # an output of None is checked by its own rule below.
        cases = [
            ("--version without a display", ["--version"], {}, 0, f"vexlor {version}\n", ""),
            ("--help without a display", ["--help"], {}, 0, None, ""),
            ("only the first argument asks", ["--version", str(film)], {}, 0,
             f"vexlor {version}\n", ""),
            ("no file, no display", [], {}, 1, "", no_display),
            ("a file, no display", [str(film)], {}, 1, "", no_display),
            ("a name like an option is a file", ["--versions"], {}, 1, "", no_display),
            ("--help after a file is no option", [str(film), "--help"], {}, 1, "",
             no_display),
            ("a display that does not answer", [], {"DISPLAY": free_display()}, 1, "",
             no_display),
            ("a platform that does not exist", [], {"QT_QPA_PLATFORM": "vexlor-none"}, 1, "",
             None),
        ]
        failures = []
        for label, arguments, added, status, stdout, stderr in cases:
            run = subprocess.run([vexlor, *arguments], capture_output=True, text=True,
                                 env={**base, **added}, timeout=60)
            got = (run.returncode, run.stdout, run.stderr)
            if run.returncode != status:
                failures.append(f"{label}: status {run.returncode}, expected {status}: {got}")
                continue
            if stdout is not None and run.stdout != stdout:
                failures.append(f"{label}: standard output {run.stdout!r}")
            if stderr is not None and run.stderr != stderr:
                failures.append(f"{label}: standard error {run.stderr!r}")
            if arguments[:1] == ["--help"]:
                if not (run.stdout.startswith(usage_start)
                        and "--help" in run.stdout and "--version" in run.stdout):
                    failures.append(f"{label}: the usage reads {run.stdout!r}")
            if label == "a platform that does not exist":
                lines = run.stderr.splitlines()
                if not (len(lines) == 1 and lines[0].startswith("vexlor: cannot open a window: ")
                        and "vexlor-none" in lines[0]):
                    failures.append(f"{label}: standard error {run.stderr!r}")

    for failure in failures:
        print(f"FAIL: {failure}")
    failed = len({failure.split(":")[0] for failure in failures})
    print(f"{len(cases) - failed} passed, {failed} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
