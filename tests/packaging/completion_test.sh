#!/usr/bin/env bash
# Drives vexlor-cli's bash completion in a real bash with bash-completion loaded, the way bash
# calls it on Tab: COMP_WORDS split as readline splits them, COMP_CWORD on the last word, then
# checks what COMPREPLY offers. Skipped (77) where bash-completion is not installed.
# Usage: completion_test.sh COMPLETION_FILE
set -euo pipefail
completion_file="$(realpath "$1")"
bash_completion=/usr/share/bash-completion/bash_completion
if [ ! -r "$bash_completion" ]; then
    echo "bash-completion is not installed: skipped"
    exit 77
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A folder as a user keeps one: films in mixed case, other files, folders, one with a blank.
films="$work/films"
mkdir -p "$films/sub" "$films/my films" "$work/other" "$work/odd"
touch "$films/a.avi" "$films/B.DIVX" "$films/c.Avi" "$films/notes.txt" "$films/clip.mkv" \
    "$work/other/notes.txt" "$work/other/clip.mkv" "$work/odd/-dash.avi"

# Prints what completing LINE (cursor at its end) in FOLDER offers, one per line, sorted, then
# "nospace" when the completion asks bash not to add a blank.
complete_line() {
    local folder="$1" line="$2"
    (cd "$folder" && bash --norc --noprofile -s "$bash_completion" "$completion_file" "$line") \
        <<'DRIVER'
bash_completion="$1" completion_file="$2" line="$3"
source "$bash_completion"
source "$completion_file"
compspec="$(complete -p vexlor-cli)" || exit 3
function="${compspec##*-F }"
function="${function%% *}"
# compopt works only inside a completion bash itself started; here it records its options.
compopt() { recorded_compopt+=" $*"; }
recorded_compopt=""
# readline splits at blanks and makes "=" a word of its own.
words=() word="" ended=1
for ((i = 0; i < ${#line}; i++)); do
    c="${line:i:1}"
    if [[ $c == " " ]]; then
        ((ended)) || words+=("$word")
        word="" ended=1
    elif [[ $c == "=" ]]; then
        ((ended)) || words+=("$word")
        words+=("=")
        word="" ended=1
    else
        word+="$c" ended=0
    fi
done
if ((!ended)); then
    words+=("$word")
elif [[ $line == *" " ]]; then
    words+=("")
fi
COMP_LINE="$line" COMP_POINT=${#line}
COMP_WORDS=("${words[@]}") COMP_CWORD=$((${#words[@]} - 1))
COMPREPLY=()
"$function" vexlor-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
[[ $recorded_compopt == *nospace* ]] && echo nospace
exit 0
DRIVER
}

passed=0
failed=0
expect() {
    local label="$1" folder="$2" line="$3" expected="$4" got
    got="$(complete_line "$folder" "$line" | paste -sd ' ')"
    if [ "$got" = "$expected" ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: $label: '$line' offers '$got', expected '$expected'"
    fi
}

# label | folder | line | what it offers, sorted, then "nospace" when no blank follows
expect "every option first" "$films" "vexlor-cli -" \
    "--csv --deep --help --jobs= --json --pitfalls --summary --version -j"
expect "options by prefix" "$films" "vexlor-cli --j" "--jobs= --json"
expect "--jobs= takes its number without a blank" "$films" "vexlor-cli --jo" "--jobs= nospace"
expect "no second format" "$films" "vexlor-cli --json -" "--deep --jobs= --pitfalls -j"
expect "no second number of jobs" "$films" "vexlor-cli -j 2 -" \
    "--csv --deep --json --pitfalls --summary"
expect "no second --deep" "$films" "vexlor-cli --deep --" \
    "--csv --jobs= --json --pitfalls --summary"
expect "no second --pitfalls" "$films" "vexlor-cli --pitfalls --" \
    "--csv --deep --jobs= --json --summary"
expect "help and version only alone" "$films" "vexlor-cli a.avi --" \
    "--csv --deep --jobs= --json --pitfalls --summary"
expect "no value for an option without one" "$films" "vexlor-cli --json=" ""
expect "folders and AVI or DivX files in any case" "$films" "vexlor-cli " \
    "B.DIVX a.avi c.Avi my films sub"
expect "paths after options" "$films" "vexlor-cli --csv -j 4 " "B.DIVX a.avi c.Avi my films sub"
expect "inside a folder" "$work" "vexlor-cli films/" \
    "films/B.DIVX films/a.avi films/c.Avi films/my films films/sub"
expect "any file when no folder or film matches" "$films" "vexlor-cli no" "notes.txt"
expect "any file in a folder without films" "$work/other" "vexlor-cli " "clip.mkv notes.txt"
expect "after -- a dash starts a path" "$work/odd" "vexlor-cli -- -" "-dash.avi"

# The number of files at once: whole numbers from 1 to 1024, ascending, from 1 up to the number
# of cores, the default.
cores="$(getconf _NPROCESSORS_ONLN)"
for line in "vexlor-cli -j " "vexlor-cli --jobs " "vexlor-cli --jobs=" "vexlor-cli --json -j 1"; do
    mapfile -t offered < <(complete_line "$films" "$line")
    fault=""
    previous=0
    for value in "${offered[@]}"; do
        if ! [[ $value =~ ^[1-9][0-9]*$ ]] || ((value > 1024 || value <= previous)); then
            fault="'$value' is no number of files in ascending order"
        fi
        previous="${value//[^0-9]/0}"
    done
    if [ "$line" = "vexlor-cli --json -j 1" ]; then
        [ "${offered[*]}" = "1" ] || fault="a typed 1 gives '${offered[*]}'"
    elif [ "${offered[0]-}" != 1 ] || [ "${offered[-1]-}" != "$cores" ]; then
        fault="'${offered[*]}' does not run from 1 to the $cores cores"
    fi
    if [ -z "$fault" ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: '$line': $fault"
    fi
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
