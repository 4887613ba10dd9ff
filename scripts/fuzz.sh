#!/usr/bin/env bash
# Builds the fuzz target with clang, AddressSanitizer and UndefinedBehaviorSanitizer, replays
# the fixed regressions, then fuzzes for a bounded time (seconds, default 60), starting from the
# corpus kept in fuzz/corpus, the test fixtures and the seeds that fuzz/make_seeds.py writes
# (from bytes, and from the files that ffmpeg and mencoder make where they are installed). With
# --merge and without a finding, the inputs that reached something new are merged into
# fuzz/corpus, minimized, so the next run starts from there (commit the change to keep it);
# without it the checkout is left as it was. Any finding fails the run and is left in the
# printed folder, to be kept in fuzz/regressions once fixed.
#
#     scripts/fuzz.sh [--merge] [SECONDS]
#
# VEXLOR_FUZZ_BUILD names the build folder (build/fuzz unless told), VEXLOR_JOBS the number of
# compile jobs (every core unless told).
set -euo pipefail
cd "$(dirname "$0")/.."
merge=0
if [ "${1:-}" = --merge ]; then
    merge=1
    shift
fi
seconds="${1:-60}"

build="${VEXLOR_FUZZ_BUILD:-build/fuzz}"
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "${VEXLOR_JOBS:-$(nproc)}"
fuzzer="$build/fuzz/vexlor_analysis_fuzzer"
corpus=fuzz/corpus

work="$(mktemp -d)"
# Removed however the run ends; a finding is kept in the build tree, where it outlives the run.
trap 'rm -rf "$work"' EXIT
findings="$build/findings"
mkdir -p "$work/new" "$work/seeds" "$work/merged" "$findings" "$corpus"
# The test fixtures as the fuzzer takes a file: its size, its name and the answers to its reads
# past the snapshot, then the snapshot.
input_writer="$build/fuzz/vexlor_fuzz_input"
for fixture in tests/fixtures/*.avi; do
    "$input_writer" "$fixture" "$(basename "$fixture")" >"$work/seeds/$(basename "$fixture")"
done
python3 fuzz/make_seeds.py "$work/seeds" --input-writer "$input_writer"

if compgen -G "fuzz/regressions/*" >/dev/null; then
    "$fuzzer" fuzz/regressions/*
fi
status=0
# The longest input: the length, settings of 65535 bytes, and a whole snapshot.
"$fuzzer" -max_total_time="$seconds" -max_len=78026 -print_final_stats=1 -dict=fuzz/avi.dict \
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
# The smallest set of inputs that covers every edge the old corpus and the new inputs reached
# and the seeds do not: the seeds are written anew for every run, so the corpus keeps only what
# they miss. Edges only, not how often each was taken: that keeps the corpus small.
cp "$work/seeds"/* "$work/merged"/
"$fuzzer" -merge=1 -use_counters=0 -max_len=78026 "$work/merged" "$corpus" "$work/new" \
    >"$work/merge.log" 2>&1
for seed in "$work/seeds"/*; do
    rm "$work/merged/$(basename "$seed")"
done
find "$corpus" -type f -delete
cp "$work/merged"/* "$corpus"/ 2>/dev/null || true
echo "fuzz: corpus $corpus: $(find "$corpus" -type f | wc -l) inputs," \
    "$(($(cat "$corpus"/* | wc -c) / 1024)) KiB"
