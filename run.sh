#!/usr/bin/env bash
# Builds Tasklume when needed and starts it: ./run.sh [minimize]
# On a fresh Debian 12 machine it first installs what is missing (root or
# sudo). Without a display it runs the program on a virtual one.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
source scripts/common.sh

scripts/install-deps.sh run
tl_configure build -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$(nproc)" --target tasklume

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    exec build/bin/tasklume "$@"
fi

trap tl_stop_virtual_display EXIT
tl_start_virtual_display 1280x1024x24
window_manager=" with the openbox window manager"
[[ -n "$TL_WM_PID" ]] || window_manager=" without a window manager"
echo "No display found: Tasklume runs on the virtual display $TL_DISPLAY (Xvfb$window_manager)."
echo "To see it, attach a VNC server to that display (for example: x11vnc -display $TL_DISPLAY)."
echo "The virtual display is closed when Tasklume ends; Ctrl+C here ends both."

# The program runs as a job of this script so that a signal to the script
# (Ctrl+C, a closed terminal, kill) reaches it and the display is cleaned up
# afterwards.
DISPLAY=$TL_DISPLAY build/bin/tasklume "$@" &
program=$!
trap 'kill -TERM "$program" 2>/dev/null || true' INT TERM HUP
status=0
wait "$program" || status=$?
while kill -0 "$program" 2>/dev/null; do
    status=0
    wait "$program" || status=$?
done
exit "$status"
