#!/bin/sh
# align_panel_trial.sh TESTS OUT: the filter alignment panel's trial of the
# array module's tests (AlignmentOnTheMembrane.TrialOnTheScreen) on the X
# display $DISPLAY (an Xvfb of the caller's, with a window manager) with
# real input from xdotool: the "Parameter" tab by the keyboard, 50, 60 and
# 70 typed into "Diameter" with Return; "Edit Diameter" clicked, a
# screenshot with the circle (circle.png); the "Process" tab clicked; "Pick
# Threshold" clicked, a plain click on a spot, a Shift click on it
# (pick.png). The test checks each stage and grabs the panel and the image
# window itself.
set -eu
tests=$1
out=$2
top=$(cd "$(dirname "$0")/../../../.." && pwd)
mkdir -p "$out"
rm -f "$out"/window.txt "$out"/stage*.txt "$out/shot.txt"
QT_QPA_PLATFORM=xcb VEXA_ALIGN_PANEL_TRIAL="$out" "$tests" \
    --gtest_filter='AlignmentOnTheMembrane.TrialOnTheScreen' >"$out/test.log" 2>&1 &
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
click() { # x y
    xdotool mousemove "$1" "$2"
    sleep 0.3
    xdotool click 1
    sleep 0.6
}
wait_for window.txt
{
    read -r tx ty
    read -r fx fy
    read -r dx dy
    read -r px py
    read -r sx sy
} <"$out/window.txt"
# "Process" is the first tab: one to the right is "Parameter".
click "$tx" "$ty"
xdotool key Right
sleep 0.6
for v in 50 60 70; do
    xdotool mousemove "$fx" "$fy"
    sleep 0.2
    xdotool click --repeat 3 --delay 80 1
    xdotool key ctrl+a
    xdotool type --delay 80 "$v"
    xdotool key Return
    sleep 0.5
done
wait_for stage1.txt
/usr/bin/python3 "$top/scripts/screenshot" "$out/diameter.png"
click "$dx" "$dy"
wait_for stage2.txt
/usr/bin/python3 "$top/scripts/screenshot" "$out/circle.png"
click "$tx" "$ty"
wait_for stage3.txt
click "$px" "$py"
click "$sx" "$sy"
wait_for stage4.txt
xdotool mousemove "$sx" "$sy"
sleep 0.3
xdotool keydown shift
xdotool click 1
xdotool keyup shift
wait_for stage5.txt
/usr/bin/python3 "$top/scripts/screenshot" "$out/pick.png"
touch "$out/shot.txt"
status=0
wait $pid || status=$?
tail -n 5 "$out/test.log"
exit $status
