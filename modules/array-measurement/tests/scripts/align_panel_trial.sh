#!/bin/sh
# align_panel_trial.sh TESTS OUT: the filter alignment panel's trial of the
# array module's tests (AlignmentOnTheMembrane.TrialOnTheScreen) on the X
# display $DISPLAY (the caller's, with a window manager, or an Xvfb of the
# trial's own: testing/trial.sh) with real input from xdotool: the "Parameter"
# tab by the keyboard, 50, 60 and 70 typed into "Diameter" with Return; "Edit
# Diameter" clicked, a screenshot with the circle (circle.png); the "Process"
# tab clicked; "Pick Threshold" clicked, a plain click on a spot, a Shift
# click on it (pick.png). The test checks each stage and grabs the panel and
# the image window itself.
set -eu
tests=$1
out=$2
top=$(cd "$(dirname "$0")/../../../.." && pwd)
. "$top/testing/trial.sh"
trial_display
mkdir -p "$out"
rm -f "$out"/window.txt "$out"/stage*.txt "$out/shot.txt"
trial_start "$out" VEXA_ALIGN_PANEL_TRIAL "$tests" --gtest_filter='AlignmentOnTheMembrane.TrialOnTheScreen'
trial_wait_for window.txt
{
    read -r tx ty
    read -r fx fy
    read -r dx dy
    read -r px py
    read -r sx sy
} <"$out/window.txt"
# "Process" is the first tab: one to the right is "Parameter".
trial_click "$tx" "$ty"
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
trial_wait_for stage1.txt
trial_shot diameter.png
trial_click "$dx" "$dy"
trial_wait_for stage2.txt
trial_shot circle.png
trial_click "$tx" "$ty"
trial_wait_for stage3.txt
trial_click "$px" "$py"
trial_click "$sx" "$sy"
trial_wait_for stage4.txt
xdotool mousemove "$sx" "$sy"
sleep 0.3
xdotool keydown shift
xdotool click 1
xdotool keyup shift
trial_wait_for stage5.txt
trial_shot pick.png
touch "$out/shot.txt"
trial_end
