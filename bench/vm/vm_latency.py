#!/usr/bin/python3
"""Latency of real keys in the test machine of the vm tier, from the kernel's own timestamps.

A kprobe on input_event stamps every key event of every input device: the USB keyboard's (from its HID
driver) and those written through uinput (the driver's virtual keyboard, Lookout's injection device, the
bare relay's twin). A key's pass-through is the time from the USB keyboard's event to the same event on
the driver's virtual keyboard, beside the same for a bare read-and-write program of ours (vm_bare_relay);
a marked key's is the time from its event to its function's first event on Lookout's device. The figures
are those of an emulated machine: the ratio to the bare relay is what carries over.

usage: vm_latency.py BENCH_BUILD_FOLDER
"""

import os
import re
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "vm"))

import machine  # noqa: E402
import vm_tier  # noqa: E402

TAPS = 200
MARKED_TAPS = 50
TRACING = "/sys/kernel/tracing"
PROBE = "p:vexa/ev input_event dev=%di:x64 type=%si:u32 code=%dx:u32 value=%cx:s32"
LINE = re.compile(r"\s(\d+\.\d+): ev: .*dev=(0x[0-9a-f]+) type=1 code=(\d+) value=(\d+)")
KEY_A = 30


class Latency(vm_tier.Tier):
    def trace_on(self):
        self.sh("mount -t tracefs nodev %s 2>/dev/null; cd %s && echo '%s' > kprobe_events && "
                "echo 'type == 1 && value != 2' > events/vexa/ev/filter && echo 1 > events/vexa/ev/enable"
                % (TRACING, TRACING, PROBE))

    def traced(self, names, count):
        """Taps the keys named and gives the key events traced: (seconds, device, code, value)."""
        self.sh("echo > %s/trace" % TRACING)
        self.vm.tap(*names)
        events = []
        deadline = time.monotonic() + 30
        while len(events) < count and time.monotonic() < deadline:
            text = self.sh("cat %s/trace" % TRACING)
            events = [(float(m[1]), m[2], int(m[3]), int(m[4])) for m in LINE.finditer(text)]
            time.sleep(0.2)
        return events

    def pairs(self, events, function_code=None):
        """The delay from each event of the USB keyboard (the first device traced) to the next event of
        another device with the same code and value; or, given the function's code, from each press to
        the function's press."""
        real = events[0][1]
        delays = []
        for index, (stamp, device, code, value) in enumerate(events):
            if device != real or (function_code is not None and value != 1):
                continue
            wanted = code if function_code is None else function_code
            follower = next((other for other in events[index + 1:]
                             if other[1] != real and other[2] == wanted and other[3] == value), None)
            if follower is not None:
                delays.append((follower[0] - stamp) * 1e6)
        return delays


def summary(delays):
    ordered = sorted(delays)
    return statistics.median(ordered), ordered[min(len(ordered) - 1, int(len(ordered) * 0.99))]


def main():
    build = os.path.abspath(sys.argv[1])
    bare = os.path.join(build, "bench", "vm", "vm_bare_relay")
    work = os.path.join(build, "bench", "vm", "machine")
    os.makedirs(work, exist_ok=True)
    try:
        vm = machine.Machine(work, os.path.join(work, "results"), [build])
    except machine.Unavailable as reason:
        print("vm latency skipped: %s" % reason)
        return 0
    try:
        accel = vm.boot()
        bench = Latency(vm, os.path.join(build, "bin"), {})
        bench.sh("mkdir -p $XDG_CONFIG_HOME $XDG_RUNTIME_DIR %s/machine && chmod 700 $XDG_RUNTIME_DIR"
                 % vm_tier.HOME)
        bench.give_marked_key("01" + "0" * 50 + "41" + "0" * 3130)
        bench.trace_on()
        letters = [name for name in "asdfghjklqwertyuiop"]
        typed = [letters[index % len(letters)] for index in range(TAPS)]

        bench.watch_real()
        bench.start_driver()
        bench.wait_taken()
        bench.start_lookout("lookout", "uinput")
        bench.node(vm_tier.INJECTOR)
        driver = bench.pairs(bench.traced(typed, 4 * TAPS))
        # One marked key at a time: Lookout lets go of the function's key 50 ms after pressing it.
        marked = [delay for _ in range(MARKED_TAPS)
                  for delay in bench.pairs(bench.traced([vm_tier.MARKED], 4), KEY_A)]
        bench.vm.call("signal", name="lookout", sig=15)
        bench.vm.call("wait", name="lookout", timeout=30)
        bench.end_driver()

        bench.vm.call("spawn", name="bare", cmd=[bare, bench.real], env=bench.env)
        bench.wait_for(lambda: "relaying" in bench.log("bare"), "the bare relay")
        floor = bench.pairs(bench.traced(typed, 4 * TAPS))
        bench.vm.call("signal", name="bare", sig=15)
        bench.vm.call("wait", name="bare", timeout=20)
    finally:
        vm.stop()
    print("vm latency (%s emulation, kernel %s; the kernel's input_event stamps, µs):" % (accel.upper(), vm.release))
    for label, delays in (("pass-through, driver", driver), ("pass-through, bare relay", floor),
                          ("marked key to its function on Lookout's device", marked)):
        median, p99 = summary(delays)
        print("  %-48s median %8.1f  p99 %8.1f  (%d keys)" % (label, median, p99, len(delays)))
    (driver_median, driver_p99), (floor_median, floor_p99) = summary(driver), summary(floor)
    print("  driver / bare relay: median %.2f, p99 %.2f" % (driver_median / floor_median, driver_p99 / floor_p99))
    return 0


if __name__ == "__main__":
    sys.exit(main())
