#!/usr/bin/env bash
# Builds the fuzz target with clang, AddressSanitizer and UndefinedBehaviorSanitizer, replays
# the fixed regressions, then fuzzes for a bounded time (seconds, default 60). Any finding
# fails the run and is left in the printed folder, to be kept in fuzz/regressions once fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
fuzzer=build/fuzz/fuzz/vexlor_analysis_fuzzer

work="$(mktemp -d)"
mkdir -p "$work/corpus" "$work/findings"
cp tests/fixtures/*.avi "$work/corpus/"

if compgen -G "fuzz/regressions/*" >/dev/null; then
    "$fuzzer" fuzz/regressions/*
fi
status=0
"$fuzzer" -max_total_time="$seconds" -max_len=13000 -print_final_stats=1 \
    -artifact_prefix="$work/findings/" "$work/corpus" >"$work/log" 2>&1 || status=$?
# The last coverage line and the final statistics; on a finding, the report before them.
if [ "$status" -ne 0 ]; then
    tail -n 60 "$work/log"
else
    grep -E '^#[0-9]+' "$work/log" | tail -n 1
    grep '^stat::' "$work/log"
fi
if [ "$status" -ne 0 ]; then
    echo "fuzz: finding kept in $work/findings" >&2
    exit "$status"
fi
rm -rf "$work"
