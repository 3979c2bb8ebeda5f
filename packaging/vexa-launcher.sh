#!/bin/sh
# vexa [FILE...]: starts Vexa from where it is installed. The program lies
# in ../lib/vexa/bin beside its libraries, modules and plug-ins and finds
# them, its configuration and its guide from there.
#
# The shared configuration folder (user database, standard lists, GxP
# settings, array tables) is $VEXA_SHARED_DIR. When it is not set, each user
# gets one of their own in $XDG_DATA_HOME/vexa (~/.local/share/vexa), as the
# installation's own folder is not theirs to write; several users who share
# one configuration set VEXA_SHARED_DIR to a folder of their group.
set -eu
here=$(dirname "$(readlink -f "$0")")
# Pinning a user registration (run as root) uses no shared configuration.
if [ -z "${VEXA_SHARED_DIR:-}" ] && [ "${1:-}" != --pin-registration ]; then
    case "${XDG_DATA_HOME:-}" in
    /*) data=$XDG_DATA_HOME ;;
    *) data=$HOME/.local/share ;;
    esac
    VEXA_SHARED_DIR=$data/vexa
    export VEXA_SHARED_DIR
    # It holds the user database: the user's alone.
    [ -d "$VEXA_SHARED_DIR" ] || (umask 077 && mkdir -p "$VEXA_SHARED_DIR")
fi
exec "$here/../lib/vexa/bin/vexa510" "$@"
