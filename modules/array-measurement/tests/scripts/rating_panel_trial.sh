#!/bin/sh
# rating_panel_trial.sh TESTS OUT [filter|slide]: a trial of the rating
# panels of the array module's tests on the X display $DISPLAY (the
# caller's, with a window manager, or an Xvfb of the trial's own:
# testing/trial.sh) with real input from xdotool.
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
. "$top/testing/trial.sh"
trial_display
mkdir -p "$out"
rm -f "$out/window.txt" "$out/stage1.txt" "$out/stage2.txt" "$out/stage3.txt" "$out/shot.txt"
if [ "$mode" = slide ]; then
    trial_start "$out" VEXA_ARRAY_SLIDE_TRIAL "$tests" --gtest_filter='RatingPanelTest.SlideTrialOnTheScreen'
else
    trial_start "$out" VEXA_ARRAY_RATING_TRIAL "$tests" --gtest_filter='RatingPanelsOnTheMembrane.TrialOnTheScreen'
fi
trial_wait_for window.txt
{
    read -r ax ay
    read -r bx by
    read -r cx cy
    read -r dx dy
    read -r ex ey
} <"$out/window.txt"
if [ "$mode" = slide ]; then
    # master list, "Min. Expression", channel list, tool, spot
    trial_choose "$ax" "$ay" 1
    trial_wait_for stage1.txt
    trial_shot master.png
    trial_type_into "$bx" "$by" 4
    trial_wait_for stage2.txt
    trial_choose "$cx" "$cy" 2
    trial_click "$dx" "$dy"
    trial_click "$ex" "$ey"
    trial_wait_for stage3.txt
    trial_shot bad.png
else
    # code field, tool, spot, page list, "Min. Expression"
    trial_type_into "$ax" "$ay" 5
    trial_click "$bx" "$by"
    trial_click "$cx" "$cy"
    trial_wait_for stage1.txt
    trial_shot bad.png
    trial_choose "$dx" "$dy" 2
    trial_wait_for stage2.txt
    trial_shot saturation.png
    trial_type_into "$ex" "$ey" 4
    trial_wait_for stage3.txt
    trial_shot ratio.png
fi
touch "$out/shot.txt"
trial_end
