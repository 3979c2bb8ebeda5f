#!/bin/sh
# program_trial.sh PREFIX OUT IMAGE: the installed program as a user meets
# it, on an X display (testing/trial.sh) with real key presses: started by
# its launcher PREFIX/bin/vexa with IMAGE on the command line, Ctrl+S (Save
# Evaluation As, the name it offers: IMAGE with .vdx, in the image's
# folder), Return, Alt+F4; started again with that evaluation on the command
# line, File > Export > Template... (the menu holds it only while an
# evaluation is open), OUT/template.vtf typed, Return, Alt+F4. Each start's
# output goes to OUT/run1.log and OUT/run2.log and its exit code to
# OUT/run1.rc and OUT/run2.rc; OUT gets a screenshot of each step that
# fails. The caller checks the files and the codes.
set -eu
prefix=$1
out=$2
image=$3
top=$(cd "$(dirname "$0")/../.." && pwd)
. "$top/testing/trial.sh"
evaluation=${image%.*}.vdx
template=$out/template.vtf
mkdir -p "$out"
rm -f "$out"/run*.rc "$evaluation" "$template"

trial_display

# The main window, and keys to it until the given window shows.
main_window() {
    trial_wait_window '^Vexa$' 60 || {
        trial_shot "$1-start.png"
        trial_fail "the program showed no main window"
    }
}
# PATTERN NAME KEY...: the keys to the main window again (up to 10 times)
# until a window PATTERN shows; prints its id.
keys_until() {
    pattern=$1
    name=$2
    shift 2
    i=0
    while [ $i -lt 10 ]; do
        xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
        xdotool key --delay 150 "$@"
        if dialog=$(trial_wait_window "$pattern" 3 2>/dev/null); then
            echo "$dialog"
            return 0
        fi
        # A menu left open takes the next keys: closed first.
        xdotool key Escape Escape
        i=$((i + 1))
    done
    trial_shot "$name.png"
    trial_fail "no window \"$pattern\" after the keys $*"
}
# DIALOG FILE NAME: Return to the dialog (again while it stays) until the
# file is written.
confirm() {
    n=0
    while [ ! -s "$2" ]; do
        if [ $((n % 25)) -eq 0 ] && xdotool getwindowname "$1" >/dev/null 2>&1; then
            xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
            xdotool key Return
        fi
        sleep 0.2
        n=$((n + 1))
        [ $n -lt 300 ] || {
            trial_shot "$3.png"
            trial_fail "$2 was not written"
        }
    done
}
quit() { # RUN: Alt+F4 to the main window, its exit code in OUT/RUN.rc
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    xdotool key alt+F4
    n=0
    while kill -0 "$trial_pid" 2>/dev/null; do
        sleep 0.2
        n=$((n + 1))
        [ $n -lt 150 ] || {
            trial_shot "$1-quit.png"
            trial_fail "the program did not end after Alt+F4"
        }
    done
    status=0
    wait "$trial_pid" || status=$?
    trial_pid=
    echo "$status" >"$out/$1.rc"
}

trial_log=run1.log
trial_start "$out" - "$prefix/bin/vexa" "$image"
main=$(main_window run1)
dialog=$(keys_until '^Save Evaluation As' run1-save ctrl+s)
confirm "$dialog" "$evaluation" run1-saved
# The dialog gone, the evaluation written whole.
sleep 1
quit run1

trial_log=run2.log
trial_start "$out" - "$prefix/bin/vexa" "$evaluation"
main=$(main_window run2)
dialog=$(keys_until '^Export Template' run2-export alt+f e t)
xdotool windowactivate --sync "$dialog" >/dev/null 2>&1 || true
xdotool type --delay 40 "$template"
confirm "$dialog" "$template" run2-exported
sleep 1
quit run2
