#!/usr/bin/env bash
# What the running program costs while it waits, and what its start costs,
# with a large task file. Runs the real program on a private virtual display
# (Xvfb with openbox and trayer as the tray) and a private session bus, from
# a copy of the program folder in a temporary folder, and measures from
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
#   holiday  the window on screen, 2 000 reminders past due: one reminder window open,
#            the others waiting their turn
#
#   bench/idle_cost.sh [build folder (default build)] [seconds (default 60)] [task count (default 100000)]
# Goals: hidden and shown <= 1 wake-up/s and <= 0.1 %; holiday <= 2 wake-ups/s
# and <= 1 %; start <= 0.4 x xmllint's CPU; memory <= 1.05 x a bare load.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
seconds=${2:-60}
count=${3:-100000}
settle=5
cd "$root"
source scripts/common.sh

for tool in bin/tasklume bench/tasklume_generate_tasks bench/tasklume_load_file; do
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
cleanup() {
    [[ -n "$program_pid" ]] && kill -9 "$program_pid" 2>/dev/null
    [[ -n "$tray_pid" ]] && kill "$tray_pid" 2>/dev/null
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
sleep 1

# program_folder <name> <armed ahead> <past due> [task count]: a program folder with its own data.
program_folder() {
    local folder=$work/$1
    mkdir -p "$folder"
    cp "$build/bin/tasklume" "$build/bin/Backup.xml" "$build/bin/DefaultTasks.xml" "$folder/"
    sed 's|<ShowWelcome>1</ShowWelcome>|<ShowWelcome>0</ShowWelcome>|' "$build/bin/Backup.xml" \
        >"$folder/Data.xml"
    "$build/bench/tasklume_generate_tasks" "${4:-$count}" "$folder/Tasks.xml" "$2" "$3" >/dev/null
    echo "$folder"
}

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
    local name=$1 folder=$2 settled
    shift 2
    start_program "$folder" "$@"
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

echo "Task file: $count tasks; each scenario measured for $seconds s once the program has settled"
ahead=$(program_folder ahead 1000 0)
holiday=$(program_folder holiday 1000 2000)
empty=$(program_folder empty 0 0 0)

echo "== Waiting"
measure hidden "$ahead" minimize
measure shown "$ahead"
measure holiday "$holiday"

echo "== Start to the main window (best of 3)"
best_cpu= peak=
for run in 1 2 3; do
    read -r cpu mib < <(start_cost "$ahead")
    if [[ -z "$best_cpu" ]] || awk -v a="$cpu" -v b="$best_cpu" 'BEGIN { exit !(a < b) }'; then
        best_cpu=$cpu
        peak=$mib
    fi
done
read -r empty_cpu empty_peak < <(start_cost "$empty")
xmllint_cpu=
for run in 1 2 3; do
    cpu=$( { /usr/bin/time -f '%U %S' xmllint --noout "$ahead/Tasks.xml"; } 2>&1 | awk '{ print $1 + $2 }')
    if [[ -z "$xmllint_cpu" ]] || awk -v a="$cpu" -v b="$xmllint_cpu" 'BEGIN { exit !(a < b) }'; then
        xmllint_cpu=$cpu
    fi
done
# The yardstick: pugixml's own tree of the file, built with its defaults.
load_mib=$( { /usr/bin/time -f '%M' "$build/bench/tasklume_load_file" --bare "$ahead/Tasks.xml" >/dev/null; } 2>&1 |
    awk '{ printf "%.1f", $1 / 1024 }')
empty_load_mib=$( { /usr/bin/time -f '%M' "$build/bench/tasklume_load_file" --bare "$empty/Tasks.xml" >/dev/null; } 2>&1 |
    awk '{ printf "%.1f", $1 / 1024 }')
awk -v cpu="$best_cpu" -v fixed="$empty_cpu" -v x="$xmllint_cpu" 'BEGIN {
    printf "CPU    %.3f s (%.3f s with no tasks); xmllint --noout %.3f s: ratio %.2f (goal <= 0.40)\n",
           cpu, fixed, x, cpu / x }'
awk -v p="$peak" -v e="$empty_peak" -v l="$load_mib" -v le="$empty_load_mib" 'BEGIN {
    printf "Memory %.1f MiB above the start with no tasks; a bare pugixml tree %.1f MiB above an empty one: ratio %.2f (goal <= 1.05)\n",
           p - e, l - le, (p - e) / (l - le) }'
