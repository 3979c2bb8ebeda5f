#!/bin/sh
# histogram_trial.sh TESTS OUT: the elemental histogram's trial of the
# analysis module's tests (HistogramTrial.RangeDraggedOnTheScreen) on the X
# display $DISPLAY (the caller's, or an Xvfb of the trial's own:
# testing/trial.sh) with real input from xdotool: a range dragged across the
# histogram from right to left with the left button (screenshots before,
# during and after: before.png, drag.png, after.png, the schematic display
# beside it showing the selected spots), then the pipette pressed and held on
# the last class (pipette.png). The test checks the selection against numpy
# and the read-out's count.
set -eu
tests=$1
out=$2
top=$(cd "$(dirname "$0")/../../../.." && pwd)
. "$top/testing/trial.sh"
trial_display
mkdir -p "$out"
rm -f "$out/window.txt" "$out/selected.txt" "$out/hold.txt" "$out/readout.txt" "$out/done.txt"
trial_start "$out" VEXA_HISTOGRAM_TRIAL "$tests" --gtest_filter='HistogramTrial.RangeDraggedOnTheScreen'
trial_wait_for window.txt
{
    read -r fx fy
    read -r tx ty
    read -r px py
} <"$out/window.txt"
trial_shot before.png
xdotool mousemove "$fx" "$fy"
sleep 0.3
xdotool mousedown 1
sleep 0.3
xdotool mousemove $(((fx + tx) / 2)) "$fy"
sleep 0.3
xdotool mousemove "$tx" "$ty"
sleep 0.5
trial_shot drag.png
xdotool mouseup 1
trial_wait_for selected.txt
sleep 0.5
trial_shot after.png
xdotool mousemove "$px" "$py"
sleep 0.3
xdotool mousedown 1
sleep 0.5
: >"$out/hold.txt"
trial_wait_for readout.txt
trial_shot pipette.png
xdotool mouseup 1
sleep 0.3
: >"$out/done.txt"
status=0
wait "$trial_pid" || status=$?
trial_pid=
cat "$out/readout.txt"
grep -E "OK|FAILED|Failure" "$out/test.log" || true
exit $status
