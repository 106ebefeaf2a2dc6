#!/usr/bin/python3
"""The test machine's agent: carries out the host's requests, one JSON object a line on a virtio serial port.

Each request names an operation and its arguments; each answer carries the request's id and either its
result or an error. Programs started in the background are known by a name; readers of input devices
(the twin reader) collect the key and light events of a device in threads until asked for them.
"""

import glob
import json
import os
import signal
import struct
import subprocess
import sys
import threading
import time

EVENT = struct.Struct("llHHi")
EV_KEY, EV_MSC, EV_LED = 1, 4, 0x11
EVIOCGLED = 0x80004519 | (8 << 16)
EVIOCGKEY = 0x80004518 | (96 << 16)


def port_path():
    for name_file in glob.glob("/sys/class/virtio-ports/*/name"):
        with open(name_file) as f:
            if f.read().strip() == "vexa.agent":
                return "/dev/" + os.path.basename(os.path.dirname(name_file))
    raise SystemExit("guest agent: no vexa.agent port")


def input_nodes():
    """The event nodes of the input devices, by device name."""
    nodes = []
    for entry in sorted(glob.glob("/sys/class/input/event*")):
        try:
            with open(entry + "/device/name") as f:
                nodes.append((f.read().strip(), "/dev/input/" + os.path.basename(entry)))
        except OSError:
            pass
    return nodes


class Reader:
    """The key, scan-code and light events of one input device, read in a thread as they come."""

    def __init__(self, node):
        self.fd = os.open(node, os.O_RDONLY)
        self.events = []
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while True:
            try:
                data = os.read(self.fd, EVENT.size * 64)
            except OSError:
                return
            if not data:
                return
            with self.lock:
                for offset in range(0, len(data) - EVENT.size + 1, EVENT.size):
                    sec, usec, kind, code, value = EVENT.unpack_from(data, offset)
                    if kind in (EV_KEY, EV_MSC, EV_LED):
                        self.events.append([kind, code, value, sec * 1000000 + usec])

    def take(self):
        with self.lock:
            events, self.events = self.events, []
        return events


class Agent:
    def __init__(self, results):
        self.results = results
        self.processes = {}
        self.readers = {}

    def op_run(self, cmd, env=None, timeout=60, user=None):
        done = subprocess.run(cmd, env=self.environment(env), timeout=timeout, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, user=user, group=user, extra_groups=[] if user else None)
        return {"rc": done.returncode, "output": done.stdout.decode(errors="replace")}

    def op_spawn(self, name, cmd, env=None, user=None):
        log = open(os.path.join(self.results, name + ".log"), "wb")
        self.processes[name] = subprocess.Popen(cmd, env=self.environment(env), stdout=log, stderr=subprocess.STDOUT,
                                                user=user, group=user, extra_groups=[] if user else None)
        return {"pid": self.processes[name].pid}

    def op_signal(self, name, sig=signal.SIGTERM):
        self.processes[name].send_signal(sig)
        return {}

    def op_wait(self, name, timeout=30):
        process = self.processes[name]
        try:
            return {"rc": process.wait(timeout)}
        except subprocess.TimeoutExpired:
            process.kill()
            return {"rc": process.wait(), "killed": True}

    def op_node(self, name, timeout=20):
        """The event node of the device whose name is given, once it is there."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for device, node in input_nodes():
                if device == name and os.path.exists(node):
                    return {"node": node}
            time.sleep(0.02)
        return {"node": None, "devices": input_nodes()}

    def op_gone(self, name, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if all(device != name for device, _ in input_nodes()):
                return {"gone": True}
            time.sleep(0.02)
        return {"gone": False}

    def op_watch(self, tag, node):
        self.readers[tag] = Reader(node)
        return {}

    def op_events(self, tag, count=0, timeout=0, settle=0.3):
        """The events read since the last call: at least count key events, then none for settle seconds."""
        reader = self.readers[tag]
        events = []
        keys = 0
        deadline = time.monotonic() + timeout
        quiet_since = time.monotonic()
        while True:
            fresh = reader.take()
            now = time.monotonic()
            if fresh:
                events += fresh
                keys += sum(1 for event in fresh if event[0] == EV_KEY)
                quiet_since = now
            if keys >= count and now - quiet_since >= settle:
                break
            if now >= deadline + settle:
                break
            time.sleep(0.01)
        return {"events": events}

    def op_state(self, node):
        """The keys down and the lights lit of a device, as the kernel keeps them."""
        import fcntl
        fd = os.open(node, os.O_RDONLY)
        try:
            keys = fcntl.ioctl(fd, EVIOCGKEY, bytes(96))
            leds = fcntl.ioctl(fd, EVIOCGLED, bytes(8))
        finally:
            os.close(fd)
        down = [code for code in range(96 * 8) if keys[code // 8] & (1 << (code % 8))]
        lit = [code for code in range(64) if leds[code // 8] & (1 << (code % 8))]
        return {"down": down, "lit": lit}

    def op_read(self, path):
        try:
            with open(path, errors="replace") as f:
                return {"text": f.read()}
        except OSError as error:
            return {"text": None, "error": str(error)}

    def environment(self, extra):
        env = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        env.update(extra or {})
        return env


def main():
    agent = Agent(sys.argv[1])
    port = open(port_path(), "r+b", buffering=0)
    buffer = b""
    os.write(port.fileno(), b'{"ready": true}\n')
    while True:
        chunk = os.read(port.fileno(), 65536)
        if not chunk:
            time.sleep(0.05)
            continue
        buffer += chunk
        while b"\n" in buffer:
            line, buffer = buffer.split(b"\n", 1)
            request = json.loads(line)
            try:
                answer = {"id": request["id"],
                          "result": getattr(agent, "op_" + request["op"])(**request.get("args", {}))}
            except Exception as error:  # the host reports what failed; the agent goes on serving
                answer = {"id": request["id"], "error": "%s: %s" % (type(error).__name__, error)}
            data = (json.dumps(answer) + "\n").encode()
            while data:
                data = data[os.write(port.fileno(), data):]


if __name__ == "__main__":
    main()
