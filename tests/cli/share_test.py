#!/usr/bin/env python3
"""vexlor-cli on a share that makes every open and read wait, through the tests' own FUSE file
system, and on local folders: many files in flight, through io_uring and through plain calls,
give the same report, in the same order with the same exit status, as one file at a time; a
file that another program holds is refused on every path; files whose opens fail are refused
and the rest of the report stands.

Usage: share_test.py PATH-TO-VEXLOR-CLI PATH-TO-VEXLOR-SLOWFS [unittest options]
(an empty PATH-TO-VEXLOR-SLOWFS skips the tests on the share)
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import avi_files  # noqa: E402
import job_settings  # noqa: E402
import slow_share  # noqa: E402
from job_settings import SETTINGS  # noqa: E402

CLI = None
SLOWFS = None

def run_cli(args, plain=False, **kwargs):
    return job_settings.run_cli(CLI, args, plain, **kwargs)


def json_objects(stdout):
    return [json.loads(line) for line in stdout.decode("utf-8").splitlines()]


def build_tree(root):
    """Videos in a few folders, a subtitle beside some, files too small and not videos at all,
    and names that the share's failures pick out: "bad-open" and "bad-read"."""
    for folder in range(3):
        for i in range(40):
            avi_files.write_avi(os.path.join(root, f"d{folder}", f"v{i:02}.avi"),
                                frames=1000 + 10 * folder + i, junk=b"VirtualDub")
    with open(os.path.join(root, "d1", "v07.txt"), "w") as subtitle:
        subtitle.write("1\n")
    avi_files.write_avi(os.path.join(root, "d0", "small.avi"), 4096)
    avi_files.write_avi(os.path.join(root, "d2", "bad-open-1.avi"), frames=5)
    avi_files.write_avi(os.path.join(root, "d2", "bad-open-2.avi"), frames=6)
    avi_files.write_avi(os.path.join(root, "d2", "bad-read.avi"), frames=7)
    avi_files.write_avi(os.path.join(root, "d2", "zeros.avi"), data=bytes(12489))
    os.link(os.path.join(root, "d0", "v03.avi"), os.path.join(root, "d2", "hard.avi"))


