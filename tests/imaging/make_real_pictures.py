#!/usr/bin/python3
"""Writes pictures with tools nobody here wrote (Pillow, ImageMagick's convert,
libwebp's cwebp) into FOLDER, one per format variant the still-image source
reads, and FOLDER/manifest.txt telling what each must show upright:

    name width height tolerance TL TR BL BR

where TL..BR are the RGBA colours (hex, 8 digits) at the centres of the upright
picture's four quadrants. Bad files (cut short, damaged, declaring a huge
size) are listed in FOLDER/bad.txt, one name a line.

    make_real_pictures.py FOLDER
"""
import io
import os
import struct
import subprocess
import sys
import zlib

from PIL import Image, ImageOps

W, H = 64, 32  # wider than high, so that a turn shows in the size
QUADRANTS = [(255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 255, 255)]
ALPHAS = [255, 170, 85, 0]


def quadrant_picture(colours):
    picture = Image.new("RGBA", (W, H))
    boxes = [(0, 0, W // 2, H // 2), (W // 2, 0, W, H // 2), (0, H // 2, W // 2, H), (W // 2, H // 2, W, H)]
    for box, colour in zip(boxes, colours):
        picture.paste(colour, box)
    return picture


def hexes(colours):
    return " ".join("%02x%02x%02x%02x" % c for c in colours)


# The inverse of each EXIF orientation's turn: the picture stored so that
# turning it by the tag shows the upright one (Pillow's exif_transpose checks).
STORE = {
    1: None,
    2: Image.Transpose.FLIP_LEFT_RIGHT,
    3: Image.Transpose.ROTATE_180,
    4: Image.Transpose.FLIP_TOP_BOTTOM,
    5: Image.Transpose.TRANSPOSE,
    6: Image.Transpose.ROTATE_90,
    7: Image.Transpose.TRANSVERSE,
    8: Image.Transpose.ROTATE_270,
}


def main(folder):
    os.makedirs(folder, exist_ok=True)
    manifest = []
    bad = []

    def add(name, tolerance, colours, width=W, height=H):
        manifest.append("%s %d %d %d %s" % (name, width, height, tolerance, hexes(colours)))

    def path(name):
        return os.path.join(folder, name)

    opaque = quadrant_picture(QUADRANTS)
    translucent_colours = [c[:3] + (a,) for c, a in zip(QUADRANTS, ALPHAS)]
    translucent = quadrant_picture(translucent_colours)
    grey_levels = [0, 96, 160, 255]
    grey_colours = [(g, g, g, 255) for g in grey_levels]
    grey = quadrant_picture(grey_colours).convert("L")

    # PNG by Pillow: RGBA, RGB, grey, grey + alpha, palette with tRNS, 16-bit grey.
    translucent.save(path("rgba8.png"))
    add("rgba8.png", 0, translucent_colours)
    opaque.convert("RGB").save(path("rgb8.png"))
    add("rgb8.png", 0, QUADRANTS)
    grey.save(path("grey8.png"))
    add("grey8.png", 0, grey_colours)
    grey_alpha_colours = [(g, g, g, a) for g, a in zip(grey_levels, ALPHAS)]
    quadrant_picture(grey_alpha_colours).convert("LA").save(path("grey_alpha.png"))
    add("grey_alpha.png", 0, grey_alpha_colours)
    # Four palette entries, one a quadrant, their alphas in a tRNS chunk.
    palette = Image.new("P", (W, H))
    palette.putpalette([v for c in QUADRANTS for v in c[:3]])
    for index, box in enumerate([(0, 0, W // 2, H // 2), (W // 2, 0, W, H // 2), (0, H // 2, W // 2, H),
                                 (W // 2, H // 2, W, H)]):
        palette.paste(index, box)
    palette.save(path("palette_trns.png"), transparency=bytes(ALPHAS))
    add("palette_trns.png", 0, translucent_colours)
    grey.convert("I").point(lambda v: v * 257).convert("I;16").save(path("grey16.png"))
    add("grey16.png", 0, grey_colours)
    # PNG with its orientation in an eXIf chunk.
    exif = Image.Exif()
    exif[0x0112] = 6
    opaque.convert("RGB").transpose(STORE[6]).save(path("exif6.png"), exif=exif.tobytes())
    add("exif6.png", 0, QUADRANTS)

    # PNG by ImageMagick: 16 bits a channel with alpha, interlaced (Adam7).
    translucent.save(path("source.png"))
    subprocess.run(["convert", path("source.png"), "-depth", "16", "png64:" + path("rgba16.png")], check=True)
    add("rgba16.png", 0, translucent_colours)
    subprocess.run(["convert", path("source.png"), "-interlace", "PNG", "png32:" + path("interlaced.png")], check=True)
    add("interlaced.png", 0, translucent_colours)

    # JPEG by Pillow: baseline, progressive, grey, and every EXIF orientation.
    rgb = opaque.convert("RGB")
    rgb.save(path("baseline.jpg"), quality=95)
    add("baseline.jpg", 40, QUADRANTS)
    rgb.save(path("progressive.jpg"), quality=95, progressive=True)
    add("progressive.jpg", 40, QUADRANTS)
    grey.save(path("grey.jpg"), quality=95)
    add("grey.jpg", 24, grey_colours)
    for orientation, turn in STORE.items():
        stored = rgb if turn is None else rgb.transpose(turn)
        exif = Image.Exif()
        exif[0x0112] = orientation
        name = "orient%d.jpg" % orientation
        stored.save(path(name), quality=95, exif=exif.tobytes())
        check = ImageOps.exif_transpose(Image.open(path(name)))
        assert check.size == (W, H), (name, check.size)
        add(name, 40, QUADRANTS)

    # JPEG by ImageMagick: CMYK (Adobe, inverted), a file named like an SGI one.
    subprocess.run(["convert", path("source.png"), "-alpha", "off", "-colorspace", "CMYK", "-quality", "95",
                    "jpg:" + path("cmyk.jpg")], check=True)
    add("cmyk.jpg", 48, QUADRANTS)
    subprocess.run(["convert", path("source.png"), "-alpha", "off", "-quality", "95", "jpg:" + path("named_like.rgb")],
                   check=True)
    add("named_like.rgb", 40, QUADRANTS)

    # WebP by cwebp: lossy, lossless with alpha; by Pillow: with EXIF orientation.
    subprocess.run(["cwebp", "-quiet", "-q", "95", path("source.png"), "-o", path("lossy.webp")], check=True)
    add("lossy.webp", 48, translucent_colours)
    subprocess.run(["cwebp", "-quiet", "-lossless", "-exact", path("source.png"), "-o", path("lossless.webp")],
                   check=True)
    add("lossless.webp", 0, translucent_colours)
    exif = Image.Exif()
    exif[0x0112] = 8
    translucent.transpose(STORE[8]).save(path("exif8.webp"), lossless=True, exact=True, exif=exif.tobytes())
    add("exif8.webp", 0, translucent_colours)
    os.remove(path("source.png"))

    # Wider than the largest texture (16384 without a GL context): scaled down
    # to it, its aspect kept (40 * 16384 / 20000 = 32.8 rows).
    wide = Image.new("RGB", (20000, 40))
    for box, colour in zip([(0, 0, 10000, 20), (10000, 0, 20000, 20), (0, 20, 10000, 40), (10000, 20, 20000, 40)],
                           QUADRANTS):
        wide.paste(colour[:3], box)
    wide.save(path("wide.png"))
    manifest.append("wide.png 16384 33 8 %s" % hexes(QUADRANTS))

    # Bad files: cut short, damaged in the middle, and size bombs.
    for name in ["rgba8.png", "baseline.jpg", "lossy.webp"]:
        data = open(path(name), "rb").read()
        stem, ext = os.path.splitext(name)
        open(path("cut_" + stem + ext), "wb").write(data[: len(data) // 2])
        bad.append("cut_" + stem + ext)
    data = bytearray(open(path("rgba8.png"), "rb").read())
    data[len(data) // 2] ^= 0xFF  # the IDAT's CRC no longer matches
    open(path("damaged.png"), "wb").write(bytes(data))
    bad.append("damaged.png")
    open(path("header_only.jpg"), "wb").write(b"\xff\xd8\xff\xe0" + b"\x00" * 4)
    bad.append("header_only.jpg")
    open(path("riff_only.webp"), "wb").write(b"RIFF\x10\x00\x00\x00WEBPVP8 ")
    bad.append("riff_only.webp")

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    # 60000 x 60000 RGBA declared by a file of a few dozen bytes.
    ihdr = struct.pack(">IIBBBBB", 60000, 60000, 8, 6, 0, 0, 0)
    idat = zlib.compress(b"\x00" * 64)
    open(path("bomb.png"), "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", idat) +
                                       chunk(b"IEND", b""))
    bad.append("bomb.png")
    jpeg = bytearray(open(path("baseline.jpg"), "rb").read())
    sof = next(i for i in range(len(jpeg) - 1) if jpeg[i] == 0xFF and jpeg[i + 1] in (0xC0, 0xC2))
    jpeg[sof + 5:sof + 9] = struct.pack(">HH", 60000, 60000)
    open(path("bomb.jpg"), "wb").write(bytes(jpeg))
    bad.append("bomb.jpg")
    # A lossless WebP header of 16384 x 16384 (1 GB decoded).
    bits = (16383) | (16383 << 14) | (1 << 28)
    vp8l = b"\x2f" + struct.pack("<I", bits) + b"\x00" * 8
    open(path("bomb.webp"), "wb").write(b"RIFF" + struct.pack("<I", 4 + 8 + len(vp8l)) + b"WEBP" + b"VP8L" +
                                        struct.pack("<I", len(vp8l)) + vp8l)
    bad.append("bomb.webp")

    with open(path("manifest.txt"), "w") as out:
        out.write("\n".join(manifest) + "\n")
    with open(path("bad.txt"), "w") as out:
        out.write("\n".join(bad) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
