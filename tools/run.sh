#!/bin/sh
# `make run`: the keyboard driver (when none serves the device yet: the Vexa keyboard when it can take
# it, the simulated keyboard in any case) and Lookout, with the user's own settings store. Where a display
# exists, Lookout opens Workbench at once (its argument "1"). Ctrl+C ends both. One `make run` at a time.
set -eu
bin=$(cd "$1" && pwd)
shift

# The lock lies in the user's runtime folder, like every other lock of the suite; descriptor 9 holds it
# for this script's life and is closed for the programs it starts.
lock_folder=${XDG_RUNTIME_DIR:-${TMPDIR:-/tmp}}
lock="$lock_folder/vexa-make-run.lock"
exec 9>"$lock"
if ! flock -n 9; then
    echo "make run: another \`make run\` is running for this user; end it first (Ctrl+C in its terminal)." >&2
    exit 1
fi

lookout_arguments="1"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    export QT_QPA_PLATFORM=offscreen
    lookout_arguments=""
    build=$(dirname "$bin")
    echo "make run: no display, so no tray icon and no Workbench window; pictures of every window:" \
        "cmake --build $build --target gallery_pages (writes $build/gallery/*.png)." >&2
fi

driver_pid=""
cleanup() {
    [ -n "$driver_pid" ] && kill "$driver_pid" 2>/dev/null || true
}
trap cleanup EXIT INT TERM

if [ -x "$bin/vexa-driver" ] && ! "$bin/vexa-driver" status >/dev/null 2>&1; then
    "$bin/vexa-driver" serve 9>&- &
    driver_pid=$!
    # Lookout opens Workbench only when it finds the driver at its start.
    tries=0
    until "$bin/vexa-driver" status >/dev/null 2>&1 || [ "$tries" -ge 100 ] || ! kill -0 "$driver_pid" 2>/dev/null; do
        tries=$((tries + 1))
        sleep 0.05
    done
fi

if [ -x "$bin/Lookout" ]; then
    # shellcheck disable=SC2086 # no argument, or the one argument "1"
    "$bin/Lookout" $lookout_arguments "$@" 9>&-
else
    echo "Lookout is not built yet; the tools in $bin are:" >&2
    ls "$bin" >&2
fi
