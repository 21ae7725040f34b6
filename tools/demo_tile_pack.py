#!/usr/bin/env python3
"""Writes the tile pack of the demo's ground: finer pictures of its tile set's texture regions.

  demo_tile_pack.py GROUND    GROUND/pack.texture/ from GROUND's kinds.bin, pages.bin, palettes.bin

The modern mode draws the ground's cells with the title's own tiles (their quads in kinds.bin,
their texels in pages.bin through palettes.bin); this pack gives each region those quads sample
a picture at twice the title's texels, with an apron of APRON title texels round it: a folder
holding pack.txt ("tilepack 1", the apron, one "region PAGE PAGE_Y PALETTE U0 V0 U1 V1 FILE" line
a region) and one PNG a region. Each picture keeps the title's colour of every texel and adds a
fine grain of its own, a few levels lighter or darker by pixel, so that the pack's regions read
as the title's ground with more detail; the grain is made here from a hash of the pixel's place.
"""
import os
import struct
import sys
import zlib

# The pack's multiple of the title's texels, and its apron in title texels.
MULTIPLE = 2
APRON = 2
# The grain's reach, in levels either way of the title's colour.
GRAIN = 10
# kinds.bin: its head, each kind's head, a vertex and a quad (tools/ground_fixture.py).
KINDS_HEAD, KIND_HEAD, VERTEX = struct.Struct("<4sII"), struct.Struct("<IIhh"), 6
QUAD = struct.Struct("<4B8BBBHBB12BBB")
# Where the quads' palette rows start in palettes.bin (terrain.txt's palette_row_base).
PALETTE_ROW_BASE = 16


def regions(kinds):
    """The regions of the tile set, as the tile set lists them: each quad's page, page row,
    palette row and the bounds of its four texel corners, once each, in the quads' order."""
    magic, _, count = KINDS_HEAD.unpack_from(kinds, 0)
    if magic != b"TERK":
        raise SystemExit("kinds.bin: not a kinds file")
    at = KINDS_HEAD.size
    found = []
    for _ in range(count):
        vertices, quads, _, _ = KIND_HEAD.unpack_from(kinds, at)
        at += KIND_HEAD.size + vertices * VERTEX
        for _ in range(quads):
            fields = QUAD.unpack_from(kinds, at)
            at += QUAD.size
            uv = fields[4:12]
            us, vs = uv[0::2], uv[1::2]
            region = (fields[12], fields[13], fields[14], min(us), min(vs), max(us), max(vs))
            if region not in found:
                found.append(region)
    return found


def level(five):
    """A 5-bit channel at 8 bits, as the tile set widens the title's colours."""
    return five << 3


def texel_colour(page, palettes, palette_row, u, v):
    """The title's colour of a texel of the 8-bit page through its palette row."""
    row = palette_row - PALETTE_ROW_BASE
    word = struct.unpack_from("<H", palettes, (row * 16 + page[v * 256 + u]) * 2)[0]
    return [level(word & 31), level(word >> 5 & 31), level(word >> 10 & 31)]


def grain(x, y, salt):
    """A level in -GRAIN..GRAIN from a hash of the pixel's place."""
    h = (x * 73856093 ^ y * 19349663 ^ salt * 83492791) & 0xFFFFFFFF
    h = (h ^ h >> 13) * 1274126177 & 0xFFFFFFFF
    return (h >> 8) % (2 * GRAIN + 1) - GRAIN


def picture(region, page, palettes, salt):
    """The region's RGBA rows at MULTIPLE with its apron: each title texel (held at the region's
    edge in the apron) with the grain over it."""
    _, _, palette_row, u0, v0, u1, v1 = region
    across = (u1 - u0 + 1 + 2 * APRON) * MULTIPLE
    down = (v1 - v0 + 1 + 2 * APRON) * MULTIPLE
    rows = []
    for y in range(down):
        v = min(max(v0 + y // MULTIPLE - APRON, v0), v1)
        row = bytearray()
        for x in range(across):
            u = min(max(u0 + x // MULTIPLE - APRON, u0), u1)
            shift = grain(x, y, salt)
            row += bytes(min(255, max(0, value + shift)) for value in texel_colour(page, palettes, palette_row, u, v))
            row.append(255)
        rows.append(bytes(row))
    return across, down, rows


def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write_pack(ground):
    """GROUND/pack.texture/: pack.txt and a picture of each region of GROUND's tile set."""
    def read(name):
        with open(os.path.join(ground, name), "rb") as f:
            return f.read()

    kinds, page, palettes = read("kinds.bin"), read("pages.bin"), read("palettes.bin")
    out = os.path.join(ground, "pack.texture")
    os.makedirs(out, exist_ok=True)
    lines = ["tilepack 1", "# the demo ground's regions at %dx, written by tools/demo_tile_pack.py" % MULTIPLE,
             "apron %d" % APRON]
    for number, region in enumerate(regions(kinds)):
        name = "region%d.png" % number
        width, height, rows = picture(region, page, palettes, number)
        with open(os.path.join(out, name), "wb") as f:
            f.write(png(width, height, rows))
        lines.append("region %s %s" % (" ".join(str(value) for value in region), name))
    with open(os.path.join(out, "pack.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    write_pack(argv[1])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
