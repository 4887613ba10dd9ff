#!/usr/bin/env bash
# Builds the benchmarks and prints their figures: what one file's analysis costs, then
# vexlor-cli on whole collections, warm, cold and on a slow share, against the floor of only
# reading their headers, then the collection window filling against vexlor-cli --csv.
# Options after the script's name go to bench/batch_bench.py (see its --help).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --tests
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)"
build/bench/bench/vexlor_analysis_bench
python3 bench/batch_bench.py --cli build/bench/cli/vexlor-cli \
    --floor build/bench/bench/vexlor-floor --slowfs build/bench/tests/support/vexlor-slowfs "$@"
python3 bench/collection_bench.py --cli build/bench/cli/vexlor-cli \
    --window build/bench/bench/vexlor-collection-bench
