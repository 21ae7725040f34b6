#!/usr/bin/env python3
"""Writes the demo title's texture pack: a finer picture of the race's wall texture.

  demo_texture_pack.py DEMO_H WALLS KEY_TOOL FOLDER    FOLDER/manifest.txt and its picture

The race uploads its walls' texture (WALLS, the disc's WALLS.TEX: "QVTX", its width and
height, then its 15-bit texels row by row) into video memory at WALL_X, WALL_Y of DEMO_H. A
texture pack names each picture by the key the program's scene capture gives the upload of the
texels it replaces, with the palette's key (none for direct colour: 0) and the texel depth;
KEY_TOOL (qv_upload_key) makes that upload through the program's own capture and prints its key.
The picture is the texture at twice its texels, each keeping the title's colour with a fine
grain of its own, as the ground's tile pack does (tools/demo_tile_pack.py).
"""
import os
import re
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_tile_pack  # noqa: E402

HEADER = struct.Struct("<4sHH")
DIRECT_COLOUR_DEPTH = 15
# The grain's salt, apart from the tile pack's regions'.
SALT = 101


def define(text, name):
    found = re.search(r"#define\s+%s\s+(\d+)" % name, text)
    if not found:
        raise SystemExit("the demo's header defines no " + name)
    return int(found.group(1))


def texels(path, side):
    with open(path, "rb") as f:
        data = f.read()
    magic, width, height = HEADER.unpack_from(data, 0)
    if magic != b"QVTX" or width != side or height != side or len(data) < HEADER.size + 2 * side * side:
        raise SystemExit(path + ": not a wall texture of %d texels square" % side)
    return struct.unpack_from("<%dH" % (side * side), data, HEADER.size)


def picture(words, side):
    """RGBA rows at the tile pack's multiple: each texel's colour with the grain over it."""
    multiple = demo_tile_pack.MULTIPLE
    rows = []
    for y in range(side * multiple):
        row = bytearray()
        for x in range(side * multiple):
            word = words[(y // multiple) * side + x // multiple]
            colour = [demo_tile_pack.level(word >> shift & 31) for shift in (0, 5, 10)]
            shift = demo_tile_pack.grain(x, y, SALT)
            row += bytes(min(255, max(0, value + shift)) for value in colour)
            row.append(255)
        rows.append(bytes(row))
    return rows


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    demo_h, walls, key_tool, out = argv[1:]
    with open(demo_h, encoding="utf-8") as f:
        header = f.read()
    side, x, y = define(header, "WALL_TEXELS"), define(header, "WALL_X"), define(header, "WALL_Y")
    words = texels(walls, side)
    key = subprocess.run([key_tool, walls, str(HEADER.size), str(x), str(y), str(side), str(side)], check=True,
                         capture_output=True, text=True).stdout.strip()
    name = "walls.png"
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, name), "wb") as f:
        f.write(demo_tile_pack.png(side * demo_tile_pack.MULTIPLE, side * demo_tile_pack.MULTIPLE,
                                   picture(words, side)))
    with open(os.path.join(out, "manifest.txt"), "w", encoding="utf-8") as f:
        f.write("# the demo race's wall texture at %dx, written by tools/demo_texture_pack.py\n"
                % demo_tile_pack.MULTIPLE)
        f.write("tex %s %016x %d %s\n" % (key, 0, DIRECT_COLOUR_DEPTH, name))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
