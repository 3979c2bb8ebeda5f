#!/bin/sh
# name_table_trial.sh TESTS OUT: the name-table dialog's trial of the array
# module's tests (NameTableDialog.TrialOnTheScreen) on the X display $DISPLAY
# (the caller's, with a window manager, or an Xvfb of the trial's own:
# testing/trial.sh) with real input from xdotool: the delimiter box opened and
# "<Space>" chosen with the keys, the mode box opened and "Import by Hierachic
# Label" chosen, a screenshot (space.png); the Name page's column set to 0 and
# OK clicked: the refused OK's message box (refused.png) closed with Return;
# the column set to 4 and OK clicked, which ends the dialog.
set -eu
tests=$1
out=$2
top=$(cd "$(dirname "$0")/../../../.." && pwd)
. "$top/testing/trial.sh"
trial_display
mkdir -p "$out"
rm -f "$out/window.txt" "$out/stage1.txt" "$out/done.txt"
trial_start "$out" VEXA_NAME_TABLE_TRIAL "$tests" --gtest_filter='NameTableDialog.TrialOnTheScreen'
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
trial_wait_for window.txt
{
    read -r dx dy
    read -r mx my
    read -r fx fy
    read -r ox oy
} <"$out/window.txt"
trial_shot start.png
trial_click "$dx" "$dy"
xdotool key Down Down Return
sleep 0.6
trial_click "$mx" "$my"
xdotool key Down Down Return
trial_wait_for stage1.txt
trial_shot space.png
field "$fx" "$fy" 0
trial_shot none.png
trial_click "$ox" "$oy"
sleep 0.8
trial_shot refused.png
xdotool key Return
sleep 0.6
field "$fx" "$fy" 4
trial_click "$ox" "$oy"
trial_wait_for done.txt
trial_end
