#!/usr/bin/python3
"""Drives a QEMU machine through its QMP socket, for the FreeDOS tests.

    qmp.py SOCKET keys KEY...           types each KEY (QEMU's key names, '-'
                                        between keys held together: ctrl-c)
    qmp.py SOCKET type KEY...           types each KEY as keys does, and waits
                                        until the BIOS has stored it in its
                                        keyboard buffer and a program has read
                                        it from there
    qmp.py SOCKET dump FILE             the text screen to FILE as a screen
                                        dump (see screen_dump.h), the machine
                                        stopped meanwhile
    qmp.py SOCKET crtc INDEX COUNT MS   CRTC register INDEX read COUNT times,
                                        at random moments up to MS ms apart,
                                        the machine stopped for each; one
                                        value a line
    qmp.py SOCKET quit                  ends the machine

Ports are read and written through the human monitor's i and o commands
while the machine is stopped; the CRTC's index register is put back as it
was, so the program that runs there sees no change.
"""
import json
import random
import socket
import sys
import time

DISPLAY_MEMORY = 0xB8000
DUMP_CELLS = 2080
BIOS_VIDEO_MODE = 0x449
BIOS_KEYBOARD_HEAD = 0x41A  # the next key to read, then the tail, where the next key typed goes
CRTC_INDEX = 0x3D4
CRTC_DATA = 0x3D5
CRTC_PRESET_ROW_SCAN = 0x08
CRTC_CURSOR_START = 0x0A


class Machine:
    """One QMP connection, past the greeting and the capabilities handshake."""

    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(30)
        self.sock.connect(path)
        self.lines = self.sock.makefile("r")
        self.reply()  # the greeting
        self.execute("qmp_capabilities")

    def reply(self):
        """The next message that is not an event."""
        while True:
            line = self.lines.readline()
            if not line:
                raise RuntimeError("QEMU closed the monitor")
            message = json.loads(line)
            if "event" not in message:
                return message

    def execute(self, command, **arguments):
        request = {"execute": command}
        if arguments:
            request["arguments"] = arguments
        self.sock.sendall(json.dumps(request).encode() + b"\n")
        message = self.reply()
        if "error" in message:
            raise RuntimeError(f"{command}: {message['error'].get('desc')}")
        return message.get("return")

    def hmp(self, command_line):
        return self.execute("human-monitor-command", **{"command-line": command_line})

    def inb(self, port):
        # The monitor answers "port 0x03d5 = 0x2d".
        return int(self.hmp(f"i /b {port:#x}").split("=")[1], 16)

    def outb(self, port, value):
        self.hmp(f"o /b {port:#x} {value:#x}")

    def crtc(self, index):
        """CRTC register index, read with the machine stopped."""
        saved = self.inb(CRTC_INDEX)
        self.outb(CRTC_INDEX, index)
        value = self.inb(CRTC_DATA)
        self.outb(CRTC_INDEX, saved)
        return value

    def memory(self, address, size, scratch):
        self.execute("pmemsave", val=address, size=size, filename=scratch)
        with open(scratch, "rb") as file:
            return file.read()

    def stopped(self):
        """Stops the machine; a function to let it run again."""
        self.execute("stop")
        return lambda: self.execute("cont")


def dump(machine, name):
    scratch = name + ".part"
    resume = machine.stopped()
    try:
        cells = machine.memory(DISPLAY_MEMORY, DUMP_CELLS * 2, scratch)
        mode = machine.memory(BIOS_VIDEO_MODE, 1, scratch)
        registers = bytes([machine.crtc(CRTC_PRESET_ROW_SCAN), machine.crtc(CRTC_CURSOR_START)])
    finally:
        resume()
    with open(name, "wb") as file:
        file.write(cells + registers + mode)


def send_key(machine, name):
    keys = [{"type": "qcode", "data": key} for key in name.split("-")]
    machine.execute("send-key", keys=keys, **{"hold-time": 50})


def keys(machine, names):
    for name in names:
        send_key(machine, name)
        # A key a keyboard interrupt: the next comes once this one is taken in.
        time.sleep(0.1)


def keyboard_pointers(machine, scratch):
    pointers = machine.memory(BIOS_KEYBOARD_HEAD, 4, scratch)
    return pointers[0:2], pointers[2:4]


def type_keys(machine, names, scratch):
    for name in names:
        _, tail = keyboard_pointers(machine, scratch)
        send_key(machine, name)
        # Stored when the tail has moved on, read when the head has caught up with it.
        deadline = time.monotonic() + 30
        while True:
            head, now = keyboard_pointers(machine, scratch)
            if now != tail and head == now:
                break
            if time.monotonic() > deadline:
                raise RuntimeError(f"the key {name} was never read")
            time.sleep(0.02)


def crtc_samples(machine, index, count, most_ms):
    values = []
    for _ in range(count):
        time.sleep(random.uniform(0, most_ms / 1000))
        resume = machine.stopped()
        try:
            values.append(machine.crtc(index))
        finally:
            resume()
    return values


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    machine = Machine(argv[1])
    command, arguments = argv[2], argv[3:]
    if command == "keys":
        keys(machine, arguments)
    elif command == "type":
        type_keys(machine, arguments, argv[1] + ".keys")
    elif command == "dump" and len(arguments) == 1:
        dump(machine, arguments[0])
    elif command == "crtc" and len(arguments) == 3:
        for value in crtc_samples(machine, int(arguments[0], 0), int(arguments[1]), int(arguments[2])):
            print(value)
    elif command == "quit":
        machine.execute("quit")
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
