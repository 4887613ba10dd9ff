#!/usr/bin/env python3
"""vexlor-cli on folder trees, end to end: the walk, -j, --csv and the progress bar.

Usage: batch_test.py PATH-TO-VEXLOR-CLI [unittest options]
"""
import csv
import io
import json
import os
import pty
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import avi_files  # noqa: E402
import job_settings  # noqa: E402

CLI = None

def avi_bytes(frames=250, junk=b"VirtualDub build 1.4", size=9000, **fields):
    """A small video file's bytes, a JUNK chunk naming the program that wrote it included."""
    return avi_files.avi_bytes(frames=frames, junk=junk, size=size, **fields)


def write(root, relative, data):
    path = os.path.join(os.fsencode(root), os.fsencode(relative))
    return os.fsdecode(avi_files.write_avi(path, data=data))


def run_cli(*args, stdin=subprocess.DEVNULL, **kwargs):
    return subprocess.run([CLI, *args], stdin=stdin, capture_output=True, timeout=120, **kwargs)


def json_objects(stdout):
    return [json.loads(line) for line in stdout.decode("utf-8").splitlines()]


def csv_rows(stdout):
    return list(csv.reader(io.StringIO(stdout.decode("utf-8"), newline="")))


class TreeTest(unittest.TestCase):
    """A collection with subtitles in several folders, odd names, duplicates and refusals."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="vexlor-batch-")
        self.root = os.path.join(self.dir, "films")
        r = self.root
        write(r, "a/one.avi", avi_bytes(frames=100))
        write(r, "a/two.avi", avi_bytes(frames=200, handler=b"XVID", audio_tag=0x2000))
        write(r, "a/one.txt", b"1\n")
        write(r, "a/deep/three.avi", avi_bytes(frames=300, channels=1))
        write(r, "b/Movie.AVI", avi_bytes(frames=400, junk=b'Nandub, "the" fork'))
        write(r, "b/x.divx", avi_bytes(frames=500))
        write(r, "b/MOVIE.txt", b"1\n")
        write(r, "b/notes.TXT", b"1\n")
        write(r, "b/small.avi", bytes(4096))
        write(r, "c/clip.avi", avi_bytes(frames=600, junk=b"Caf\xe9 \xff"))
        write(r, 'c/odd, "name".avi', avi_bytes(frames=700))
        write(r, b"c/bad\xffname.avi", avi_bytes(frames=800))
        write(r, "c/new\nline.avi", avi_bytes(frames=900))
        write(r, "c/readme.md", b"not a subtitle\n")
        write(r, "top.avi", avi_bytes(frames=1000))
        write(r, "ignored.mkv", avi_bytes(frames=1100))
        os.makedirs(os.path.join(r, "empty"))
        os.link(os.path.join(r, "a/one.avi"), os.path.join(r, "c/hardlink.avi"))
        os.symlink(r, os.path.join(r, "b/loop"))
        os.symlink(os.path.join(r, "a"), os.path.join(r, "c/alias"))

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def arguments(self):
        """A folder, the same file twice, a file of another type, a missing one."""
        one = os.path.join(self.root, "a/one.avi")
        return [self.root, one, one, os.path.join(self.root, "ignored.mkv"),
                os.path.join(self.root, "missing.avi")]

    def test_output_is_the_same_for_every_job_count(self):
        references = job_settings.assert_same_for_every_setting(self, CLI, self.arguments())
        for form, reference in references.items():
            self.assertEqual(reference.returncode, 1, form)

    def test_folder_gives_its_videos_in_sorted_order(self):
        result = run_cli("--json", "-j", "4", *self.arguments())
        paths = [obj["path"] for obj in json_objects(result.stdout)]
        below = [p[len(self.root) + 1:] if p.startswith(self.root + "/") else p for p in paths]
        self.assertEqual(below, [
            "a/deep/three.avi", "a/one.avi", "a/two.avi",
            "b/Movie.AVI", "b/small.avi", "b/x.divx",
            "c/alias/deep/three.avi", "c/alias/one.avi", "c/alias/two.avi",
            "c/bad\ufffdname.avi", "c/clip.avi", "c/hardlink.avi", "c/new\nline.avi",
            'c/odd, "name".avi',
            "top.avi",
            "a/one.avi", "a/one.avi", "ignored.mkv", "missing.avi",
        ])

    def test_subtitle_verdict_is_per_folder(self):
        result = run_cli("--json", "-j", "4", self.root)
        verdicts = {obj["path"][len(self.root) + 1:]: obj.get("subtitles")
                    for obj in json_objects(result.stdout)}
        self.assertEqual(verdicts["a/one.avi"], "yes")
        self.assertEqual(verdicts["a/two.avi"], "probably")
        self.assertEqual(verdicts["a/deep/three.avi"], "no")
        self.assertEqual(verdicts["b/Movie.AVI"], "yes")
        self.assertEqual(verdicts["b/x.divx"], "probably")
        self.assertEqual(verdicts["c/clip.avi"], "no")
        self.assertEqual(verdicts["c/alias/one.avi"], "yes")
        self.assertEqual(verdicts["top.avi"], "no")

    def test_refusals_are_reported_and_set_the_exit_status(self):
        result = run_cli("--json", "-j", "4", *self.arguments())
        self.assertEqual(result.returncode, 1)
        objects = json_objects(result.stdout)
        refused = {obj["path"][len(self.root) + 1:]: obj["error"]
                   for obj in objects if not obj["accepted"]}
        self.assertEqual(refused, {
            "b/small.avi": "4096 bytes or less: too small for a video",
            "missing.avi": "no such file",
        })
        # Named on the command line, a file is analysed whatever its name.
        self.assertIn("ignored.mkv", [obj["name"] for obj in objects if obj["accepted"]])

    def test_csv_reads_back_as_the_json_objects(self):
        json_result = run_cli("--json", "-j", "4", *self.arguments())
        csv_result = run_cli("--csv", "-j", "4", *self.arguments())
        self.assertEqual(csv_result.returncode, json_result.returncode)
        self.assertIn(b"\r\n", csv_result.stdout)
        rows = csv_rows(csv_result.stdout)
        header, rows = rows[0], rows[1:]
        objects = json_objects(json_result.stdout)
        accepted_keys = next(o for o in objects if o["accepted"]).keys()
        self.assertEqual(header, [*accepted_keys, "error"])
        self.assertEqual(len(rows), len(objects))
        for row, obj in zip(rows, objects):
            with self.subTest(path=obj["path"]):
                self.assertEqual(len(row), len(header))
                cells = dict(zip(header, row))
                for key in header:
                    value = obj.get(key)
                    if value is None:
                        self.assertEqual(cells[key], "")
                    elif isinstance(value, list):
                        self.assertEqual(cells[key], "; ".join(value))
                    elif isinstance(value, bool):
                        self.assertEqual(cells[key], "true" if value else "false")
                    elif isinstance(value, (int, float)):
                        self.assertEqual(float(cells[key]), value)
                    else:
                        self.assertEqual(cells[key], value)

    def test_csv_and_json_are_valid_utf8_for_any_name(self):
        for form in ["--json", "--csv"]:
            with self.subTest(form=form):
                out = run_cli(form, self.root).stdout.decode("utf-8")
                self.assertIn("bad\ufffdname.avi", out)
                self.assertIn("Caf\u00e9 \u00ff", out)  # the JUNK text is read as Windows-1252


class UnreadableFolderTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="vexlor-batch-")
        write(self.dir, "a.avi", avi_bytes())
        write(self.dir, "locked/hidden.avi", avi_bytes())
        write(self.dir, "z.avi", avi_bytes())
        self.locked = os.path.join(self.dir, "locked")
        # Registered before the lock, so that a skip below still unlocks and removes the tree.
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        self.addCleanup(os.chmod, self.locked, 0o755)
        os.chmod(self.locked, 0)
        # The superuser reads any folder, so the check runs as nobody.
        self.as_user = {}
        if os.geteuid() == 0:
            for folder, _, files in os.walk(self.dir):
                if folder != self.locked:
                    os.chmod(folder, 0o755)
                for name in files:
                    os.chmod(os.path.join(folder, name), 0o644)
            self.as_user = {"user": 65534, "group": 65534}
            if not all(os.access(p, os.X_OK) for p in ancestors(self.dir)):
                self.skipTest("the temporary folder is not reachable by an unprivileged user")

    def test_is_refused_with_its_reason_and_the_walk_goes_on(self):
        result = run_cli("--json", self.dir, **self.as_user)
        self.assertEqual(result.returncode, 1)
        objects = json_objects(result.stdout)
        self.assertEqual([o["path"][len(self.dir) + 1:] for o in objects],
                         ["a.avi", "locked", "z.avi"])
        self.assertEqual(objects[1], {"path": self.locked, "accepted": False,
                                      "error": "permission denied"})
        text = run_cli("--summary", "-j", "3", self.dir, self.locked, **self.as_user)
        self.assertEqual(text.returncode, 1)
        self.assertEqual(text.stderr.decode().splitlines(),
                         [f"vexlor-cli: {self.locked}: permission denied"] * 2)
        self.assertEqual(len(text.stdout.decode().splitlines()), 2)


def ancestors(path):
    while True:
        yield path
        parent = os.path.dirname(path)
        if parent == path:
            return
        path = parent


class ListingCacheTest(unittest.TestCase):
    """The subtitle test lists each folder once per run, not once per video."""

    def setUp(self):
        if shutil.which("strace") is None:
            self.skipTest("strace is not installed")
        self.dir = tempfile.mkdtemp(prefix="vexlor-batch-")
        self.videos = [write(self.dir, f"many/v{i:03}.avi", avi_bytes()) for i in range(60)]
        write(self.dir, "many/v007.txt", b"")
        self.folder = os.path.join(self.dir, "many")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def traced_lines(self, calls, *args):
        log = os.path.join(self.dir, "trace")
        traced = subprocess.run(["strace", "-f", "-qq", "-e", f"trace={calls}", "-o", log, CLI,
                                 *args], capture_output=True, timeout=120, env=traced_run_env())
        if traced.returncode not in (0, 1) or not os.path.exists(log):
            self.skipTest("strace cannot trace here")
        with open(log, encoding="utf-8", errors="replace") as lines:
            return lines.readlines()

    def folder_opens(self, *args):
        return sum(1 for line in self.traced_lines("open,openat", *args) if "O_DIRECTORY" in line
                   and (f'"{self.folder}"' in line or f'"{self.folder}/"' in line))

    def test_files_named_one_by_one_are_not_looked_up_before_their_open(self):
        # Whether a name is a folder to walk: the first of a folder's names is looked at, the
        # others are told by the folder's listing, made for the subtitle test anyway.
        lines = self.traced_lines("stat,lstat,newfstatat,statx", "--json", "-j", "2",
                                  *self.videos)
        looked_up = [line for line in lines if any(f'"{video}"' in line for video in self.videos)]
        self.assertLessEqual(len(looked_up), 1, looked_up)

    def test_walked_folder_is_read_once(self):
        self.assertEqual(self.folder_opens("--json", "-j", "2", self.folder), 1)

    def test_files_named_one_by_one_share_one_listing(self):
        self.assertEqual(self.folder_opens("--json", "-j", "2", *self.videos), 1)

    def test_verdicts_match_a_fresh_listing(self):
        batch = json_objects(run_cli("--json", "-j", "2", self.folder).stdout)
        for obj in batch:
            with self.subTest(path=obj["path"]):
                alone = json_objects(run_cli("--json", obj["path"]).stdout)[0]
                self.assertEqual(obj, alone)


def traced_run_env():
    """Plain calls, and no leak check: a leak checker cannot work under ptrace, and a build
    with one would end every traced run in its error."""
    asan = os.environ.get("ASAN_OPTIONS", "")
    return dict(os.environ, VEXLOR_PLAIN_READS="1",
                ASAN_OPTIONS=f"{asan}:detect_leaks=0" if asan else "detect_leaks=0")


def traced_calls(log):
    """The calls of an `strace -f` log, one whole call a line without its thread's number: a
    call that another thread interrupted is joined again from its two halves."""
    calls, pending = [], {}
    for line in log.splitlines():
        thread, _, call = line.partition(" ")
        call = call.lstrip()
        if call.endswith("<unfinished ...>"):
            pending[thread] = call[:-len("<unfinished ...>")].rstrip()
        elif call.startswith("<..."):
            calls.append(pending.pop(thread, "") + call.split("resumed>", 1)[1])
        else:
            calls.append(call)
    return calls


class DeepReadsTest(unittest.TestCase):
    """Without --deep a video is opened once and read from its start only; with it, opened once
    more for a few small reads past the snapshot, by its name in its folder held open, as the
    first time, not by its whole path."""

    def setUp(self):
        if shutil.which("strace") is None:
            self.skipTest("strace is not installed")
        self.dir = tempfile.mkdtemp(prefix="vexlor-batch-")
        # A whole RIFF of 32 KiB whose idx1 starts at 30,000, past the snapshot.
        self.video = write(self.dir, "film.avi",
                           avi_files.avi_bytes(size=32768, index_at=30000, junk=b"x"))

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def traced(self, *options):
        log = os.path.join(self.dir, "trace")
        # Plain calls, so that every open and read of the video is a system call strace sees;
        # batched reads give the same bytes through the kernel's ring.
        # Every thread's calls: a read on a helper thread past the snapshot counts as much.
        traced = subprocess.run(["strace", "-f", "-qq", "-e", "trace=openat,pread64,close", "-o",
                                 log, CLI, "--json", "-j", "1", *options, self.video],
                                capture_output=True, timeout=120, env=traced_run_env())
        with open(log, encoding="utf-8", errors="replace") as lines:
            calls = traced_calls(lines.read())
        self.assertEqual(traced.returncode, 0, traced.stderr)

        def opens_video(call):
            # By its path, or by its name in its folder, open already.
            name = os.path.basename(self.video)
            return call.startswith("openat(") and (f'"{self.video}"' in call or
                                                   f', "{name}",' in call)

        self.assertTrue(any(opens_video(call) for call in calls),
                        "strace saw no open of the video")
        # The reads of the video's own descriptors, from each open to its close.
        opens, by_path, offsets, video_fd = 0, 0, [], None
        for call in calls:
            result = call.rsplit("= ", 1)[-1].split()[0]
            if opens_video(call):
                opens += 1
                by_path += f'"{self.video}"' in call
                video_fd = result
            elif call.startswith(f"close({video_fd})"):
                video_fd = None
            elif call.startswith(f"pread64({video_fd},"):
                offsets.append(int(call.rsplit(",", 1)[1].split(")")[0]))
        return json_objects(traced.stdout)[0], opens, by_path, offsets

    def test_nothing_past_the_snapshot_without_deep(self):
        line, opens, by_path, offsets = self.traced()
        self.assertEqual((line["truncated"], line["index"]), (None, None))
        self.assertEqual((opens, by_path), (1, 0))
        self.assertEqual(offsets, [0])

    def test_deep_reads_the_chunk_after_the_movi_list(self):
        line, opens, by_path, offsets = self.traced("--deep")
        self.assertEqual((line["truncated"], line["index"]), (False, "idx1"))
        self.assertEqual((opens, by_path), (2, 0))
        self.assertEqual(offsets, [0, 30000])


class ProgressBarTest(unittest.TestCase):
    """The bar shows on a terminal's standard error for a long run, and nowhere else."""

    FILES = 2000

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="vexlor-batch-")
        data = avi_bytes()
        for i in range(cls.FILES):
            write(cls.dir, f"d{i % 20:02}/v{i:04}.avi", data)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def run_on_terminal(self, stdout_on_terminal):
        """Runs with standard error (and maybe standard output) on a pseudo-terminal."""
        master, slave = pty.openpty()
        captured = bytearray()

        def drain():
            while True:
                try:
                    chunk = os.read(master, 65536)
                except OSError:
                    return
                if not chunk:
                    return
                captured.extend(chunk)

        reader = threading.Thread(target=drain)
        reader.start()
        try:
            process = subprocess.run(
                [CLI, "--json", "-j", "1", self.dir], stdin=subprocess.DEVNULL,
                stdout=slave if stdout_on_terminal else subprocess.PIPE, stderr=slave,
                timeout=120)
        finally:
            os.close(slave)
            reader.join(timeout=10)
            os.close(master)
        return process, bytes(captured)

    def test_no_bar_when_standard_error_is_not_a_terminal(self):
        result = run_cli("--json", "-j", "1", self.dir)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr, b"")
        self.assertEqual(len(result.stdout.splitlines()), self.FILES)

    def test_bar_on_a_terminal_leaves_standard_output_clean(self):
        plain = run_cli("--json", "-j", "1", self.dir)
        process, terminal = self.run_on_terminal(stdout_on_terminal=False)
        self.assertEqual(process.returncode, 0)
        self.assertEqual(process.stdout, plain.stdout)
        self.assertIn(b"files", terminal)
        self.assertTrue(terminal.startswith(b"\r["), terminal[:80])
        self.assertTrue(terminal.endswith(b"\r\x1b[K"), terminal[-80:])
        self.assertNotIn(b"\n", terminal)

    def test_no_bar_when_the_results_go_to_the_same_terminal(self):
        _, terminal = self.run_on_terminal(stdout_on_terminal=True)
        self.assertNotIn(b"\r[", terminal)
        self.assertEqual(terminal.count(b'"accepted": true'), self.FILES)


