"""The test machine: Debian's kernel under qemu with a USB keyboard, the host's root file system shared
read-only, a guest agent on a virtio serial port and qemu's QMP socket to type, unplug and plug.
"""

import ctypes
import glob
import json
import os
import shutil
import signal
import socket
import subprocess
import time

HERE = os.path.dirname(os.path.abspath(__file__))
QEMU = "qemu-system-x86_64"
# The modules the tier loads, each after what it depends on (modules.dep adds the dependencies).
MODULES = ["virtio_pci", "virtio_console", "9pnet_virtio", "9p", "xhci-pci", "usbhid", "hid-generic",
           "evdev", "uinput"]
# qemu's USB keyboard keeps 16 changes and hands the guest one per 8 ms poll; what overflows is lost.
KEY_PACE = 0.012
# Seconds a booting kernel may leave its console empty.
SILENT_LIMIT = 5
PR_SET_PDEATHSIG = 1


def die_with_parent():
    """qemu ends with the tier's process, even when a test runner kills that one on a timeout."""
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


class Unavailable(Exception):
    """What the machine lacks to run the tier (qemu, a kernel), said as the reason to skip."""


def kernel():
    """The newest installed kernel that has its modules: (image, release)."""
    for image in sorted(glob.glob("/boot/vmlinuz-*"), reverse=True):
        release = os.path.basename(image)[len("vmlinuz-"):]
        if os.path.exists("/lib/modules/%s/modules.dep" % release) and os.access(image, os.R_OK):
            return image, release
    raise Unavailable("no readable /boot/vmlinuz-* with its modules in /lib/modules")


def module_files(release):
    """The module files to load, in an order where each comes after the modules it needs."""
    root = "/lib/modules/" + release
    depends = {}
    with open(root + "/modules.dep") as f:
        for line in f:
            path, _, needs = line.partition(":")
            depends[path] = needs.split()
    by_name = {os.path.basename(path).split(".ko")[0].replace("_", "-"): path for path in depends}
    order = []

    def add(path):
        if path in order:
            return
        for need in reversed(depends[path]):
            add(need)
        order.append(path)

    for name in MODULES:
        path = by_name.get(name.replace("_", "-"))
        if path is None:
            raise Unavailable("the kernel %s has no module %s" % (release, name))
        add(path)
    return [(root + "/" + path) for path in order]


def cpio_entry(name, mode, data=b""):
    fields = [0, mode, 0, 0, 1, 0, len(data), 0, 0, 0, 0, len(name) + 1, 0]
    header = b"070701" + b"".join(b"%08X" % value for value in fields) + name.encode() + b"\0"
    pad = lambda length: b"\0" * (-length % 4)
    return header + pad(len(header)) + data + pad(len(data))


def pack_initramfs(path, release):
    """A newc archive of busybox, the init script and the modules, uncompressed."""
    busybox = shutil.which("busybox") or "/bin/busybox"
    if not os.path.exists(busybox):
        raise Unavailable("busybox is not installed (busybox-static)")
    with open(busybox, "rb") as f:
        busybox_data = f.read()
    entries = [cpio_entry(folder, 0o40755) for folder in ("bin", "proc", "sys", "dev", "modules")]
    entries.append(cpio_entry("bin/busybox", 0o100755, busybox_data))
    with open(os.path.join(HERE, "init.sh"), "rb") as f:
        entries.append(cpio_entry("init", 0o100755, f.read()))
    names = []
    for module in module_files(release):
        with open(module, "rb") as f:
            names.append(os.path.basename(module))
            entries.append(cpio_entry("modules/" + names[-1], 0o100644, f.read()))
    entries.append(cpio_entry("modules.order", 0o100644, ("\n".join(names) + "\n").encode()))
    entries.append(cpio_entry("TRAILER!!!", 0))
    with open(path, "wb") as f:
        f.write(b"".join(entries))


class Channel:
    """One JSON object a line over a unix socket."""

    def __init__(self, path, timeout):
        deadline = time.monotonic() + timeout
        while True:
            try:
                self.sock = socket.socket(socket.AF_UNIX)
                self.sock.connect(path)
                break
            except OSError:
                self.sock.close()
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.05)
        self.buffer = b""

    def send(self, message):
        self.sock.sendall((json.dumps(message) + "\n").encode())

    def receive(self, timeout):
        self.sock.settimeout(timeout)
        while b"\n" not in self.buffer:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise EOFError("the channel closed")
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return json.loads(line)


