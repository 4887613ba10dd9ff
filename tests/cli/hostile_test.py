"""Hostile inputs through vexlor-cli --json: every path gets exactly one valid JSON line, a
refusal says why and makes the exit status 1, and nothing waits or crashes."""

import json
import os
import socket
import subprocess
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import avi_files  # noqa: E402

CLI = None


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

    def test_table(self):
        os.mkdir(self.path("folder"))
        os.mkfifo(self.path("fifo"))
        listener = socket.socket(socket.AF_UNIX)
        listener.bind(self.path("socket"))
        self.addCleanup(listener.close)
        os.symlink(self.path("nowhere"), self.path("dangling"))
        os.symlink(self.path("loop"), self.path("loop"))
        avi_files.write_avi(self.path("empty"), 0)
        avi_files.write_avi(self.path("4096"), 4096)
        avi_files.write_avi(self.path("4097"), 4097)
        avi_files.write_avi(self.path("sparse"), 5 << 30)
        cases = [
            ("missing path", self.path("missing"), False, "no such file", None),
            ("FIFO with no writer", self.path("fifo"), False, "not a regular file", None),
            ("character device", "/dev/zero", False, "not a regular file", None),
            ("socket", self.path("socket"), False, "not a regular file", None),
            ("dangling link", self.path("dangling"), False, "no such file", None),
            ("link loop", self.path("loop"), False, "cannot be opened", None),
            ("empty file", self.path("empty"), False, "4096 bytes or less", None),
            ("4096 bytes", self.path("4096"), False, "4096 bytes or less", None),
            ("4097 bytes", self.path("4097"), True, None, "0 mB"),
            ("sparse 5 GiB", self.path("sparse"), True, None, "5120 mB"),
            ("name too long", self.path("x" * 300), False, "cannot be opened", None),
            ("path too long", "/" + "a/" * 3000 + "b.avi", False, "cannot be opened", None),
        ]
        for label, path, accepted, error, size_text in cases:
            with self.subTest(label):
                self.check(path, accepted, error, size_text)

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

    def test_held_open_by_another_process(self):
        path = avi_files.write_avi(self.path("busy.avi"), 5000)
        for label, mode in (("reading", "rb"), ("writing", "ab")):
            with self.subTest(label):
                holder = subprocess.Popen(
                    [sys.executable, "-c",
                     f"f = open({path!r}, {mode!r}); print('ready', flush=True); input()"],
                    stdin=subprocess.PIPE, stdout=subprocess.PIPE)
                try:
                    self.assertEqual(holder.stdout.readline().strip(), b"ready")
                    self.check(path, False, "in use")
                finally:
                    holder.communicate(b"\n", timeout=10)
                self.check(path, True)

    def test_file_that_shrinks_while_read(self):
        # Cut by name, so no other descriptor stays open; the kernel still counts a writer for
        # the instant of each cut, which is then seen as "in use".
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

    def test_odd_names(self):
        names = [b"with blanks.avi", b"'single' \"double\".avi", b"new\nline.avi",
                 b"tab\tand\x1bescape.avi", b"\xff\xfe not utf-8 \xc3.avi", "żółw.avi".encode()]
        folder = self.dir.encode()
        paths = [avi_files.write_avi(os.path.join(folder, name), 5000) for name in names]
        code, lines = run_json(paths)
        self.assertEqual(code, 0)
        self.assertEqual(len(lines), len(names))
        for line in lines:
            self.assertTrue(line["accepted"])
        self.assertEqual(lines[2]["name"], "new\nline.avi")
        self.assertEqual(lines[4]["name"], "\ufffd\ufffd not utf-8 \ufffd.avi")
        self.assertEqual(lines[5]["name"], "żółw.avi")

    @unittest.skipUnless(os.geteuid() == 0, "needs root to run the case as another user")
    def test_file_the_user_may_not_read(self):
        os.chmod(self.dir, 0o755)
        path = avi_files.write_avi(self.path("secret.avi"), 5000)
        os.chmod(path, 0o600)
        self.check(path, False, "permission denied", user=65534)
        os.chmod(path, 0o644)
        self.check(path, True, user=65534)


if __name__ == "__main__":
    CLI = sys.argv.pop(1)
    unittest.main(verbosity=2)
