#!/bin/sh
# rating_panel_trial.sh TESTS OUT: the rating panels' trial of the array
# module's tests (RatingPanelsOnTheMembrane.TrialOnTheScreen) on the X
# display $DISPLAY (an Xvfb of the caller's, with a window manager) with
# real input from xdotool: 5 typed into "Error Code" with Return, the tool
# "Assign Bad by Mouse Click" clicked, then spot 9 of the membrane in the
# image window; a screenshot (bad.png); the page list opened and two rows
# down to "Pixel Saturation" with the Down key and Return; a screenshot
# (saturation.png); 4 typed into "Min. Expression" of the ratio page with
# Return; a screenshot (ratio.png). The test grabs the panels and the image
# window itself.
set -eu
tests=$1
out=$2
top=$(cd "$(dirname "$0")/../../../.." && pwd)
mkdir -p "$out"
rm -f "$out/window.txt" "$out/stage1.txt" "$out/stage2.txt" "$out/stage3.txt" "$out/shot.txt"
QT_QPA_PLATFORM=xcb VEXA_ARRAY_RATING_TRIAL="$out" "$tests" \
    --gtest_filter='RatingPanelsOnTheMembrane.TrialOnTheScreen' >"$out/test.log" 2>&1 &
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
    sleep 0.3
    xdotool click --repeat 3 --delay 80 1
    sleep 0.3
    xdotool key ctrl+a
    xdotool type --delay 80 "$3"
    xdotool key Return
    sleep 0.6
}
wait_for window.txt
{
    read -r cx cy
    read -r tx ty
    read -r sx sy
    read -r lx ly
    read -r mx my
} <"$out/window.txt"
type_into "$cx" "$cy" 5
click "$tx" "$ty"
click "$sx" "$sy"
wait_for stage1.txt
/usr/bin/python3 "$top/scripts/screenshot" "$out/bad.png"
click "$lx" "$ly"
xdotool key Down
sleep 0.3
xdotool key Down
sleep 0.3
xdotool key Return
wait_for stage2.txt
/usr/bin/python3 "$top/scripts/screenshot" "$out/saturation.png"
type_into "$mx" "$my" 4
wait_for stage3.txt
/usr/bin/python3 "$top/scripts/screenshot" "$out/ratio.png"
touch "$out/shot.txt"
status=0
wait $pid || status=$?
tail -n 5 "$out/test.log"
exit $status
