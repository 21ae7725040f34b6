#!/usr/bin/env python3
"""Makes peer files with other tools' encoders for the image and archive tests.

  image_fixtures.py png OUT      PNGs of every colour type and filter, each with OUT/NAME.rgba
  image_fixtures.py zlib OUT     OUT/payload.bin and its zlib streams OUT/level0.z .. level9.z
  image_fixtures.py zip OUT      archives written by Python's zipfile and by the zip tool
  image_fixtures.py check PNG RGBA   decodes PNG with zlib alone, writes its RGBA bytes
"""
import os
import random
import struct
import subprocess
import sys
import zipfile
import zlib

CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def predictor(kind, a, b, c):
    return (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]


def filter_rows(raw, width, height, bpp, kinds):
    out = bytearray()
    stride = width * bpp
    for y in range(height):
        kind = kinds[y % len(kinds)]
        row = raw[y * stride:(y + 1) * stride]
        above = raw[(y - 1) * stride:y * stride] if y else bytes(stride)
        out.append(kind)
        for i in range(stride):
            a = row[i - bpp] if i >= bpp else 0
            b = above[i]
            c = above[i - bpp] if i >= bpp else 0
            out.append((row[i] - predictor(kind, a, b, c)) & 0xFF)
    return bytes(out)


def png_bytes(width, height, colour, raw, kinds, level=6, plte=b"", trns=b"", idat_pieces=1):
    data = zlib.compress(filter_rows(raw, width, height, CHANNELS[colour], kinds), level)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0))
    if plte:
        out += chunk(b"PLTE", plte)
    if trns:
        out += chunk(b"tRNS", trns)
    step = max(1, (len(data) + idat_pieces - 1) // idat_pieces)
    for at in range(0, len(data), step):
        out += chunk(b"IDAT", data[at:at + step])
        out += chunk(b"tEXt", b"Comment\x00between the image data")
    return out + chunk(b"IEND", b"")


def expected_rgba(width, height, colour, raw, plte, trns):
    out = bytearray()
    for i in range(width * height):
        if colour == 0:
            g = raw[i]
            alpha = 0 if len(trns) >= 2 and trns[1] == g else 255
            out += bytes((g, g, g, alpha))
        elif colour == 2:
            r, g, b = raw[3 * i:3 * i + 3]
            key = len(trns) >= 6 and (trns[1], trns[3], trns[5]) == (r, g, b)
            out += bytes((r, g, b, 0 if key else 255))
        elif colour == 3:
            k = raw[i]
            out += plte[3 * k:3 * k + 3] + bytes((trns[k] if k < len(trns) else 255,))
        elif colour == 4:
            g, a = raw[2 * i:2 * i + 2]
            out += bytes((g, g, g, a))
        else:
            out += raw[4 * i:4 * i + 4]
    return bytes(out)


def make_pngs(folder):
    rng = random.Random(1951)
    width, height = 23, 17
    for colour, bpp in CHANNELS.items():
        # Smooth gradients with noise give every filter something to predict.
        raw = bytes(((x * 7 + y * 13 + c * 50) + rng.randrange(6)) & 0xFF if colour != 3 else
                    (x + 3 * y) % 37
                    for y in range(height) for x in range(width) for c in range(bpp))
        plte = bytes(rng.randrange(256) for _ in range(37 * 3)) if colour == 3 else b""
        trns = b""
        if colour == 3:
            trns = bytes(rng.randrange(256) for _ in range(20))   # shorter than the palette
        elif colour == 0:
            trns = bytes((0, raw[5]))
        elif colour == 2:
            trns = bytes((0, raw[3], 0, raw[4], 0, raw[5]))
        expected = expected_rgba(width, height, colour, raw, plte, trns)
        for name, kinds in (("f0", [0]), ("f1", [1]), ("f2", [2]), ("f3", [3]), ("f4", [4]),
                            ("mixed", [0, 1, 2, 3, 4])):
            stem = os.path.join(folder, "c%d_%s" % (colour, name))
            with open(stem + ".png", "wb") as f:
                f.write(png_bytes(width, height, colour, raw, kinds, 9, plte, trns, idat_pieces=3))
            with open(stem + ".rgba", "wb") as f:
                f.write(expected)


def payload():
    rng = random.Random(1950)
    words = [b"quill", b"ore", b"race", b"track", b"lap", b"\x00\x01\x02", b"sky", b"sun"]
    text = b" ".join(rng.choice(words) for _ in range(30000))
    noise = bytes(rng.randrange(256) for _ in range(40000))
    runs = b"".join(bytes((rng.randrange(256),)) * rng.randrange(1, 600) for _ in range(300))
    return text + noise + runs


def make_zlib(folder):
    data = payload()
    with open(os.path.join(folder, "payload.bin"), "wb") as f:
        f.write(data)
    for level in range(10):
        with open(os.path.join(folder, "level%d.z" % level), "wb") as f:
            f.write(zlib.compress(data, level))


def make_zip(folder):
    members = {
        "readme.txt": b"a stage folder packed into one archive\n" * 20,
        "ground/terrain.txt": b"terrain 1\nunits 0.2\n" * 50,
        "ground/pages.bin": payload()[:70000],
        "empty.txt": b"",
        "sky/deep/sun.bin": bytes(range(256)) * 40,
    }
    src = os.path.join(folder, "src")
    for name, data in members.items():
        path = os.path.join(src, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    for name, method in (("py_stored.zip", zipfile.ZIP_STORED), ("py_deflated.zip", zipfile.ZIP_DEFLATED)):
        with zipfile.ZipFile(os.path.join(folder, name), "w", method) as z:
            for member, data in members.items():
                z.writestr(member, data)
    for name, flag in (("tool_stored.zip", "-0"), ("tool_deflated.zip", "-9")):
        target = os.path.abspath(os.path.join(folder, name))
        subprocess.run(["zip", "-q", "-r", "-X", flag, target, "."], cwd=src, check=True)


def check_png(path, out):
    """Decodes with zlib and the PNG rules alone: CRCs, Adler-32 and filters."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("not a PNG")
    at, idat, header = 8, b"", None
    while True:
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind = data[at + 4:at + 8]
        body = data[at + 8:at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            sys.exit("bad CRC in " + kind.decode())
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        at += 12 + length
    width, height, depth, colour = header[:4]
    bpp = CHANNELS[colour]
    rows = zlib.decompress(idat)
    stride = width * bpp
    if depth != 8 or len(rows) != height * (stride + 1):
        sys.exit("wrong size")
    raw = bytearray()
    for y in range(height):
        kind = rows[y * (stride + 1)]
        line = rows[y * (stride + 1) + 1:(y + 1) * (stride + 1)]
        above = raw[(y - 1) * stride:y * stride] if y else bytes(stride)
        start = len(raw)
        for i in range(stride):
            a = raw[start + i - bpp] if i >= bpp else 0
            c = above[i - bpp] if i >= bpp else 0
            raw.append((line[i] + predictor(kind, a, above[i], c)) & 0xFF)
    with open(out, "wb") as f:
        f.write(expected_rgba(width, height, colour, bytes(raw), b"", b""))



def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    command, target = argv[1], argv[2]
    if command == "check":
        check_png(target, argv[3])
        return
    os.makedirs(target, exist_ok=True)
    if command == "png":
        make_pngs(target)
    elif command == "zlib":
        make_zlib(target)
    elif command == "zip":
        make_zip(target)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
