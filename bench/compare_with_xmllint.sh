#!/usr/bin/env bash
# Compares loading and saving a large task file with xmllint, the reference
# XML reader, on the same file:
#   time of a load and of a save (tasklume_bench, best of 3) against
#   `xmllint --noout` (best of 3 runs), and the peak memory of one load
#   (tasklume_load_file) against xmllint's, both from /usr/bin/time -v.
# Goals: load <= 0.6 x xmllint's time, save <= 0.5 x, peak memory <= xmllint's.
#
#   bench/compare_with_xmllint.sh [build folder (default build)] [task count (default 100000)]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
count=${2:-100000}
tools=$build/bench
for tool in tasklume_bench tasklume_generate_tasks tasklume_load_file; do
    [[ -x "$tools/$tool" ]] || {
        echo "Missing $tools/$tool: build the benchmarks first (cmake --build $build)." >&2
        exit 1
    }
done
command -v xmllint >/dev/null || { echo "xmllint is missing (package libxml2-utils)." >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is missing (package time)." >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tasklume-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
file=$work/Tasks.xml
"$tools/tasklume_generate_tasks" "$count" "$file"

# Best (smallest) of the repetitions, in milliseconds.
bench_ms() {
    awk -F, -v name="$1" '
        index($1, "\"" name "/") == 1 && $1 ~ /real_time"$/ {
            ms = $3; if ($5 == "s") ms *= 1000; else if ($5 == "us") ms /= 1000; else if ($5 == "ns") ms /= 1e6
            if (best == "" || ms < best) best = ms
        }
        END { if (best == "") exit 1; printf "%.1f", best }' "$work/bench.csv"
}
# With TASKLUME_BENCH_FILE every size argument measures that one file, so
# one size is enough.
TASKLUME_BENCH_FILE=$file "$tools/tasklume_bench" \
    --benchmark_filter='BM_(Load|Save)Tasks/100000/' --benchmark_repetitions=3 \
    --benchmark_format=csv >"$work/bench.csv" 2>"$work/bench.log" ||
    { cat "$work/bench.log" >&2; exit 1; }
load_ms=$(bench_ms BM_LoadTasks/100000)
save_ms=$(bench_ms BM_SaveTasks/100000)

xmllint_ms=
for run in 1 2 3; do
    start=$(date +%s%N)
    xmllint --noout "$file"
    ms=$((($(date +%s%N) - start) / 1000000))
    [[ -z "$xmllint_ms" || $ms -lt $xmllint_ms ]] && xmllint_ms=$ms
done

peak_kb() {
    /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }'
}
our_kb=$(peak_kb "$tools/tasklume_load_file" "$file")
xmllint_kb=$(peak_kb xmllint --noout "$file")

size_mb=$(awk -v b="$(stat -c %s "$file")" 'BEGIN { printf "%.1f", b / 1048576 }')
report() { # name, ours, theirs, unit, goal ratio
    awk -v name="$1" -v ours="$2" -v theirs="$3" -v unit="$4" -v goal="$5" 'BEGIN {
        ratio = ours / theirs
        verdict = ratio <= goal ? "met" : sprintf("MISSED by %.0f%%", (ratio / goal - 1) * 100)
        printf "%-13s %10.1f %-3s  xmllint %10.1f %-3s  ratio %.2f (goal <= %.1f: %s)\n",
               name, ours, unit, theirs, unit, ratio, goal, verdict
    }'
}
echo
echo "Task file: $count tasks, $size_mb MB"
report "Load time" "$load_ms" "$xmllint_ms" ms 0.6
report "Save time" "$save_ms" "$xmllint_ms" ms 0.5
report "Peak memory" "$(awk -v k="$our_kb" 'BEGIN { print k / 1024 }')" \
    "$(awk -v k="$xmllint_kb" 'BEGIN { print k / 1024 }')" MB 1.0
