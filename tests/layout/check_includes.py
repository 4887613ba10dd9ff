#!/usr/bin/env python3
"""The dependency rule of the source tree: front ends depend on the probe, the probe on the
platform, never the other way, and inside cli/ each module on those below it; only ui/ and
platform/qt/ may include Qt.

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
    "app": {"app", "cli", "probe", "platform", "vexlor"},
    "cli": {"cli", "probe", "platform", "vexlor"},
    "ui": {"ui", "app", "probe", "platform", "vexlor"},
    "win32": {"win32", "app", "probe", "platform", "vexlor"},
}
MAY_USE_QT = {"ui", "platform/qt"}
# Inside cli/, each module (a header and its sources, named alike) stands on a level and may
# include only the modules of lower levels besides its own: the analysis of a file knows
# nothing of the formats, a format nothing of the program that chooses it.
CLI_LEVELS = {
    "utf8": 0, "console": 0,
    "file_result": 1,
    "columns": 2, "output_format": 2, "batch": 2,
    "json": 3, "csv": 3, "text_report": 3, "progress": 3,
    "main": 4,
}
PROJECT_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>', re.M)


def owner(path):
    parts = path.parts
    return "platform/qt" if parts[:2] == ("platform", "qt") else parts[0]


def cli_module(path):
    stem = pathlib.PurePosixPath(path).stem
    return "console" if stem.startswith("console_") else stem


def cli_faults(root):
    for source in sorted((root / "cli").glob("*.[ch]pp")):
        module = cli_module(source.name)
        if module not in CLI_LEVELS:
            yield f"cli/{source.name}: a module with no level in CLI_LEVELS"
            continue
        for included in PROJECT_INCLUDE.findall(source.read_text(encoding="utf-8")):
            if not included.startswith("cli/"):
                continue
            target = cli_module(included)
            if target != module and CLI_LEVELS.get(target, 99) >= CLI_LEVELS[module]:
                yield f"cli/{source.name}: includes {included}, a module of its own level or above"


def faults(root):
    yield from cli_faults(root)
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
