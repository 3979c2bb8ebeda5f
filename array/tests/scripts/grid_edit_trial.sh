#!/bin/sh
# grid_edit_trial.sh TESTS OUT: the grid editing trial of the array tests
# (GridEditFixture.TrialOnTheScreen in grid_data_edit_test.cpp) on the X
# display $DISPLAY (an Xvfb of the caller's, with a window manager) with
# real input events from xdotool: a new frame drawn in two drags (press at
# (20, 20), drag to (20, 180), release; press, drag to (180, 180),
# release), a screenshot of the frame (frame.png), its first row line
# pulled from y = 73 up to y = 45 at x = 60, a screenshot (line.png); the
# test takes the frame into the grid and grabs it (OUT/grid.png).
set -eu
tests=$1
out=$2
top=$(cd "$(dirname "$0")/../../.." && pwd)
mkdir -p "$out"
rm -f "$out/window.txt" "$out/stage1.txt" "$out/stage2.txt" "$out/shot.txt"
QT_QPA_PLATFORM=xcb VEXA_ARRAY_TRIAL="$out" "$tests" \
    --gtest_filter='GridEditFixture.TrialOnTheScreen' >"$out/test.log" 2>&1 &
pid=$!
wait_for() {
    n=0
    while [ ! -f "$out/$1" ]; do
        sleep 0.2
        n=$((n + 1))
        if [ $n -ge 300 ] || ! kill -0 $pid 2>/dev/null; then
            echo "the test did not reach $1" >&2
            kill $pid 2>/dev/null || true
            exit 1
        fi
    done
}
drag() { # x0 y0 x1 y1
    xdotool mousemove $((x + $1)) $((y + $2))
    sleep 0.3
    xdotool mousedown 1
    sleep 0.2
    for f in 1 2 3 4; do
        xdotool mousemove $((x + $1 + ($3 - $1) * f / 4)) $((y + $2 + ($4 - $2) * f / 4))
        sleep 0.15
    done
    xdotool mouseup 1
    sleep 0.4
}
wait_for window.txt
read -r x y <"$out/window.txt"
drag 20 20 20 180
drag 20 180 180 180
wait_for stage1.txt
/usr/bin/python3 "$top/scripts/screenshot" "$out/frame.png"
drag 60 73 60 45
wait_for stage2.txt
/usr/bin/python3 "$top/scripts/screenshot" "$out/line.png"
touch "$out/shot.txt"
status=0
wait $pid || status=$?
tail -n 5 "$out/test.log"
exit $status
