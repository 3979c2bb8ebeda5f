#!/bin/sh
# grid_edit_trial.sh TESTS OUT: the grid editing trial of the array tests
# (GridEditFixture.TrialOnTheScreen in grid_data_edit_test.cpp) on the X
# display $DISPLAY (the caller's, with a window manager, or an Xvfb of the
# trial's own: testing/trial.sh) with real input events from xdotool: a new
# frame drawn in two drags (press at (20, 20), drag to (20, 180), release;
# press, drag to (180, 180), release), a screenshot of the frame (frame.png),
# its first row line pulled from y = 73 up to y = 45 at x = 60, a screenshot
# (line.png); the test takes the frame into the grid and grabs it
# (OUT/grid.png).
set -eu
tests=$1
out=$2
top=$(cd "$(dirname "$0")/../../.." && pwd)
. "$top/testing/trial.sh"
trial_display
mkdir -p "$out"
rm -f "$out/window.txt" "$out/stage1.txt" "$out/stage2.txt" "$out/shot.txt"
trial_start "$out" VEXA_ARRAY_TRIAL "$tests" --gtest_filter='GridEditFixture.TrialOnTheScreen'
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
trial_wait_for window.txt
read -r x y <"$out/window.txt"
drag 20 20 20 180
drag 20 180 180 180
trial_wait_for stage1.txt
trial_shot frame.png
drag 60 73 60 45
trial_wait_for stage2.txt
trial_shot line.png
touch "$out/shot.txt"
trial_end
