#!/bin/sh
# slide_align_trial.sh TESTS OUT: the slide alignment panels' trial of the
# array module's tests (AlignmentPanelTest.SlideTrialOnTheScreen) on the X
# display $DISPLAY (the caller's, with a window manager, or an Xvfb of the
# trial's own: testing/trial.sh) with real input from xdotool: "Adapted
# Diameter" clicked in the segmentation list, 0.090, 0.150 and 0.030 mm typed
# into "Diameter", "Dia. max" and "Dia. min" with Return (adapted.png), then
# "Align" clicked (aligned.png). The test checks each stage and grabs the
# panels and the image window.
set -eu
tests=$1
out=$2
top=$(cd "$(dirname "$0")/../../../.." && pwd)
. "$top/testing/trial.sh"
trial_display
mkdir -p "$out"
rm -f "$out"/window.txt "$out"/stage*.txt "$out/shot.txt"
trial_start "$out" VEXA_SLIDE_ALIGN_TRIAL "$tests" --gtest_filter='AlignmentPanelTest.SlideTrialOnTheScreen'
trial_wait_for window.txt
{
    read -r lx ly
    read -r dx dy
    read -r mx my
    read -r nx ny
    read -r ax ay
} <"$out/window.txt"
# The list's second row: "Adapted Diameter", one row below the first.
trial_click "$lx" $((ly + 16))
trial_type_into "$dx" "$dy" 0.090
trial_type_into "$mx" "$my" 0.150
trial_type_into "$nx" "$ny" 0.030
trial_wait_for stage1.txt
trial_shot adapted.png
trial_click "$ax" "$ay"
trial_wait_for stage2.txt
trial_shot aligned.png
touch "$out/shot.txt"
trial_end
