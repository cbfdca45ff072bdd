#!/usr/bin/env bash
# Installs Tasklume for the current user, without root, or removes it:
#
#   ./install.sh               builds when needed, then installs into ~/.local
#   ./install.sh --uninstall   removes the program and keeps your tasks
#
# The program and its data go into ~/.local/share/tasklume, the command
# `tasklume` into ~/.local/bin, the menu entry and the icons into
# ~/.local/share/applications and ~/.local/share/icons. Installing over an
# earlier install keeps its Tasks.xml and Data.xml, and a dated copy of each
# beside them.
#   TASKLUME_PREFIX=<folder>     installs under another prefix
#   TASKLUME_BUILD_DIR=<folder>  installs from a build folder already
#                                configured, as it is configured
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
source scripts/common.sh

prefix=${TASKLUME_PREFIX:-$HOME/.local}
folder=$prefix/share/tasklume
executable=$folder/tasklume
build_dir=${TASKLUME_BUILD_DIR:-build}

usage() {
    echo "usage: $0 [--uninstall]" >&2
    exit 2
}

# The program cannot be replaced or removed under its own feet: it saves
# its data into the folder when it quits.
refuse_while_running() {
    local process
    for process in /proc/[0-9]*; do
        if [[ "$(readlink "$process/exe" 2>/dev/null)" == "$executable"* ]]; then
            echo "Tasklume is running from $folder (process ${process#/proc/})." >&2
            echo "Quit it first (tray menu: Exit), then run $0${1:+ $1} again." >&2
            exit 1
        fi
    done
}

refresh_desktop_caches() {
    if command -v update-desktop-database >/dev/null; then
        update-desktop-database -q "$prefix/share/applications" || true
    fi
    if command -v gtk-update-icon-cache >/dev/null && [[ -f "$prefix/share/icons/hicolor/index.theme" ]]; then
        gtk-update-icon-cache -q -f -t "$prefix/share/icons/hicolor" || true
    fi
    # Menus and docks that cache icons look again when the folder changed.
    touch "$prefix/share/icons/hicolor" 2>/dev/null || true
}

install_program() {
    echo "== 1/4 Checking the packages needed to build Tasklume (root or sudo only when some are missing)"
    scripts/install-deps.sh build

    echo "== 2/4 Building Tasklume in $build_dir/ (only what changed)"
    if [[ -z "${TASKLUME_BUILD_DIR:-}" ]]; then
        tl_configure build -DCMAKE_BUILD_TYPE=Release
    elif [[ ! -f "$build_dir/CMakeCache.txt" ]]; then
        echo "$build_dir is not a configured build folder." >&2
        exit 1
    fi
    cmake --build "$build_dir" --parallel "$(nproc)" --target tasklume tasklume_help tasklume_icon_theme

    refuse_while_running
    echo "== 3/4 Installing into $prefix"
    cmake --install "$build_dir" --prefix "$prefix"

    echo "== 4/4 Adding Tasklume to the application menu"
    refresh_desktop_caches

    echo
    echo "Tasklume is installed in $folder."
    echo "Start it from the application menu (Office: Tasklume) or with the command: tasklume"
    case ":$PATH:" in
    *":$prefix/bin:"*) ;;
    *) echo "($prefix/bin is not on your PATH yet; it usually is after your next log-in. Until then: $prefix/bin/tasklume)" ;;
    esac
    echo "Your tasks are kept in $folder/Tasks.xml. To remove the program: $0 --uninstall"
}

uninstall_program() {
    refuse_while_running --uninstall
    echo "== Removing Tasklume from $prefix"
    command -v cmake >/dev/null || { echo "cmake is needed to uninstall: sudo apt-get install cmake" >&2; exit 1; }
    cmake -D TASKLUME_PREFIX="$prefix" -P packaging/Uninstall.cmake
    refresh_desktop_caches
}

case "${1:-}" in
"") install_program ;;
--uninstall) uninstall_program ;;
-h | --help) sed -n '2,14s/^# \{0,1\}//p' "$0" ;;
*) usage ;;
esac
