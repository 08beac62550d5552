#!/usr/bin/env python3
"""Writes a MIDI script that floods all 16 channels for a soak run:
    make_soak_script.py SECONDS RATE [SEED] > script.txt
RATE messages a second, spread evenly, each a random channel message (notes,
aftertouch, program, pitch bend, any controller), with a larger share of the
controllers that change the show: effect (52) and texture (53) slots, volume
(7), side (10), crossfade (8), tempo (22, 23, 54, 55) and the effect
parameters (102 to 117). The first 50 ms make every track audible. The same
arguments always give the same script."""
import random
import sys


def show_controller(rng):
    kind = rng.randrange(8)
    if kind == 0:
        return 52, rng.randrange(16)          # the thirteen effects and a few empty slots
    if kind == 1:
        return 53, rng.randrange(40)          # pictures, movies and empty slots
    if kind == 2:
        return 7, rng.randrange(128)
    if kind == 3:
        return rng.choice((8, 10)), rng.randrange(128)
    if kind == 4:
        return rng.choice((22, 23, 54, 55)), rng.randrange(128)
    return rng.randrange(102, 118), rng.randrange(128)


def random_message(rng):
    channel = rng.randrange(16)
    kind = rng.randrange(10)
    if kind < 5:
        controller, value = show_controller(rng)
        return 0xB0 | channel, controller, value
    if kind == 5:
        return 0xB0 | channel, rng.randrange(128), rng.randrange(128)
    status = rng.choice((0x80, 0x90, 0xA0, 0xC0, 0xD0, 0xE0)) | channel
    data2 = 0 if status & 0xF0 in (0xC0, 0xD0) else rng.randrange(128)
    return status, rng.randrange(128), data2


def main():
    seconds = float(sys.argv[1])
    rate = int(sys.argv[2])
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    out = sys.stdout
    out.write("# soak: %g s, %d messages a second\n" % (seconds, rate))
    # Lines in time order, so that the file order is the order of play.
    for channel in range(16):
        out.write("0 %02x 52 %d\n0 %02x 53 %d\n" % (0xB0 | channel, channel % 13, 0xB0 | channel, channel + 2))
    for channel in range(16):
        out.write("0.05 %02x 7 127\n" % (0xB0 | channel))
    count = int(seconds * rate)
    for i in range(count):
        status, data1, data2 = random_message(rng)
        out.write("%.4f %02x %d %d\n" % (0.1 + i / rate, status, data1, data2))


if __name__ == "__main__":
    main()
