#!/bin/sh
# bkg_panel_trial.sh TESTS OUT: the background panel's trial of the array
# module's tests (PanelsOnTheMembrane.TrialOnTheScreen) on the X display
# $DISPLAY (an Xvfb of the caller's, with a window manager) with real input
# from xdotool: "Grid Bkg Dots" clicked in the method list (its first row
# shown), the tool "Assign Bkg by Mouse Click" clicked, then spot 9 of the
# membrane in the image window; a screenshot (dots.png); the list clicked
# again and two rows down to "Local Dot Ring" with the Down key, the
# inflation field selected and 2 typed with Return; a screenshot
# (ring.png). The test grabs the panel and the image window itself.
set -eu
tests=$1
out=$2
top=$(cd "$(dirname "$0")/../../../.." && pwd)
mkdir -p "$out"
rm -f "$out/window.txt" "$out/stage1.txt" "$out/stage2.txt" "$out/shot.txt"
QT_QPA_PLATFORM=xcb VEXA_ARRAY_PANEL_TRIAL="$out" "$tests" \
    --gtest_filter='PanelsOnTheMembrane.TrialOnTheScreen' >"$out/test.log" 2>&1 &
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
    read -r lx ly
    read -r tx ty
    read -r sx sy
    read -r fx fy
} <"$out/window.txt"
# The first row shown: "Grid Bkg Dots".
click $((lx + 30)) $((ly + 8))
click "$tx" "$ty"
click "$sx" "$sy"
wait_for stage1.txt
/usr/bin/python3 "$top/scripts/screenshot" "$out/dots.png"
click $((lx + 30)) $((ly + 8))
xdotool key Down
sleep 0.4
xdotool key Down
sleep 0.6
xdotool mousemove "$fx" "$fy"
sleep 0.3
xdotool click --repeat 3 --delay 80 1
sleep 0.3
xdotool key ctrl+a
xdotool type --delay 80 2
xdotool key Return
wait_for stage2.txt
/usr/bin/python3 "$top/scripts/screenshot" "$out/ring.png"
touch "$out/shot.txt"
status=0
wait $pid || status=$?
tail -n 5 "$out/test.log"
exit $status
