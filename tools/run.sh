#!/bin/sh
# `make run`: the keyboard driver (when none serves the device yet: the Vexa keyboard when it can take
# it, the simulated keyboard in any case) and Lookout, with the user's own settings store. Ctrl+C ends
# both.
set -eu
bin=$(cd "$1" && pwd)
shift

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    export QT_QPA_PLATFORM=offscreen
fi

driver_pid=""
cleanup() {
    [ -n "$driver_pid" ] && kill "$driver_pid" 2>/dev/null || true
}
trap cleanup EXIT INT TERM

if [ -x "$bin/vexa-driver" ] && ! "$bin/vexa-driver" status >/dev/null 2>&1; then
    "$bin/vexa-driver" serve &
    driver_pid=$!
fi

if [ -x "$bin/Lookout" ]; then
    "$bin/Lookout" "$@"
else
    echo "Lookout is not built yet; the tools in $bin are:" >&2
    ls "$bin" >&2
fi