class UsageTest(unittest.TestCase):
    def test_bad_options_are_usage_errors(self):
        for args in [["-j", "0"], ["-j", "x"], ["-j"], ["-j", "1025"], ["-j2x"], ["--jobs="],
                     ["--csv", "--json"], ["--summary", "--csv"]]:
            with self.subTest(args=args):
                result = run_cli(*args, "somewhere.avi")
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertIn(b"vexlor-cli: ", result.stderr)

    def test_folder_without_videos_reports_nothing(self):
        with tempfile.TemporaryDirectory() as empty:
            write(empty, "notes.txt", b"")
            csv_result = run_cli("--csv", empty)
            self.assertEqual(csv_result.returncode, 0)
            self.assertEqual(len(csv_rows(csv_result.stdout)), 1)
            json_result = run_cli("--json", empty)
            self.assertEqual((json_result.returncode, json_result.stdout), (0, b""))



class SpreadsheetSafeCsvTest(unittest.TestCase):
    """Texts that come from whoever made the file cannot put a live formula into a spreadsheet:
    a CSV text cell that begins with a formula sign gets a leading apostrophe, figures stay
    numbers, and --json keeps the exact data."""

    FORMULA_NAMES = ["=1+2.avi", "+1.avi", "-1.avi", "@SUM(1).avi", "\tx.avi", "\rx.avi"]
    JUNK_TEXTS = {"junk_equals.avi": '=HYPERLINK("http://example.org/","click")',
                  "junk_at.avi": "@SUM(1)"}

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="vexlor-formula-")
        for name in [*self.FORMULA_NAMES, "a=b.avi"]:
            write(self.dir, name, avi_bytes())
        for name, junk in self.JUNK_TEXTS.items():
            write(self.dir, name, avi_bytes(junk=junk.encode()))

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def run_here(self, form, names):
        # Relative paths, so that the path cells begin with the names' own first characters.
        return run_cli(form, "--", *names, cwd=self.dir)

    def test_formula_signs_are_disarmed_in_every_text_cell(self):
        names = [*self.FORMULA_NAMES, "a=b.avi", *self.JUNK_TEXTS, "=missing.avi"]
        result = self.run_here("--csv", names)
        self.assertEqual(result.returncode, 1)
        rows = csv_rows(result.stdout)
        header, rows = rows[0], rows[1:]
        cells = {name: dict(zip(header, row)) for name, row in zip(names, rows)}
        for name in self.FORMULA_NAMES:
            with self.subTest(name=name):
                self.assertEqual(cells[name]["path"], "'" + name)
                self.assertEqual(cells[name]["name"], "'" + name)
                self.assertEqual(cells[name]["all_in_one"][:3], "| " + name[0])
        with self.subTest(name="a formula sign later in the name"):
            self.assertEqual(cells["a=b.avi"]["path"], "a=b.avi")
            self.assertEqual(cells["a=b.avi"]["name"], "a=b.avi")
        for name, junk in self.JUNK_TEXTS.items():
            with self.subTest(converter=junk):
                self.assertEqual(cells[name]["converter"], "'" + junk)
        with self.subTest(name="a refused file's path"):
            self.assertEqual(cells["=missing.avi"]["path"], "'=missing.avi")
            self.assertEqual(cells["=missing.avi"]["accepted"], "false")
            self.assertEqual(cells["=missing.avi"]["error"], "no such file")

    def test_folder_and_subtitle_cells_are_disarmed_and_every_row_ends_in_cr_lf(self):
        # A folder and a film whose names begin with formula signs, and the film's subtitles,
        # so that the folder and subtitle_files cells begin with one too.
        write(self.dir, "=cmd/@film.avi", avi_bytes())
        write(self.dir, "=cmd/@film.srt", b"1\n")
        result = run_cli("--csv", "=cmd", "=gone.avi", cwd=self.dir)
        self.assertEqual(result.returncode, 1)
        # Every row, the header and a refused file's included, ends in CR LF, and no bare LF
        # is left between them.
        lines = result.stdout.split(b"\r\n")
        self.assertEqual(len(lines), 4)
        self.assertEqual(lines[-1], b"")
        self.assertNotIn(b"\n", b"".join(lines))
        header, accepted, refused = csv_rows(result.stdout)
        cells = dict(zip(header, accepted))
        self.assertEqual(cells["folder"], "'=cmd/")
        self.assertEqual(cells["subtitle_files"], "'@film.srt")
        self.assertEqual(dict(zip(header, refused))["path"], "'=gone.avi")

    def test_figures_stay_numbers_negative_ones_included(self):
        # Nine kilobytes cannot hold an hour and a half of sound: the sound is the whole file
        # and the video none, a plain 0 rather than a figure below it.
        row = dict(zip(*csv_rows(self.run_here("--csv", ["-1.avi"]).stdout)))
        self.assertEqual(row["video_megabytes"], "0")
        self.assertGreater(float(row["audio_megabytes"]), 0)
        # A plain number, as a spreadsheet reads one: no blank, no apostrophe, no sign of its own.
        self.assertRegex(row["audio_megabytes"], r"^-?[0-9]+\.[0-9]+$")
        self.assertRegex(row["average_rate"], r"^-?[0-9]+$")

    def test_json_keeps_the_exact_texts(self):
        names = [*self.FORMULA_NAMES, *self.JUNK_TEXTS]
        objects = json_objects(self.run_here("--json", names).stdout)
        self.assertEqual([o["path"] for o in objects], names)
        self.assertEqual([o["name"] for o in objects], names)
        self.assertEqual([o["converter"] for o in objects[len(self.FORMULA_NAMES):]],
                         list(self.JUNK_TEXTS.values()))
        self.assertEqual(objects[0]["video_megabytes"],
                         float(dict(zip(*csv_rows(self.run_here("--csv", names[:1]).stdout)))
                               ["video_megabytes"]))

if __name__ == "__main__":
    CLI = sys.argv[1]
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]])
