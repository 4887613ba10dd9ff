#!/usr/bin/env bash
# Installs the project to a fresh prefix and starts the program the way a file manager's
# "Open with Vexlor" does: from the installed menu entry's Exec line, on a file whose name has
# a blank in it.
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

# %f stands for one file, passed as one argument however many blanks its name has.
read -r -a words <<<"$(key Exec)"
command_line=()
for word in "${words[@]}"; do
    if [ "$word" = "%f" ]; then
        command_line+=("$film")
    else
        command_line+=("$word")
    fi
done
PATH="$prefix/bin:$PATH" "${command_line[@]}" &
app=$!
app_pids+=("$app")
window="$(wait_for_window '^Vexlor \[0\.15\]$')"
wait_until_shown "$window" "88x13+90+26" || fail "the Name field stayed empty"
type_into "$window" Escape
wait_for_exit "$app"
[ "$exit_status" = 0 ] || fail "Escape ended the program with status $exit_status"
echo "1 passed, 0 failed"
