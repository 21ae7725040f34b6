#!/usr/bin/env python3
"""Writes a second ground folder for the demo's course, unlike the one the build writes.

  lap_ground.py DEMO_H OUT

The ground is smaller and finer than tools/demo_ground.py's: 56 x 56 cells of 512 units from
cell (-28, -28), its meadow 4 units (a quarter metre) below the course's level (the demo's y is
down) and its water 8 below it. The cells the course's ring reaches, with a verge of a quarter cell beyond its outer
wall, are meadow; round them lies a ring of water four cells wide, so that the race runs
with water beside the course all the way round; meadow again beyond it. The course's radii
are read from demo.h. The folder's files: terrain.txt, pages.bin, palettes.bin, map.u16,
kinds.bin and align.txt, the page, palettes and quads those of tools/ground_fixture.py.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_ground  # noqa: E402
import ground_fixture  # noqa: E402

MEADOW, WATER = 1, 2
WIDTH = HEIGHT = 56
ORIGIN = -28
CELL = 512
MEADOW_LEVEL = 4
WATER_LEVEL = 8
WATER_CELLS = 4

TERRAIN = """# A second ground for the demo's course: smaller cells, a meadow a quarter metre under the course, water round the course
grid %d %d
cell %d
origin %d %d
units %.4f
""" % (WIDTH, HEIGHT, CELL, ORIGIN, ORIGIN, demo_ground.METRES_PER_UNIT) + ground_fixture.PAGE_LINES


def nearest(column, row):
    """The distance from the course's centre to the cell's nearest point."""
    x0, z0 = (column + ORIGIN) * CELL, (row + ORIGIN) * CELL
    x, z = min(max(0, x0), x0 + CELL), min(max(0, z0), z0 + CELL)
    return math.hypot(x, z)


def course_map(outer):
    verge = outer + CELL // 4
    rows = []
    for row in range(HEIGHT):
        kinds = []
        for column in range(WIDTH):
            distance = nearest(column, row)
            kinds.append(WATER if verge < distance <= verge + WATER_CELLS * CELL else MEADOW)
        rows.append(kinds)
    return rows


def kinds():
    half = CELL // 2
    return ground_fixture.kinds_bin([
        ground_fixture.flat_kind(MEADOW_LEVEL, [8, 8, 120, 8, 8, 120, 120, 120], half=half),
        ground_fixture.flat_kind(WATER_LEVEL, [8, 136, 120, 136, 8, 248, 120, 248], flags=0x40, half=half),
    ])


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], encoding="utf-8") as header:
        outer = demo_ground.defined(header.read(), "COURSE_OUTER")
    out = argv[2]
    os.makedirs(out, exist_ok=True)
    rows = course_map(outer)
    ground_fixture.write_files(out, {
        "terrain.txt": TERRAIN.encode(),
        "align.txt": ground_fixture.ALIGN.encode(),
        "pages.bin": ground_fixture.page_texels(),
        "palettes.bin": ground_fixture.palettes(),
        "map.u16": demo_ground.map_words(rows),
        "kinds.bin": kinds(),
    })
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