class Machine:
    def __init__(self, work, results, used):
        """used: the host's paths the guest runs or reads (programs, tests, this folder)."""
        if shutil.which(QEMU) is None:
            raise Unavailable("%s is not installed (qemu-system-x86)" % QEMU)
        self.image, self.release = kernel()
        self.work = work
        self.results = results
        self.host_tmp = sorted({path.split("/")[2] for path in [*used, HERE, results] if path.startswith("/tmp/")})
        self.process = None
        self.next_id = 0
        self.qmp_events = []
        os.makedirs(results, exist_ok=True)
        self.initramfs = os.path.join(work, "initramfs.cpio")
        pack_initramfs(self.initramfs, self.release)

    def command(self, accel):
        return [QEMU, "-nodefaults", "-no-user-config", "-display", "none", "-no-reboot", "-m", "2048",
                "-machine", "pc,i8042=off", "-smp", "2", *accel,
                "-kernel", self.image, "-initrd", self.initramfs,
                "-append", "console=ttyS0 panic=-1 loglevel=4 vexa.results=%s vexa.agent=%s vexa.tmp=%s"
                % (self.results, os.path.join(HERE, "guest_agent.py"), ",".join(self.host_tmp)),
                "-serial", "file:" + os.path.join(self.work, "console.log"),
                "-virtfs", "local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap",
                "-virtfs", "local,path=%s,mount_tag=results,security_model=none,multidevs=remap"
                % self.results,
                "-device", "virtio-serial-pci",
                "-chardev", "socket,id=agent,path=%s,server=on,wait=off" % self.socket("agent"),
                "-device", "virtserialport,chardev=agent,name=vexa.agent",
                "-device", "qemu-xhci,id=xhci", "-device", "usb-kbd,id=kbd,bus=xhci.0",
                "-qmp", "unix:%s,server=on,wait=off" % self.socket("qmp")]

    def socket(self, name):
        return os.path.join(self.work, name + ".sock")

    def boot(self):
        """Boots under KVM when it brings the agent up, else under TCG; returns the accelerator's name."""
        if os.access("/dev/kvm", os.R_OK | os.W_OK) and self.start(["-accel", "kvm", "-cpu", "host"], 20, SILENT_LIMIT):
            return "kvm"
        self.stop()
        if self.start(["-accel", "tcg,thread=multi", "-cpu", "max"], 120, 120):
            return "tcg"
        raise RuntimeError("the machine did not come up; its console:\n" + self.console())

    def start(self, accel, timeout, silent_limit):
        for name in ("agent", "qmp"):
            if os.path.exists(self.socket(name)):
                os.unlink(self.socket(name))
        started = time.monotonic()
        self.process = subprocess.Popen(self.command(accel), stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT,
                                        preexec_fn=die_with_parent)
        try:
            self.qmp = Channel(self.socket("qmp"), 10)
            self.qmp.receive(10)
            self.qmp_call("qmp_capabilities")
            self.agent = Channel(self.socket("agent"), 10)
            deadline = time.monotonic() + timeout
            while time.monotonic() < deadline:
                try:
                    return self.agent.receive(0.5).get("ready", False)
                except socket.timeout:
                    # A kernel that boots writes to its console within a second or two; one that has
                    # written nothing by now does not boot under this accelerator.
                    if time.monotonic() - started > silent_limit and not self.console():
                        return False
            return False
        except (OSError, EOFError, ValueError):
            return False

    def stop(self):
        if self.process is not None:
            self.process.kill()
            self.process.wait()
            self.process = None

    def console(self):
        try:
            with open(os.path.join(self.work, "console.log"), errors="replace") as f:
                return f.read()[-6000:]
        except OSError:
            return ""

    def call(self, op, timeout=60, **args):
        """Carries out an operation in the guest; its result, or RuntimeError with the guest's error."""
        self.next_id += 1
        self.agent.send({"id": self.next_id, "op": op, "args": args})
        answer = self.agent.receive(timeout + 30)
        if "error" in answer:
            raise RuntimeError("guest %s: %s" % (op, answer["error"]))
        return answer["result"]

    def qmp_call(self, name, **arguments):
        self.qmp.send({"execute": name, "arguments": arguments})
        while True:
            answer = self.qmp.receive(30)
            if "event" in answer:
                self.qmp_events.append(answer)
            elif "error" in answer:
                raise RuntimeError("qmp %s: %s" % (name, answer["error"]))
            else:
                return answer.get("return")

    def key(self, qcode, down):
        """One change of qemu's USB keyboard, paced so that none is dropped."""
        self.qmp_call("input-send-event",
                      events=[{"type": "key", "data": {"down": down, "key": {"type": "qcode", "data": qcode}}}])
        time.sleep(KEY_PACE)

    def tap(self, *qcodes):
        for qcode in qcodes:
            self.key(qcode, True)
            self.key(qcode, False)

    def unplug(self):
        self.qmp_call("device_del", id="kbd")
        deadline = time.monotonic() + 20
        while not any(event.get("event") == "DEVICE_DELETED" and event.get("data", {}).get("device") == "kbd"
                      for event in self.qmp_events):
            if time.monotonic() > deadline:
                raise RuntimeError("the keyboard was not unplugged")
            try:
                self.qmp_events.append(self.qmp.receive(1))
            except socket.timeout:
                pass
        self.qmp_events.clear()

    def plug(self):
        self.qmp_call("device_add", driver="usb-kbd", id="kbd", bus="xhci.0")
