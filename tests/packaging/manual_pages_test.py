#!/usr/bin/env python3
"""The manual pages against the programs: vexlor-cli(1) documents exactly the options and exit
statuses that `vexlor-cli --help` lists and the version that `--version` prints, vexlor(1)
exactly the options of `vexlor --help` (which needs no display), and every page is formatted by
groff without a warning.

Usage: manual_pages_test.py VEXLOR_CLI MAN_DIR [VEXLOR]
"""
import re
import shutil
import subprocess
import sys
from pathlib import Path

OPTION = re.compile(r"(?<![\w-])(--?[A-Za-z][\w-]*)")

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def roff_text(line):
    """A roff line as it reads: escaped minus signs as dashes, font changes and quotes gone."""
    line = line.replace("\\-", "-")
    line = re.sub(r"\\f[BIRP]|\\f\(..", "", line)
    line = re.sub(r"^\.[A-Z]{1,2}\s*", "", line)
    return line.replace('"', "")


def sections(page):
    """Each .SH section of a page: its name and its lines."""
    result = {}
    name = None
    for line in page.read_text(encoding="utf-8").splitlines():
        if line.startswith(".SH "):
            name = line[4:].strip().strip('"')
            result[name] = []
        elif name is not None:
            result[name].append(line)
    return result


def tags(lines):
    """The tags of a section's .TP paragraphs, as they read."""
    return [roff_text(lines[i + 1]) for i, line in enumerate(lines[:-1])
            if line.startswith(".TP")]


def help_options(help_text):
    """Options of the help's option list: the lines indented by two blanks that start with a
    dash, up to the gap before the description."""
    found = set()
    for line in help_text.splitlines():
        match = re.match(r"^  (-\S.*?)(?:\s{2,}|$)", line)
        if match:
            found.update(OPTION.findall(match.group(1)))
    return found


def help_exit_statuses(help_text):
    statement = help_text[help_text.index("Exit status:"):]
    return set(re.findall(r"\b(\d+) (?:when|on)\b", statement))


def main():
    cli, man_dir = sys.argv[1], Path(sys.argv[2])
    help_text = subprocess.run([cli, "--help"], capture_output=True, text=True,
                               check=True).stdout
    version = subprocess.run([cli, "--version"], capture_output=True, text=True,
                             check=True).stdout.split()[-1]

    page = man_dir / "vexlor-cli.1"
    parts = sections(page)
    documented = set()
    for tag in tags(parts.get("OPTIONS", [])):
        documented.update(OPTION.findall(tag))
    listed = help_options(help_text)
    check(listed, "no option found in --help")
    check(not listed - documented,
          f"vexlor-cli(1) does not document {sorted(listed - documented)}")
    check(not documented - listed,
          f"vexlor-cli(1) documents {sorted(documented - listed)}, which --help does not list")

    if len(sys.argv) > 3:
        window_help = subprocess.run([sys.argv[3], "--help"], capture_output=True, text=True,
                                     check=True).stdout
        window_documented = set()
        for tag in tags(sections(man_dir / "vexlor.1").get("OPTIONS", [])):
            window_documented.update(OPTION.findall(tag))
        window_listed = help_options(window_help)
        check(window_listed and window_listed == window_documented,
              f"vexlor(1) documents {sorted(window_documented)}, vexlor --help lists "
              f"{sorted(window_listed)}")

    statuses = set(tags(parts.get("EXIT STATUS", [])))
    check(statuses == help_exit_statuses(help_text),
          f"vexlor-cli(1) gives exit statuses {sorted(statuses)}, --help "
          f"{sorted(help_exit_statuses(help_text))}")

    pages = sorted(man_dir.glob("*.1"))
    check(pages, f"no manual page in {man_dir}")
    groff = shutil.which("groff")
    check(groff, "groff is missing")
    for each in pages:
        title = next(line for line in each.read_text(encoding="utf-8").splitlines()
                     if line.startswith(".TH "))
        check(f'"vexlor {version}"' in title,
              f"{each.name} is not for version {version}: {title}")
        if groff:
            run = subprocess.run([groff, "-man", "-Tutf8", "-ww", "-z", str(each)],
                                 capture_output=True, text=True,
                                 env={"LC_ALL": "C.UTF-8", "PATH": "/usr/bin:/bin"})
            check(run.returncode == 0 and not run.stderr,
                  f"groff warns about {each.name}: {run.stderr.strip()}")

    for failure in failures:
        print(f"FAIL: {failure}")
    print(f"{'manual pages fail' if failures else 'manual pages pass'}: "
          f"{len(listed)} options, {len(statuses)} exit statuses, {len(pages)} pages")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
