#!/usr/bin/env bash
# What the running program costs while it waits, and what its start costs,
# with a large task file. Runs the real program on a private virtual display
# (Xvfb with openbox and trayer as the tray) and a private session bus with
# a stand-in notification service (tasklume_bench_notifications), from a
# copy of the program folder in a temporary folder, and measures from
# outside through /proc:
#
#   wake-ups: voluntary context switches of all its threads, per second;
#   CPU:      user + system time of the process, as a share of one core;
#   start:    CPU time from the start until the main window is on screen,
#             against `xmllint --noout` on the same file, and the peak
#             memory (VmHWM) then, above that of a start with no tasks,
#             against the peak memory of a bare load of the file.
#
# Scenarios, each measured for the given seconds once the program has
# settled (see wait_until_quiet):
#   hidden   started in the tray ("minimize"), 100 000 tasks, 1 000 reminders armed ahead
#   shown    the same with the main window on screen
#   holiday  the window on screen, 2 000 reminders past due: the missed-reminders list
#            open for those bound for the window, one notification for the balloons
#   balloons the same with exactly 600 of the 2 000 asking for the tray balloon: first its
#            start, the CPU time until the main window and the missed-reminders list are
#            both on screen, then what it costs while the list waits for an answer
#
# Every start figure is the median of the runs (default 5), with the range
# (min-max) beside it; the starts of the program and of xmllint take turns,
# so that a busy moment of the machine falls on both.
#
#   bench/idle_cost.sh [build folder (default build)] [seconds (default 60)] [task count (default 100000)] [runs (default 5)]
# Goals: hidden, shown and balloons <= 1 wake-up/s and <= 0.1 %; holiday <= 2 wake-ups/s
# and <= 1 %; start <= 0.4 x xmllint's CPU; memory <= 1.05 x a bare load; the
# balloons start <= 1.0 s CPU, with one notification for all its balloons.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
seconds=${2:-60}
count=${3:-100000}
runs=${4:-5}
settle=5
cd "$root"
source scripts/common.sh

for tool in bin/tasklume bench/tasklume_generate_tasks bench/tasklume_load_file \
    bench/tasklume_bench_notifications; do
    [[ -x "$build/$tool" ]] || {
        echo "Missing $build/$tool: build the program and the benchmarks first (cmake --build $build)." >&2
        exit 1
    }
done
for command in xmllint xdotool trayer dbus-daemon /usr/bin/time; do
    command -v "$command" >/dev/null || {
        echo "$command is missing: scripts/install-deps.sh test installs it." >&2
        exit 1
    }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tasklume-idle.XXXXXX")
program_pid=
tray_pid=
notifications_pid=
cleanup() {
    [[ -n "$program_pid" ]] && kill -9 "$program_pid" 2>/dev/null
    [[ -n "$tray_pid" ]] && kill "$tray_pid" 2>/dev/null
    [[ -n "$notifications_pid" ]] && kill "$notifications_pid" 2>/dev/null
    tl_stop_session_bus
    tl_stop_virtual_display
    rm -rf "$work"
}
trap cleanup EXIT

tl_start_virtual_display 1280x1024x24
export DISPLAY=$TL_DISPLAY
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_CACHE_HOME=$work/cache
unset WAYLAND_DISPLAY SESSION_MANAGER QT_QPA_PLATFORM
tl_start_session_bus
trayer --edge bottom --align right --widthtype pixel --width 100 --heighttype pixel --height 24 \
    >/dev/null 2>&1 &
tray_pid=$!
"$build/bench/tasklume_bench_notifications" >"$work/notifications.log" 2>&1 &
notifications_pid=$!
for ((tries = 0; tries < 50; ++tries)); do
    grep -q '^ready' "$work/notifications.log" && break
    sleep 0.1
done
grep -q '^ready' "$work/notifications.log" || {
    echo "The stand-in notification service did not start:" >&2
    cat "$work/notifications.log" >&2
    exit 1
}
sleep 1

