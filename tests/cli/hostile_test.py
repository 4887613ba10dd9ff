"""Hostile inputs through vexlor-cli --json, from the list all the front ends share
(tests/support/hostile_paths.tsv): every path gets exactly one valid JSON line, a refusal says
why and makes the exit status 1, and nothing waits or crashes."""

import json
import os
import socket
import subprocess
import sys
import tempfile
import threading
import unittest

sys.dont_write_bytecode = True  # no __pycache__ left in the checkout by the imports below
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import avi_files  # noqa: E402
import hostile_paths  # noqa: E402

CLI = None

# The words of vexlor-cli's refusal for each refusal of the list.
ERRORS = {
    "missing": "no such file",
    "not_regular_file": "not a regular file",
    "other": "cannot be opened",
    "in_use": "in use",
    "permission": "permission denied",
    "too_small": "4096 bytes or less",
}


def run_json(paths, user=None):
    command = [CLI, "--json", *paths]
    if user is not None:
        command = ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups", *command]
    # A hang is a finding: the timeout turns it into a failure instead of a stuck run.
    result = subprocess.run(command, capture_output=True, timeout=30)
    lines = [json.loads(line) for line in result.stdout.decode("utf-8").splitlines()]
    return result.returncode, lines


class HostileInputs(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        self.dir = self.tmp.name

    def path(self, name):
        return os.path.join(self.dir, name)

    def check(self, path, accepted, error=None, size_text=None, user=None):
        code, lines = run_json([path], user=user)
        self.assertEqual(len(lines), 1)
        [line] = lines
        self.assertEqual(line["accepted"], accepted, line)
        self.assertEqual(code, 0 if accepted else 1)
        if error is not None:
            self.assertIn(error, line["error"])
        if size_text is not None:
            self.assertEqual(line["file_size"], size_text)
        return line

    def make(self, row):
        """The row's path in a folder of its own, and what must be undone when the row ends."""
        folder = os.path.join(self.dir, str(len(os.listdir(self.dir)))).encode()
        os.mkdir(folder)
        # The unreadable row's other user must reach the file to be refused by its mode.
        os.chmod(self.dir, 0o755)
        os.chmod(folder, 0o755)
        path = os.path.join(folder, row.name or b"hostile.avi")
        kind = row.kind
        if kind == "file":
            avi_files.write_avi(path, row.size)
        elif kind == "directory":
            os.mkdir(path)
        elif kind == "fifo":
            os.mkfifo(path)
        elif kind == "device":
            path = b"/dev/zero"
        elif kind == "socket":
            listener = socket.socket(socket.AF_UNIX)
            listener.bind(path)
            self.addCleanup(listener.close)
        elif kind == "dangling_link":
            os.symlink(os.path.join(folder, b"nowhere.avi"), path)
        elif kind == "link_loop":
            os.symlink(path, path)
        elif kind == "long_name":
            path = os.path.join(folder, b"n" * 300 + b".avi")
        elif kind == "long_path":
            path = folder
            while len(path) <= 5000:
                path += b"/a"
            path += b"/deep.avi"
        elif kind in ("held_for_reading", "held_for_writing"):
            avi_files.write_avi(path, 5000)
        elif kind == "unreadable":
            avi_files.write_avi(path, 5000)
            os.chmod(path, 0)
        return path

    def hold(self, path, mode):
        """Another process with `path` open; it lets go when the returned function is called."""
        holder = subprocess.Popen(
            [sys.executable, "-c",
             f"f = open({path!r}, {mode!r}); print('ready', flush=True); input()"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.assertEqual(holder.stdout.readline().strip(), b"ready")
        return lambda: holder.communicate(b"\n", timeout=10)

    def test_each_hostile_path(self):
        for row in hostile_paths.rows():
            with self.subTest(row.label):
                if row.kind == "directory":
                    self.skipTest("vexlor-cli walks a folder for its videos; "
                                  "test_a_folder_is_walked_not_read tries that")
                path = self.make(row)
                user = None
                if row.kind == "unreadable":
                    if os.geteuid() != 0:
                        self.skipTest("needs root to run the row as another user")
                    user = 65534
                release = None
                if row.kind in ("held_for_reading", "held_for_writing"):
                    release = self.hold(path, "rb" if row.kind == "held_for_reading" else "ab")
                try:
                    line = self.check(path, row.refusal == "accepted", ERRORS.get(row.refusal),
                                      row.size_text or None, user=user)
                finally:
                    if release is not None:
                        release()
                if row.refusal == "accepted":
                    self.assertEqual(line["name"], row.name_text)
                # Once the other process has let go, or the file may be read, it is accepted.
                if release is not None:
                    self.check(path, True)
                if row.kind == "unreadable":
                    os.chmod(path, 0o644)
                    self.check(path, True, user=user)

    def test_a_folder_is_walked_not_read(self):
        # A folder is searched for videos; one with none gives no line and no refusal.
        os.mkdir(self.path("empty folder"))
        self.assertEqual(run_json([self.path("empty folder")]), (0, []))
        os.mkdir(self.path("films"))
        os.mkdir(self.path("films/inner.avi"))
        avi_files.write_avi(self.path("films/a.AVI"), 5000)
        code, lines = run_json([self.path("films")])
        self.assertEqual(code, 0)
        self.assertEqual([line["name"] for line in lines], ["a.AVI"])

    def test_race_with_a_shrinking_file_catches_only_crashes_and_lost_lines(self):
        # Each outcome passes, as timing decides: whole, too small, or in use (the kernel counts a
        # writer for the instant of each cut by name). Only a crash, a wait or a missing line fails.
        path = avi_files.write_avi(self.path("shrinking.avi"), 20000)
        stop = threading.Event()

        def resize():
            while not stop.is_set():
                os.truncate(path, 100)
                os.truncate(path, 20000)

        worker = threading.Thread(target=resize)
        worker.start()
        try:
            code, lines = run_json([path] * 200)
        finally:
            stop.set()
            worker.join()
        self.assertEqual(len(lines), 200)
        for line in lines:
            if line["accepted"]:
                self.assertEqual(line["file_size"], "0 mB")
            else:
                self.assertRegex(line["error"], "4096 bytes or less|in use")
        self.assertIn(code, (0, 1))


if __name__ == "__main__":
    CLI = sys.argv.pop(1)
    unittest.main(verbosity=2)
