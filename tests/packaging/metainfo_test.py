#!/usr/bin/env python3
"""The software centre's metadata as built: appstreamcli accepts it without a remark, it
launches the menu entry that exists, it offers itself for the same file types as that entry,
and its release is the project's version and the changelog's newest entry.

Usage: metainfo_test.py METAINFO DESKTOP_ENTRY CHANGELOG PROJECT_VERSION
"""
import email.utils
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def desktop_key(entry, key):
    for line in entry.read_text(encoding="utf-8").splitlines():
        if line.startswith(f"{key}="):
            return line[len(key) + 1:]
    return ""


def newest_changelog_entry(changelog):
    """The version and the date (YYYY-MM-DD) of a Debian changelog's first entry."""
    lines = changelog.read_text(encoding="utf-8").splitlines()
    version = re.match(r"^\S+ \(([^)]+)\)", lines[0]).group(1)
    trailer = next(line for line in lines if line.startswith(" -- "))
    date = email.utils.parsedate_to_datetime(trailer.split("  ", 1)[1])
    return version, date.strftime("%Y-%m-%d")


def main():
    metainfo, entry, changelog = (Path(argument) for argument in sys.argv[1:4])
    project_version = sys.argv[4]

    validator = shutil.which("appstreamcli")
    check(validator, "appstreamcli is missing")
    if validator:
        # --strict fails on warnings and hints alike; pedantic remarks are only shown.
        run = subprocess.run([validator, "validate", "--no-net", "--strict", "--pedantic",
                              str(metainfo)], capture_output=True, text=True)
        print(run.stdout.strip())
        check(run.returncode == 0, f"appstreamcli refuses {metainfo.name}: {run.stderr}")

    component = ElementTree.parse(metainfo).getroot()
    check(component.findtext("id") + ".metainfo.xml" == metainfo.name,
          f"{metainfo.name} is not named after its id {component.findtext('id')}")
    launchable = component.findtext("launchable[@type='desktop-id']")
    check(launchable == entry.name,
          f"the metadata launches '{launchable}', the menu entry is {entry.name}")

    offered = {element.text for element in component.findall("provides/mediatype")}
    opened = {kind for kind in desktop_key(entry, "MimeType").split(";") if kind}
    check(offered == opened,
          f"only the metadata offers {sorted(offered - opened)}, "
          f"only the menu entry {sorted(opened - offered)}")

    release = component.find("releases/release")
    changelog_version, changelog_date = newest_changelog_entry(changelog)
    check(changelog_version == project_version,
          f"the changelog's newest entry is {changelog_version}, the project {project_version}")
    check(release is not None and release.get("version") == project_version
          and release.get("date") == changelog_date,
          f"the metadata's release is {release.attrib if release is not None else None}, "
          f"not version {project_version} of {changelog_date}")

    for failure in failures:
        print(f"FAIL: {failure}")
    print("metadata fails" if failures else "metadata passes")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
