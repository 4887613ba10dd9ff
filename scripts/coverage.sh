#!/usr/bin/env bash
# Measures how much of probe/ the kept fuzz corpus reaches: builds the fuzz target with clang's
# source coverage (the `coverage` preset: the fuzz preset's build, counted), runs every input of
# fuzz/corpus and every seed that fuzz/make_seeds.py writes once, and prints the line coverage of
# each probe file and the total. The fuzz run starts from these same inputs, so a reader they
# miss is one the fuzzer has to find by chance. Nothing in the checkout changes.
#
#     scripts/coverage.sh [--show FILE]
#
# With --show, the named probe file is printed too, each line with how often the corpus ran it
# ("0" marks a line never reached).
#
# VEXLOR_COVERAGE_BUILD names the build folder (build/coverage unless told), VEXLOR_JOBS the
# number of compile jobs (every core unless told).
set -euo pipefail
cd "$(dirname "$0")/.."
show=""
if [ "${1:-}" = --show ]; then
    show="${2:?--show needs a file}"
fi
build="${VEXLOR_COVERAGE_BUILD:-build/coverage}"

cmake --preset coverage -B "$build" >/dev/null
cmake --build "$build" --target vexlor_analysis_fuzzer vexlor_fuzz_input \
    -j "${VEXLOR_JOBS:-$(nproc)}" >/dev/null
fuzzer="$build/fuzz/vexlor_analysis_fuzzer"

# The profile's format follows the compiler's version: take the tools of the same version where
# the system installs several side by side.
version="$(clang++ -dumpversion | cut -d. -f1)"
tool() {
    if command -v "$1-$version" >/dev/null; then
        echo "$1-$version"
    else
        echo "$1"
    fi
}
profdata="$(tool llvm-profdata)"
cov="$(tool llvm-cov)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The seeds' writer is built with coverage too: its counts go apart, and are not measured.
mkdir "$work/writer"
LLVM_PROFILE_FILE="$work/writer/%p.profraw" python3 fuzz/make_seeds.py "$work/seeds" \
    --input-writer "$build/fuzz/vexlor_fuzz_input"
# Each input by name, so that libFuzzer runs it whole, once, and nothing else.
find fuzz/corpus "$work/seeds" -type f ! -name '.*' -print0 >"$work/inputs"
inputs="$(tr -cd '\0' <"$work/inputs" | wc -c)"
xargs -0 env LLVM_PROFILE_FILE="$work/%p.profraw" "$fuzzer" -artifact_prefix="$work/" \
    <"$work/inputs" >"$work/log" 2>&1 || {
    tail -n 40 "$work/log"
    echo "coverage: an input of the corpus fails; see above" >&2
    exit 1
}
"$profdata" merge -sparse "$work"/*.profraw -o "$work/corpus.profdata"

echo "probe/ line coverage of $inputs inputs (fuzz/corpus and fuzz/make_seeds.py):"
# The report names the files below probe/; its columns 8 to 10 are the lines, the lines missed
# and their share.
"$cov" report "$fuzzer" -instr-profile="$work/corpus.profdata" probe |
    awk '$1 ~ /^(Filename|-+)$/ { next }
        $1 == "TOTAL" { total = sprintf("%-28s %6d %7d %8s", "total", $8, $9, $10); next }
        { printf "%-28s %6d %7d %8s\n", "probe/" $1, $8, $9, $10 | "sort" }
        END { close("sort"); print total }' |
    { printf '%-28s %6s %7s %8s\n' file lines missed covered; cat; }

if [ -n "$show" ]; then
    "$cov" show "$fuzzer" -instr-profile="$work/corpus.profdata" "$show"
fi
