#!/bin/busybox sh
# The first program of the test machine: loads the kernel modules the tier needs, mounts the host's root
# file system (read-only) and the writable results folder over 9p, and hands over to the guest agent in
# a chroot into the host's system, so the built programs and their libraries run as on the host.
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
while read -r module; do
    insmod "/modules/$module" || echo "vm-init: insmod $module failed"
done < /modules.order

arg() { tr ' ' '\n' < /proc/cmdline | sed -n "s/^$1=//p"; }
results=$(arg vexa.results)
agent=$(arg vexa.agent)

mkdir -p /host
mount -t 9p -o trans=virtio,version=9p2000.L,ro,msize=262144,cache=loose hostroot /host || poweroff -f
mount -t proc proc /host/proc
mount -t sysfs sys /host/sys
mount -t devtmpfs dev /host/dev
# The guest's /tmp is its own; what the tier needs from the host's /tmp (a build there) stays in view.
mkdir -p /hosttmp
mount -o bind /host/tmp /hosttmp
mount -t tmpfs tmp /host/tmp
for name in $(arg vexa.tmp | tr ',' ' '); do
    mkdir -p "/host/tmp/$name"
    mount -o bind "/hosttmp/$name" "/host/tmp/$name"
done
mount -t tmpfs run /host/run
mkdir -p "/host$results" 2>/dev/null
mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144 results "/host$results" || poweroff -f
chroot /host /usr/bin/python3 "$agent" "$results"
echo "vm-init: the agent ended with $?"
poweroff -f
