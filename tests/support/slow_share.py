"""vexlor-slowfs mounted for the length of a with-block: a folder seen through a FUSE share that
makes every open and read wait, and fails those of chosen files. For the tests and the
benchmark alike."""

import os
import select
import shutil
import subprocess


def unavailable(slowfs):
    """Why no share can be mounted here, or None when one can be tried."""
    if not slowfs or not os.path.exists(slowfs):
        return "vexlor-slowfs was not built (libfuse3 is missing)"
    if not os.path.exists("/dev/fuse"):
        return "/dev/fuse is missing (no FUSE in this kernel or container)"
    if os.geteuid() != 0 and shutil.which("fusermount3") is None:
        return "fusermount3 is missing (Debian package fuse3)"
    return None


class MountError(Exception):
    pass


class SlowShare:
    """`source` as seen at `mountpoint` through vexlor-slowfs with `options`
    (--delay-ms=N, --threads=N, --max-background=N, --fail-open=TEXT, --fail-read=TEXT,
    --most-waiting=FILE)."""

    def __init__(self, slowfs, source, mountpoint, *options):
        self.command = [slowfs, source, mountpoint, *options]
        self.mountpoint = mountpoint
        self.process = None

    def __enter__(self):
        os.makedirs(self.mountpoint, exist_ok=True)
        self.process = subprocess.Popen(self.command, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        ready, _, _ = select.select([self.process.stdout], [], [], 20)
        line = self.process.stdout.readline() if ready else b""
        if line.strip() != b"mounted":
            raise MountError("vexlor-slowfs could not mount: " + self.stop().strip())
        return self

    def __exit__(self, *exception):
        self.stop()

    def stop(self):
        """Unmounts, ends the process and returns what it wrote to standard error."""
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if os.path.ismount(self.mountpoint):
            lazy = (["umount", "-l"] if os.geteuid() == 0 else ["fusermount3", "-u", "-z"])
            subprocess.run([*lazy, self.mountpoint], capture_output=True)
        try:
            return self.process.stderr.read().decode(errors="replace")
        finally:
            self.process.stdout.close()
            self.process.stderr.close()
