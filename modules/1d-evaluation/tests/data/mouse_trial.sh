#!/bin/sh
# mouse_trial.sh TESTS OUT: the mouse-drawn lane of the 1D module's tests
# (MouseLane in tests/mouse_lane_test.cpp) on the X display $DISPLAY (an
# Xvfb of the caller's) with real input events from xdotool: a press at
# (30, 12) of the window's output area, a drag down to (30, 188), the
# release, a screenshot of the lane in edit, then Return. The test checks
# the lane, its profile's length and numpy's sum as it does head-less and
# grabs the window with the lane taken (OUT/lane.png); OUT also gets the
# screenshot (drawn.png) and the test's output (test.log). With
# VEXA_D1_TRIAL_IMAGE naming a grey TIFF, the lane is drawn on that image.
set -eu
tests=$1
out=$2
top=$(cd "$(dirname "$0")/../../../.." && pwd)
mkdir -p "$out"
rm -f "$out/window.txt"
QT_QPA_PLATFORM=xcb VEXA_D1_TRIAL="$out" "$tests" --gtest_filter='MouseLane.*' >"$out/test.log" 2>&1 &
pid=$!
n=0
while [ ! -f "$out/window.txt" ]; do
    sleep 0.2
    n=$((n + 1))
    if [ $n -ge 300 ] || ! kill -0 $pid 2>/dev/null; then
        echo "the test showed no window" >&2
        kill $pid 2>/dev/null || true
        exit 1
    fi
done
read -r x y <"$out/window.txt"
xdotool mousemove $((x + 30)) $((y + 12))
sleep 0.3
xdotool mousedown 1
sleep 0.2
for dy in 20 60 100 140 180 188; do
    xdotool mousemove $((x + 30)) $((y + dy))
    sleep 0.15
done
xdotool mouseup 1
sleep 0.5
/usr/bin/python3 "$top/scripts/screenshot" "$out/drawn.png"
xdotool key Return
status=0
wait $pid || status=$?
tail -n 5 "$out/test.log"
exit $status
