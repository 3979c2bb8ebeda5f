#!/bin/sh
# slide_rating_trial.sh TESTS OUT: the slide rating and ratio panels' trial
# of the array module's tests (RatingPanelTest.SlideTrialOnTheScreen) on the
# X display $DISPLAY (an Xvfb of the caller's, with a window manager) with
# real input from xdotool: the ratio page's master list opened and one row
# down with Return (the second channel); a screenshot (master.png); 4 typed
# into "Min. Expression" with Return; the process panel's channel list
# opened and two rows down with Return (the second channel), the tool
# "Assign Bad by Mouse Click" clicked, then spot 2 of the slide; a
# screenshot (bad.png). The test grabs the panels and the image window.
set -eu
tests=$1
out=$2
top=$(cd "$(dirname "$0")/../../../.." && pwd)
mkdir -p "$out"
rm -f "$out/window.txt" "$out/stage1.txt" "$out/stage2.txt" "$out/stage3.txt" "$out/shot.txt"
QT_QPA_PLATFORM=xcb VEXA_ARRAY_SLIDE_TRIAL="$out" "$tests" \
    --gtest_filter='RatingPanelTest.SlideTrialOnTheScreen' >"$out/test.log" 2>&1 &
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
choose() { # x y rows: the drop-down list opened, rows down, Return
    click "$1" "$2"
    i=0
    while [ $i -lt "$3" ]; do
        xdotool key Down
        sleep 0.3
        i=$((i + 1))
    done
    xdotool key Return
    sleep 0.6
}
wait_for window.txt
{
    read -r mx my
    read -r ex ey
    read -r cx cy
    read -r tx ty
    read -r sx sy
} <"$out/window.txt"
choose "$mx" "$my" 1
wait_for stage1.txt
/usr/bin/python3 "$top/scripts/screenshot" "$out/master.png"
xdotool mousemove "$ex" "$ey"
sleep 0.3
xdotool click --repeat 3 --delay 80 1
sleep 0.3
xdotool key ctrl+a
xdotool type --delay 80 4
xdotool key Return
wait_for stage2.txt
choose "$cx" "$cy" 2
click "$tx" "$ty"
click "$sx" "$sy"
wait_for stage3.txt
/usr/bin/python3 "$top/scripts/screenshot" "$out/bad.png"
touch "$out/shot.txt"
status=0
wait $pid || status=$?
tail -n 5 "$out/test.log"
exit $status
