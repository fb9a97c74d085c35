#!/usr/bin/env python3
"""How long a window does not answer, measured from outside: an X client that pings it.

    bench/xprobe.py [--interval MS] -- COMMAND...      run a bench program that speaks the probe's
                                                      lines (see below) and print its stalls
    bench/xprobe.py --window ID --seconds N            ping a window that is already on the screen

Standard library only: it talks the X11 protocol itself over the display's Unix socket. It sends
the window a _NET_WM_PING every few milliseconds (a WM_PROTOCOLS ClientMessage, as window
managers do to find hung programs) and times the answer. Qt's xcb platform answers the ping
from the event loop of the main thread, while it handles the event, so a ping waits exactly as
long as the loop does not run: a round trip is the time the window did not answer, whatever the
program measures of itself. The program runs as it would for a person; nothing in it is told
about the probe except when to start.

A bench program run this way (bench_window with --probe) prints on its standard output
"window ID" once its window is on the screen and idle, then waits for a line "go" on its standard
input; it then prints "phase NAME" as each measured part starts and "done" after the last one,
followed by its own "name value" figures. Pings are counted in the phase in which they were sent.

Start to idle (start_to_idle) is timed from the launch until the window is mapped, the program
has drawn into it (seen through the server's DAMAGE extension, which reports drawing into any
window to any client), and the window has answered a ping sent after that: the program draws a
frame at the end of a pass of its event loop, so the ping is answered in a later one, with the
first frame done. (Two pings in turn after the window is mapped are not enough: Qt answers pings
as it reads them, before it handles the window's first exposure, so they could both be answered
before the first paint.)
"""

import argparse
import fcntl
import os
import select
import socket
import statistics
import struct
import subprocess
import sys
import time

# Event masks and codes of the core protocol.
STRUCTURE_NOTIFY = 1 << 17
SUBSTRUCTURE_NOTIFY = 1 << 19
CW_EVENT_MASK = 1 << 11
CREATE_NOTIFY = 16
MAP_NOTIFY = 19
CONFIGURE_NOTIFY = 22
CLIENT_MESSAGE = 33


def pad(n):
    return (4 - n % 4) % 4


def cookie(display_number):
    """The MIT-MAGIC-COOKIE-1 of a local display from the authority file, or None."""
    path = os.environ.get('XAUTHORITY') or os.path.join(os.path.expanduser('~'), '.Xauthority')
    try:
        with open(path, 'rb') as f:
            data = f.read()
    except OSError:
        return None
    host = socket.gethostname().encode()
    at = 0

    def field():
        nonlocal at
        (n,) = struct.unpack_from('>H', data, at)
        value = data[at + 2:at + 2 + n]
        at += 2 + n
        return value

    while at + 2 <= len(data):
        (family,) = struct.unpack_from('>H', data, at)
        at += 2
        address, number, name, value = field(), field(), field(), field()
        local = family == 256 and address == host
        if (local or family == 65535) and number in (str(display_number).encode(), b'') \
                and name == b'MIT-MAGIC-COOKIE-1':
            return value
    return None


