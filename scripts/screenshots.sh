#!/usr/bin/env bash
# Takes the README's pictures of Tasklume afresh: builds the program when
# needed, runs a copy of it on a private virtual display over the sample
# task file of scripts/screenshots/ and drives it from outside, with key
# presses and clicks, as a user would. Each picture is cut to its window.
#   docs/screenshots/         at the design's density
#   docs/screenshots/scale2/  at twice the density (QT_SCALE_FACTOR=2)
# Run it again after a change to the windows: it replaces every picture.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/common.sh

sample=scripts/screenshots
pictures=docs/screenshots

scripts/install-deps.sh test
tl_configure build -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$(nproc)" --target tasklume

work=$(mktemp -d "${TMPDIR:-/tmp}/tasklume-screenshots.XXXXXX")
program_pid=
tray_pid=
cleanup() {
    stop_program
    [[ -n "$tray_pid" ]] && { kill "$tray_pid" && wait "$tray_pid"; } 2>/dev/null
    tray_pid=
    tl_stop_session_bus
    tl_stop_virtual_display
    rm -rf "$work"
}
trap cleanup EXIT

# The program chooses its menu look by the system's version: each look is
# taken with the program seeing the version of a system that has it.
cc -shared -fPIC -o "$work/system-release.so" "$sample/system-release.c" -ldl

# Private settings, runtime and data folders: the window placement and the
# single-instance socket of these runs touch nothing of the user's.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
export XDG_CONFIG_HOME=$work/config
export XDG_DATA_HOME=$work/data
export XDG_CACHE_HOME=$work/cache
unset WAYLAND_DISPLAY SESSION_MANAGER QT_QPA_PLATFORM QT_SCALE_FACTOR
tl_start_session_bus

# --- The program's folder ------------------------------------------------

# The days since 30 December 1899, the form of dates in the task file.
day_number() {
    echo $((($(date -u -d "$(date +%F)" +%s) - $(date -u -d 1899-12-30 +%s)) / 86400))
}

# make_program_folder <folder>
# A copy of what the build lays beside the executable, with the sample
# files as its data: the program keeps its data beside itself. The sample
# task file's dates count from today, so the pictures show the same week
# whenever they are taken.
make_program_folder() {
    local folder=$1
    mkdir -p "$folder"
    cp build/bin/tasklume build/bin/Backup.xml build/bin/DefaultTasks.xml build/bin/Beep.wav \
        "$folder/"
    cp -r build/bin/help "$folder/"
    TODAY=$(day_number) perl -pe 's/\{day([+-]\d+)?\}/$ENV{TODAY} + ($1 || 0)/ge' \
        "$sample/Tasks.xml.in" >"$folder/Tasks.xml"
    cp "$sample/Data.xml" "$folder/Data.xml"
}

# --- Running and driving it ----------------------------------------------

scale=1

# start_program <folder> <system release>
# 5.1 is a system with the "Default" look, 6.1 one with the "OfficeXP" look.
start_program() {
    local folder=$1 release=$2
    (
        cd "$folder"
        export LD_PRELOAD=$work/system-release.so TASKLUME_SYSTEM_RELEASE=$release
        if ((scale != 1)); then export QT_SCALE_FACTOR=$scale; fi
        exec ./tasklume
    ) >"$work/program.log" 2>&1 &
    program_pid=$!
}

# Ends the program through File > Exit, as a user would.
quit_program() {
    activate "$(window_named '^Tasklume$')"
    xdotool key --clearmodifiers alt+f
    sleep 0.5
    xdotool key x
    wait_for_exit
}

wait_for_exit() {
    local tries
    for ((tries = 0; tries < 100; ++tries)); do
        kill -0 "$program_pid" 2>/dev/null || break
        sleep 0.1
    done
    stop_program
}

stop_program() {
    [[ -n "$program_pid" ]] || return 0
    { kill "$program_pid" && wait "$program_pid"; } 2>/dev/null || true
    program_pid=
}

# window_named <title pattern>
# The program's visible window of that title, once it is on the screen.
window_named() {
    local tries id
    for ((tries = 0; tries < 100; ++tries)); do
        id=$(xdotool search --all --onlyvisible --pid "$program_pid" --name "$1" 2>/dev/null |
            tail -n 1)
        if [[ -n "$id" ]]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    echo "No window \"$1\" appeared; the program said:" >&2
    cat "$work/program.log" >&2
    return 1
}

activate() {
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
    sleep 0.3
}

# Points at a blank part of the screen, so no control shows its hover look.
park_pointer() {
    xdotool mousemove $((900 * scale)) $((20 * scale))
}

# click_at <window> <x> <y> [button]: a click at design coordinates.
click_at() {
    xdotool mousemove --window "$1" $(($2 * scale)) $(($3 * scale)) click "${4:-1}"
}

# save_picture <png file> <where to>: without metadata, squeezed.
save_picture() {
    mkdir -p "$(dirname "$2")"
    convert "$1" -strip -define png:compression-level=9 -define png:compression-filter=5 "$2"
}

# shoot <window> <name>: the window, as it shows on the screen.
shoot() {
    park_pointer
    sleep 0.7
    import -window "$1" "$work/shot.png"
    save_picture "$work/shot.png" "$target/$2.png"
    echo "  $target/$2.png"
}

