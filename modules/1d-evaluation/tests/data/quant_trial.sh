#!/bin/sh
# quant_trial.sh TESTS OUT: the standards of the quantity calibration set by
# clicks on the image (QuantTrial in tests/quant_trial_test.cpp) on the X
# display $DISPLAY (the caller's, or an Xvfb of the trial's own:
# testing/trial.sh) with real input events from xdotool: three clicks on the
# bands (30, 40), (60, 100) and (90, 160) of the window's output area in the
# mode "Assign Standard". The test checks the standards, the quantities in the
# band table and undo and redo as it does head-less and grabs the window
# (OUT/bands.png); OUT also gets a screenshot (clicked.png) and the test's
# output (test.log).
set -eu
tests=$1
out=$2
top=$(cd "$(dirname "$0")/../../../.." && pwd)
. "$top/testing/trial.sh"
trial_display
mkdir -p "$out"
rm -f "$out/window.txt"
trial_start "$out" VEXA_QUANT_TRIAL "$tests" --gtest_filter='QuantTrial.*'
trial_wait_for window.txt "a window"
read -r x y <"$out/window.txt"
for p in "30 40" "60 100" "90 160"; do
    set -- $p
    xdotool mousemove $((x + $1)) $((y + $2))
    sleep 0.3
    xdotool click 1
    sleep 0.5
done
trial_shot clicked.png
trial_end