class Display:
    """One connection to a local X server: just what the probe needs."""

    def __init__(self, name=None):
        name = name or os.environ.get('DISPLAY', '')
        if not name.startswith(':'):
            raise RuntimeError('xprobe: only a local display (":N"), not %r' % name)
        number = int(name[1:].split('.')[0])
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect('/tmp/.X11-unix/X%d' % number)
        auth = cookie(number)
        auth_name = b'MIT-MAGIC-COOKIE-1' if auth else b''
        auth = auth or b''
        self.sock.sendall(struct.pack('<BxHHHHxx', 0x6C, 11, 0, len(auth_name), len(auth))
                          + auth_name + b'\0' * pad(len(auth_name)) + auth + b'\0' * pad(len(auth)))
        head = self._read(8)
        status, reason, _, _, length = struct.unpack('<BBHHH', head)
        body = self._read(length * 4)
        if status != 1:
            raise RuntimeError('xprobe: the X server refused the connection: %s'
                               % body[:reason].decode('latin-1', 'replace'))
        vendor, formats = struct.unpack_from('<H', body, 16)[0], body[21]
        (self.root,) = struct.unpack_from('<I', body, 32 + vendor + pad(vendor) + 8 * formats)
        self.id_base, self.id_mask = struct.unpack_from('<II', body, 4)
        self.next_id = 1
        self.buffer = b''
        self.events = []
        self.wm_protocols = self.intern('WM_PROTOCOLS')
        self.net_wm_ping = self.intern('_NET_WM_PING')

    def _read(self, n):
        data = b''
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise RuntimeError('xprobe: the X server closed the connection')
            data += chunk
        return data

    def fileno(self):
        return self.sock.fileno()

    def intern(self, name):
        raw = name.encode()
        self.sock.sendall(struct.pack('<BBHHxx', 16, 0, 2 + (len(raw) + pad(len(raw))) // 4, len(raw))
                          + raw + b'\0' * pad(len(raw)))
        while True:
            packet = self._next(block=True)
            if packet[0] == 1:
                return struct.unpack_from('<I', packet, 8)[0]
            self.events.append(packet)

    def new_id(self):
        self.next_id += 1
        return self.id_base | (self.next_id & self.id_mask)

    def _reply(self):
        while True:
            packet = self._next(block=True)
            if packet[0] == 1:
                return packet
            self.events.append(packet)

    def watch_drawing(self):
        """Readies the DAMAGE extension, which reports drawing into a window to any client; the
        event code of its notices, or None where the server lacks it."""
        name = b'DAMAGE'
        self.sock.sendall(struct.pack('<BxHHxx', 98, 2 + (len(name) + pad(len(name))) // 4, len(name))
                          + name + b'\0' * pad(len(name)))
        present, opcode, first_event = struct.unpack_from('<BBB', self._reply(), 8)
        if not present:
            return None
        self.damage_opcode = opcode
        # DamageQueryVersion 1.1 comes first, as the extension asks.
        self.sock.sendall(struct.pack('<BBHII', opcode, 0, 3, 1, 1))
        self._reply()
        self.damage_notify = first_event
        return first_event

    def watch_window(self, window):
        """Reports every drawing into `window` (DamageCreate, level RawRectangles)."""
        self.sock.sendall(struct.pack('<BBHIIBxxx', self.damage_opcode, 1, 4, self.new_id(), window, 0))

    def drawn(self, packet):
        """The window a drawing notice is about, or None for any other event."""
        if packet[0] & 0x7F != self.damage_notify:
            return None
        return struct.unpack_from('<I', packet, 4)[0]

    def select_root(self, mask):
        self.sock.sendall(struct.pack('<BxHIII', 2, 4, self.root, CW_EVENT_MASK, mask))

    def ping(self, window, serial):
        """Sends the window a _NET_WM_PING carrying `serial`; Qt sends it back to the root."""
        event = struct.pack('<BBHII5I', CLIENT_MESSAGE, 32, 0, window, self.wm_protocols,
                            self.net_wm_ping, serial, window, 0, 0)
        self.sock.sendall(struct.pack('<BBHII', 25, 0, 11, window, 0) + event)

    def _next(self, block):
        """The next whole packet (an event, a reply or an error), or None if none is in yet."""
        while True:
            if len(self.buffer) >= 32:
                length = 32
                if self.buffer[0] == 1:
                    length += 4 * struct.unpack_from('<I', self.buffer, 4)[0]
                if len(self.buffer) >= length:
                    packet, self.buffer = self.buffer[:length], self.buffer[length:]
                    if packet[0] == 0 and packet[10] == getattr(self, 'damage_opcode', None) and packet[1] == 9:
                        # A window gone before it could be watched (BadDrawable): nothing to watch.
                        continue
                    if packet[0] == 0:
                        raise RuntimeError('xprobe: X error %d (a window that is gone?)' % packet[1])
                    return packet
            if not block:
                try:
                    chunk = self.sock.recv(65536, socket.MSG_DONTWAIT)
                except BlockingIOError:
                    return None
            else:
                chunk = self.sock.recv(65536)
            if not chunk:
                raise RuntimeError('xprobe: the X server closed the connection')
            self.buffer += chunk

    def pending(self):
        """Every event that has come in, without waiting."""
        events, self.events = self.events, []
        while True:
            packet = self._next(block=False)
            if packet is None:
                return events
            events.append(packet)

    def pong(self, packet):
        """The serial of a ping's answer, or None for any other event."""
        if packet[0] & 0x7F != CLIENT_MESSAGE:
            return None
        _, fmt, _, _, kind, protocol, serial = struct.unpack_from('<BBHIIII', packet)
        if fmt != 32 or kind != self.wm_protocols or protocol != self.net_wm_ping:
            return None
        return serial


class Stalls:
    """The round trips of the pings sent in one phase, in milliseconds."""

    def __init__(self, trips):
        self.trips = sorted(trips)

    def quantile(self, q):
        if not self.trips:
            return 0.0
        return self.trips[min(len(self.trips) - 1, int(q * len(self.trips)))]

    @property
    def longest(self):
        return self.trips[-1] if self.trips else 0.0

    def over(self, ms):
        return sum(1 for t in self.trips if t > ms)

    def summary(self):
        return 'longest %.1f ms, median %.1f, 90 %% %.1f, 99 %% %.1f, over 50 ms %d of %d pings' % (
            self.longest, self.quantile(0.5), self.quantile(0.9), self.quantile(0.99), self.over(50),
            len(self.trips))


class Pinger:
    """Pings one window every `interval` seconds and keeps what each ping took."""

    def __init__(self, display, window, interval):
        self.display = display
        self.window = window
        self.interval = interval
        self.sent = {}  # serial -> time sent
        self.trips = []  # (time sent, round trip in ms)
        self.serial = 0
        self.next_ping = time.perf_counter()

    def step(self, extra_fds=(), until=None):
        """Sends what is due, waits for an answer or one of extra_fds until the next ping is due
        (or `until`), and takes the answers in. Returns the extra fds that became readable."""
        now = time.perf_counter()
        if now >= self.next_ping:
            self.serial += 1
            self.sent[self.serial] = now
            self.display.ping(self.window, self.serial)
            self.next_ping = max(self.next_ping + self.interval, now)
        wake = self.next_ping if until is None else min(self.next_ping, until)
        ready, _, _ = select.select([self.display] + list(extra_fds), [], [], max(0.0, wake - time.perf_counter()))
        answered = time.perf_counter()
        for packet in self.display.pending():
            serial = self.display.pong(packet)
            if serial in self.sent:
                sent = self.sent.pop(serial)
                self.trips.append((sent, (answered - sent) * 1000))
        return [fd for fd in ready if fd is not self.display]

    def close(self, at):
        """Pings still unanswered at `at` count as stalls up to then."""
        for sent in self.sent.values():
            self.trips.append((sent, (at - sent) * 1000))
        self.sent.clear()

    def between(self, start, end):
        return Stalls(trip for sent, trip in self.trips if start <= sent < end)


def probe_window(display, window, seconds, interval):
    pinger = Pinger(display, window, interval)
    start = time.perf_counter()
    end = start + seconds
    while time.perf_counter() < end:
        pinger.step(until=end)
    pinger.close(time.perf_counter())
    return pinger.between(start, end)


def run_probed(cmd, env, interval=0.002, display=None, timeout=600):
    """Runs a bench program that speaks the probe's lines (see the module's text) under the
    probe. Returns ({phase: Stalls}, {name: value} of the program's own figures)."""
    display = display or Display(env.get('DISPLAY'))
    display.select_root(STRUCTURE_NOTIFY)
    proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            env=env)
    out = proc.stdout.fileno()
    fcntl.fcntl(out, fcntl.F_SETFL, fcntl.fcntl(out, fcntl.F_GETFL) | os.O_NONBLOCK)
    pending = b''
    lines = []
    deadline = time.perf_counter() + timeout

    def take_lines():
        nonlocal pending
        try:
            chunk = os.read(out, 65536)
        except BlockingIOError:
            return []
        if not chunk:
            raise RuntimeError('xprobe: %s ended before "done"' % ' '.join(cmd))
        pending += chunk
        *whole, pending = pending.split(b'\n')
        got = [line.decode('utf-8', 'replace').strip() for line in whole]
        lines.extend(got)
        return got

    try:
        window = None
        while window is None:
            if time.perf_counter() > deadline:
                raise RuntimeError('xprobe: no window from %s' % ' '.join(cmd))
            select.select([out], [], [], 1.0)
            for line in take_lines():
                if line.startswith('window '):
                    window = int(line.split()[1], 0)
        display.pending()
        pinger = Pinger(display, window, interval)
        # A few pings before the start, so that the first one measured finds the loop as it is.
        warm = time.perf_counter() + 0.05
        while time.perf_counter() < warm:
            pinger.step()
        proc.stdin.write(b'go\n')
        proc.stdin.flush()
        phases = []  # (name, start)
        done = None
        while done is None:
            if time.perf_counter() > deadline:
                raise RuntimeError('xprobe: %s did not finish' % ' '.join(cmd))
            if pinger.step([out]):
                for line in take_lines():
                    now = time.perf_counter()
                    if line.startswith('phase '):
                        phases.append((line.split(None, 1)[1], now))
                    elif line == 'done':
                        done = now
        pinger.close(done)
        rest, _ = proc.communicate(timeout=60)
    except BaseException:
        proc.kill()
        proc.wait()
        raise
    if proc.returncode:
        raise RuntimeError('xprobe: %s failed (%d)' % (' '.join(cmd), proc.returncode))
    lines.extend((pending + rest).decode('utf-8', 'replace').splitlines())
    figures = {}
    for line in lines:
        parts = line.split()
        if len(parts) == 2:
            try:
                figures[parts[0]] = float(parts[1])
            except ValueError:
                pass
    ends = [start for _, start in phases[1:]] + [done]
    return {name: pinger.between(start, end) for (name, start), end in zip(phases, ends)}, figures


def start_to_idle(cmd, env, display=None, timeout=60):
    """Launches the program and returns (ms from the launch until its window is on the screen and
    idle, cpu ms of the process until then); the process is killed then."""
    display = display or Display(env.get('DISPLAY'))
    if getattr(display, 'damage_notify', None) is None and display.watch_drawing() is None:
        raise RuntimeError('xprobe: start to idle needs the X server\'s DAMAGE extension')
    display.select_root(STRUCTURE_NOTIFY | SUBSTRUCTURE_NOTIFY)
    display.pending()
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            env=env)
    try:
        deadline = start + timeout
        # Every window is watched from its creation, before it can be drawn into; the one that
        # is mapped counts, once the program has drawn into it. The server moves a window's
        # pixels itself when a mapped window moves, and reports that as drawing too, right after
        # the move's ConfigureNotify, in the same request: the notices that directly follow a
        # move are left out.
        window = None
        drawn = False
        places = {}  # window -> (x, y)
        after_move = False
        while not drawn:
            if time.perf_counter() > deadline or proc.poll() is not None:
                raise RuntimeError('xprobe: no window drawn by %s (%s)' % (' '.join(cmd), proc.returncode))
            select.select([display], [], [], 0.5)
            for packet in display.pending():
                code = packet[0] & 0x7F
                moved = False
                if code == CREATE_NOTIFY and struct.unpack_from('<I', packet, 4)[0] == display.root:
                    created, x, y = struct.unpack_from('<Ihh', packet, 8)
                    places[created] = (x, y)
                    display.watch_window(created)
                elif code == MAP_NOTIFY and not packet[12] and window is None:
                    window = struct.unpack_from('<I', packet, 8)[0]
                elif code == CONFIGURE_NOTIFY:
                    configured = struct.unpack_from('<I', packet, 8)[0]
                    place = struct.unpack_from('<hh', packet, 16)
                    moved = configured == window and places.get(configured) != place
                    places[configured] = place
                elif window is not None and display.drawn(packet) == window:
                    if after_move:
                        # The notices of one change end with one that says no more follow.
                        after_move = bool(packet[1] & 0x80)
                        continue
                    drawn = True
                after_move = moved
        # The program draws its first frame at the end of a pass of its event loop; a ping sent
        # once the frame reached the server is answered in a later pass, with the frame done.
        display.ping(window, 1)
        answered = False
        while not answered:
            if time.perf_counter() > deadline:
                raise RuntimeError('xprobe: the window of %s never answered' % ' '.join(cmd))
            select.select([display], [], [], 0.5)
            answered = any(display.pong(p) == 1 for p in display.pending())
        idle = (time.perf_counter() - start) * 1000
    finally:
        proc.kill()
        _, _, usage = os.wait4(proc.pid, 0)
        proc.returncode = 0
    return idle, (usage.ru_utime + usage.ru_stime) * 1000


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--interval', type=float, default=2.0, help='ms between pings (2)')
    parser.add_argument('--window', help='the id of a window on the screen, to ping for --seconds')
    parser.add_argument('--seconds', type=float, default=5.0)
    parser.add_argument('command', nargs='*')
    args = parser.parse_args()
    if args.window:
        print(probe_window(Display(), int(args.window, 0), args.seconds, args.interval / 1000).summary())
        return
    if not args.command:
        parser.error('a command or --window')
    phases, figures = run_probed(args.command, dict(os.environ), args.interval / 1000)
    for name, stalls in phases.items():
        print('%s: %s' % (name, stalls.summary()))
    for name, value in figures.items():
        print('%s %g' % (name, value))


if __name__ == '__main__':
    try:
        main()
    except RuntimeError as e:
        sys.exit(str(e))