# shoot_screen_part <name> <x> <y> <width> <height>: that part of the
# screen, with whatever menu lies over it.
shoot_screen_part() {
    park_pointer
    sleep 0.7
    import -window root "$work/screen.png"
    convert "$work/screen.png" -crop "${4}x${5}+${2}+${3}" +repage "$work/part.png"
    save_picture "$work/part.png" "$target/$1.png"
    echo "  $target/$1.png"
}

# geometry <window>: "x y width height" on the screen.
geometry() {
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X $Y $WIDTH $HEIGHT"
}

# --- The pictures ----------------------------------------------------------

# A desktop of one quiet colour behind the tray menu.
paint_desktop() {
    convert -size 16x16 xc:'#5a7fa8' "$work/desktop.png"
    display -window root "$work/desktop.png" 2>/dev/null || true
}

# The tray host sits at the bottom right, as a panel's tray does.
start_tray() {
    trayer --edge bottom --align right --widthtype request --height $((24 * scale)) \
        --SetDockType true --SetPartialStrut true --transparent false \
        >"$work/trayer.log" 2>&1 &
    tray_pid=$!
    sleep 1
}

tray_window() {
    xdotool search --onlyvisible --class '^trayer$' | head -n 1
}

# The tray icon's menu, cut from the screen together with the tray it
# opens from.
shoot_tray_menu() {
    local tray before menu
    tray=$(tray_window)
    before=$(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | sort)
    read -r tx ty tw th <<<"$(geometry "$tray")"
    xdotool mousemove $((tx + tw / 2)) $((ty + th / 2)) click 3
    sleep 1
    menu=$(comm -13 <(echo "$before") \
        <(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | sort) | head -n 1)
    if [[ -z "$menu" ]]; then
        echo "The tray icon opened no menu." >&2
        return 1
    fi
    read -r mx my mw mh <<<"$(geometry "$menu")"
    local margin=$((12 * scale))
    local left=$((mx < tx ? mx : tx)) top=$((my < ty ? my : ty))
    local right=$((mx + mw > tx + tw ? mx + mw : tx + tw))
    local bottom=$((my + mh > ty + th ? my + mh : ty + th))
    left=$((left > margin ? left - margin : 0))
    top=$((top > margin ? top - margin : 0))
    shoot_screen_part tray-menu "$left" "$top" $((right - left)) $((bottom - top))
    xdotool key Escape
    sleep 0.3
}

# The main window with a task chosen and its Tasks menu open, which shows
# the look best.
shoot_main_window() {
    local main=$1 name=$2
    activate "$main"
    choose_report_task "$main"
    xdotool key --clearmodifiers alt+t
    sleep 0.5
    shoot_screen_part "$name" $(geometry "$main")
    xdotool key Escape
    sleep 0.3
}

# The list is sorted by due date: the fourth row is the report for Anna.
# The first row lies at 147 pixels of the design from the window's top; a
# click there on its subject chooses it without ticking it.
choose_report_task() {
    click_at "$1" 200 147
    xdotool key Home Down Down Down
}

# take_pictures <scale> <screen WIDTHxHEIGHTxDEPTH> <folder>
take_pictures() {
    scale=$1
    target=$3
    echo "== Pictures at scale $scale into $target"
    tl_start_virtual_display "$2"
    export DISPLAY=$TL_DISPLAY
    paint_desktop
    start_tray
    local folder="$work/tasklume-$scale"
    make_program_folder "$folder"

    # First run, in the "Default" look: the dentist's reminder is due at
    # start; put off for five minutes, it does not come back in the second
    # run.
    start_program "$folder" 5.1.0
    local reminder main
    reminder=$(window_named '^Reminder$')
    shoot "$reminder" reminder
    activate "$reminder"
    xdotool key Escape
    main=$(window_named '^Tasklume$')
    shoot_main_window "$main" main-default
    quit_program

    # Second run, in the "OfficeXP" look.
    start_program "$folder" 6.1.0
    main=$(window_named '^Tasklume$')
    shoot_main_window "$main" main-officexp
    shoot_tray_menu

    activate "$main"
    choose_report_task "$main"
    xdotool key --clearmodifiers alt+m
    sleep 0.5
    xdotool key Down Return
    shoot "$(window_named '^Note: ')" yellow-note

    activate "$main"
    xdotool key Return
    local editor
    editor=$(window_named '^Edit Task$')
    shoot "$editor" task-editor
    activate "$editor"
    xdotool key Escape

    activate "$main"
    xdotool key --clearmodifiers alt+f
    sleep 0.5
    xdotool key o
    local options
    options=$(window_named '^Options$')
    shoot "$options" options
    activate "$options"
    # The page tabs take Ctrl+Tab: General, Appearance, then Sync.
    xdotool key ctrl+Tab ctrl+Tab
    sleep 0.5
    shoot "$options" options-sync
    activate "$options"
    xdotool key Escape

    quit_program
    kill "$tray_pid" 2>/dev/null && wait "$tray_pid" 2>/dev/null || true
    tray_pid=
    tl_stop_virtual_display
}

take_pictures 1 1920x1080x24 "$pictures"
take_pictures 2 3840x2160x24 "$pictures/scale2"
echo "Done: the pictures are in $pictures."
