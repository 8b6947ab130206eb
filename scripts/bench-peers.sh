#!/usr/bin/env bash
# bench-peers.sh [BUILD_DIR] - lexigraf-cli against two other highlighters on 10 MB of real newLISP code:
# installs newlisp, kate-syntax-highlighter and pygmentize (Debian packages), builds the text from newLISP's
# modules, and times each program writing HTML, pinned to one vCPU (CPU, 1 by default), median of RUNS (5).
# Prints one table row per program: median wall seconds, MB/s, instructions per text byte where the system
# counts them (perf), and the size of the page. Needs a Release build (make build). Never part of make test.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cpu=${CPU:-1}
runs=${RUNS:-5}
cli=$build/cli/lexigraf-cli
[ -x "$cli" ] || { echo "bench-peers.sh: no $cli (make build first)" >&2; exit 1; }
bash scripts/install-deps.sh --peers
corpus=$build/bench/newlisp-10mb.lsp
bash scripts/newlisp-corpus.sh "$corpus"
bytes=$(stat -c %s "$corpus")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Hardware counters are often missing on a virtual machine; the column then says so.
counted=no
if perf stat -x, -e instructions:u true 2>&1 >/dev/null | grep -q '^[0-9]'; then
    counted=yes
fi

# time_program NAME COMMAND... : the command writes its page to $work/page.
time_program() {
    local name=$1
    shift
    local seconds=()
    for ((i = 0; i < runs; ++i)); do
        local start end
        start=$(date +%s%N)
        taskset -c "$cpu" "$@" >/dev/null
        end=$(date +%s%N)
        seconds+=("$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", (e - s) / 1e9 }')")
    done
    local median
    median=$(printf '%s\n' "${seconds[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
    local perByte="not counted"
    if [ "$counted" = yes ]; then
        local instructions
        instructions=$(taskset -c "$cpu" perf stat -x, -e instructions:u "$@" 2>&1 >/dev/null | grep instructions | cut -d, -f1)
        perByte=$(awk -v i="$instructions" -v b="$bytes" 'BEGIN { printf "%.0f", i / b }')
    fi
    printf '| %s | %s | %.1f | %s | %d |\n' "$name" "$median" "$(awk -v b="$bytes" -v s="$median" 'BEGIN { print b / 1e6 / s }')" \
        "$perByte" "$(stat -c %s "$work/page")"
}

echo "Text: $corpus ($bytes bytes), CPU $cpu, median of $runs"
echo "| program | seconds | MB/s | instructions/byte | page bytes |"
echo "|---|---|---|---|---|"
time_program "lexigraf-cli highlight --format html" sh -c "\"$cli\" highlight --format html \"$corpus\" >\"$work/page\""
time_program "kate-syntax-highlighter (Common Lisp)" kate-syntax-highlighter -s "Common Lisp" -f html -o "$work/page" "$corpus"
time_program "pygmentize (newlisp)" pygmentize -l newlisp -f html -O full -o "$work/page" "$corpus"
echo
echo "lexigraf-cli bench (scan alone, then edits):"
taskset -c "$cpu" "$cli" bench "$corpus"