class SettingsTest(unittest.TestCase):
    """On a local folder: every setting gives the same bytes, and a held file is in use."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="vexlor-share-")
        build_tree(self.dir)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def test_every_setting_gives_the_same_output(self):
        one = os.path.join(self.dir, "d0", "v03.avi")
        arguments = [self.dir, one, one, os.path.join(self.dir, "missing.avi")]
        references = job_settings.assert_same_for_every_setting(
            self, CLI, arguments, forms=["--json", "--summary"])
        for form, lines in [("--json", 129), ("--summary", 126)]:
            self.assertEqual(references[form].returncode, 1)
            self.assertEqual(len(references[form].stdout.splitlines()), lines)

    def test_a_file_another_program_holds_is_in_use_on_every_path(self):
        held = os.path.join(self.dir, "d1", "v20.avi")
        with open(held, "rb"):
            for name, jobs, plain in SETTINGS:
                with self.subTest(setting=name):
                    result = run_cli(["--json", *jobs, self.dir], plain=plain)
                    self.assertEqual(result.returncode, 1)
                    refused = {o["path"]: o["error"] for o in json_objects(result.stdout)
                               if not o["accepted"]}
                    self.assertEqual(refused, {
                        held: "in use by another program",
                        os.path.join(self.dir, "d0", "small.avi"):
                            "4096 bytes or less: too small for a video",
                        os.path.join(self.dir, "d2", "zeros.avi"): "not an AVI file",
                    })


class ShareTest(unittest.TestCase):
    """Through the share: one millisecond on every open and read, failing opens and reads."""

    @classmethod
    def setUpClass(cls):
        reason = slow_share.unavailable(SLOWFS)
        if reason:
            raise unittest.SkipTest(f"no FUSE share: {reason}")
        cls.dir = tempfile.mkdtemp(prefix="vexlor-share-")
        cls.source = os.path.join(cls.dir, "source")
        cls.mount = os.path.join(cls.dir, "share")
        build_tree(cls.source)
        cls.share = slow_share.SlowShare(SLOWFS, cls.source, cls.mount, "--delay-ms=1",
                                         "--fail-open=bad-open", "--fail-read=bad-read")
        try:
            cls.share.__enter__()
        except slow_share.MountError as error:
            shutil.rmtree(cls.dir, ignore_errors=True)
            raise unittest.SkipTest(f"no FUSE share: {error}")

    @classmethod
    def tearDownClass(cls):
        cls.share.stop()
        shutil.rmtree(cls.dir, ignore_errors=True)

    def as_source(self, objects):
        """The objects as if read from the source folder: the share's paths put back."""
        text = json.dumps(objects).replace(self.mount, self.source)
        return json.loads(text)

    def test_every_setting_gives_the_same_output(self):
        reference = run_cli(["--json", "-j", "1", self.mount], plain=True)
        self.assertEqual(reference.returncode, 1)
        for name, jobs, plain in SETTINGS:
            with self.subTest(setting=name):
                result = run_cli(["--json", *jobs, self.mount], plain=plain)
                self.assertEqual(result.stdout, reference.stdout)
                self.assertEqual(result.stderr, reference.stderr)
                self.assertEqual(result.returncode, reference.returncode)

    def test_failed_opens_are_refused_and_the_rest_is_reported(self):
        for name, jobs, plain in SETTINGS[1:4]:
            with self.subTest(setting=name):
                shared = self.as_source(json_objects(
                    run_cli(["--json", *jobs, self.mount], plain=plain).stdout))
                local = json_objects(run_cli(["--json", self.source]).stdout)
                self.assertEqual([o["path"] for o in shared], [o["path"] for o in local])
                for seen, direct in zip(shared, local):
                    name_of = os.path.basename(seen["path"])
                    if name_of.startswith("bad-open"):
                        self.assertEqual(seen, {"path": seen["path"], "accepted": False,
                                                "error": "cannot be opened"})
                    elif name_of == "bad-read.avi":
                        # A failed read is taken as the bytes that arrived, none: a file of
                        # zeros, which is no AVI file.
                        zeros = next(o for o in local if o["path"].endswith("/zeros.avi"))
                        self.assertEqual({**seen, "path": zeros["path"]}, zeros)
                        self.assertEqual(zeros["error"], "not an AVI file")
                    else:
                        self.assertEqual(seen, direct)

    def test_a_file_another_program_holds_on_the_share_is_in_use(self):
        held = os.path.join(self.mount, "d0", "v11.avi")
        with open(held, "rb"):
            for name, jobs, plain in SETTINGS[:3]:
                with self.subTest(setting=name):
                    result = run_cli(["--json", *jobs, os.path.join(self.mount, "d0")],
                                     plain=plain)
                    refused = {o["path"]: o["error"] for o in json_objects(result.stdout)
                               if not o["accepted"]}
                    self.assertEqual(refused[held], "in use by another program")


