#!/usr/bin/env bash
# Installs the project to a fresh prefix and starts the program the way a file manager's
# "Open with Vexlor" does: from the installed menu entry's Exec line, on a file whose name has
# a blank in it, and on two such files, which open one program with a sheet of both.
# Usage: desktop_entry.sh CMAKE BUILD_DIR WRITE_SAMPLE_AVI
set -euo pipefail
cmake_command="$1"
build_dir="$2"
write_sample_avi="$3"
source "$(dirname "$0")/x_server.sh"

prefix="$work/prefix"
"$cmake_command" --install "$build_dir" --prefix "$prefix" >"$work/install.log" \
    || fail "install failed: $(cat "$work/install.log")"
entry="$prefix/share/applications/vexlor.desktop"
for file in bin/vexlor bin/vexlor-cli share/applications/vexlor.desktop \
    share/icons/hicolor/scalable/apps/vexlor.svg share/icons/hicolor/48x48/apps/vexlor.png; do
    [ -e "$prefix/$file" ] || fail "$file was not installed"
done
[ -x "$prefix/bin/vexlor" ] || fail "bin/vexlor is not executable"

key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key Type)" = Application ] || fail "the entry is no application"
[ "$(key Icon)" = vexlor ] || fail "the entry names another icon"
case ";$(key MimeType)" in
*";video/x-msvideo;"*) ;;
*) fail "the entry does not offer itself for AVI files" ;;
esac
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail "desktop-file-validate refused the entry"
fi

start_x_server
film="$work/my films/the movie.avi"
mkdir -p "$(dirname "$film")"
"$write_sample_avi" "$film"

# %F stands for the files chosen, each passed as one argument however many blanks its name has.
# Runs the entry's command line on the given files in the background.
start_from_entry() {
    local words command_line=()
    read -r -a words <<<"$(key Exec)"
    for word in "${words[@]}"; do
        if [ "$word" = "%F" ]; then
            command_line+=("$@")
        else
            command_line+=("$word")
        fi
    done
    PATH="$prefix/bin:$PATH" "${command_line[@]}" &
    app=$!
    app_pids+=("$app")
}

# One file: the window of that file.
start_from_entry "$film"
window="$(wait_for_window '^Vexlor \[0\.15\]$')"
wait_until_shown "$window" "88x13+90+26" || fail "the Name field stayed empty"
type_into "$window" Escape
wait_for_exit "$app"
[ "$exit_status" = 0 ] || fail "Escape ended the program with status $exit_status"

# Two files, as a file manager passes a selection: one program with a sheet of both.
second="$work/my films/another movie.avi"
"$write_sample_avi" "$second"
start_from_entry "$film" "$second"
window="$(wait_for_window '^2 files - Vexlor \[0\.15\]$')" \
    || fail "two files did not open the collection window"
type_into "$window" Escape
wait_for_exit "$app"
[ "$exit_status" = 0 ] || fail "Escape ended the collection with status $exit_status"
echo "2 passed, 0 failed"
