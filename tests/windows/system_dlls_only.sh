#!/usr/bin/env bash
# Fails when a program needs a DLL that Windows itself does not ship, such as the compiler's
# run-time libraries: the programs are linked statically so they run wherever they are copied.
# Usage: system_dlls_only.sh OBJDUMP PROGRAM.exe...
set -euo pipefail
objdump="$1"
shift
status=0
for program in "$@"; do
    while read -r dll; do
        case "${dll,,}" in
        kernel32.dll | msvcrt.dll | shell32.dll | advapi32.dll | user32.dll | ntdll.dll | gdi32.dll | \
            comctl32.dll | comdlg32.dll | ole32.dll) ;;
        *)
            echo "$program needs $dll, which Windows does not ship"
            status=1
            ;;
        esac
    done < <("$objdump" -p "$program" | sed -n 's/^\s*DLL Name: //p')
done
exit "$status"
