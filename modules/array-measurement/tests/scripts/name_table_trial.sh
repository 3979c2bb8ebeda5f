#!/bin/sh
# name_table_trial.sh TESTS OUT: the name-table dialog's trial of the array
# module's tests (NameTableDialog.TrialOnTheScreen) on the X display
# $DISPLAY (an Xvfb of the caller's, with a window manager) with real input
# from xdotool: the delimiter box opened and "<Space>" chosen with the
# keys, the mode box opened and "Import by Hierachic Label" chosen, a
# screenshot (space.png); the Name page's column set to 0 and OK clicked:
# the refused OK's message box (refused.png) closed with Return; the
# column set to 4 and OK clicked, which ends the dialog.
set -eu
tests=$1
out=$2
top=$(cd "$(dirname "$0")/../../../.." && pwd)
mkdir -p "$out"
rm -f "$out/window.txt" "$out/stage1.txt" "$out/done.txt"
QT_QPA_PLATFORM=xcb VEXA_NAME_TABLE_TRIAL="$out" "$tests" \
    --gtest_filter='NameTableDialog.TrialOnTheScreen' >"$out/test.log" 2>&1 &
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
field() { # x y value: the field's text replaced, then Tab
    xdotool mousemove "$1" "$2"
    sleep 0.3
    xdotool click --repeat 3 --delay 80 1
    sleep 0.3
    xdotool key ctrl+a
    xdotool type --delay 80 "$3"
    xdotool key Tab
    sleep 0.5
}
wait_for window.txt
{
    read -r dx dy
    read -r mx my
    read -r fx fy
    read -r ox oy
} <"$out/window.txt"
/usr/bin/python3 "$top/scripts/screenshot" "$out/start.png"
click "$dx" "$dy"
xdotool key Down Down Return
sleep 0.6
click "$mx" "$my"
xdotool key Down Down Return
wait_for stage1.txt
/usr/bin/python3 "$top/scripts/screenshot" "$out/space.png"
field "$fx" "$fy" 0
/usr/bin/python3 "$top/scripts/screenshot" "$out/none.png"
click "$ox" "$oy"
sleep 0.8
/usr/bin/python3 "$top/scripts/screenshot" "$out/refused.png"
xdotool key Return
sleep 0.6
field "$fx" "$fy" 4
click "$ox" "$oy"
wait_for done.txt
status=0
wait $pid || status=$?
tail -n 5 "$out/test.log"
exit $status
