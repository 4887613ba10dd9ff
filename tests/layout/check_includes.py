#!/usr/bin/env python3
"""The dependency rule of the source tree: front ends depend on the probe, the probe on the
platform, never the other way; only ui/ and platform/qt/ may include Qt.

Usage: check_includes.py SOURCE-ROOT
"""
import pathlib
import re
import sys

# Which top-level folders the sources of each folder may include from ("vexlor" is the
# generated version header).
ALLOWED = {
    "platform": {"platform"},
    "platform/qt": {"platform"},
    "probe": {"probe", "platform"},
    "app": {"app", "probe", "platform", "vexlor"},
    "cli": {"cli", "probe", "platform", "vexlor"},
    "ui": {"ui", "app", "probe", "platform", "vexlor"},
    "win32": {"win32", "app", "probe", "platform", "vexlor"},
}
MAY_USE_QT = {"ui", "platform/qt"}
PROJECT_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>', re.M)


def owner(path):
    parts = path.parts
    return "platform/qt" if parts[:2] == ("platform", "qt") else parts[0]


def faults(root):
    for folder in ALLOWED:
        for source in sorted((root / folder).glob("*.[ch]pp")):
            relative = source.relative_to(root)
            text = source.read_text(encoding="utf-8")
            for included in PROJECT_INCLUDE.findall(text):
                target = pathlib.PurePosixPath(included)
                if len(target.parts) == 1:
                    continue  # a file beside it
                top = "platform/qt" if target.parts[:2] == ("platform", "qt") else target.parts[0]
                if top == "platform/qt" and owner(relative) not in {"ui", "platform/qt"}:
                    yield f"{relative}: includes {included}, the Qt half of the platform"
                elif target.parts[0] not in ALLOWED[owner(relative)]:
                    yield f"{relative}: includes {included}"
            if owner(relative) not in MAY_USE_QT:
                for included in SYSTEM_INCLUDE.findall(text):
                    if re.match(r"Q[A-Za-z]", included) or included.startswith("qt"):
                        yield f"{relative}: includes <{included}>, a Qt header"


def main():
    root = pathlib.Path(sys.argv[1])
    found = list(faults(root))
    for fault in found:
        print(fault)
    if found:
        print(f"{len(found)} include(s) break the dependency rule (see README, Layout)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
