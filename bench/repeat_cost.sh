#!/usr/bin/env bash
# What repeating tasks add to a refresh of the task list (10 000 tasks on
# one tab, half of them repeating, against none), measured two ways:
# - time: 5 runs of each, interleaved, the median and the range of each;
# - work: the instructions one refresh and paint executes (valgrind's
#   callgrind), which the machine's changing speed does not move.
#   bench/repeat_cost.sh [build folder] [runs]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
bench="$build/bench/tasklume_bench_repeat"
[[ -x "$bench" ]] || { echo "Build $bench first (TASKLUME_BUILD_BENCH=ON)." >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is needed for the instruction counts." >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/tasklume-repeat-cost.XXXXXX")
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# The milliseconds of one refresh and paint, with or without repeats.
one_time() {
    "$bench" --benchmark_filter="BM_RefreshAndPaintTheList/repeats:$1/" \
        --benchmark_min_time=1 --benchmark_format=csv 2>/dev/null |
        awk -F, '/BM_RefreshAndPaintTheList/ { print $3 }'
}

for ((run = 0; run < runs; ++run)); do
    one_time 0 >>"$work/plain"
    one_time 1 >>"$work/repeating"
done

summary() {
    sort -g "$1" | awk '{ v[NR] = $1 } END {
        median = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.2f ms (%.2f to %.2f)", median, v[1], v[NR] }'
}
median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "Refresh and paint, no task repeats:      $(summary "$work/plain")"
echo "Refresh and paint, half of them repeat:  $(summary "$work/repeating")"
awk -v a="$(median "$work/repeating")" -v b="$(median "$work/plain")" \
    'BEGIN { printf "Time ratio of the medians:               %.3f x\n", a / b }'

# One refresh and paint under callgrind: the inclusive instructions of the
# rebuild and of the painting.
instructions() {
    valgrind --tool=callgrind --callgrind-out-file="$work/cg.$1" \
        "$bench" --benchmark_filter="BM_RefreshAndPaintTheList/repeats:$1/" \
        --benchmark_min_time=0.01 >/dev/null 2>&1
    callgrind_annotate --inclusive=yes "$work/cg.$1" 2>/dev/null |
        awk '/TTaskList::RefreshTaskList\(\)|QWidget::grab\(QRect const&\)/ {
                 gsub(",", "", $1); sum += $1 } END { print sum }'
}
plain=$(instructions 0)
repeating=$(instructions 1)
awk -v a="$repeating" -v b="$plain" 'BEGIN {
    printf "Instructions of one refresh and paint:   %d against %d, %.3f x\n", a, b, a / b }'
