# testing/trial.sh: what the trial scripts share. A trial runs a program
# (a test program that waits for input, or the installed program) on an X
# display and drives it with real input events from xdotool, as a user
# would; the program writes what it saw, the script takes screenshots.
# Sourced by every trial script:
#
#     top=$(cd "$(dirname "$0")/../../.." && pwd)   # the checkout
#     . "$top/testing/trial.sh"
#     trial_display
#     trial_start "$out" VEXA_X_TRIAL "$tests" --gtest_filter='X.Trial'
#     trial_wait_for window.txt
#     trial_click 120 80
#     trial_shot clicked.png
#     trial_end
#
# trial_display           the X display: $DISPLAY when the caller gives one
#                         (an Xvfb with a window manager), else an Xvfb of
#                         the trial's own on a free display, with openbox;
#                         what the trial starts ends with the script;
#                         its screen is $trial_screen (1280x1024x24
#                         unless set)
# trial_start OUT VAR PROGRAM [ARG...]
#                         runs the program in the background on the display
#                         (QT_QPA_PLATFORM=xcb) with the variable VAR set to
#                         OUT ("-" for none), its output in OUT/$trial_log
#                         (test.log unless set); $trial_pid is its process
# trial_wait_for FILE [WHAT]
#                         waits until OUT/FILE exists; fails when the
#                         program ends first or after 60 s
# trial_wait_window PATTERN [SECONDS]
#                         prints the id of a visible window whose name
#                         matches the pattern (20 s unless given); fails
#                         when there is none by then
# trial_click X Y         moves the pointer there and clicks
# trial_type_into X Y TEXT
#                         replaces a field's text: three clicks, Ctrl+A,
#                         the text, Return
# trial_choose X Y ROWS   opens a drop-down list, goes ROWS down, Return
# trial_shot NAME         the screen as OUT/NAME (scripts/screenshot)
# trial_end               waits for the program, shows the end of its
#                         output and ends the script with its status
# trial_fail TEXT         says why, ends the program and the script

# The caller names the checkout's top folder in $top before sourcing.
trial_top=${top:?the trial script sets top to the checkout before sourcing testing/trial.sh}
trial_out=
trial_pid=
trial_log=${trial_log:-test.log}
trial_started=

trial_cleanup() {
    if [ -n "$trial_pid" ] && kill -0 "$trial_pid" 2>/dev/null; then
        kill "$trial_pid" 2>/dev/null || true
    fi
    for p in $trial_started; do
        kill "$p" 2>/dev/null || true
    done
    [ -z "${trial_tmp:-}" ] || rm -rf "$trial_tmp"
}
trap trial_cleanup EXIT
trap 'exit 130' INT TERM

trial_fail() {
    echo "$*" >&2
    if [ -n "$trial_pid" ]; then
        kill "$trial_pid" 2>/dev/null || true
        trial_pid=
    fi
    exit 1
}

trial_display() {
    if [ -n "${DISPLAY:-}" ]; then
        return 0
    fi
    command -v Xvfb >/dev/null || trial_fail "no DISPLAY and no Xvfb"
    trial_tmp=$(mktemp -d "${TMPDIR:-/tmp}/vexa-trial.XXXXXX")
    # The server names the display it took (the first free one).
    Xvfb -displayfd 3 -screen 0 "${trial_screen:-1280x1024x24}" -nolisten tcp 3>"$trial_tmp/display" \
        >"$trial_tmp/xvfb.log" 2>&1 &
    trial_started="$trial_started $!"
    n=0
    while [ ! -s "$trial_tmp/display" ]; do
        sleep 0.1
        n=$((n + 1))
        [ $n -lt 100 ] || trial_fail "Xvfb did not start: $(cat "$trial_tmp/xvfb.log")"
    done
    DISPLAY=:$(head -n 1 "$trial_tmp/display")
    export DISPLAY
    if command -v openbox >/dev/null; then
        openbox >"$trial_tmp/openbox.log" 2>&1 &
        trial_started="$trial_started $!"
        # The window manager is there once it has taken the root window.
        n=0
        until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
            sleep 0.1
            n=$((n + 1))
            [ $n -lt 100 ] || break
        done
    fi
}

trial_start() {
    trial_out=$1
    trial_var=$2
    shift 2
    mkdir -p "$trial_out"
    if [ "$trial_var" = - ]; then
        env QT_QPA_PLATFORM=xcb "$@" >"$trial_out/$trial_log" 2>&1 &
    else
        env QT_QPA_PLATFORM=xcb "$trial_var=$trial_out" "$@" >"$trial_out/$trial_log" 2>&1 &
    fi
    trial_pid=$!
}

trial_wait_for() {
    n=0
    while [ ! -f "$trial_out/$1" ]; do
        sleep 0.2
        n=$((n + 1))
        if [ $n -ge 300 ] || ! kill -0 "$trial_pid" 2>/dev/null; then
            trial_fail "the program did not reach ${2:-$1}"
        fi
    done
}

trial_wait_window() {
    limit=$((${2:-20} * 5))
    n=0
    while :; do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        n=$((n + 1))
        if [ $n -ge $limit ] || { [ -n "$trial_pid" ] && ! kill -0 "$trial_pid" 2>/dev/null; }; then
            echo "no window \"$1\"" >&2
            return 1
        fi
        sleep 0.2
    done
}

trial_click() {
    xdotool mousemove "$1" "$2"
    sleep 0.3
    xdotool click 1
    sleep 0.6
}

trial_type_into() {
    xdotool mousemove "$1" "$2"
    sleep 0.3
    xdotool click --repeat 3 --delay 80 1
    sleep 0.3
    xdotool key ctrl+a
    xdotool type --delay 80 "$3"
    xdotool key Return
    sleep 0.6
}

trial_choose() {
    trial_click "$1" "$2"
    i=0
    while [ $i -lt "$3" ]; do
        xdotool key Down
        sleep 0.3
        i=$((i + 1))
    done
    xdotool key Return
    sleep 0.6
}

trial_shot() {
    /usr/bin/python3 "$trial_top/scripts/screenshot" "$trial_out/$1"
}

trial_end() {
    status=0
    wait "$trial_pid" || status=$?
    trial_pid=
    tail -n 5 "$trial_out/$trial_log"
    exit $status
}
