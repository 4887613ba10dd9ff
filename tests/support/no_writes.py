"""Runs a command under strace and fails if it writes to the file system in any way: an open
for writing or creating, a rename, unlink, mkdir, truncate or link. Usage:

    no_writes.py COMMAND [ARG...]

Writes to the standard streams are not file-system writes and are not traced. Where strace
cannot trace (ptrace refused), the check fails rather than find nothing."""

import os
import re
import signal
import subprocess
import sys
import tempfile

TRACED = ("open,openat,openat2,creat,rename,renameat,renameat2,unlink,unlinkat,rmdir,mkdir,"
          "mkdirat,truncate,ftruncate,link,linkat,symlink,symlinkat,mknod,mknodat,chmod,"
          "fchmod,fchmodat,chown,fchown,fchownat,lchown,utimensat")
WRITE_FLAGS = re.compile(r"O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND|O_TMPFILE")
OPEN_CALL = re.compile(r"^\d+\s+(open|openat|openat2)\(")
ALWAYS_WRITES = re.compile(r"^\d+\s+(creat|rename\w*|unlink\w*|rmdir|mkdir\w*|\w*truncate|"
                           r"link\w*|symlink\w*|mknod\w*|\w*chmod\w*|\w*chown\w*|utimensat)\(")


def offending_lines(log):
    for line in log.splitlines():
        if "resumed>" in line or "= -1" in line and "O_CREAT" not in line:
            # A failed call changed nothing, unless it tried to create.
            continue
        if OPEN_CALL.match(line) and WRITE_FLAGS.search(line):
            yield line
        elif ALWAYS_WRITES.match(line):
            yield line


def read_traces(folder):
    """The traces of all processes and threads as one log, each line led by its process id."""
    lines = []
    for name in sorted(os.listdir(folder)):
        pid = name.rpartition(".")[2]
        with open(os.path.join(folder, name), errors="replace") as trace:
            lines.extend(f"{pid} {line}" for line in trace.read().splitlines())
    return "\n".join(lines)


def main():
    command = sys.argv[1:]
    # Ended from outside (a test that gives up), the trace folder is still removed and strace
    # with it.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    with tempfile.TemporaryDirectory() as tmp:
        # A file per process: in one shared file a call that another thread interrupts is split
        # in two lines, and the half that holds the flags holds no result.
        result = subprocess.run(["strace", "-ff", "-qq", "-e", f"trace={TRACED}", "-o",
                                 os.path.join(tmp, "trace"), *command],
                                stdout=subprocess.DEVNULL, timeout=120)
        log = read_traces(tmp)
        found = list(offending_lines(log))
    # Every program opens its libraries as it starts: a trace without one open was not taken
    # (ptrace refused, strace missing its rights), and would let any write through unseen.
    if not any(OPEN_CALL.match(line) for line in log.splitlines()):
        print(f"strace traced nothing ({' '.join(command[:1])} exited {result.returncode}): "
              "the writes cannot be checked here")
        return 1
    if found:
        print("writes to the file system:")
        print("\n".join(found))
        return 1
    print(f"no writes ({' '.join(command[:1])} exited {result.returncode})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
