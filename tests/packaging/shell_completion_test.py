#!/usr/bin/env python3
"""Drives vexlor-cli's completion for zsh or fish in a real shell and checks what it offers,
case by case as the bash completion's test does. zsh completes on a terminal of its own (zpty)
after a real Tab, with its completion system loaded from the completion's folder; fish asks its
own completion engine (`complete -C`), which is what its Tab calls. Skipped (77) when the shell
is not installed.

Usage: shell_completion_test.py zsh|fish COMPLETION_FILE
       shell_completion_test.py zsh|fish --installed SHARE_DIR
  With --installed, the shell finds the completion by itself below SHARE_DIR (an unpacked
  package's usr/share), where the shell's own package looks for other packages' completions.
"""
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

# For each FOLDER and LINE given, goes to FOLDER, types LINE and a Tab into one interactive zsh on
# a terminal of its own, then prints each match that the completion added, one per line in the
# order added, and a line "<<next>>"; the line is emptied before the next. The compadd wrapper
# sees every match that reaches the shell (calls that only ask, with -O, -A or -D, pass through
# untouched).
ZSH_DRIVER = r"""
zmodload zsh/zpty zsh/datetime || exit 3
completion_dir=$1
shift
zpty vexlor zsh -f -i
read_until() {
    local chunk
    local -F start=$EPOCHREALTIME
    seen=
    while (( EPOCHREALTIME - start < 20 )); do
        if zpty -r -t vexlor chunk; then
            seen+=$chunk
            [[ $seen == *$1* ]] && return 0
        else
            sleep 0.05
        fi
    done
    return 1
}
setup=(
    "PS1='' PS2='' RPS1=''; unsetopt zle_bracketed_paste; setopt nobeep"
    "fpath=(${(q)completion_dir} \$fpath); autoload -Uz compinit; compinit -u -D"
    'typeset -ga vexlor_offered'
    'compadd() { if [[ ${(j: :)@} == *-[OAD]* ]]; then builtin compadd "$@"; return; fi;
        local -a found; builtin compadd -O found "$@"; vexlor_offered+=("${found[@]}");
        builtin compadd "$@"; }'
    'vexlor_show() { print -r -- "<<offered>>"; print -rl -- "${(@Qu)vexlor_offered}";
        print -r -- "<<end>>"; vexlor_offered=(); }'
    'comppostfuncs=(vexlor_show)'
)
for command in $setup; do zpty -w vexlor $command; done
while (( $# >= 2 )); do
    zpty -w vexlor "cd ${(q)1} && print -r -- '<<''ready>>'"
    read_until '<<ready>>' || { print -u2 -r -- "zsh never became ready: $seen"; exit 2; }
    zpty -w -n vexlor "$2"$'\t'
    read_until '<<end>>' || { print -u2 -r -- "no completion after Tab: $seen"; exit 2; }
    print -r -- "${${seen#*<<offered>>}%%<<end>>*}"
    print -r -- "<<next>>"
    # comppostfuncs is kept for every later completion: it is set again for each.
    zpty -w -n vexlor $'\C-u'
    zpty -w vexlor "comppostfuncs=(vexlor_show)"
    shift 2
done
zpty -d vexlor
"""

# fish's completion engine on LINE, as its Tab calls it. fish loads a command's completion on
# first use from the first folder of fish_complete_path that has it; a given folder goes first.
FISH_DRIVER = """
test -n "$argv[3]"; and set -p fish_complete_path $argv[3]
cd $argv[1]; or exit 2
complete -C $argv[2]
"""


def offered(shell, completion, requests, environment):
    """What completing each line (the cursor at its end) in its folder offers: a list per
    (folder, line) in REQUESTS. COMPLETION is the completion file, or None for the one the shell
    finds by itself."""
    if shell == "zsh":
        completion_dir = str(completion.parent) if completion else ""
        command = ["zsh", "-f", "-c", ZSH_DRIVER, "zsh", completion_dir]
        for folder, line in requests:
            command += [str(folder), line]
        run = subprocess.run(command, capture_output=True, text=True, env=environment,
                             timeout=120)
        if run.returncode != 0:
            raise RuntimeError(f"zsh failed: {run.stderr.strip()}")
        outputs = run.stdout.replace("\r", "").split("<<next>>\n")[:-1]
    else:
        outputs = []
        for folder, line in requests:
            # The system's configuration, which sets where completions are found; the user's is
            # the test's empty one.
            run = subprocess.run(["fish", "-c", FISH_DRIVER, str(folder), line,
                                  str(completion.parent) if completion else ""],
                                 capture_output=True, text=True, env=environment, timeout=60)
            if run.returncode != 0:
                raise RuntimeError(f"fish failed on '{line}': {run.stderr.strip()}")
            outputs.append(run.stdout)
    if len(outputs) != len(requests):
        raise RuntimeError(f"{shell} answered {len(outputs)} of {len(requests)} lines")
    # fish gives each match its description after a tab.
    return [[entry.split("\t")[0] for entry in output.splitlines() if entry]
            for output in outputs]


def normalised(matches):
    """The matches as words the user ends up with, whichever shell: a folder without the slash
    fish shows after it, --jobs without the = zsh puts after it, a path by its last part."""
    words = set()
    for match in matches:
        match = match.rstrip("/")
        if match.startswith("--"):
            match = match.split("=")[0]
        words.add(match.rsplit("/", 1)[-1])
    return " ".join(sorted(words))


