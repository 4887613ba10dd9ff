"""Runs a command under strace and fails if it writes to the file system in any way: an open
for writing or creating, a rename, unlink, mkdir, truncate or link. Usage:

    no_writes.py COMMAND [ARG...]

Writes to the standard streams are not file-system writes and are not traced."""

import os
import re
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


def main():
    command = sys.argv[1:]
    with tempfile.TemporaryDirectory() as tmp:
        log_path = os.path.join(tmp, "trace")
        result = subprocess.run(["strace", "-f", "-qq", "-e", f"trace={TRACED}", "-o", log_path,
                                 *command], stdout=subprocess.DEVNULL, timeout=120)
        with open(log_path) as log:
            found = list(offending_lines(log.read()))
    if found:
        print("writes to the file system:")
        print("\n".join(found))
        return 1
    print(f"no writes ({' '.join(command[:1])} exited {result.returncode})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
