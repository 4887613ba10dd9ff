#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the normal build with warnings as
# errors, the Debian packages checked as installed, the same suites under AddressSanitizer and
# UndefinedBehaviorSanitizer, a bounded fuzz run, and the Windows build's suites under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"
passed=0
# The tests' Python leaves no compiled files beside its sources.
export PYTHONDONTWRITEBYTECODE=1
# One log for the counts, removed however the script ends: a failed suite stops it midway.
log="$(mktemp)"
trap 'rm -f "$log"' EXIT

# Runs one preset's suites and adds its count to the total; any failure stops the script.
run_suites() {
    ctest --preset "$1" -j "$jobs" | tee "$log"
    passed=$((passed + $(sed -n 's/.* tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' "$log")))
}

scripts/install-deps.sh --tests

# A test run leaves the home folder as it found it: no menu entries, icons or file types from the
# programs it runs (Wine's menu builder above all, when an installer runs under it).
home_entries() {
    local data="${XDG_DATA_HOME:-$HOME/.local/share}" config="${XDG_CONFIG_HOME:-$HOME/.config}"
    # Folders that do not exist are not there before or after: no failure.
    { find "$data/applications" "$data/desktop-directories" "$data/icons" "$data/mime" \
        "$config/menus" 2>/dev/null || true; } | sort
}
home_before="$(home_entries)"

echo "== build and test (warnings as errors)"
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$jobs"
run_suites ci

echo "== Debian packages: build them, unpack each into a throwaway root and check what it installs"
scripts/package.sh
bash tests/packaging/check_package.sh build/release/vexlor-cli_*.deb build/release/vexlor_*.deb \
    | tee "$log"
passed=$((passed + $(sed -n 's/^\([0-9]*\) passed, 0 failed$/\1/p' "$log")))

echo "== build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
run_suites asan

echo "== fuzz"
scripts/fuzz.sh "${VEXLOR_FUZZ_SECONDS:-60}"

echo "== Windows build (mingw-w64), tested under Wine"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
run_suites windows

echo "== the home folder as the run found it"
home_after="$(home_entries)"
if [ "$home_after" != "$home_before" ]; then
    echo "the test run left these in the home folder's menus and applications:"
    diff <(printf '%s\n' "$home_before") <(printf '%s\n' "$home_after") || true
    exit 1
fi

echo "tests: $passed passed, 0 failed"
