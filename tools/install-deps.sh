#!/bin/sh
# Installs the Debian packages that building, running and testing the suite need.
# As root it installs what is missing; otherwise it prints the one command to run and fails.
set -eu

PACKAGES="
build-essential cmake ninja-build pkg-config clang
libgtest-dev libgmock-dev libbenchmark-dev sqlite3
libsqlite3-dev libexpat1-dev libevdev-dev
qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins
libx11-dev libxi-dev libxtst-dev libxres-dev libxkbcommon-dev libxkbcommon-x11-dev libdbus-1-dev
xvfb xauth xdg-utils fonts-liberation2 fonts-dejavu-core dbus-daemon xfce4-panel openbox
libfuzzer-14-dev libclang-rt-14-dev
python3
desktop-file-utils appstream man-db strace dpkg-dev fakeroot lintian trayer
qemu-system-x86 linux-image-amd64 busybox-static
gnome-shell gjs qt6-wayland kwin-wayland
libwayland-dev libwayland-bin
sway foot xwayland x11-xserver-utils
"

missing=""
for package in $PACKAGES; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
    [ "$status" = "installed" ] || missing="$missing $package"
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install -y$missing" >&2
    exit 1
fi

echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# shellcheck disable=SC2086
apt-get install -y -qq $missing
