"""vexlor-cli.exe under Wine against the Linux vexlor-cli, over one tree written at test time.

Both builds must give the same bytes in every format and for every number of jobs, apart from
the path texts, which are the Windows paths as given, and the same exit statuses. Then what only
the Windows build meets: a file another Windows program holds, devices and named pipes, paths
longer than MAX_PATH, names in any script. Nothing may be written: the tree and the Wine prefix
(but for Wine's own registry files) are the same after the runs as before.

    cli_compare.py --linux CLI --wine WINE_RUN --exe CLI.EXE --other-process HELPER.EXE
"""

import argparse
import hashlib
import json
import os
import pty
import select
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import avi_files  # noqa: E402

ARGS = None
TIMEOUT = 120

CYRILLIC = "фильм"
CJK = "電影"
EMOJI = "🎬"


def windows_path(path):
    """The Windows form of a path: an absolute one on the Z: drive, where Wine puts /."""
    if path.startswith("/"):
        return "Z:" + path.replace("/", "\\")
    return path.replace("/", "\\")


def run_linux(args, cwd):
    result = subprocess.run([ARGS.linux, *args], capture_output=True, cwd=cwd, timeout=TIMEOUT)
    return result.returncode, result.stdout, result.stderr


def run_windows(args, cwd, **extra):
    result = subprocess.run([ARGS.wine, ARGS.exe, *args], capture_output=True, cwd=cwd,
                            timeout=TIMEOUT, **extra)
    return result.returncode, result.stdout, result.stderr


def json_lines(stdout):
    # Strict UTF-8: any invalid byte fails here.
    return [json.loads(line) for line in stdout.decode("utf-8").splitlines()]


def write_tree(root):
    """The shared tree: every kind of result the CLI gives, in folders and names that both
    systems can hold."""
    def avi(relative, size=5000, **fields):
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        avi_files.write_avi(path, size, **fields)

    def text(relative):
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        open(path, "wb").close()

    avi("films/movie.avi", 734_003_200, junk=b"Nandub 1.0\xe9")
    text("films/MOVIE.TXT")
    avi("films/clip.divx", 20_000, handler=b"XVID", audio_tag=0x2000, channels=6, rate=44100,
        bytes_per_second=48000)
    avi("films/no audio.AVI", 9000, handler=b"MJPG", audio_tag=0x0001, channels=1,
        bytes_per_second=0)
    avi("films/comma, and more.avi", 4097, microseconds_per_frame=0)
    avi("films/small.avi", 4096)
    avi("films/empty.avi", 0)
    text("films/notes.txt")
    avi("films/series/s01e01.avi", 5000, frames=0)
    avi("films/series/S01E02.Avi", 5000, width=-1, height=2**31 - 1)
    text("films/series/s01e02.txt")
    avi(f"films/{CYRILLIC}.avi", 12_489, junk=b"\xc0\xe1\xe2")
    avi(f"films/{CJK}/{EMOJI}.avi", 5000)
    text(f"films/{CJK}/{EMOJI}.txt")
    avi("big/five.avi", 5 << 30)
    os.makedirs(os.path.join(root, "empty folder"))
    # A link back up the tree: followed on both, never into a folder being walked.
    os.symlink("..", os.path.join(root, "films/series/up"))
    # Neither is read nor waited on.
    os.mkfifo(os.path.join(root, "films/series/fifo.avi"))
    os.symlink("/dev/zero", os.path.join(root, "films/zero.avi"))


def tree_state(root):
    """Every entry's name, type, size and modification time, and the content of small files."""
    state = {}
    for folder, folders, files in os.walk(root):
        for name in folders + files:
            path = os.path.join(folder, name)
            info = os.lstat(path)
            content = None
            if os.path.isfile(path) and not os.path.islink(path) and info.st_size < 1 << 20:
                with open(path, "rb") as data:
                    content = hashlib.sha256(data.read()).hexdigest()
            state[os.path.relpath(path, root)] = (info.st_mode, info.st_size, info.st_mtime_ns,
                                                  content)
    return state


def prefix_state():
    """The Wine prefix, less what Wine itself keeps there: its registry files, and the links in
    dosdevices, one of which Wine makes the first time a program opens a device such as COM1."""
    prefix = os.environ["WINEPREFIX"]
    state = tree_state(prefix)
    return {path: entry for path, entry in state.items()
            if not path.endswith(".reg") and path.split(os.sep)[0] != "dosdevices"}


class OtherProcess:
    """The helper program under Wine: holds a file or serves a pipe until closed."""

    def __init__(self, action, target, answer):
        self.process = subprocess.Popen([ARGS.wine, ARGS.other_process, action, target],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        line = self.process.stdout.readline()
        if line != answer + b"\n":
            self.close()
            raise AssertionError(f"{action} {target}: the helper said {line!r}")

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=TIMEOUT)
        self.process.stdout.close()


