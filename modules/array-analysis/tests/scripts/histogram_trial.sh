#!/bin/sh
# histogram_trial.sh TESTS OUT: the elemental histogram's trial of the
# analysis module's tests (HistogramTrial.RangeDraggedOnTheScreen) on the X
# display $DISPLAY (an Xvfb of the caller's) with real input from xdotool:
# a range dragged across the histogram from right to left with the left
# button (screenshots before, during and after: before.png, drag.png,
# after.png, the schematic display beside it showing the selected spots),
# then the pipette pressed and held on the last class (pipette.png).
# The test checks the selection against numpy and the read-out's count.
set -eu
tests=$1
out=$2
top=$(cd "$(dirname "$0")/../../../.." && pwd)
mkdir -p "$out"
rm -f "$out/window.txt" "$out/selected.txt" "$out/hold.txt" "$out/readout.txt" "$out/done.txt"
QT_QPA_PLATFORM=xcb VEXA_HISTOGRAM_TRIAL="$out" "$tests" \
    --gtest_filter='HistogramTrial.RangeDraggedOnTheScreen' >"$out/test.log" 2>&1 &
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
wait_for window.txt
{
    read -r fx fy
    read -r tx ty
    read -r px py
} <"$out/window.txt"
/usr/bin/python3 "$top/scripts/screenshot" "$out/before.png"
xdotool mousemove "$fx" "$fy"
sleep 0.3
xdotool mousedown 1
sleep 0.3
xdotool mousemove $(((fx + tx) / 2)) "$fy"
sleep 0.3
xdotool mousemove "$tx" "$ty"
sleep 0.5
/usr/bin/python3 "$top/scripts/screenshot" "$out/drag.png"
xdotool mouseup 1
wait_for selected.txt
sleep 0.5
/usr/bin/python3 "$top/scripts/screenshot" "$out/after.png"
xdotool mousemove "$px" "$py"
sleep 0.3
xdotool mousedown 1
sleep 0.5
: >"$out/hold.txt"
wait_for readout.txt
/usr/bin/python3 "$top/scripts/screenshot" "$out/pipette.png"
xdotool mouseup 1
sleep 0.3
: >"$out/done.txt"
wait $pid
status=$?
cat "$out/readout.txt"
grep -E "OK|FAILED|Failure" "$out/test.log" || true
exit $status