def main():
    shell = sys.argv[1]
    if shutil.which(shell) is None:
        print(f"{shell} is not installed: skipped")
        return 77
    installed = sys.argv[2] == "--installed"
    path = Path(sys.argv[-1]).resolve()

    work = Path(tempfile.mkdtemp())
    try:
        # The shells write nothing of the user's: their homes and data folders are the test's.
        environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(work),
                       "TERM": "dumb", "LC_ALL": "C.UTF-8",
                       "XDG_CONFIG_HOME": str(work / "config"),
                       "XDG_DATA_HOME": str(work / "data")}
        completion = None if installed else path
        # fish loads a completion only for a command it finds: the unpacked program, or a
        # stand-in beside the completion file under test.
        bin_dir = path.parent / "bin"
        if not installed:
            bin_dir = work / "bin"
            bin_dir.mkdir()
            (bin_dir / "vexlor-cli").write_text("#!/bin/sh\n")
            (bin_dir / "vexlor-cli").chmod(0o755)
        environment["PATH"] = f"{bin_dir}:{environment['PATH']}"
        if installed and shell == "zsh":
            # Debian's zsh has vendor-completions on its fpath; the unpacked tree's stands in
            # for it.
            fpath = subprocess.run(["zsh", "-f", "-c", "print -rl -- $fpath"],
                                   capture_output=True, text=True, env=environment).stdout
            if "/usr/share/zsh/vendor-completions" not in fpath.split():
                print("FAIL: zsh does not look in /usr/share/zsh/vendor-completions")
                return 1
            completion = path / "zsh/vendor-completions/_vexlor-cli"
        elif installed:
            # fish looks in fish/vendor_completions.d below each data directory.
            environment["XDG_DATA_DIRS"] = str(path)
        return run_cases(shell, completion, work, environment)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def run_cases(shell, completion, work, environment):
    # A folder as a user keeps one: films in mixed case, other files, folders, one with a blank.
    films = work / "films"
    for folder in (films / "sub", films / "my films", work / "other", work / "odd"):
        folder.mkdir(parents=True)
    for file in ("films/a.avi", "films/B.DIVX", "films/c.Avi", "films/notes.txt",
                 "films/clip.mkv", "other/notes.txt", "other/clip.mkv", "odd/-dash.avi"):
        (work / file).touch()

    all_options = "--csv --deep --help --jobs --json --pitfalls --summary --version -j"
    films_and_folders = "B.DIVX a.avi c.Avi my films sub"
    # label | folder | line | what it offers, sorted
    cases = [
        ("every option first", films, "vexlor-cli -", all_options),
        ("options by prefix", films, "vexlor-cli --j", "--jobs --json"),
        ("--jobs alone", films, "vexlor-cli --jo", "--jobs"),
        ("no second format", films, "vexlor-cli --json -", "--deep --jobs --pitfalls -j"),
        ("no second number of jobs", films, "vexlor-cli -j 2 -",
         "--csv --deep --json --pitfalls --summary"),
        ("no second --deep", films, "vexlor-cli --deep --",
         "--csv --jobs --json --pitfalls --summary"),
        ("no second --pitfalls", films, "vexlor-cli --pitfalls --",
         "--csv --deep --jobs --json --summary"),
        ("help and version only alone", films, "vexlor-cli a.avi --",
         "--csv --deep --jobs --json --pitfalls --summary"),
        ("no value for an option without one", films, "vexlor-cli --json=", ""),
        ("folders and AVI or DivX files in any case", films, "vexlor-cli ", films_and_folders),
        ("paths after options", films, "vexlor-cli --csv -j 4 ", films_and_folders),
        ("inside a folder", work, "vexlor-cli films/", films_and_folders),
        ("a folder with a blank", films, "vexlor-cli my", "my films"),
        ("any file when no folder or film matches", films, "vexlor-cli no", "notes.txt"),
        ("any file in a folder without films", work / "other", "vexlor-cli ",
         "clip.mkv notes.txt"),
        ("after -- a dash starts a path", work / "odd", "vexlor-cli -- -", "-dash.avi"),
        ("a typed number of jobs stays", films, "vexlor-cli --json -j 1", "1"),
    ]
    # The number of files at once: whole numbers, ascending, from 1 up to the number of cores,
    # the default.
    jobs_lines = ["vexlor-cli -j ", "vexlor-cli --jobs ", "vexlor-cli --jobs="]
    answers = offered(shell, completion, [(folder, line) for _, folder, line, _ in cases]
                      + [(films, line) for line in jobs_lines], environment)

    passed = failed = 0
    for (label, _, line, expected), matches in zip(cases, answers):
        got = normalised(matches)
        if got == expected:
            passed += 1
        else:
            failed += 1
            print(f"FAIL: {label}: '{line}' offers '{got}', expected '{expected}'")

    cores = os.sysconf("SC_NPROCESSORS_ONLN")
    for line, matches in zip(jobs_lines, answers[len(cases):]):
        values = [match.split("=")[-1] for match in matches]
        numbers = [int(value) for value in values if value.isdigit()]
        if (len(numbers) == len(values) and numbers == sorted(set(numbers))
                and numbers[:1] == [1] and numbers[-1:] == [cores]):
            passed += 1
        else:
            failed += 1
            print(f"FAIL: '{line}' offers {values}, not the numbers from 1 to {cores} ascending")

    print(f"{shell}: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