class BothBuilds(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory(prefix="vexlor-windows-")
        cls.root = cls.dir.name
        write_tree(cls.root)
        cls.tree_before = tree_state(cls.root)
        cls.prefix_before = prefix_state()

    @classmethod
    def tearDownClass(cls):
        # Checked once every run of both builds is over, whatever order the tests ran in; a
        # failure here is reported as an error of the class.
        try:
            changed = cls.changed_paths()
            if changed:
                raise AssertionError(f"the runs wrote: {changed}")
        finally:
            cls.dir.cleanup()

    def linux_paths(self, arguments):
        """Every path text of a Linux run, longest first: paths and folders."""
        _, out, _ = run_linux(["--json", "-j", "1", *arguments], self.root)
        texts = set()
        for line in json_lines(out):
            texts.add(line["path"])
            if line.get("folder"):
                texts.add(line["folder"])
        return sorted(texts, key=len, reverse=True)

    def assert_same_but_paths(self, arguments, windows_arguments, formats, jobs):
        paths = self.linux_paths(arguments)
        for output_format in formats:
            for job_count in jobs:
                with self.subTest(format=output_format, jobs=job_count):
                    options = ([output_format] if output_format else []) + ["-j", str(job_count)]
                    linux = run_linux(options + arguments, self.root)
                    windows = run_windows(options + windows_arguments, self.root)
                    self.assertEqual(windows[0], linux[0], "exit status")
                    expected_out, expected_err = linux[1], linux[2]
                    for path in paths:
                        native = windows_path(path)
                        if output_format == "--json":
                            # JSON doubles each backslash; the Linux paths hold none.
                            encoded = json.dumps(native, ensure_ascii=False)[1:-1]
                            expected_out = expected_out.replace(
                                json.dumps(path, ensure_ascii=False)[1:-1].encode(),
                                encoded.encode())
                        else:
                            expected_out = expected_out.replace(path.encode(), native.encode())
                        expected_err = expected_err.replace(path.encode(), native.encode())
                    # Standard error in the message: an empty output says nothing of its cause.
                    self.assertEqual(windows[1].decode(), expected_out.decode(),
                                     f"standard error: {windows[2].decode()!r}")
                    self.assertEqual(windows[2].decode(), expected_err.decode())
        return paths

    def test_relative_paths_in_every_format_and_for_every_job_count(self):
        arguments = ["films", "big", "empty folder", "films/movie.avi", "films/small.avi",
                     "missing.avi", "films/MOVIE.TXT", f"films/{CYRILLIC}.avi",
                     f"films/{CJK}/{EMOJI}.avi"]
        windows_arguments = [windows_path(argument) for argument in arguments]
        paths = self.assert_same_but_paths(arguments, windows_arguments,
                                           [None, "--summary", "--json", "--csv", "--pitfalls"],
                                           [1, 3])
        # The tree's link back up the walk is never followed into a loop.
        self.assertFalse(any("/up/" in path for path in paths), paths)

    def test_absolute_paths(self):
        arguments = [os.path.join(self.root, "films"), os.path.join(self.root, "nowhere")]
        self.assert_same_but_paths(arguments, [windows_path(a) for a in arguments],
                                   ["--json"], [2])

    def test_usage_errors_and_help(self):
        for arguments in (["--help"], ["--version"], [], ["--json", "--csv", "x"], ["-j", "0"],
                          ["--jobs"], ["--bogus"]):
            with self.subTest(arguments=arguments):
                self.assertEqual(run_windows(arguments, self.root),
                                 run_linux(arguments, self.root))

    def test_names_in_any_script_are_read_and_printed(self):
        code, out, err = run_windows(["--json", "films"], self.root)
        self.assertEqual(code, 1, err)
        names = {line["name"]: line for line in json_lines(out) if line["accepted"]}
        self.assertEqual(names[f"{CYRILLIC}.avi"]["converter"], "Àáâ")
        emoji = names[f"{EMOJI}.avi"]
        self.assertEqual(emoji["folder"], f"films\\{CJK}\\")
        self.assertEqual(emoji["subtitles"], "yes")
        self.assertTrue(emoji["all_in_one"].startswith(f"| {EMOJI}.avi, 0 mB, subtitles |"))

    def test_a_console_shows_names_in_any_script(self):
        # On a terminal, Wine gives the program a console, which it writes in wide characters.
        pid, terminal = pty.fork()
        if pid == 0:
            os.chdir(self.root)
            os.execv(ARGS.wine, [ARGS.wine, ARGS.exe, f"films\\{CYRILLIC}.avi"])
        # Wine's console host may keep the terminal open after the program has ended, so the
        # reading stops once the program is over and the terminal has gone quiet.
        shown = b""
        ended = False
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            if select.select([terminal], [], [], 0.5)[0]:
                try:
                    data = os.read(terminal, 4096)
                except OSError:
                    data = b""
                shown += data
                if data:
                    continue
            if ended:
                break
            ended = os.waitpid(pid, os.WNOHANG)[0] == pid
        if not ended:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        os.close(terminal)
        self.assertIn(f"Name:          {CYRILLIC}.avi", shown.decode("utf-8", "replace"))

    def test_a_progress_bar_on_a_console_leaves_the_results_alone(self):
        with tempfile.TemporaryDirectory(prefix="vexlor-many-") as many:
            for i in range(400):
                avi_files.write_avi(os.path.join(many, f"{i:03}.avi"), 5000)
            arguments = ["--csv", "-j", "2", windows_path(many)]
            plain = run_windows(arguments, self.root)
            # Standard error on a terminal, so a console; standard output to a pipe.
            controller, terminal = pty.openpty()
            process = subprocess.Popen([ARGS.wine, ARGS.exe, *arguments], cwd=self.root,
                                       stdin=terminal, stdout=subprocess.PIPE, stderr=terminal)
            os.close(terminal)
            out = process.stdout.read()
            process.stdout.close()
            self.assertEqual(process.wait(timeout=TIMEOUT), plain[0])
            shown = b""
            while select.select([controller], [], [], 1)[0]:
                try:
                    data = os.read(controller, 65536)
                except OSError:
                    break
                if not data:
                    break
                shown += data
            os.close(controller)
        self.assertEqual(out, plain[1])
        self.assertIn(b"/400 files", shown)
        # The bar is erased at the end.
        self.assertGreater(shown.rindex(b"\r\x1b[K"), shown.rindex(b"files"), shown[-80:])

    def test_a_sparse_file_of_five_gibibytes(self):
        code, out, _ = run_windows(["--json", "big\\five.avi"], self.root)
        self.assertEqual(code, 0)
        self.assertEqual(json_lines(out)[0]["file_size"], "5120 mB")

    def test_a_file_another_windows_program_holds_is_in_use(self):
        target = windows_path(os.path.join(self.root, "films", "movie.avi"))
        holder = OtherProcess("hold", target, b"held")
        try:
            code, out, _ = run_windows(["--json", "-j", "2", target, target], self.root)
        finally:
            holder.close()
        self.assertEqual(code, 1)
        self.assertEqual([line["error"] for line in json_lines(out)],
                         ["in use by another program"] * 2)
        # Our own threads opening the same file at once must not take each other for another
        # program: a file refused as in use is tried again alone.
        code, out, _ = run_windows(["--json", "-j", "4", *[target] * 40], self.root)
        self.assertEqual(code, 0)
        self.assertEqual(len(set(out.splitlines())), 1)

    def test_devices_and_pipes_are_refused_at_once(self):
        server = OtherProcess("pipe", "vexlor-end-to-end", b"ready")
        try:
            code, out, _ = run_windows(
                ["--json", "NUL", "CON", "nul.avi", "COM1", "LPT1", "AUX", "PRN",
                 "\\\\.\\pipe\\vexlor-end-to-end", "\\\\.\\pipe\\vexlor-end-to-end"],
                self.root, stdin=subprocess.DEVNULL)
        finally:
            server.close()
        self.assertEqual(code, 1)
        self.assertEqual([line["error"] for line in json_lines(out)],
                         ["not a regular file"] * 9)

    def test_a_path_longer_than_max_path(self):
        folder = self.root
        with tempfile.TemporaryDirectory(prefix="vexlor-deep-") as deep:
            folder = deep
            while len(windows_path(folder)) < 300:
                folder = os.path.join(folder, "d" * 50)
            os.makedirs(folder)
            avi_files.write_avi(os.path.join(folder, "movie.avi"), 734_003_200)
            open(os.path.join(folder, "Movie.TXT"), "wb").close()
            file = os.path.join(folder, "movie.avi")
            for arguments in ([file], [deep]):
                with self.subTest(arguments=arguments):
                    linux = run_linux(["--json", *arguments], self.root)
                    windows = run_windows(["--json", *map(windows_path, arguments)], self.root)
                    self.assertEqual((windows[0], windows[2]), (0, b""))
                    self.assertEqual(linux[0], 0)
                    (line,) = json_lines(windows[1])
                    self.assertEqual(line["path"], windows_path(file))
                    self.assertEqual(line["folder"], windows_path(folder) + "\\")
                    self.assertEqual(line["subtitles"], "yes")
                    (expected,) = json_lines(linux[1])
                    for key in ("path", "folder"):
                        del line[key], expected[key]
                    self.assertEqual(line, expected)

    @classmethod
    def changed_paths(cls):
        """The paths of the tree and of the prefix that differ from before the runs."""
        changed = []
        for before, after in ((cls.tree_before, tree_state(cls.root)),
                              (cls.prefix_before, prefix_state())):
            changed += sorted(path for path in before.keys() | after.keys()
                              if before.get(path) != after.get(path))
        return changed

def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--linux", required=True)
    parser.add_argument("--wine", required=True)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--other-process", required=True)
    ARGS, rest = parser.parse_known_args()
    for name in ("linux", "wine", "exe", "other_process"):
        setattr(ARGS, name, os.path.abspath(getattr(ARGS, name)))
    # One Wine server for all the runs instead of one per run; stopped at the end.
    env = dict(os.environ, WINEDEBUG="-all")
    subprocess.run(["wineserver", "-p"], env=env, check=True)
    try:
        result = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2).result
    finally:
        subprocess.run(["wineserver", "-k"], env=env)
        subprocess.run(["wineserver", "-w"], env=env)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
