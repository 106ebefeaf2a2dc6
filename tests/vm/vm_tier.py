#!/usr/bin/python3
"""The virtual-machine tier: the real-keyboard backend on a real kernel.

One machine is booted for the whole tier; the cases run in it one after the other, each leaving the
machine as the next one expects it, in the order of CASES. Exit status 77 (a skip) when the machine
lacks qemu or a kernel.
"""

import argparse
import os
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import machine  # noqa: E402

SKIPPED = 77
USB_KEYBOARD = "QEMU QEMU USB Keyboard"
TWIN = "vexa-driver virtual keyboard"
INJECTOR = "Vexa virtual keyboard and mouse"
EV_KEY, EV_MSC, EV_LED = 1, 4, 0x11
LED_CAPSL = 1
# Linux key codes of the keys typed, by qemu's name for them.
KEYS = {"a": 30, "s": 31, "d": 32, "f": 33, "g": 34, "h": 35, "j": 36, "k": 37, "l": 38, "q": 16, "w": 17,
        "e": 18, "r": 19, "t": 20, "y": 21, "u": 22, "i": 23, "o": 24, "p": 25, "1": 2, "2": 3, "3": 4,
        "backslash": 43, "backspace": 14, "esc": 1, "ret": 28}
# The scan codes the kernel's USB keyboard driver reports with the keys: the key's HID usage on page 7.
USAGES = {"a": 0x04, "s": 0x16, "d": 0x07, "f": 0x09, "g": 0x0A, "h": 0x0B, "j": 0x0D, "k": 0x0E, "l": 0x0F,
          "1": 0x1E, "2": 0x1F, "3": 0x20}
# The key of slot 29 of the default keyboard picture, device key code 84: the one Lookout is given a
# function for (the single key A), so the driver's mask marks it.
MARKED = "backslash"
MARKED_CODE = 84
HOME = "/tmp/vexa-home"
# The ordinary user the driver runs as when access is given step by step.
NOBODY = 65534


def taps(names):
    """The key events a reader sees for taps of the keys named."""
    return [[EV_KEY, KEYS[name], value] for name in names for value in (1, 0)]


def keys_of(events):
    """Presses and releases, without the repeats of a key held down."""
    return [event[:3] for event in events if event[0] == EV_KEY and event[2] != 2]


