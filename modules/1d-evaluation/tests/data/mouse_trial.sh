#!/bin/sh
# mouse_trial.sh TESTS OUT: the mouse-drawn lane of the 1D module's tests
# (MouseLane in tests/mouse_lane_test.cpp) on the X display $DISPLAY (the
# caller's, or an Xvfb of the trial's own: testing/trial.sh) with real input
# events from xdotool: a press at (30, 12) of the window's output area, a drag
# down to (30, 188), the release, a screenshot of the lane in edit, then
# Return. The test checks the lane, its profile's length and numpy's sum as it
# does head-less and grabs the window with the lane taken (OUT/lane.png); OUT
# also gets the screenshot (drawn.png) and the test's output (test.log). With
# VEXA_D1_TRIAL_IMAGE naming a grey TIFF, the lane is drawn on that image.
set -eu
tests=$1
out=$2
top=$(cd "$(dirname "$0")/../../../.." && pwd)
. "$top/testing/trial.sh"
trial_display
mkdir -p "$out"
rm -f "$out/window.txt"
trial_start "$out" VEXA_D1_TRIAL "$tests" --gtest_filter='MouseLane.*'
trial_wait_for window.txt "a window"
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
trial_shot drawn.png
xdotool key Return
trial_end
