#!/usr/bin/python3
"""A MIDI client on JACK (python3-rtmidi) that plays against a running morux.

    jack_midi_client.py play OUT_FILE     notes and controllers, morux's clock
                                          out measured, then a 130 BPM clock
                                          with jitter, Start, Stop and silence
    jack_midi_client.py latency COUNT     controller -> echo on morux's output
    jack_midi_client.py clock SECONDS     morux's clock out: tempo and spacing
    jack_midi_client.py loop latency COUNT | loop clock SECONDS
                                          the same through a JACK connection
                                          from this client to itself (the
                                          reference: JACK's own share; the
                                          loop clock is sent by this client)
    jack_midi_client.py send HEX...       each message once (learn tests)

Results are "name value" lines on stdout (play: also in OUT_FILE)."""
import random
import statistics
import sys
import time

import rtmidi

MORUX_IN = "morux in:morux"
MORUX_OUT = "morux out:morux"


def open_port(port, name, wanted):
    for _ in range(100):
        ports = port.get_ports()
        for i, each in enumerate(ports):
            if each.startswith(wanted):
                port.open_port(i, name)
                return
        time.sleep(0.1)
    sys.exit("no JACK port %s among %s" % (wanted, port.get_ports()))


def connect(loop=False):
    """An output to morux's input and an input from its output; with loop,
    an output into this client's own input instead."""
    inp = rtmidi.MidiIn(rtmidi.API_UNIX_JACK, "client in", queue_size_limit=65536)
    inp.ignore_types(sysex=True, timing=False, active_sense=True)
    out = rtmidi.MidiOut(rtmidi.API_UNIX_JACK, "client out")
    if loop:
        inp.open_virtual_port("loop")
        open_port(out, "to loop", "client in:loop")
    else:
        open_port(out, "to morux", MORUX_IN)
        open_port(inp, "from morux", MORUX_OUT)
    time.sleep(0.3)  # JACK makes the connections at its next cycles
    return out, inp


def drain(inp):
    """Every message waiting, as (seconds since the previous one, bytes)."""
    got = []
    while True:
        message = inp.get_message()
        if message is None:
            return got
        got.append((message[1], message[0]))


def pulse_times(inp, seconds):
    """Times of morux's clock pulses over seconds (JACK's time, accumulated)."""
    drain(inp)
    end = time.monotonic() + seconds
    clock, times, starts = 0.0, [], 0
    while time.monotonic() < end:
        message = inp.get_message()
        if message is None:
            time.sleep(0.002)
            continue
        data, delta = message
        clock += delta
        if data == [0xF8]:
            times.append(clock)
        elif data == [0xFA]:
            starts += 1
    return times, starts


def fit(times):
    """Least-squares pulse period and the largest distance from the line."""
    n = len(times)
    xs = range(n)
    mean_x, mean_y = (n - 1) / 2.0, sum(times) / n
    slope = sum((x - mean_x) * (y - mean_y) for x, y in zip(xs, times)) / sum((x - mean_x) ** 2 for x in xs)
    worst = max(abs(y - (mean_y + slope * (x - mean_x))) for x, y in zip(xs, times))
    spacing = [b - a for a, b in zip(times, times[1:])]
    return slope, worst, max(abs(s - slope) for s in spacing)


def send_clock(out, bpm, seconds, jitter, start_at=None):
    period = 60.0 / (bpm * 24.0)
    begin = time.monotonic()
    pulse = 0
    rand = random.Random(130)
    started = False
    while pulse * period < seconds:
        due = begin + pulse * period + rand.uniform(-jitter, jitter)
        while time.monotonic() < due:
            time.sleep(min(0.001, max(0.0, due - time.monotonic())))
        if start_at is not None and not started and pulse * period >= start_at:
            out.send_message([0xFA])
            started = True
        out.send_message([0xF8])
        pulse += 1
    return pulse


