# Shared by run.sh and test.sh: configuring a build folder only when it
# needs it, and a virtual X display for machines without one.
# Source it; every name it defines starts with tl_.

# ccache finds earlier results of a checkout in another folder too (a fresh
# clone of the same sources): paths inside the checkout count relative.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
# Builds with debug information (the sanitizer pass) would otherwise also
# count the build folder's own path, and find nothing from another checkout.
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# A fresh checkout generates its moc files moments before compiling them;
# ccache would take them for files still being written and skip its quick
# lookup, then miss. Nothing edits sources during a build here.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-include_file_mtime,include_file_ctime}"

# tl_configure <build folder> [cmake -D options...]
# Runs CMake's configure step only when the folder has no cache yet, the
# cache belongs to another source folder, or one of the given options has
# another value there. Otherwise the build step re-runs CMake by itself
# whenever a CMakeLists.txt changed.
tl_configure() {
    local dir=$1
    shift
    local cache="$dir/CMakeCache.txt"
    local needed=0
    if [[ ! -f "$cache" ]]; then
        needed=1
    elif ! grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$PWD" "$cache"; then
        echo "The build folder $dir belongs to another source tree: configuring afresh."
        rm -rf "$cache" "$dir/CMakeFiles"
        needed=1
    else
        local option name value
        for option in "$@"; do
            option=${option#-D}
            name=${option%%=*}
            name=${name%%:*}
            value=${option#*=}
            [[ "$(sed -n "s/^${name}:[A-Z]*=//p" "$cache")" == "$value" ]] || needed=1
        done
    fi
    if ((needed)); then
        cmake -S . -B "$dir" "$@"
    fi
}

# tl_start_virtual_display [WIDTHxHEIGHTxDEPTH]
# Starts Xvfb on the first free display number (the server picks it and
# reports it once it accepts connections) and, when installed, the openbox
# window manager on it. Sets TL_DISPLAY (":N"), TL_XVFB_PID and TL_WM_PID;
# tl_stop_virtual_display ends both.
TL_XVFB_PID=
TL_WM_PID=
TL_DISPLAY=
tl_start_virtual_display() {
    local screen=${1:-1920x1080x24}
    TL_VIRTUAL_DIR=$(mktemp -d "${TMPDIR:-/tmp}/tasklume-xvfb.XXXXXX")
    local number_file="$TL_VIRTUAL_DIR/display"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset \
        3>"$number_file" >"$TL_VIRTUAL_DIR/xvfb.log" 2>&1 &
    TL_XVFB_PID=$!
    local tries
    for ((tries = 0; tries < 100; ++tries)); do
        [[ -s "$number_file" ]] && break
        if ! kill -0 "$TL_XVFB_PID" 2>/dev/null; then
            echo "Xvfb did not start:" >&2
            cat "$TL_VIRTUAL_DIR/xvfb.log" >&2
            TL_XVFB_PID=
            return 1
        fi
        sleep 0.1
    done
    if [[ ! -s "$number_file" ]]; then
        echo "Xvfb did not report a display within 10 seconds." >&2
        tl_stop_virtual_display
        return 1
    fi
    TL_DISPLAY=":$(tr -d '[:space:]' <"$number_file")"

    if command -v openbox >/dev/null; then
        DISPLAY=$TL_DISPLAY openbox --sm-disable >"$TL_VIRTUAL_DIR/openbox.log" 2>&1 &
        TL_WM_PID=$!
        tl_wait_for_window_manager
    fi
}

# Windows shown before the window manager has taken the screen would be
# placed without it; wait (briefly) until it announces itself.
tl_wait_for_window_manager() {
    command -v xprop >/dev/null || {
        sleep 0.5
        return 0
    }
    local tries
    for ((tries = 0; tries < 50; ++tries)); do
        DISPLAY=$TL_DISPLAY xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
            return 0
        sleep 0.1
    done
    echo "warning: the window manager did not start on $TL_DISPLAY" >&2
}

tl_stop_virtual_display() {
    local pid
    for pid in $TL_WM_PID $TL_XVFB_PID; do
        { kill "$pid" && wait "$pid"; } 2>/dev/null || true
    done
    TL_WM_PID=
    TL_XVFB_PID=
    [[ -n "${TL_VIRTUAL_DIR:-}" ]] && rm -rf "$TL_VIRTUAL_DIR"
    TL_VIRTUAL_DIR=
    return 0
}

# tl_start_session_bus
# Starts a private D-Bus session bus (when dbus-daemon is installed) and
# exports its address, so that programs under test neither reach nor
# change the session of whoever runs them. Its start-up notes go to a log.
TL_BUS_PID=
tl_start_session_bus() {
    unset DBUS_SESSION_BUS_ADDRESS
    command -v dbus-daemon >/dev/null || return 0
    local dir
    dir=$(mktemp -d "${TMPDIR:-/tmp}/tasklume-bus.XXXXXX")
    if dbus-daemon --session --fork --nosyslog --print-address=3 --print-pid=4 \
        3>"$dir/address" 4>"$dir/pid" 2>"$dir/log"; then
        TL_BUS_PID=$(tr -d '[:space:]' <"$dir/pid")
        DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$dir/address")
        export DBUS_SESSION_BUS_ADDRESS
    else
        echo "warning: no private session bus:" >&2
        cat "$dir/log" >&2
    fi
    rm -rf "$dir"
}

tl_stop_session_bus() {
    [[ -n "$TL_BUS_PID" ]] && kill "$TL_BUS_PID" 2>/dev/null
    TL_BUS_PID=
    unset DBUS_SESSION_BUS_ADDRESS
    return 0
}

# tl_report_failed_tests <build folder>
# Repeats the end of the output of each test that failed in the folder's
# last ctest run, then names them all on one line.
tl_report_failed_tests() {
    local dir=$1
    local failed_list="$dir/Testing/Temporary/LastTestsFailed.log"
    local log="$dir/Testing/Temporary/LastTest.log"
    [[ -s "$failed_list" ]] || return 0
    local number name names=()
    while IFS=: read -r number name; do
        names+=("$name")
        echo "-- Output of $name ($dir):"
        [[ -f "$log" ]] || continue
        # Each test's output sits between its "Test: <name>" line and the
        # following "Test time" line.
        awk -v name="$name" '
            $0 ~ / Test: / && substr($0, index($0, "Test: ") + 6) == name { inside = 1; next }
            inside && /^"?Test time/ { inside = 0 }
            inside { print }' "$log" | tail -n 30
    done <"$failed_list"
    echo "== Failed in $dir: ${names[*]}"
}
