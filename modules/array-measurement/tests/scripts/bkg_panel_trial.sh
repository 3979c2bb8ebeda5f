#!/bin/sh
# bkg_panel_trial.sh TESTS OUT: the background panel's trial of the array
# module's tests (PanelsOnTheMembrane.TrialOnTheScreen) on the X display
# $DISPLAY (the caller's, with a window manager, or an Xvfb of the trial's
# own: testing/trial.sh) with real input from xdotool: "Grid Bkg Dots" clicked
# in the method list (its first row shown), the tool "Assign Bkg by Mouse
# Click" clicked, then spot 9 of the membrane in the image window; a
# screenshot (dots.png); the list clicked again and two rows down to "Local
# Dot Ring" with the Down key, the inflation field selected and 2 typed with
# Return; a screenshot (ring.png). The test grabs the panel and the image
# window itself.
set -eu
tests=$1
out=$2
top=$(cd "$(dirname "$0")/../../../.." && pwd)
. "$top/testing/trial.sh"
trial_display
mkdir -p "$out"
rm -f "$out/window.txt" "$out/stage1.txt" "$out/stage2.txt" "$out/shot.txt"
trial_start "$out" VEXA_ARRAY_PANEL_TRIAL "$tests" --gtest_filter='PanelsOnTheMembrane.TrialOnTheScreen'
trial_wait_for window.txt
{
    read -r lx ly
    read -r tx ty
    read -r sx sy
    read -r fx fy
} <"$out/window.txt"
# The first row shown: "Grid Bkg Dots".
trial_click $((lx + 30)) $((ly + 8))
trial_click "$tx" "$ty"
trial_click "$sx" "$sy"
trial_wait_for stage1.txt
trial_shot dots.png
trial_click $((lx + 30)) $((ly + 8))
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
trial_wait_for stage2.txt
trial_shot ring.png
touch "$out/shot.txt"
trial_end