def play(result_file):
    out, inp = connect()
    results = []

    def say(name, value):
        results.append("%s %s" % (name, value))
        print(results[-1], flush=True)

    # Controllers and notes: on a track's channel, through the map, a clip pad.
    for message in ([0xB3, 7, 127], [0xB0, 21, 100], [0x99, 38, 90], [0x99, 38, 0], [0x90, 60, 0]):
        out.send_message(message)
        time.sleep(0.05)
    # morux's clock out at its own 120 BPM, before a clock comes in.
    times, _ = pulse_times(inp, 4.0)
    report_clock(times, say)
    # A DJ's clock at 130 BPM with +-2 ms jitter, Start after a second, Stop, silence.
    say("clock_in_pulses", send_clock(out, 130.0, 4.0, 0.002, start_at=1.0))
    out.send_message([0xFC])
    time.sleep(3.0)
    # Five taps 0.4 s apart (150 BPM) on the tap controller: morux's clock
    # out follows the tapped tempo, and the first tap, which restarts the
    # beat, sends Start.
    drain(inp)
    for _ in range(5):
        out.send_message([0xBF, 24, 127])
        time.sleep(0.4)
    starts = sum(1 for _, data in drain(inp) if data == [0xFA])
    times, later_starts = pulse_times(inp, 3.0)
    say("clock_out_starts_from_taps", starts + later_starts)
    if len(times) > 10:
        say("tapped_clock_out_bpm", "%.3f" % (60.0 / (fit(times)[0] * 24.0)))
    with open(result_file, "w") as f:
        f.write("\n".join(results) + "\n")


def report_clock(times, say):
    say("clock_out_pulses", len(times))
    if len(times) > 10:
        period, worst, spacing = fit(times)
        say("clock_out_bpm", "%.3f" % (60.0 / (period * 24.0)))
        say("clock_out_worst_from_line_ms", "%.3f" % (worst * 1000))
        say("clock_out_worst_spacing_error_ms", "%.3f" % (spacing * 1000))


def clock(seconds, loop):
    """morux's clock out, or (loop) a clock this client sends to itself from
    a thread that sleeps to deadlines, as morux's does."""
    out, inp = connect(loop)
    if loop:
        import threading
        sender = threading.Thread(target=send_clock, args=(out, 120.0, seconds + 0.5, 0.0))
        sender.start()
    times, _ = pulse_times(inp, seconds)
    if loop:
        sender.join()
    report_clock(times, lambda name, value: print("%s %s" % (name, value), flush=True))


def latency(count, loop=False):
    out, inp = connect(loop)
    drain(inp)
    waits = []
    for i in range(count):
        value = i % 128
        message = [0xB4, 19, value]
        drain(inp)
        sent = time.perf_counter()
        out.send_message(message)
        while True:
            got = inp.get_message()
            if got is not None and got[0] == message:
                waits.append(time.perf_counter() - sent)
                break
            if time.perf_counter() - sent > 1.0:
                break
            if got is None:
                time.sleep(0.0002)
    waits.sort()
    print("echoed %d" % len(waits))
    if waits:
        print("median_ms %.2f" % (statistics.median(waits) * 1000))
        print("p99_ms %.2f" % (waits[int(0.99 * (len(waits) - 1))] * 1000))


def send(messages):
    out = rtmidi.MidiOut(rtmidi.API_UNIX_JACK, "client out")
    open_port(out, "to morux", MORUX_IN)
    time.sleep(0.3)
    for message in messages:
        out.send_message(list(bytes.fromhex(message)))
        time.sleep(0.05)
    time.sleep(0.3)


if __name__ == "__main__":
    loop = sys.argv[1] == "loop"
    args = sys.argv[2:] if loop else sys.argv[1:]
    if args[0] == "play":
        play(args[1])
    elif args[0] == "latency":
        latency(int(args[1]), loop)
    elif args[0] == "clock":
        clock(float(args[1]), loop)
    elif args[0] == "send":
        send(args[1:])
