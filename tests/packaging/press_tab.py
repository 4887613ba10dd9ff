#!/usr/bin/env python3
"""Presses Tab in an interactive bash on a terminal, as a person does, with bash-completion
loading completions the way it does on first use: from the bash-completion/completions folder
of each data directory. Prints what the line became after the Tab, exactly.

Usage: press_tab.py DATA_DIR BIN_DIR FOLDER TEXT
  DATA_DIR  where bash-completion looks first (the share folder of an install)
  BIN_DIR   put in front of PATH, so that the command is found as installed
  FOLDER    the current folder for the shell
  TEXT      what is typed before the Tab
"""
import os
import pty
import re
import select
import signal
import sys
import time

BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"
PROMPT = "ready> "
SHOW_LINE = r'"\C-t": printf "\nline<%s>\n" "$READLINE_LINE"'
LINE = r"\nline<(.*)>\n"
ESCAPE = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]|\x1b[=>]|\r|\x07")


def read_until(fd, pattern, timeout):
    """What the terminal shows until PATTERN appears (never when None), or all of it when
    TIMEOUT passes."""
    seen = ""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.1)
        if ready:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                break
            if not chunk:
                break
            seen += chunk.decode("utf-8", "replace")
            if pattern is not None and re.search(pattern, ESCAPE.sub("", seen)):
                break
    return ESCAPE.sub("", seen)


def main():
    data_dir, bin_dir, folder, text = sys.argv[1:5]
    environment = {
        "PATH": f"{bin_dir}:/usr/bin:/bin",
        "HOME": folder,
        "TERM": "dumb",
        "PS1": PROMPT,
        "XDG_DATA_DIRS": data_dir,
        "BASH_COMPLETION_USER_DIR": os.path.join(folder, ".no-user-completions"),
        "LC_ALL": "C.UTF-8",
    }
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(folder)
        os.execve("/bin/bash", ["bash", "--norc", "--noprofile", "-i"], environment)

    try:
        read_until(fd, re.escape(PROMPT), 20)
        # Ctrl-T prints the line as it stands. Readline takes keys in order, so what it prints
        # after a Tab is the line once the completion has finished, however long that took.
        os.write(fd, f"source {BASH_COMPLETION}; bind -x '{SHOW_LINE}'; echo loaded\n".encode())
        read_until(fd, "loaded\n" + re.escape(PROMPT), 20)
        os.write(fd, text.encode() + b"\t\x14")
        shown = re.search(LINE, read_until(fd, LINE, 20))
        # Ctrl-U empties the line; an interrupt would also throw away what is typed after it.
        os.write(fd, b"\x15exit\n")
    finally:
        # Bounded: a shell that does not end is ended.
        deadline = time.monotonic() + 5
        while os.waitpid(pid, os.WNOHANG) == (0, 0):
            if time.monotonic() > deadline:
                os.kill(pid, signal.SIGKILL)
                os.waitpid(pid, 0)
                break
            read_until(fd, None, 0.1)
        os.close(fd)
    if not shown:
        sys.exit("the shell never showed the line after Tab")
    print(shown.group(1))


if __name__ == "__main__":
    main()
