#!/usr/bin/env bash
# fuzz.sh [BUILD_DIR] [SECONDS] [JOBS] - builds the libFuzzer targets with clang and runs each for SECONDS
# on its seed corpus. New inputs stay in BUILD_DIR/corpus; a finding is written to BUILD_DIR/findings,
# ends the run with exit 1, and belongs in fuzz/regressions/<target>/ once fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-60}
jobs=${3:-2}

bash scripts/install-deps.sh --fuzz
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DLEXIGRAF_FUZZ=ON \
    -DLEXIGRAF_TESTS=OFF -DLEXIGRAF_GUI=OFF -DLEXIGRAF_BENCH=OFF
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for seeds in fuzz/corpus/*/; do
    target=$(basename "$seeds")
    mkdir -p "$build/corpus/$target" "$build/findings"
    echo "== fuzz_$target for ${seconds}s"
    # -timeout: one input that runs longer is a hang; -rss_limit_mb: one that eats memory is a finding too.
    if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/findings/$target-" "$build/corpus/$target" "$seeds"; then
        failed+=("$target")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "findings in: ${failed[*]} (inputs in $build/findings)" >&2
    exit 1
fi
echo "every target ran ${seconds}s without a finding"
