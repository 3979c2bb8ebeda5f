#!/bin/sh
# mea_trial.sh TESTS OUT: the measurement road's trial of the array module's
# tests (TemplatePanels.TrialOnTheScreen) on the X display $DISPLAY (an Xvfb
# of the caller's, with a window manager) with real input from xdotool:
# "Fixed Templates" clicked, the first template of the list and OK clicked
# (list.png before OK, placing.png after), the x offset field selected and
# the offset three pixels right typed (offset.png), the edit panel's OK
# (placed.png), "Alignment & Calculation" (aligned.png) and the test's undo
# (undone.png).
set -eu
tests=$1
out=$2
top=$(cd "$(dirname "$0")/../../../.." && pwd)
mkdir -p "$out"
rm -f "$out"/window.txt "$out"/stage*.txt "$out"/shot.txt "$out"/offset.txt "$out"/aligned.txt
QT_QPA_PLATFORM=xcb VEXA_ARRAY_MEA_TRIAL="$out" "$tests" \
    --gtest_filter='TemplatePanels.TrialOnTheScreen' >"$out/test.log" 2>&1 &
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
shot() { /usr/bin/python3 "$top/scripts/screenshot" "$out/$1"; }
wait_for window.txt
{
    read -r tx ty
    read -r ex ey
    read -r lx ly
    read -r fx fy
    read -r ox oy
    read -r ax ay
} <"$out/window.txt"
click "$tx" "$ty"
click "$ex" "$ey"
shot list.png
click "$lx" "$ly"
wait_for stage1.txt
shot placing.png
read -r offset <"$out/offset.txt"
xdotool mousemove "$fx" "$fy"
sleep 0.3
xdotool click --repeat 3 --delay 80 1
sleep 0.3
xdotool key ctrl+a
xdotool type --delay 80 "$offset"
xdotool key Tab
wait_for stage2.txt
shot offset.png
click "$ox" "$oy"
wait_for stage3.txt
shot placed.png
click "$ax" "$ay"
wait_for stage4.txt
shot aligned.png
touch "$out/aligned.txt"
wait_for stage5.txt
shot undone.png
touch "$out/shot.txt"
status=0
wait $pid || status=$?
tail -n 5 "$out/test.log"
exit $status