class WaitingSideBySideTest(unittest.TestCase):
    """On a share that makes every open and read wait, many files wait at once: one thread soon
    has more in flight than the few it keeps while files come at once from the page cache, and
    the default run has more reads waiting than the kernel lets a FUSE file system have waiting
    as asynchronous requests (12, unless the file system raises it, which sshfs, rclone mount and
    s3fs do not; reads submitted through io_uring are such requests)."""

    def setUp(self):
        reason = slow_share.unavailable(SLOWFS)
        if reason:
            self.skipTest(f"no FUSE share: {reason}")
        self.dir = tempfile.mkdtemp(prefix="vexlor-share-")
        self.source = os.path.join(self.dir, "source")
        build_tree(self.source)
        # Enough files for the reads in flight to reach all the run allows.
        for i in range(300):
            avi_files.write_avi(os.path.join(self.source, "d3", f"w{i:03}.avi"), frames=2000 + i)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def most_waiting(self, jobs, plain, max_background, limits_shown=False):
        """The most opens and reads, and the most reads alone, that waited at once. With
        `limits_shown`, the run sees the FUSE connections' limits in /sys/fs/fuse/connections, as
        on a desktop, through a fusectl mount of its own."""
        records = [os.path.join(self.dir, "most-waiting"), os.path.join(self.dir, "most-reading")]
        mount = os.path.join(self.dir, "share")
        try:
            with slow_share.SlowShare(SLOWFS, self.source, mount, "--delay-ms=2",
                                      f"--max-background={max_background}",
                                      f"--most-waiting={records[0]}",
                                      f"--most-reading={records[1]}"):
                if limits_shown:
                    result = run_cli_seeing_fuse_limits(["--json", *jobs, mount])
                else:
                    result = run_cli(["--json", *jobs, mount], plain=plain)
        except slow_share.MountError as error:
            self.skipTest(f"no FUSE share: {error}")
        self.assertEqual(result.returncode, 1, result.stderr)
        figures = []
        for record in records:
            with open(record) as text:
                figures.append(int(text.read()))
        return figures

    def test_files_wait_side_by_side(self):
        # Eight files are the most a thread keeps in flight while reads are quick; twelve reads
        # the most the kernel lets wait as asynchronous requests, by default.
        cases = [
            # name, jobs, plain calls, max_background, fewer requests, fewer reads
            ("one thread, raised limit", ["-j", "1"], False, 256, 8, 0),
            ("one thread, plain calls", ["-j", "1"], True, 256, 8, 0),
            ("default jobs, the kernel's limit", [], False, 12, 8, 12),
            ("default jobs, plain calls, the kernel's limit", [], True, 12, 8, 12),
        ]
        for name, jobs, plain, max_background, requests, reads in cases:
            with self.subTest(name):
                waiting, reading = self.most_waiting(jobs, plain, max_background)
                self.assertGreater(waiting, requests)
                self.assertGreater(reading, reads)

    def test_the_shares_own_limit_holds_for_every_thread_together(self):
        # Where the limit can be read, it is weighed against the files all threads keep in
        # flight: eight threads of 8 files each would have their reads held to 8 if each
        # thread weighed the limit against its own share alone. Plain reads spend about half
        # their time in opens, so some 30 of 64 read at once, and still more than 12 in a
        # sanitized build, whose threads are slow to hand out the next file.
        reason = fuse_limits_unavailable()
        if reason:
            self.skipTest(reason)
        cases = [
            # name, jobs, max_background
            ("the kernel's limit", ["-j", "2"], 12),
            ("one thread's share, below all eight threads'", ["-j", "8"], 8),
        ]
        for name, jobs, max_background in cases:
            with self.subTest(name):
                _, reading = self.most_waiting(jobs, False, max_background, limits_shown=True)
                self.assertGreater(reading, max_background)


def fuse_limits_unavailable():
    """Why a run cannot be given a fusectl mount of its own, or None."""
    if os.geteuid() != 0:
        return "a private fusectl mount needs root"
    if shutil.which("unshare") is None:
        return "unshare is missing (Debian package util-linux)"
    if not os.path.isdir("/sys/fs/fuse/connections"):
        return "this kernel shows no FUSE connections"
    probe = subprocess.run(["unshare", "--mount", "--propagation", "private", "mount", "-t",
                            "fusectl", "none", "/sys/fs/fuse/connections"], capture_output=True)
    if probe.returncode != 0:
        return "fusectl cannot be mounted here: " + probe.stderr.decode(errors="replace")
    return None


def run_cli_seeing_fuse_limits(args):
    """vexlor-cli in a mount namespace of its own with fusectl mounted, which ends with it."""
    mount_then_run = 'mount -t fusectl none /sys/fs/fuse/connections && exec "$0" "$@"'
    return job_settings.run_cli("unshare", ["--mount", "--propagation", "private", "sh", "-c",
                                            mount_then_run, CLI, *args])


if __name__ == "__main__":
    CLI = sys.argv[1]
    SLOWFS = sys.argv[2]
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]])
