#!/bin/sh
# mea_trial.sh TESTS OUT: the measurement road's trial of the array module's
# tests (TemplatePanels.TrialOnTheScreen) on the X display $DISPLAY (the
# caller's, with a window manager, or an Xvfb of the trial's own:
# testing/trial.sh) with real input from xdotool: "Fixed Templates" clicked,
# the first template of the list and OK clicked (list.png before OK,
# placing.png after), the x offset field selected and the offset three pixels
# right typed (offset.png), the edit panel's OK (placed.png), "Alignment &
# Calculation" (aligned.png) and the test's undo (undone.png).
set -eu
tests=$1
out=$2
top=$(cd "$(dirname "$0")/../../../.." && pwd)
. "$top/testing/trial.sh"
trial_display
mkdir -p "$out"
rm -f "$out"/window.txt "$out"/stage*.txt "$out"/shot.txt "$out"/offset.txt "$out"/aligned.txt
trial_start "$out" VEXA_ARRAY_MEA_TRIAL "$tests" --gtest_filter='TemplatePanels.TrialOnTheScreen'
trial_wait_for window.txt
{
    read -r tx ty
    read -r ex ey
    read -r lx ly
    read -r fx fy
    read -r ox oy
    read -r ax ay
} <"$out/window.txt"
trial_click "$tx" "$ty"
trial_click "$ex" "$ey"
trial_shot list.png
trial_click "$lx" "$ly"
trial_wait_for stage1.txt
trial_shot placing.png
read -r offset <"$out/offset.txt"
xdotool mousemove "$fx" "$fy"
sleep 0.3
xdotool click --repeat 3 --delay 80 1
sleep 0.3
xdotool key ctrl+a
xdotool type --delay 80 "$offset"
xdotool key Tab
trial_wait_for stage2.txt
trial_shot offset.png
trial_click "$ox" "$oy"
trial_wait_for stage3.txt
trial_shot placed.png
trial_click "$ax" "$ay"
trial_wait_for stage4.txt
trial_shot aligned.png
touch "$out/aligned.txt"
trial_wait_for stage5.txt
trial_shot undone.png
touch "$out/shot.txt"
trial_end
