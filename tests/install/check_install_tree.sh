#!/bin/sh
# Installs the build into a fresh DESTDIR and checks the tree as a user's machine would get it: every
# file in its folder of the installation layout, the desktop entries and the AppStream metainfo accepted
# by their validators, the manual pages rendered, and the installed Workbench finding everything it
# loads through the layout (each file it opens under the tree, traced, exists).
#
# check_install_tree.sh BUILD WORK PREFIX BINDIR LIBDIR DATADIR SYSCONFDIR
set -eu
build=$1 work=$2 prefix=$3 bindir=$4 libdir=$5 datadir=$6 sysconfdir=$7

skip() {
    echo "SKIPPED: $*"
    exit 77
}
fail() {
    echo "FAILED: $*" >&2
    failed=1
}
failed=0

for tool in desktop-file-validate appstreamcli man strace; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (tools/install-deps.sh installs it)"
done

rm -rf "$work"
mkdir -p "$work"
root="$work/root"
DESTDIR="$root" cmake --install "$build" >"$work/install.log"

top="$root$prefix"
programs="$top/$bindir" libraries="$top/$libdir" data="$top/$datadir"
share="$top/share"

# Every file in its place.
for file in \
    "$programs/Lookout" "$programs/Workbench" "$programs/vexa-driver" "$programs/vexa-reg" \
    "$programs/vexa-msg" "$programs/vexa-lang" "$libraries/OSD" "$libraries/HookBox.so" \
    "$data/Strings.xml" "$data/Skins/main_mask1.bmp" "$data/Icons/Lookout-48.png" "$data/Manuals/Manual.pdf" \
    "$top/lib/udev/rules.d/70-vexa-keyboard.rules" \
    "$share/applications/vexa-workbench.desktop" "$root$sysconfdir/xdg/autostart/vexa-lookout.desktop" \
    "$share/metainfo/com.ravezidurir.vexa.Workbench.metainfo.xml" \
    "$top/lib/systemd/user/vexa-driver.service" \
    "$top/lib/systemd/user/graphical-session.target.wants/vexa-driver.service" \
    "$share/gnome-shell/extensions/lookout@vexa-keyboard.example/extension.js" \
    "$share/gnome-shell/extensions/lookout@vexa-keyboard.example/metadata.json"; do
    [ -f "$file" ] || fail "missing: ${file#"$root"}"
done
for program in Lookout Workbench vexa-driver vexa-reg vexa-msg vexa-lang OSD; do
    [ -x "$programs/$program" ] || [ -x "$libraries/$program" ] || fail "not executable: $program"
done
[ -e "$programs/OSD" ] && fail "OSD is on the PATH; it belongs in the library folder"
for icon in "$build/$datadir/Icons"/Lookout-*.png; do
    size=${icon##*Lookout-}
    size=${size%.png}
    [ -f "$share/icons/hicolor/${size}x${size}/apps/vexa-keyboard.png" ] || fail "no ${size}px icon in hicolor"
done

# The manual is a PDF of several pages.
if [ -f "$data/Manuals/Manual.pdf" ]; then
    head -c 5 "$data/Manuals/Manual.pdf" | grep -q '^%PDF-' || fail "Manual.pdf is not a PDF"
    pages=$(grep -a -c '/Type */Page\b' "$data/Manuals/Manual.pdf" || true)
    [ "$pages" -ge 4 ] || fail "Manual.pdf has $pages pages; the manual has more"
fi

# The entries run installed programs and pass their validators.
for entry in "$share/applications/vexa-workbench.desktop" "$root$sysconfdir/xdg/autostart/vexa-lookout.desktop"; do
    desktop-file-validate "$entry" >"$work/validate.log" 2>&1 || fail "desktop-file-validate $entry: $(cat "$work/validate.log")"
    command=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    [ -x "$root$command" ] || fail "${entry##*/} starts $command, which is not installed"
done
unit_command=$(sed -n 's/^ExecStart=\([^ ]*\).*/\1/p' "$top/lib/systemd/user/vexa-driver.service")
[ -x "$root$unit_command" ] || fail "the unit starts $unit_command, which is not installed"
appstreamcli validate --no-net "$share/metainfo/com.ravezidurir.vexa.Workbench.metainfo.xml" >"$work/metainfo.log" 2>&1 ||
    fail "appstreamcli: $(cat "$work/metainfo.log")"

# One manual page per program, each rendered without a warning.
for program in Lookout Workbench vexa-driver vexa-reg vexa-msg vexa-lang; do
    page="$top/share/man/man1/$program.1.gz"
    if [ ! -f "$page" ]; then
        fail "no manual page for $program"
        continue
    fi
    MANWIDTH=80 man --warnings -l "$page" >"$work/man.out" 2>"$work/man.err" || fail "man -l $program failed"
    grep -q '^NAME' "$work/man.out" || fail "the manual page of $program has no NAME section"
    [ -s "$work/man.err" ] && fail "man -l $program: $(cat "$work/man.err")"
done

# The installed Workbench, run as a user runs it, under a private session: every file it opens inside
# the installation exists, and it reads its language file and its skins there.
session="$work/session"
mkdir -p "$session/runtime" "$session/config"
chmod 0700 "$session/runtime"
env -i PATH=/usr/bin:/bin HOME="$session" XDG_RUNTIME_DIR="$session/runtime" XDG_CONFIG_HOME="$session/config" \
    VEXA_MACHINE_REGISTRY="$session/machine.sqlite3" QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 \
    ASAN_OPTIONS=detect_leaks=0 \
    strace -f -qq -e trace=openat,execve -o "$work/trace.log" "$programs/Workbench" >"$work/workbench.log" 2>&1 &
traced=$!
msg() {
    env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$session/runtime" ASAN_OPTIONS=detect_leaks=0 "$programs/vexa-msg" "$@"
}
tries=0
until msg find "Vexa Workbench" >/dev/null 2>&1; do
    tries=$((tries + 1))
    if [ "$tries" -gt 600 ] || ! kill -0 "$traced" 2>/dev/null; then
        kill "$traced" 2>/dev/null || true
        fail "the installed Workbench did not show its main window: $(cat "$work/workbench.log")"
        exit 1
    fi
    sleep 0.1
done
msg post "Vexa Workbench" 0x10 0 0 >/dev/null
wait "$traced" || true

# Qt also probes the program folder for plug-in folders of its own; the suite's files are in the other two.
missing=$(grep -F -e "\"$data/" -e "\"$libraries/" "$work/trace.log" | grep 'ENOENT' |
    sed 's/.*openat([^"]*"\([^"]*\)".*/\1/' | sort -u)
[ -z "$missing" ] || fail "the installed Workbench looked for files the installation lacks: $missing"
grep -F "\"$data/Strings.xml\"" "$work/trace.log" | grep -qv ENOENT || fail "the installed Workbench did not read $data/Strings.xml"
grep -F "\"$data/Skins/" "$work/trace.log" | grep -qv ENOENT || fail "the installed Workbench did not read its skins in $data/Skins"

[ "$failed" -eq 0 ] || exit 1
echo "install tree complete"