class Tier:
    def __init__(self, vm, bin_dir, tests):
        self.vm = vm
        self.bin = bin_dir
        self.tests = tests
        self.env = {"HOME": HOME, "XDG_CONFIG_HOME": HOME + "/config", "XDG_RUNTIME_DIR": HOME + "/run",
                    "VEXA_MACHINE_REGISTRY": HOME + "/machine/registry", "QT_QPA_PLATFORM": "offscreen",
                    # Leaks are the other tiers' concern; this one looks at what the programs do.
                    "ASAN_OPTIONS": "detect_leaks=0"}
        self.real = None

    # Steps the cases share.

    def sh(self, script, expect=0, **extra):
        done = self.vm.call("run", cmd=["sh", "-c", script], env=dict(self.env, **extra))
        if expect is not None and done["rc"] != expect:
            raise AssertionError("`%s` ended with %d:\n%s" % (script, done["rc"], done["output"]))
        return done["output"]

    def node(self, name, timeout=20):
        found = self.vm.call("node", name=name, timeout=timeout)["node"]
        if found is None:
            raise AssertionError("no input device %r appeared" % name)
        return found

    def events(self, tag, count=0, timeout=10):
        return self.vm.call("events", tag=tag, count=count, timeout=timeout)["events"]

    def start_driver(self, name="driver"):
        self.vm.call("spawn", name=name, cmd=[self.bin + "/vexa-driver", "serve", "--keyboard", "QEMU"],
                     env=self.env)

    def wait_taken(self):
        """Waits for the driver's virtual keyboard and watches it as the twin reader."""
        self.vm.call("watch", tag="twin", node=self.node(TWIN))
        self.wait_for(lambda: "took the keyboard" in self.log("driver"), "the driver to take the keyboard")

    def end_driver(self, name="driver"):
        self.vm.call("signal", name=name, sig=15)
        rc = self.vm.call("wait", name=name, timeout=20)
        if rc.get("killed"):
            raise AssertionError("the driver did not end on SIGTERM:\n" + self.log(name))
        self.vm.call("gone", name=TWIN)

    def log(self, name):
        return self.vm.call("read", path=self.vm.results + "/" + name + ".log")["text"] or ""

    def wait_for(self, condition, what, timeout=20):
        deadline = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > deadline:
                raise AssertionError("timed out waiting for " + what)
            time.sleep(0.1)

    def type_and_read(self, names, batch=4):
        """Taps the keys named a few at a time, each batch read on the twin before the next is typed, so
        qemu's keyboard never holds more changes than it keeps however slowly the guest runs; the events
        the twin read."""
        events = []
        for start in range(0, len(names), batch):
            chunk = names[start:start + batch]
            self.vm.tap(*chunk)
            events += self.vm.call("events", tag="twin", count=2 * len(chunk), timeout=10, settle=0)["events"]
        return events + self.events("twin")

    def watch_real(self):
        self.real = self.node(USB_KEYBOARD)
        self.vm.call("watch", tag="real", node=self.real)

    def assert_given_back(self):
        """The USB keyboard is no longer grabbed: a reader of its node sees a tap."""
        self.events("real")
        self.vm.tap("q")
        got = keys_of(self.events("real", 2))
        if got != taps("q"):
            raise AssertionError("the keyboard was not given back: its reader saw %s" % got)
        self.events("twin")

    # The cases.

    def case_adapter_tests(self):
        """The two adapter tests that need /dev/uinput and /dev/input, which the host lacks."""
        for program, pattern in ((self.tests["keyboard"], "EvdevAdapterTest.*"),
                                 (self.tests["input"], "UinputInjection.*")):
            output = self.sh("%s --gtest_filter='%s' 2>&1" % (program, pattern), LSAN_OPTIONS="detect_leaks=0")
            if "[  PASSED  ] 1 test" not in output or "SKIPPED" in output:
                raise AssertionError("%s did not pass without skipping:\n%s" % (pattern, output))

    def case_road_setup(self):
        """The driver serving the USB keyboard and Lookout reading it, with one key given a function."""
        self.sh("mkdir -p $XDG_CONFIG_HOME $XDG_RUNTIME_DIR %s/machine && chmod 700 $XDG_RUNTIME_DIR" % HOME)
        # The SINGLE_KEY function with the key A (virtual-key code 0x41 at byte 26).
        record = "01" + "0" * 50 + "41" + "0" * 3130
        self.give_marked_key(record)
        self.watch_real()
        self.start_driver()
        self.wait_taken()
        self.start_lookout("lookout", "record:%s/keys.log" % HOME)

    def give_marked_key(self, record):
        """Stores the record (hex) of the marked key's slot on layer 1 of the first profile."""
        self.sh("%s/vexa-reg add 'HKCU\\Software\\Ravezidurir\\Setting\\Profile0' /v Layer0Button029 "
                "/t REG_BINARY /d %s /f" % (self.bin, record))

    def mask_downloads(self):
        """How many key masks the serving driver has been given."""
        return self.sh("%s/vexa-driver requests" % self.bin, expect=None).count("IOCTL_SET_KEY_INFO")

    def start_lookout(self, name, injection):
        """Starts Lookout and waits until it has given the driver its key mask."""
        before = self.mask_downloads()
        self.vm.call("spawn", name=name, cmd=[self.bin + "/Lookout"], env=dict(self.env, VEXA_INPUT=injection))
        self.wait_for(lambda: self.mask_downloads() > before, "Lookout's key mask in the driver", 60)
        output = self.sh("%s/vexa-driver mask" % self.bin, expect=None)
        if str(MARKED_CODE) not in output.split():
            raise AssertionError("the driver's mask does not mark the key given a function:\n" + output)

    def case_pass_through_in_order(self):
        """Unmarked keys come out of the driver's virtual keyboard in order with their scan codes; the
        grabbed keyboard's own node says nothing while the driver holds it."""
        self.events("twin")
        self.events("real")
        names = list("asdfghjkl123")
        events = self.type_and_read(names)
        got = keys_of(events)
        if got != taps(names):
            raise AssertionError("the twin read %s" % got)
        scans = [event[2] for event in events if event[0] == EV_MSC]
        if scans != [0x70000 | USAGES[name] for name in names for _ in (1, 0)]:
            raise AssertionError("the twin read the scan codes %s" % [hex(scan) for scan in scans])
        if self.events("real", timeout=0):
            raise AssertionError("the keyboard's own node gave its keys to another reader: it is not grabbed")

    def case_marked_key_to_lookout(self):
        """A marked key reaches Lookout, which types its function, and does not reach the twin."""
        self.vm.tap(MARKED)
        self.wait_for(lambda: "key 0x41 0x1E 2" in (self.vm.call("read", path=HOME + "/keys.log")["text"] or ""),
                      "Lookout to type the marked key's function")
        got = keys_of(self.events("twin"))
        if got:
            raise AssertionError("the marked key reached the twin: %s" % got)

    def case_held_key_across_unplug(self):
        """A key held when the keyboard is unplugged is let go on the twin; plugged in again, the keyboard
        is taken again with Lookout's mask."""
        self.vm.key("w", True)
        if keys_of(self.events("twin", 1)) != [[EV_KEY, KEYS["w"], 1]]:
            raise AssertionError("the held key did not pass")
        self.vm.unplug()
        got = keys_of(self.events("twin", 1))
        if got != [[EV_KEY, KEYS["w"], 0]]:
            raise AssertionError("unplugged, the twin read %s and not the held key's release" % got)
        self.vm.call("gone", name=USB_KEYBOARD)
        self.vm.plug()
        self.watch_real()
        self.wait_for(lambda: self.log("driver").count("took the keyboard") >= 2, "the keyboard to be taken again")
        # Each taking of the keyboard comes with a virtual keyboard of its own.
        self.vm.call("watch", tag="twin", node=self.node(TWIN))
        self.vm.tap("e", MARKED, "r")
        got = keys_of(self.events("twin", 4))
        if got != taps("er"):
            raise AssertionError("after the replug the twin read %s" % got)

    def case_sigterm_with_a_key_held(self):
        """SIGTERM with a key held lets go of the key and gives the keyboard back."""
        self.vm.call("signal", name="lookout", sig=15)
        self.vm.call("wait", name="lookout", timeout=30)
        self.vm.key("t", True)
        if keys_of(self.events("twin", 1)) != [[EV_KEY, KEYS["t"], 1]]:
            raise AssertionError("the held key did not pass")
        self.vm.call("signal", name="driver", sig=15)
        got = keys_of(self.events("twin", 1))
        self.vm.key("t", False)
        rc = self.vm.call("wait", name="driver", timeout=20)
        if got != [[EV_KEY, KEYS["t"], 0]]:
            raise AssertionError("on SIGTERM the twin read %s and not the held key's release" % got)
        if rc["rc"] != 0 or rc.get("killed"):
            raise AssertionError("the driver ended with %s" % rc)
        self.vm.call("gone", name=TWIN)
        self.assert_given_back()

    def case_key_held_at_start(self):
        """A key held when the driver starts is let go before the keyboard is grabbed: the twin never
        sees it stuck, and the next keys pass."""
        self.vm.key("y", True)
        self.start_driver("held-start")
        self.vm.call("watch", tag="twin", node=self.node(TWIN))
        self.vm.key("y", False)
        self.wait_for(lambda: "took the keyboard" in self.log("held-start"), "the driver to take the keyboard")
        self.vm.tap("u")
        got = keys_of(self.events("twin", 2))
        if got[-2:] != taps("u") or [EV_KEY, KEYS["y"], 1] in got:
            raise AssertionError("the twin read %s" % got)
        if KEYS["y"] in self.vm.call("state", node=self.node(TWIN))["down"]:
            raise AssertionError("the key held at start is down on the twin")

    def case_lock_light(self):
        """A light set on the driver's virtual keyboard is lit on the USB keyboard."""
        self.sh("python3 -c \"import os,struct; fd=os.open('%s', os.O_WRONLY); "
                "os.write(fd, struct.pack('llHHi',0,0,%d,%d,1)+struct.pack('llHHi',0,0,0,0,0))\""
                % (self.node(TWIN), EV_LED, LED_CAPSL))
        self.wait_for(lambda: LED_CAPSL in self.vm.call("state", node=self.real)["lit"],
                      "the Caps Lock light on the USB keyboard", 10)

    def case_a_thousand_keys(self):
        """1,000 keys (2,000 changes) pass record for record."""
        names = [n for n in "asdfghjklqwertyuiop"]
        sequence = [names[i % len(names)] for i in range(1000)]
        self.events("twin")
        got = keys_of(self.type_and_read(sequence))
        if got != taps(sequence):
            first = next((i for i, (a, b) in enumerate(zip(got, taps(sequence))) if a != b), min(len(got), 1000))
            raise AssertionError("%d events read, the first difference at %d" % (len(got), first))

    def case_panic_chord(self):
        """Backspace, Escape and Enter held together end the driver and give the keyboard back."""
        for name in ("backspace", "esc", "ret"):
            self.vm.key(name, True)
        rc = self.vm.call("wait", name="held-start", timeout=20)
        for name in ("backspace", "esc", "ret"):
            self.vm.key(name, False)
        if rc.get("killed") or "Backspace, Escape and Enter" not in self.log("held-start"):
            raise AssertionError("the panic chord did not end the driver:\n" + self.log("held-start"))
        self.vm.call("gone", name=TWIN)
        self.assert_given_back()

    def case_keyboard_plugged_after_start(self):
        """A keyboard plugged in after the driver started is taken."""
        self.vm.unplug()
        self.vm.call("gone", name=USB_KEYBOARD)
        self.start_driver("late")
        self.wait_for(lambda: "no keyboard" in self.log("late"), "the driver to say no keyboard is plugged in")
        self.vm.plug()
        self.watch_real()
        self.vm.call("watch", tag="twin", node=self.node(TWIN))
        self.wait_for(lambda: "took the keyboard" in self.log("late"), "the driver to take the late keyboard")
        self.vm.tap("i")
        got = keys_of(self.events("twin", 2))
        if got != taps("i"):
            raise AssertionError("the twin read %s" % got)

    def case_function_through_lookouts_uinput(self):
        """With uinput injection, the marked key's function comes out of Lookout's own virtual device and
        the key itself still not out of the driver's."""
        self.start_lookout("lookout-uinput", "uinput")
        self.vm.call("watch", tag="injected", node=self.node(INJECTOR))
        self.vm.tap(MARKED)
        got = keys_of(self.events("injected", 2))
        if got != taps("a"):
            raise AssertionError("Lookout's virtual device gave %s and not the function's A" % got)
        if keys_of(self.events("twin", timeout=0)):
            raise AssertionError("the marked key reached the twin")
        self.vm.call("signal", name="lookout-uinput", sig=15)
        self.vm.call("wait", name="lookout-uinput", timeout=30)

    def case_held_macro_stops_when_the_driver_ends(self):
        """A macro that repeats while its key is held stops when the driver ends with the key down, by
        SIGTERM or by the panic chord."""
        # The MACRO function, repeat mode 1 (while held), two events: B pressed and released.
        record = "02" + "00" * 11 + "01000000" + "00" * 8 + "0200" + "42004201"
        record += "00" * (1592 - len(record) // 2)
        self.give_marked_key(record)
        self.held_macro_with_the_driver_ended("late", lambda: self.vm.call("signal", name="late", sig=15), [])
        self.start_driver("macro-panic")
        self.wait_for(lambda: "took the keyboard" in self.log("macro-panic"), "the driver to take the keyboard")
        chord = ["backspace", "esc", "ret"]
        self.held_macro_with_the_driver_ended("macro-panic", lambda: [self.vm.key(key, True) for key in chord], chord)

    def held_macro_with_the_driver_ended(self, driver, end, keys_to_let_go):
        played = "%s/macro-%s.log" % (HOME, driver)
        self.start_lookout("lookout-" + driver, "record:" + played)
        plays = lambda: (self.vm.call("read", path=played)["text"] or "").count("key 0x42 0x30 0")
        self.vm.key(MARKED, True)
        try:
            self.wait_for(lambda: plays() >= 3, "the macro to repeat while its key is held")
            end()
            rc = self.vm.call("wait", name=driver, timeout=20)
            ended = plays()
            # Playing on, the macro would repeat many times in this while.
            deadline = time.monotonic() + 2
            while time.monotonic() < deadline and plays() <= ended + 1:
                time.sleep(0.1)
            after = plays()
        finally:
            for key in [MARKED, *keys_to_let_go]:
                self.vm.key(key, False)
        self.vm.call("signal", name="lookout-" + driver, sig=15)
        self.vm.call("wait", name="lookout-" + driver, timeout=30)
        if rc.get("killed"):
            raise AssertionError("the driver %s did not end:\n%s" % (driver, self.log(driver)))
        if after > ended + 1:
            raise AssertionError("the macro played on after the driver %s ended: %d plays, then %d"
                                 % (driver, ended, after))
        self.vm.call("gone", name=TWIN)

    def case_ordinary_user_given_access_step_by_step(self):
        """A user without access to the keyboard and to /dev/uinput is served the simulated keyboard; given
        access to the keyboard's node, then to /dev/uinput, the driver takes the keyboard at once."""
        home = "/tmp/vexa-user"
        env = dict(self.env, HOME=home, XDG_CONFIG_HOME=home + "/config", XDG_RUNTIME_DIR=home + "/run",
                   VEXA_MACHINE_REGISTRY=home + "/machine/registry")
        self.sh("mkdir -p %s/config %s/run %s/machine && chmod 700 %s/run && chown -R %d:%d %s && "
                "chmod 600 %s /dev/uinput" % (home, home, home, home, NOBODY, NOBODY, home, self.real))
        self.vm.call("spawn", name="user", cmd=[self.bin + "/vexa-driver", "serve", "--keyboard", "QEMU"], env=env,
                     user=NOBODY)
        self.wait_for(lambda: "no access to " + self.real in self.log("user"), "the driver to miss the keyboard")
        self.sh("chmod 666 " + self.real)
        self.wait_for(lambda: "no access to /dev/uinput" in self.log("user"), "the driver to miss /dev/uinput")
        if "took the keyboard" in self.log("user"):
            raise AssertionError("the keyboard was taken without /dev/uinput")
        self.sh("chmod 666 /dev/uinput")
        self.wait_for(lambda: "took the keyboard" in self.log("user"), "the driver to take the keyboard", 10)
        self.vm.call("watch", tag="twin", node=self.node(TWIN))
        got = keys_of(self.type_and_read(list("op")))
        if got != taps("op"):
            raise AssertionError("the twin read %s" % got)
        self.end_driver("user")


CASES = ["adapter_tests", "road_setup", "pass_through_in_order", "marked_key_to_lookout",
         "held_key_across_unplug", "sigterm_with_a_key_held", "key_held_at_start", "lock_light",
         "a_thousand_keys", "panic_chord", "keyboard_plugged_after_start", "function_through_lookouts_uinput",
         "held_macro_stops_when_the_driver_ends", "ordinary_user_given_access_step_by_step"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--keyboard-tests", required=True)
    parser.add_argument("--input-tests", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    try:
        vm = machine.Machine(args.work, os.path.join(args.work, "results"),
                             [args.bin, args.keyboard_tests, args.input_tests])
    except machine.Unavailable as reason:
        print("vm tier skipped: %s" % reason)
        return SKIPPED
    started = time.monotonic()
    failed = []
    try:
        accel = vm.boot()
        print("vm: kernel %s booted under %s in %.1f s" % (vm.release, accel.upper(), time.monotonic() - started),
              flush=True)
        tier = Tier(vm, args.bin, {"keyboard": args.keyboard_tests, "input": args.input_tests})
        for case in CASES:
            case_started = time.monotonic()
            try:
                getattr(tier, "case_" + case)()
                print("vm: PASS %s (%.1f s)" % (case, time.monotonic() - case_started), flush=True)
            except Exception:
                failed.append(case)
                print("vm: FAIL %s\n%s" % (case, traceback.format_exc()), flush=True)
                if case == "road_setup":
                    break
    finally:
        vm.stop()
    print("vm: %d of %d cases passed in %.1f s" % (len(CASES) - len(failed), len(CASES),
                                                   time.monotonic() - started))
    if failed:
        print("vm: the guest's console:\n" + vm.console())
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
