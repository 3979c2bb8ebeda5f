#!/bin/sh
# slide_align_trial.sh TESTS OUT: the slide alignment panels' trial of the
# array module's tests (AlignmentPanelTest.SlideTrialOnTheScreen) on the X
# display $DISPLAY (an Xvfb of the caller's, with a window manager) with
# real input from xdotool: "Adapted Diameter" clicked in the segmentation
# list, 0.090, 0.150 and 0.030 mm typed into "Diameter", "Dia. max" and
# "Dia. min" with Return (adapted.png), then "Align" clicked (aligned.png).
# The test checks each stage and grabs the panels and the image window.
set -eu
tests=$1
out=$2
top=$(cd "$(dirname "$0")/../../../.." && pwd)
mkdir -p "$out"
rm -f "$out"/window.txt "$out"/stage*.txt "$out/shot.txt"
QT_QPA_PLATFORM=xcb VEXA_SLIDE_ALIGN_TRIAL="$out" "$tests" \
    --gtest_filter='AlignmentPanelTest.SlideTrialOnTheScreen' >"$out/test.log" 2>&1 &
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
type_into() { # x y text
    xdotool mousemove "$1" "$2"
    sleep 0.2
    xdotool click --repeat 3 --delay 80 1
    xdotool key ctrl+a
    xdotool type --delay 80 "$3"
    xdotool key Return
    sleep 0.6
}
wait_for window.txt
{
    read -r lx ly
    read -r dx dy
    read -r mx my
    read -r nx ny
    read -r ax ay
} <"$out/window.txt"
# The list's second row: "Adapted Diameter", one row below the first.
click "$lx" $((ly + 16))
type_into "$dx" "$dy" 0.090
type_into "$mx" "$my" 0.150
type_into "$nx" "$ny" 0.030
wait_for stage1.txt
/usr/bin/python3 "$top/scripts/screenshot" "$out/adapted.png"
click "$ax" "$ay"
wait_for stage2.txt
/usr/bin/python3 "$top/scripts/screenshot" "$out/aligned.png"
touch "$out/shot.txt"
status=0
wait $pid || status=$?
tail -n 5 "$out/test.log"
exit $status
