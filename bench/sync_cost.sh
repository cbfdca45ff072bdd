#!/usr/bin/env bash
# What a sync costs against a real CalDAV server (Debian's Radicale or
# Xandikos, on 127.0.0.1, storage in memory):
#   1. nothing changed: 10 synced tabs holding 10 000 tasks (requests, bytes)
#   2. one task changed on the server
#   3. a first upload of local tasks into an empty calendar, beside a bare
#      uploader storing the same objects (one connection, one PUT each)
# The sync is bench/../tests' tasklume_sync_once, from the Release build.
#   bench/sync_cost.sh [--server radicale|xandikos] [build folder]
#   (default: radicale, build)
#   SYNC_BENCH_TASKS=10000 SYNC_BENCH_UPLOAD=500
# Radicale 3.1.8 reads its whole collection for each new object it stores,
# to see whether its UID is taken, so a first upload costs it O(n²). Every
# object of the upload runs has a UID of its own, so the answer is always
# "no": the two upload servers give it at once (both alike), and what is
# left is the server's real work per object. SYNC_BENCH_FULL_UID_CHECK=1
# keeps Radicale's own check. Xandikos keeps each calendar in a git
# repository and makes a commit of each object it stores.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
server=radicale
if [[ ${1:-} == --server ]]; then
    server=${2:-}
    shift 2 || true
fi
case $server in
    radicale) module=radicale ;;
    xandikos) module=xandikos.web ;;
    *) echo "usage: $0 [--server radicale|xandikos] [build folder]" >&2; exit 2 ;;
esac
build=${1:-build}
tool=$build/tests/bin/tasklume_sync_once
[[ -x $tool ]] || { echo "Build $tool first (cmake --build $build --target tasklume_sync_once)" >&2; exit 1; }
/usr/bin/python3 -c "import $module, caldav" 2>/dev/null || { echo "$server and python3-caldav are missing (scripts/install-deps.sh test)" >&2; exit 77; }
tasks=${SYNC_BENCH_TASKS:-10000}
upload=${SYNC_BENCH_UPLOAD:-500}
tabs=10
peer=tests/sync/caldav_peer.py
base=/dev/shm; [[ -w $base ]] || base=${TMPDIR:-/tmp}
work=$(mktemp -d "$base/tasklume-sync-bench.XXXXXX")
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT
export TASKLUME_SYNC_USER=bench TASKLUME_SYNC_PASSWORD=bench-pass

free_port() { /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
wait_for() {
    for _ in $(seq 100); do /usr/bin/python3 -c "import socket; socket.create_connection(('127.0.0.1',$1))" 2>/dev/null && return; sleep 0.1; done
    echo "$server did not start" >&2; exit 1
}

# start_radicale <name> [new-uids]: a server with its own storage; sets
# $root, $home (the user's calendar home) and $store (the folder that holds
# the calendars). With new-uids it knows that no UID it is sent is taken.
start_radicale() {
    local dir=$work/$1 port launch=(-m radicale)
    mkdir -p "$dir"
    port=$(free_port)
    echo "bench:bench-pass" > "$dir/users"
    cat > "$dir/config" <<EOC
[server]
hosts = 127.0.0.1:$port
[auth]
type = htpasswd
htpasswd_filename = $dir/users
htpasswd_encryption = plain
delay = 0
[storage]
filesystem_folder = $dir/collections
[rights]
type = owner_only
[web]
type = none
[logging]
level = warning
EOC
    if [[ ${2:-} == new-uids && ${SYNC_BENCH_FULL_UID_CHECK:-0} != 1 ]]; then
        launch=(-c 'import sys, radicale.storage as s, radicale.__main__ as m
s.BaseCollection.has_uid = lambda self, uid: False
sys.argv[0] = "radicale"; m.run()')
    fi
    /usr/bin/python3 "${launch[@]}" --config "$dir/config" & pids+=($!)
    root=http://127.0.0.1:$port/
    home=${root}bench/
    store=$dir/collections/collection-root/bench
    wait_for "$port"
}

# start_xandikos <name>: the same with Xandikos, which takes any password.
start_xandikos() {
    local dir=$work/$1 port
    mkdir -p "$dir"
    port=$(free_port)
    /usr/bin/python3 -m xandikos --directory "$dir/collections" --listen-address 127.0.0.1 \
        --port "$port" --current-user-principal /bench/ --autocreate >"$dir/log" 2>&1 & pids+=($!)
    root=http://127.0.0.1:$port/
    home=${root}bench/calendars/
    store=$dir/collections/bench/calendars
    wait_for "$port"
}
start_server() { "start_$server" "$@"; }
peer() { /usr/bin/python3 "$peer" "$home" bench bench-pass "$@"; }

# writes n VTODO objects straight into a calendar's storage folder; Xandikos
# serves what its git repository holds, so there they are committed too
seed() {
    /usr/bin/python3 - "$1" "$2" <<'EOP'
import sys, uuid
folder, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    uid = str(uuid.uuid4())
    with open(f"{folder}/{uid}.ics", "w", newline="") as f:
        f.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VTODO\r\n"
                f"UID:{uid}\r\nDTSTAMP:20240310T090000Z\r\nSUMMARY:Task {i} of the benchmark\r\n"
                f"DESCRIPTION:Notes of task {i}\\nwith a second line\r\nPRIORITY:5\r\n"
                "DUE;VALUE=DATE:20300101\r\nEND:VTODO\r\nEND:VCALENDAR\r\n")
EOP
    if [[ $server == xandikos ]]; then
        git -C "$1" add -A
        git -C "$1" -c user.name=bench -c user.email=bench@localhost commit -q -m "seeded"
    fi
}

echo "== $tasks tasks in $tabs calendars"
start_server seeded
for ((t = 0; t < tabs; t++)); do
    peer mkcal "cal$t"
    seed "$store/cal$t" $((tasks / tabs))
done
mkdir "$work/computer"
echo -n "first sync (download):      "; "$tool" "$work/computer" --generate 0 $tabs "$home"
echo -n "nothing changed:            "; "$tool" "$work/computer"
uid=$(peer uids cal3 | sed -n 1p)
peer set cal3 "$uid" SUMMARY "Changed on the server"
echo -n "one task changed there:     "; "$tool" "$work/computer"
echo -n "first CTag run (lists all): "; "$tool" "$work/computer" --ctag
echo -n "nothing changed (CTag way): "; "$tool" "$work/computer" --ctag

echo "== first upload of $upload tasks into an empty calendar"
start_server upload new-uids
peer mkcal cal0
mkdir "$work/uploader"
echo -n "tasklume_sync_once: "; "$tool" "$work/uploader" --generate "$upload" 1 "$home"
objects=("$store/cal0/"*.ics)
start_server bare new-uids
peer mkcal cal0
echo -n "bare uploader:      "; /usr/bin/python3 bench/bare_uploader.py "${home}cal0/" bench bench-pass "${objects[@]}"
