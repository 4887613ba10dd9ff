"""The no-write check itself: it must catch a command that writes, pass one that only reads,
and fail where strace traced nothing, as it does where ptrace is refused, rather than find no
write in an empty trace.

    no_writes_test.py NO_WRITES_PY
"""

import os
import stat
import subprocess
import sys
import tempfile
import unittest

NO_WRITES = None


def check(command, path=None):
    env = dict(os.environ)
    if path is not None:
        env["PATH"] = path + os.pathsep + env["PATH"]
    return subprocess.run([sys.executable, "-B", NO_WRITES, *command], capture_output=True,
                          text=True, env=env, timeout=120)


class NoWrites(unittest.TestCase):
    def test_commands_that_write_and_that_only_read(self):
        with tempfile.TemporaryDirectory() as folder:
            target = os.path.join(folder, "written")
            cases = [
                ("creates a file", ["touch", target], 1),
                ("makes a folder", ["mkdir", os.path.join(folder, "new")], 1),
                ("reads a file", ["cat", "/etc/hostname"], 0),
            ]
            for label, command, status in cases:
                with self.subTest(label):
                    result = check(command)
                    self.assertEqual(result.returncode, status, result.stdout)

    def test_a_trace_that_was_not_taken_fails(self):
        # A stand-in for strace that runs the command untraced, as a refused ptrace leaves it.
        with tempfile.TemporaryDirectory() as folder:
            fake = os.path.join(folder, "strace")
            with open(fake, "w") as script:
                script.write('#!/bin/sh\nwhile [ "$1" != "-o" ]; do shift; done\n'
                             'shift 2\nexec "$@"\n')
            os.chmod(fake, stat.S_IRWXU)
            result = check(["touch", os.path.join(folder, "unseen")], path=folder)
            self.assertEqual(result.returncode, 1)
            self.assertIn("strace traced nothing", result.stdout)


if __name__ == "__main__":
    NO_WRITES = sys.argv.pop(1)
    unittest.main(verbosity=2)
