#!/bin/sh
# rating_panel_trial.sh TESTS OUT [filter|slide]: a trial of the rating
# panels of the array module's tests on the X display $DISPLAY (an Xvfb of
# the caller's, with a window manager) with real input from xdotool.
# filter (RatingPanelsOnTheMembrane.TrialOnTheScreen): 5 typed into "Error
#   Code", the tool "Assign Bad by Mouse Click", spot 9 of the membrane
#   (bad.png); the page list opened and two rows down to "Pixel Saturation"
#   (saturation.png); 4 typed into "Min. Expression" of the ratio page
#   (ratio.png).
# slide (RatingPanelTest.SlideTrialOnTheScreen): the ratio page's master
#   list one row down to the second channel (master.png); 4 typed into "Min.
#   Expression"; the process panel's channel list two rows down to the
#   second channel, the tool "Assign Bad by Mouse Click", spot 2 (bad.png).
# The test checks each step and grabs the panels and the image window.
set -eu
tests=$1
out=$2
mode=${3:-filter}
top=$(cd "$(dirname "$0")/../../../.." && pwd)
mkdir -p "$out"
rm -f "$out/window.txt" "$out/stage1.txt" "$out/stage2.txt" "$out/stage3.txt" "$out/shot.txt"
if [ "$mode" = slide ]; then
    QT_QPA_PLATFORM=xcb VEXA_ARRAY_SLIDE_TRIAL="$out" "$tests" \
        --gtest_filter='RatingPanelTest.SlideTrialOnTheScreen' >"$out/test.log" 2>&1 &
else
    QT_QPA_PLATFORM=xcb VEXA_ARRAY_RATING_TRIAL="$out" "$tests" \
        --gtest_filter='RatingPanelsOnTheMembrane.TrialOnTheScreen' >"$out/test.log" 2>&1 &
fi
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
type_into() { # x y text: the field's text replaced, Return
    xdotool mousemove "$1" "$2"
    sleep 0.3
    xdotool click --repeat 3 --delay 80 1
    sleep 0.3
    xdotool key ctrl+a
    xdotool type --delay 80 "$3"
    xdotool key Return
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
shot() {
    /usr/bin/python3 "$top/scripts/screenshot" "$out/$1"
}
wait_for window.txt
{
    read -r ax ay
    read -r bx by
    read -r cx cy
    read -r dx dy
    read -r ex ey
} <"$out/window.txt"
if [ "$mode" = slide ]; then
    # master list, "Min. Expression", channel list, tool, spot
    choose "$ax" "$ay" 1
    wait_for stage1.txt
    shot master.png
    type_into "$bx" "$by" 4
    wait_for stage2.txt
    choose "$cx" "$cy" 2
    click "$dx" "$dy"
    click "$ex" "$ey"
    wait_for stage3.txt
    shot bad.png
else
    # code field, tool, spot, page list, "Min. Expression"
    type_into "$ax" "$ay" 5
    click "$bx" "$by"
    click "$cx" "$cy"
    wait_for stage1.txt
    shot bad.png
    choose "$dx" "$dy" 2
    wait_for stage2.txt
    shot saturation.png
    type_into "$ex" "$ey" 4
    wait_for stage3.txt
    shot ratio.png
fi
touch "$out/shot.txt"
status=0
wait $pid || status=$?
tail -n 5 "$out/test.log"
exit $status
