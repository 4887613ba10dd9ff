#!/usr/bin/env python3
"""What a screen reader hears: the running program's fields as the accessibility bus (AT-SPI)
names them. Each main window field by its own label, the two codecs by their stream, and More
info's fields, opened with its key, by theirs. With --collection CAPTION, the collection
window's table instead: named, each column by its title, and its first cell.

Usage: screen_reader_names.py [--collection CAPTION]
       (with DISPLAY and the session bus of a running vexlor)
Exits 77 where pyatspi is not installed."""
import subprocess
import sys
import time

try:
    import pyatspi
except ImportError:
    print("pyatspi is not installed (python3-pyatspi, scripts/install-deps.sh --tests)")
    sys.exit(77)

MAIN_NAMES = ["Name", "Path", "File size", "Subtitles", "Video codec", "Video size", "Time",
              "Fps", "Audio codec", "Sampling rate", "Channels", "All in one"]
MORE_NAMES = ["Video length", "Audio legth", "Converter", "KB/s"]
WAIT = 30


def text_fields(node):
    """The names of the text fields below `node`, in the tree's order."""
    names = []
    try:
        role = node.getRoleName()
    except Exception:  # a node that went away while it was read
        return names
    if role in ("text", "entry"):
        names.append(node.name)
    for child in node:
        if child is not None:
            names.extend(text_fields(child))
    return names


def wait_for_frame(caption, count):
    """The text fields' names of the program's window `caption` once it shows `count` of them;
    what it last showed where it never does within the wait."""
    deadline = time.monotonic() + WAIT
    names = []
    while time.monotonic() < deadline:
        for application in pyatspi.Registry.getDesktop(0):
            if application is None or "vexlor" not in (application.name or "").lower():
                continue
            for frame in application:
                if frame is not None and frame.name == caption:
                    names = text_fields(frame)
        if len(names) == count:
            return names
        time.sleep(0.2)
    return names


COLUMN_TITLES = ["Name", "Folder", "File size", "Codec", "Video size", "Time", "Fps",
                 "Audio codec", "Sampling rate", "Channels", "Subtitles", "DivX profile",
                 "Pitfalls", "Converter"]


def find_table(node):
    try:
        if node.getRoleName() == "table":
            return node
    except Exception:
        return None
    for child in node:
        if child is not None:
            found = find_table(child)
            if found is not None:
                return found
    return None


def read_table(caption):
    """The table's name, its columns' titles and its first cell, once it has rows."""
    deadline = time.monotonic() + WAIT
    seen = None
    while time.monotonic() < deadline:
        for application in pyatspi.Registry.getDesktop(0):
            if application is None or "vexlor" not in (application.name or "").lower():
                continue
            for frame in application:
                if frame is None or frame.name != caption:
                    continue
                node = find_table(frame)
                if node is None:
                    continue
                table = node.queryTable()
                titles = [table.getColumnHeader(i).name if table.getColumnHeader(i) else ""
                          for i in range(table.nColumns)]
                first = table.getAccessibleAt(0, 0).name if table.nRows > 0 else None
                seen = (node.name, titles, first)
                if first is not None:
                    return seen
        time.sleep(0.2)
    return seen


def collection(caption):
    seen = read_table(caption)
    expected = ("Files", COLUMN_TITLES, "film.avi")
    if seen != expected:
        print(f"FAIL: the collection's table reads {seen}, not {expected}")
        return 1
    return 0


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--collection":
        return collection(sys.argv[2])
    failures = []
    main_names = wait_for_frame("Vexlor [0.15]", len(MAIN_NAMES))
    if main_names != MAIN_NAMES:
        failures.append(f"main window: {main_names}, not {MAIN_NAMES}")
    # The key goes to the window that has the keyboard, as a person's would.
    subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                    r"^Vexlor \[0\.15\]$", "windowactivate", "--sync"],
                   check=True, timeout=WAIT, capture_output=True)
    subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+m"], check=True, timeout=WAIT)
    more_names = wait_for_frame("More info", len(MORE_NAMES))
    if more_names != MORE_NAMES:
        failures.append(f"More info: {more_names}, not {MORE_NAMES}")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
