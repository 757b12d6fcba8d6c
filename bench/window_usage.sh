#!/bin/bash
# CPU and memory of the game in a real window, measured from outside by /proc: the idle home
# screen, and the play screen with a shot in flight, at 540 x 960.
#
#   bench/window_usage.sh [BUILD_DIR]
#
# Without a DISPLAY an Xvfb server is started on a free display number for the run (and stopped
# after). Each scene settles first (the start, and the few seconds that looping animations run
# after the last input), then CPU time is read over a window of real time.
set -u
build=${1:-build}
game="$build/kestrun"
[ -x "$game" ] || { echo "no $game: build first" >&2; exit 1; }
hz=$(getconf CLK_TCK)
xvfb_pid=
cleanup() {
    [ -n "${run_pid:-}" ] && kill "$run_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
work=$(mktemp -d)
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
    command -v Xvfb >/dev/null || { echo "no DISPLAY and no Xvfb: skipped"; exit 0; }
    for n in $(seq 170 199); do
        [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] && continue
        Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
        export DISPLAY=:$n
        sleep 1
        break
    done
fi

ticks() { read -r -a f < "/proc/$1/stat"; echo $(( f[13] + f[14] )); }
field() { awk -v k="$2:" '$1 == k {print $2}' "/proc/$1/status"; }
pss() { awk '$1 == "Pss:" {print $2}' "/proc/$1/smaps_rollup"; }

# measure NAME SETTLE SECONDS GOAL ARGS...: prints the cores used over SECONDS after SETTLE.
measure() {
    local name=$1 settle=$2 seconds=$3 goal=$4
    shift 4
    rm -rf "$work/data"
    mkdir -p "$work/data"
    echo '{"FirstOpen": 1}' > "$work/data/prefs.json"  # the privacy notice was agreed before
    "$game" --data-dir "$work/data" --log-level warning "$@" >"$work/log" 2>&1 &
    run_pid=$!
    sleep "$settle"
    local t0; t0=$(ticks $run_pid)
    sleep "$seconds"
    local t1; t1=$(ticks $run_pid)
    local cores; cores=$(awk -v d=$((t1 - t0)) -v hz="$hz" -v s="$seconds" 'BEGIN {printf "%.3f", d / hz / s}')
    local hwm rss p threads
    hwm=$(field $run_pid VmHWM); rss=$(field $run_pid VmRSS); p=$(pss $run_pid); threads=$(field $run_pid Threads)
    kill $run_pid; wait $run_pid 2>/dev/null; run_pid=
    echo "RATIO $name: $cores cores (goal: $goal or less)"
    echo "      memory: peak resident $((hwm / 1024)) MiB, resident $((rss / 1024)) MiB, PSS $((p / 1024)) MiB, $threads threads"
    last_hwm=$hwm; last_pss=$p
}

measure "idle home screen, CPU per second" 8 10 0.2 --size 540x960
echo "RATIO home screen peak resident: $((last_hwm / 1024)) MiB (goal: 100 or less)"
echo "RATIO home screen PSS: $((last_pss / 1024)) MiB (goal: 75 or less)"

# Shots one after the other on the big hall with two sliders (a shot lasts 3 s).
{
    echo "screen 540x960"
    for i in $(seq 0 7); do
        echo "@$((30 + i * 200)) drag 270,480 -> $((270 + (i % 3 - 1) * 60)),300 frames 10"
    done
} > "$work/shots.txt"
measure "frame CPU while a shot is in flight, CPU per second" 2 8 0.5 --size 540x960 --scene PlayScene --level 47 --script "$work/shots.txt"