# program_folder <name> <armed ahead> <past due> [task count [balloons among the past due]]:
# a program folder with its own data, and the task file's first form in
# Tasks.first, which start_fresh puts back before a start.
program_folder() {
    local folder=$work/$1
    mkdir -p "$folder"
    cp "$build/bin/tasklume" "$build/bin/Backup.xml" "$build/bin/DefaultTasks.xml" "$folder/"
    sed 's|<ShowWelcome>1</ShowWelcome>|<ShowWelcome>0</ShowWelcome>|' "$build/bin/Backup.xml" \
        >"$folder/Data.xml"
    "$build/bench/tasklume_generate_tasks" "${4:-$count}" "$folder/Tasks.first" "$2" "$3" ${5:+"$5"} \
        >/dev/null
    cp "$folder/Tasks.first" "$folder/Tasks.xml"
    echo "$folder"
}

# median_and_range: the median, the least and the greatest of the numbers
# on standard input, one a line, as "median min max".
median_and_range() {
    sort -g | awk '{ v[NR] = $1 } END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.3f %.3f %.3f\n", m, v[1], v[NR] }'
}

# Notifications the stand-in service has been asked for so far.
notification_count() { grep -c '^notify' "$work/notifications.log" || true; }

# CPU ticks (user + system) of a process.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# Voluntary context switches of each of its threads, as "tid count" lines.
thread_wakeups() {
    local status
    for status in /proc/"$1"/task/*/status; do
        # A thread may end between the listing and the reading.
        awk -v tid="$(basename "$(dirname "$status")")" \
            '/^voluntary_ctxt_switches/ { print tid, $2 }' "$status" 2>/dev/null || true
    done
}
# The wake-ups between two of those snapshots: a thread's growth, or all of
# a thread's count when it began meanwhile.
wakeups_between() {
    awk 'NR == FNR { before[$1] = $2; next } { n += $2 - ($1 in before ? before[$1] : 0) }
         END { print n + 0 }' "$1" "$2"
}
ticks_per_second=$(getconf CLK_TCK)

start_program() { # folder [arguments]
    local folder=$1
    shift
    # An ended program saved its answers to the reminders: each start
    # meets the task file as it was made.
    cp "$folder/Tasks.first" "$folder/Tasks.xml"
    (cd "$folder" && exec ./tasklume "$@" >"$folder/output.log" 2>&1) &
    program_pid=$!
}

stop_program() {
    kill -TERM "$program_pid" 2>/dev/null || true
    local tries
    for ((tries = 0; tries < 50; ++tries)); do
        kill -0 "$program_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -9 "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=
}

# Waits until the program shows a window with this title.
wait_for_window() {
    xdotool search --sync --onlyvisible --pid "$program_pid" --name "$1" >/dev/null
}

# Waits until the program has settled: the start, and the burst of work
# that a pile of past-due reminders brings (each balloon reminder goes out
# at once), are over when five seconds pass with fewer than 20 wake-ups.
wait_until_quiet() {
    local waited=0
    sleep "$settle"
    while ((waited < 120)); do
        thread_wakeups "$program_pid" >"$work/quiet0"
        sleep 5
        thread_wakeups "$program_pid" >"$work/quiet1"
        waited=$((waited + 5))
        if (($(wakeups_between "$work/quiet0" "$work/quiet1") < 20)); then
            break
        fi
    done
    echo $((settle + waited))
}

measure() { # name folder [arguments]
    local name=$1 folder=$2
    shift 2
    start_program "$folder" "$@"
    measure_running "$name"
}

# Measures the running program once it has settled, then ends it.
measure_running() { # name
    local name=$1 settled
    settled=$(wait_until_quiet)
    local ticks0 ticks1 switches
    thread_wakeups "$program_pid" >"$work/before"
    ticks0=$(cpu_ticks "$program_pid")
    sleep "$seconds"
    thread_wakeups "$program_pid" >"$work/after"
    ticks1=$(cpu_ticks "$program_pid")
    stop_program
    switches=$(wakeups_between "$work/before" "$work/after")
    awk -v name="$name" -v s="$switches" -v t=$((ticks1 - ticks0)) -v settled="$settled" \
        -v hz="$ticks_per_second" -v secs="$seconds" 'BEGIN {
        printf "%-8s %7.2f wake-ups/s  %6.2f %% of a core  (measured from %d s after the start)\n",
               name, s / secs, 100 * t / hz / secs, settled }'
}

# CPU seconds and peak memory (MiB) of a start until the main window shows.
start_cost() { # folder
    start_program "$1"
    wait_for_window Tasklume
    local ticks peak
    ticks=$(cpu_ticks "$program_pid")
    peak=$(awk '/^VmHWM/ { print $2 }' "/proc/$program_pid/status")
    stop_program
    awk -v t="$ticks" -v hz="$ticks_per_second" -v p="$peak" 'BEGIN { printf "%.3f %.1f\n", t / hz, p / 1024 }'
}

xmllint_cost() { # file
    { /usr/bin/time -f '%U %S' xmllint --noout "$1"; } 2>&1 | awk '{ printf "%.3f\n", $1 + $2 }'
}

echo "Task file: $count tasks; each scenario measured for $seconds s once the program has settled;"
echo "start figures: the median of $runs runs (min-max)"
ahead=$(program_folder ahead 1000 0)
holiday=$(program_folder holiday 1000 2000)
balloons=$(program_folder balloons 1000 2000 "$count" 600)
empty=$(program_folder empty 0 0 0)

echo "== Waiting"
measure hidden "$ahead" minimize
measure shown "$ahead"
measure holiday "$holiday"

echo "== Start to the main window"
: >"$work/start_cpu"
: >"$work/start_peak"
: >"$work/xmllint_cpu"
: >"$work/ratio"
for ((run = 1; run <= runs; ++run)); do
    read -r cpu mib < <(start_cost "$ahead")
    x=$(xmllint_cost "$ahead/Tasks.xml")
    echo "$cpu" >>"$work/start_cpu"
    echo "$mib" >>"$work/start_peak"
    echo "$x" >>"$work/xmllint_cpu"
    awk -v c="$cpu" -v x="$x" 'BEGIN { printf "%.4f\n", c / x }' >>"$work/ratio"
done
read -r empty_cpu empty_peak < <(start_cost "$empty")
read -r cpu cpu_min cpu_max < <(median_and_range <"$work/start_cpu")
read -r peak _ _ < <(median_and_range <"$work/start_peak")
read -r xmllint_cpu xmllint_min xmllint_max < <(median_and_range <"$work/xmllint_cpu")
read -r ratio ratio_min ratio_max < <(median_and_range <"$work/ratio")
# The yardstick: pugixml's own tree of the file, built with its defaults.
load_mib=$( { /usr/bin/time -f '%M' "$build/bench/tasklume_load_file" --bare "$ahead/Tasks.xml" >/dev/null; } 2>&1 |
    awk '{ printf "%.1f", $1 / 1024 }')
empty_load_mib=$( { /usr/bin/time -f '%M' "$build/bench/tasklume_load_file" --bare "$empty/Tasks.xml" >/dev/null; } 2>&1 |
    awk '{ printf "%.1f", $1 / 1024 }')
printf "CPU    %.3f s (%.3f-%.3f; %.3f s with no tasks); xmllint --noout %.3f s (%.3f-%.3f)\n" \
    "$cpu" "$cpu_min" "$cpu_max" "$empty_cpu" "$xmllint_cpu" "$xmllint_min" "$xmllint_max"
printf "       ratio %.2f (%.2f-%.2f; goal <= 0.40)\n" "$ratio" "$ratio_min" "$ratio_max"
awk -v p="$peak" -v e="$empty_peak" -v l="$load_mib" -v le="$empty_load_mib" 'BEGIN {
    printf "Memory %.1f MiB above the start with no tasks; a bare pugixml tree %.1f MiB above an empty one: ratio %.2f (goal <= 1.05)\n",
           p - e, l - le, (p - e) / (l - le) }'

echo "== Back from a holiday: 2 000 reminders past due, 600 of them balloons"
: >"$work/holiday_cpu"
notifications_before=$(notification_count)
for ((run = 1; run <= runs; ++run)); do
    start_program "$balloons"
    wait_for_window Tasklume
    wait_for_window "Missed Reminders"
    echo "$(cpu_ticks "$program_pid")" | awk -v hz="$ticks_per_second" '{ printf "%.3f\n", $1 / hz }' \
        >>"$work/holiday_cpu"
    # The last start stays for the measure of its waiting.
    if ((run < runs)); then stop_program; fi
done
read -r cpu cpu_min cpu_max < <(median_and_range <"$work/holiday_cpu")
printf "Start  %.3f s CPU (%.3f-%.3f) until the main window and the missed-reminders list show (goal <= 1.0)\n" \
    "$cpu" "$cpu_min" "$cpu_max"
measure_running balloons
echo "         notifications asked for: $(($(notification_count) - notifications_before)) in $runs starts (goal: one a start)"
