#!/usr/bin/env python3
"""Writes a small ground folder: a coast of water round a meadow with a town block and
bare patches, with its data files, align.txt and a relief file.

  ground_fixture.py OUT

The folder's terrain.txt, pages.bin, palettes.bin, map.u16, kinds.bin, align.txt and
relief.bin are written into OUT (made when missing). The ground is 8 x 6 cells of 1024
units; its kinds are 1 meadow (height 20), 2 water (height 10, the most frequent), 3 a
grey block with one wall (ground at 20, the wall's top at 50) and 4 bare ground (height
30). The relief raises the inner nodes of cell (2, 2) by 5 units, asks to move the town
block's cell (refused), claims all the land as forest and carries two detail cells.
"""
import os
import struct
import sys

GREEN, GREY, BLUE, BROWN = 1, 2, 3, 4
PALETTE_ROW = 16  # as the quads store it; palette_row_base is 16

# The lines of terrain.txt after its grid: the page, its palettes and the cover rules of the
# quads below (the water's quads carry flag 0x40).
PAGE_LINES = """ydown 1
palette_rows 2
palette_row_base 16
palette_vram 0 480
edge_repeat 2
weld_units 0.5
page 5 1
cover_flags 64 64 1
cover_palette 40 41 0
bare_ground 1
shadow_skim 12
canopy_aspect 0.6
"""

TERRAIN = """# A small coast with a town block
grid 8 6
cell 1024
origin 10 -4
units 0.25
""" + PAGE_LINES + """relief relief.bin
"""

ALIGN = """# knots of the meadow's rectangle along u, and of the town's along v
align 5 1 0 0 127 127 u 64 70
align 5 1 0 0 127 127 u 32 40

align 5 1 128 0 255 127 v 20 30
"""

MAP = [
    [2, 2, 2, 2, 2, 2, 2, 2],
    [2, 2, 1, 1, 1, 1, 2, 2],
    [2, 1, 1, 3, 1, 4, 1, 2],
    [2, 1, 1, 1, 4, 4, 1, 2],
    [2, 2, 1, 1, 1, 1, 2, 2],
    [2, 2, 2, 2, 2, 2, 2, 2],
]


def page_texels():
    texels = bytearray(65536)
    for v in range(256):
        for u in range(256):
            texels[v * 256 + u] = [[GREEN, GREY], [BLUE, BROWN]][v >= 128][u >= 128]
    return bytes(texels)


def colour(r, g, b):
    return r | g << 5 | b << 10


def palettes():
    row0 = [0, colour(5, 20, 4), colour(16, 16, 16), colour(3, 8, 20), colour(18, 12, 6)] + [0] * 11
    row1 = [0] + [colour(31, 0, 0)] * 15
    return struct.pack("<32H", *(row0 + row1))


def quad(corners, uv, flags=0, raise_byte=0):
    return struct.pack("<4B8BBBHBB12BBB", *corners, *uv, 5, 1, PALETTE_ROW, ord("<"), flags,
                       *([200, 100, 50] + [10, 20, 30] * 3), raise_byte, 0)


def square(low, high):
    return [low, low, high, low, low, high, high, high]


def flat_kind(y, uv, flags=0, half=512):
    vertices = [(-half, y, -half), (half, y, -half), (-half, y, half), (half, y, half)]
    return vertices, [quad((0, 1, 2, 3), uv, flags)]


def town_kind():
    vertices = [(-512, -20, -512), (512, -20, -512), (-512, -20, 512), (512, -20, 512),
                (-128, -20, 0), (128, -20, 0), (-128, -50, 0), (128, -50, 0)]
    grey = [136, 8, 248, 8, 136, 120, 248, 120]
    # The file's last two quad bytes are the reader's to fill; these are nonsense on purpose.
    return vertices, [quad((0, 1, 2, 3), grey), quad((4, 5, 6, 7), grey, raise_byte=9)]


def kinds():
    return kinds_bin([
        flat_kind(-20, [8, 8, 120, 8, 8, 120, 120, 120]),
        flat_kind(-10, [8, 136, 120, 136, 8, 248, 120, 248], flags=0x40),
        town_kind(),
        flat_kind(-30, [136, 136, 248, 136, 136, 248, 248, 248]),
    ])


def kinds_bin(table):
    """kinds.bin of the kinds, each a list of vertices and a list of quads."""
    out = bytearray(b"TERK" + struct.pack("<II", 1, len(table)))
    for number, (vertices, quads) in enumerate(table):
        out += struct.pack("<IIhh", len(vertices), len(quads), number, -number)
        for v in vertices:
            out += struct.pack("<3h", *v)
        for q in quads:
            out += q
    return bytes(out)


def map_words():
    words = [kind for row in MAP for kind in row]
    words[0] |= 0x200  # high bits ride along unchanged
    return struct.pack("<%dH" % len(words), *words)


def relief():
    width, height, side, scale = 8, 6, 8, 10
    cells = [2 * width + 2, 2 * width + 3]
    raised = [50 if 0 < s < side and 0 < t < side else 0 for s in range(side + 1) for t in range(side + 1)]
    town = [40] * ((side + 1) ** 2)
    out = bytearray(b"QVRELIEF" + struct.pack("<6I", 3, width, height, side, len(cells), scale))
    out += struct.pack("<%dI" % len(cells), *cells)
    out += struct.pack("<%dh" % len(raised), *raised) + struct.pack("<%dh" % len(town), *town)
    for tag, value in ((b"LAND", 255), (b"FRST", 255), (b"HILL", 128)):
        out += tag + struct.pack("<II", width, height) + bytes([value]) * (width * height)
    detail = [1 * width + 1, 1 * width + 2]
    blocks = [50] * (65 * 65)
    blocks[100] = -200
    quiet = [0] * (65 * 65)
    quiet[7] = 300
    out += b"DETL" + struct.pack("<III", 64, len(detail), 100) + struct.pack("<2I", *detail)
    out += struct.pack("<%dh" % len(blocks), *blocks) + struct.pack("<%dh" % len(quiet), *quiet)
    return bytes(out)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    files = {
        "terrain.txt": TERRAIN.encode(),
        "align.txt": ALIGN.encode(),
        "pages.bin": page_texels(),
        "palettes.bin": palettes(),
        "map.u16": map_words(),
        "kinds.bin": kinds(),
        "relief.bin": relief(),
    }
    write_files(out, files)
    return 0


def write_files(out, files):
    """Each file's bytes under its name in OUT."""
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
