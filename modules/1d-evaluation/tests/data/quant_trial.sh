#!/bin/sh
# quant_trial.sh TESTS OUT: the standards of the quantity calibration set by
# clicks on the image (QuantTrial in tests/quant_trial_test.cpp) on the X
# display $DISPLAY (an Xvfb of the caller's) with real input events from
# xdotool: three clicks on the bands (30, 40), (60, 100) and (90, 160) of
# the window's output area in the mode "Assign Standard". The test checks
# the standards, the quantities in the band table and undo and redo as it
# does head-less and grabs the window (OUT/bands.png); OUT also gets a
# screenshot (clicked.png) and the test's output (test.log).
set -eu
tests=$1
out=$2
top=$(cd "$(dirname "$0")/../../../.." && pwd)
mkdir -p "$out"
rm -f "$out/window.txt"
QT_QPA_PLATFORM=xcb VEXA_QUANT_TRIAL="$out" "$tests" --gtest_filter='QuantTrial.*' >"$out/test.log" 2>&1 &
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
for p in "30 40" "60 100" "90 160"; do
    set -- $p
    xdotool mousemove $((x + $1)) $((y + $2))
    sleep 0.3
    xdotool click 1
    sleep 0.5
done
/usr/bin/python3 "$top/scripts/screenshot" "$out/clicked.png"
status=0
wait $pid || status=$?
tail -n 5 "$out/test.log"
exit $status
