#!/usr/bin/env bash
# Builds the fuzz target with clang, AddressSanitizer and UndefinedBehaviorSanitizer, replays
# the fixed regressions, then fuzzes for a bounded time (seconds, default 60), starting from the
# corpus kept in fuzz/corpus and the test fixtures. With --merge and without a finding, the
# inputs that reached something new are merged into fuzz/corpus, minimized, so the next run
# starts from there (commit the change to keep it); without it the checkout is left as it was.
# Any finding fails the run and is left in the printed folder, to be kept in fuzz/regressions
# once fixed.
#
#     scripts/fuzz.sh [--merge] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
merge=0
if [ "${1:-}" = --merge ]; then
    merge=1
    shift
fi
seconds="${1:-60}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
fuzzer=build/fuzz/fuzz/vexlor_analysis_fuzzer
corpus=fuzz/corpus

work="$(mktemp -d)"
# Removed however the run ends; a finding is kept in the build tree, where it outlives the run.
trap 'rm -rf "$work"' EXIT
findings=build/fuzz/findings
mkdir -p "$work/new" "$work/seeds" "$work/merged" "$findings" "$corpus"
# An input starts with the length of its settings; the fixtures, with none, are whole files.
for fixture in tests/fixtures/*.avi; do
    { printf '\0\0'; cat "$fixture"; } >"$work/seeds/$(basename "$fixture")"
done
python3 fuzz/make_seeds.py "$work/seeds"

if compgen -G "fuzz/regressions/*" >/dev/null; then
    "$fuzzer" fuzz/regressions/*
fi
status=0
"$fuzzer" -max_total_time="$seconds" -max_len=13300 -print_final_stats=1 -dict=fuzz/avi.dict \
    -artifact_prefix="$findings/" "$work/new" "$corpus" "$work/seeds" >"$work/log" 2>&1 ||
    status=$?
# The last coverage line and the final statistics; on a finding, the report before them.
if [ "$status" -ne 0 ]; then
    tail -n 60 "$work/log"
    echo "fuzz: finding kept in $findings" >&2
    exit "$status"
fi
grep -E '^#[0-9]+' "$work/log" | tail -n 1
grep '^stat::' "$work/log"

if [ "$merge" != 1 ]; then
    exit 0
fi
# The smallest set of inputs that covers every edge the old corpus and the new inputs reached.
# Edges only, not how often each was taken: that keeps the corpus to a hundred inputs or so.
"$fuzzer" -merge=1 -use_counters=0 "$work/merged" "$corpus" "$work/new" >"$work/merge.log" 2>&1
find "$corpus" -type f -delete
cp "$work/merged"/* "$corpus"/ 2>/dev/null || true
echo "fuzz: corpus $corpus: $(find "$corpus" -type f | wc -l) inputs," \
    "$(($(cat "$corpus"/* | wc -c) / 1024)) KiB"
