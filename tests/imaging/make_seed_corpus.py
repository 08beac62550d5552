#!/usr/bin/env python3
"""Writes the seed corpus of the SGI reader's fuzzer and replay test into
seed_corpus/: a few tiny well-formed files of each kind and the damaged files
the reader must refuse or clip. Run it again after changing a seed."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seed_corpus")


def header(storage, xsize, ysize, zsize, bpc=1, magic=474):
    h = struct.pack(">HBBHHHH", magic, storage, bpc, 3, xsize, ysize, zsize)
    return h + bytes(512 - len(h))


def run_length(xsize, ysize, zsize, rows):
    """rows: stored bytes of each channel row, in table order (y + z * ysize)."""
    tables = 512 + 8 * len(rows)
    starts, offset = [], tables
    for row in rows:
        starts.append(offset)
        offset += len(row)
    return (header(1, xsize, ysize, zsize)
            + b"".join(struct.pack(">I", s) for s in starts)
            + b"".join(struct.pack(">I", len(r)) for r in rows)
            + b"".join(rows))


SEEDS = {
    "rgb_verbatim_2x1.rgb": header(0, 2, 1, 3) + bytes([10, 20, 30, 40, 50, 60]),
    "grey_alpha_verbatim.rgb": header(0, 2, 2, 2) + bytes([1, 2, 3, 4, 200, 201, 202, 203]),
    "grey_storage_two.rgb": header(2, 3, 1, 1) + bytes([7, 8, 9]),
    "grey_rle_row.rgb": run_length(5, 1, 1, [bytes([0x83, 1, 2, 3, 0x02, 9, 0])]),
    "rgba_rle_3x2.rgb": run_length(3, 2, 4, [bytes([0x03, c * 16 + y, 0]) for c in range(4) for y in range(2)]),
    "rle_runs_past_width.rgb": run_length(2, 2, 1, [bytes([0x7F, 5, 0]), bytes([0xFF, 1, 2, 3])]),
    "rle_bad_offsets.rgb": header(1, 2, 1, 1) + struct.pack(">II", 0xFFFFFF00, 0xFFFFFFFF),
    "rle_tables_cut.rgb": header(1, 4, 4, 3) + bytes([0, 0, 2]),
    "two_bytes_per_channel.rgb": header(0, 1, 1, 1, bpc=2) + bytes([9, 0]),
    "two_bytes_rle_row.rgb": (header(1, 3, 1, 1, bpc=2) + struct.pack(">II", 520, 10)
                              + bytes([0, 0x82, 4, 0, 5, 0, 0, 0x01, 6, 0])),
    "absurd_size.rgb": header(0, 65535, 65535, 4) + bytes(88),
    "bad_magic.rgb": header(0, 1, 1, 1, magic=0x1234) + bytes([1]),
    "short_header.rgb": header(0, 1, 1, 1)[:7],
}

os.makedirs(HERE, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
