#!/usr/bin/env python3
"""Writes the ground folder under and around the demo's course.

  demo_ground.py DEMO_H OUT

The ground is the demo's own world in its own units (16 to a metre, y down): 96 x 96 cells
of 1024 units (64 m) from cell (-48, -48), so that the course's ring (COURSE_INNER to
COURSE_OUTER about the origin, read from demo.h) lies on the meadow cells at the middle, and
the forest, which keeps well away from the map's edge, has room. South-east of the course,
before the car at the start and to its right, a lake with its shore, the title's motorway on a
bridge across it and a suspension bridge across it; between the lake and the course's
south-east side a pond, which the race's camera sees over the course's outer wall in the first
second; south, ahead of the car at the start and by the lake's west shore, a small town with
bare ground beyond it for its stadium; two kilometres south, far beyond the race's fog, a second
lake with two island towns and the bridges that join them to each other and to the shores, for
the city's expressways, their interchange and a tunnel, and west of it a third with a long
island town reached by a slip road at grade; far north-west the meadow cell of the race's
field gate, which the race rewrites to a gravel yard (a kind of its own) once the car moves
off; west, from about 80 m off the course's outer wall
to the map's edge, a stretch of sea, the one water that reaches the map's edge and so the one
the ground's water takes for the sea; north a forest; meadow elsewhere. The
folder's files: terrain.txt, pages.bin, palettes.bin, map.u16,
kinds.bin, align.txt, relief.bin, landuse.txt, look/look.txt, city.txt and city_plan.txt (the
build then bakes the city's design beside them with qv_city_bake), and the tile pack of the
modern mode's tiles, pack.texture/ (tools/demo_tile_pack.py).
The texture page, palettes and quads are those of tools/ground_fixture.py.
"""
import math
import os
import re
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_tile_pack  # noqa: E402
import ground_fixture  # noqa: E402

(MEADOW, WATER, TOWN, BARE, BRIDGE, TOWERS, SPAN, HEAD_WEST, HEAD_EAST, SHORE_SPAN, SHORE_WEST,
 SHORE_EAST, GRAVEL) = range(1, 14)
WIDTH, HEIGHT = 96, 96
ORIGIN_X, ORIGIN_Z = -48, -48
CELL = 1024
# The demo's units: its car, 70 units long, is a car of 4.4 m.
METRES_PER_UNIT = 1.0 / 16.0
# Heights in the demo's units, y down: the course and the meadow at 0, the lake 16 lower.
WATER_DEPTH = 16
WALL_TOP = -48
# The title's motorway: 24 m wide, along the row of lake cells BRIDGE_ROW (z 4096 to 5120, some
# 300 m before the car at the start), its deck at the meadow's height.
MOTORWAY_WIDTH = 24
BRIDGE_ROW = 52
# The bridges of the island towns (below): decks 16 m wide, 6 m over the water between
# ramps of 20 m.
SPAN_WIDTH = 16
SPAN_RISE = 6
SPAN_RAMP = 20


def metres(value):
    return value * 16


TERRAIN = """# The demo's world: a lake, a town, a forest and bare ground about its course
grid %d %d
cell %d
origin %d %d
units %.4f
""" % (WIDTH, HEIGHT, CELL, ORIGIN_X, ORIGIN_Z, METRES_PER_UNIT) + ground_fixture.PAGE_LINES + """ground_look look
relief relief.bin
"""

LOOK = """# The demo's ground look: its meadow a little drier than the title's green
colour meadow.scrub 0.32 0.36 0.18
"""

# The town's cells hold its houses and blocks: on each a commercial block and a row of
# flats across the north side of the cell's wall, two houses in their gardens south of it and
# a tree between them. The meadow is open country and is no kind of the city's, so the city
# is designed over the town and the bare ground alone. The flats on the bare ground cover
# each cell whole, so that together they make one set piece of 6 ha, which the plan turns
# into a stadium; the title's motorway on its bridge across the lake's far side, and a
# suspension bridge along the lake's middle, its west half.
TOWN_BUILDINGS = [
    "b 2 0.5 -256 -256 160 120 1 0 0.6 0.6 0.6 0",
    "b 1 0.7 256 -256 160 96 1 0 0.72 0.68 0.62 0",
    "b 0 0.3 -256 288 56 44 1 0 0.8 0.7 0.6 0",
    "b 0 0.6 256 288 56 44 0 1 0.82 0.72 0.58 0",
    "t 0 320 1",
]
CITY_HEAD = """version 1
units 0.0625
cell %d
ground_res 16
style 0 house 3 1 2 1 2
style 1 residential 3.2 3 6 4 8
style 2 commercial 4.5 2 4 3 5
style 3 block 3.5 4 8 6 10
""" % CELL


def city_text(rows):
    """city.txt: the town's kind, the bare ground's flats, the motorway's bridge, the island
    towns' towers and their bridges' heads (the long island's by its shore), each with its
    count of cells on the map."""
    half = CELL // 2
    kinds = [
        "kind %d cells %%d base 0\n" % TOWN + "\n".join(TOWN_BUILDINGS) + "\n",
        "kind %d cells %%d base 0\nb 1 0.5 400 400 48 36 1 0 0.7 0.7 0.7 0\nb 3 0.5 0 0 %d %d 1 0 0.5 0.5 0.5 240\n"
        % (BARE, half, half),
        "kind %d cells %%d base 0 bridge\ndeck %d %d 0 0 %d 0 0\n" % (BRIDGE, MOTORWAY_WIDTH, -half, half),
        "kind %d cells %%d base 0\nb 3 0.5 0 0 %d %d 1 0 0.45 0.45 0.5 640\n" % (TOWERS, half - 32, half - 32),
        head_text(HEAD_WEST, -1),
        head_text(HEAD_EAST, 1),
        head_text(SHORE_WEST, -1, -CELL // 2 + metres(STRIP_SHORE_OFFSET)),
        head_text(SHORE_EAST, 1, -CELL // 2 + metres(STRIP_SHORE_OFFSET)),
    ]
    numbers = (TOWN, BARE, BRIDGE, TOWERS, HEAD_WEST, HEAD_EAST, SHORE_WEST, SHORE_EAST)
    return CITY_HEAD + "".join(text % count_kind(rows, kind) for text, kind in zip(kinds, numbers)) + "end\n"


def head_text(kind, side, z=0):
    """A town cell at one end of a bridge: its town's buildings, and the bridge's deck over the
    next cell on the given side (-1 west, 1 east), ramps up from either bank and level between,
    along the line z units from the cell's middle."""
    # The deck meets the ground a metre into the head, so that its foot stands on the town.
    near, far = side * (CELL // 2 - metres(1)), side * 3 * CELL // 2
    ramp = side * metres(SPAN_RAMP)
    rise = -metres(SPAN_RISE)
    pieces = (((near, 0), (near + ramp, rise)), ((near + ramp, rise), (far - ramp, rise)), ((far - ramp, rise), (far, 0)))
    lines = ["kind %d cells %%d base 0 bridge" % kind] + TOWN_BUILDINGS
    lines += ["deck %d %d %d %d %d %d %d" % (SPAN_WIDTH, x0, z, y0, x1, z, y1) for (x0, y0), (x1, y1) in pieces]
    return "\n".join(lines) + "\n"


def defined(text, name):
    found = re.search(r"#define\s+" + name + r"\s+(-?\d+)", text)
    if not found:
        raise SystemExit("demo.h: no #define " + name)
    return int(found.group(1))


def cell_centre(column, row):
    return ((column + ORIGIN_X) * CELL + CELL // 2, (row + ORIGIN_Z) * CELL + CELL // 2)


# The lake south-east of the course (its centre and half axes: from 100 m past the course's
# middle to 400 m, within the race's fog band, and 600 m across from 170 m east of it), the
# pond between them (64 m by 128 m, from 64 m to 192 m south of the course's middle, its west
# shore 64 m east of it), the town south of the course by the lake's west shore, the bare
# ground south of the town and the forest north, as rectangles of columns and rows. The car
# sets off southward on the course's east side, so the lake's west shore and its bridges lie
# before it, to its right, the pond a little nearer between its heading and the lake, and the
# town straight ahead under the horizon.
LAKE = (metres(470), metres(250), metres(300), metres(150))
POND = (metres(96), metres(128), metres(32), metres(64))
TOWN_BOX = (45, 50, 52, 57)
BARE_BOX = (45, 49, 58, 60)
FOREST_BOX = (42, 56, 34, 43)
# Two kilometres south of the course, far beyond the race's fog band, where the town's edge
# field keeps the city whole, a lake with two island towns side by side, joined to each other
# and to the shores by the title's bridges, which face each other across each island: on the
# long one the expressway between its bridges runs straight across it at grade, met by its
# streets at an interchange; the short one is walled across by a row of towers, so that its
# expressway can only pass under them, in a tunnel between cuts.
ISLAND_LAKE_BOX = (56, 80, 76, 85)
OPEN_TOWN_BOX = (58, 69, 78, 83)
TOWER_TOWN_BOX = (71, 78, 78, 83)
TOWER_COLUMNS = (74, 75)
ISLAND_BRIDGE_ROW = 80
ISLAND_BRIDGE_COLUMNS = (57, 70, 79)
# West of it a third lake with a long island town, its bridges landing on either end 14 m from
# its north shore: the expressway between them runs along that shore, where no interchange
# finds ground for its slip roads on the water's side, so the island is reached by a slip road
# at grade that turns off the expressway into its streets.
STRIP_LAKE_BOX = (42, 57, 86, 93)
STRIP_TOWN_BOX = (44, 55, 88, 91)
STRIP_BRIDGE_ROW = 88
STRIP_BRIDGE_COLUMNS = (43, 56)
STRIP_SHORE_OFFSET = 14
# West of the course a stretch of sea eight cells (512 m) across, from the map's west edge to
# about 80 m off the course's outer wall, which the race's camera sees ahead of the car on the
# course's west side: the ground's water takes a body that reaches the map's edge for the sea.
SEA_BOX = (0, 45, 44, 51)


def in_water(body, column, row):
    x, z = cell_centre(column, row)
    return ((x - body[0]) / body[2]) ** 2 + ((z - body[1]) / body[3]) ** 2 <= 1.0


def inside(box, column, row):
    return box[0] <= column <= box[1] and box[2] <= row <= box[3]


def in_town(column, row):
    return inside(TOWN_BOX, column, row)


def in_bare(column, row):
    return inside(BARE_BOX, column, row)


def strip_lake_kind(column, row):
    """The kind of a cell of the lake with the long island town and its bridges, or 0 off it."""
    if not inside(STRIP_LAKE_BOX, column, row):
        return 0
    if row == STRIP_BRIDGE_ROW:
        if column in STRIP_BRIDGE_COLUMNS:
            return SHORE_SPAN
        if column - 1 == STRIP_BRIDGE_COLUMNS[0]:
            return SHORE_WEST
        if column + 1 == STRIP_BRIDGE_COLUMNS[1]:
            return SHORE_EAST
    return TOWN if inside(STRIP_TOWN_BOX, column, row) else WATER


def island_lake_kind(column, row):
    """The kind of a cell of the lake with the two island towns and their bridges, or 0 off it:
    a bridge over the water of its cell, which its town cell at one end, its head, holds as
    the city's deck."""
    if not inside(ISLAND_LAKE_BOX, column, row):
        return 0
    if row == ISLAND_BRIDGE_ROW:
        if column in ISLAND_BRIDGE_COLUMNS:
            return SPAN
        if column - 1 in ISLAND_BRIDGE_COLUMNS[:1]:
            return HEAD_WEST
        if column + 1 in ISLAND_BRIDGE_COLUMNS[1:]:
            return HEAD_EAST
    if inside(TOWER_TOWN_BOX, column, row):
        return TOWERS if TOWER_COLUMNS[0] <= column <= TOWER_COLUMNS[1] else TOWN
    return TOWN if inside(OPEN_TOWN_BOX, column, row) else WATER


def near_course(column, row, outer):
    """Whether the ring's outer wall, with a verge of a quarter cell beyond it, reaches into
    the cell."""
    x0, z0 = (column + ORIGIN_X) * CELL, (row + ORIGIN_Z) * CELL
    x, z = min(max(0, x0), x0 + CELL), min(max(0, z0), z0 + CELL)
    return math.hypot(x, z) <= outer + CELL // 4


def course_map(outer):
    """Kinds row by row; the course's cells are meadow."""
    rows = []
    for row in range(HEIGHT):
        kinds = []
        for column in range(WIDTH):
            if near_course(column, row, outer):
                kinds.append(MEADOW)
            elif in_water(LAKE, column, row):
                kinds.append(BRIDGE if row == BRIDGE_ROW else WATER)
            elif in_water(POND, column, row):
                kinds.append(WATER)
            elif inside(SEA_BOX, column, row):
                kinds.append(WATER)
            elif in_town(column, row):
                kinds.append(TOWN)
            elif in_bare(column, row):
                kinds.append(BARE)
            elif island_lake_kind(column, row):
                kinds.append(island_lake_kind(column, row))
            elif strip_lake_kind(column, row):
                kinds.append(strip_lake_kind(column, row))
            else:
                kinds.append(MEADOW)
        rows.append(kinds)
    return rows


def town_kind():
    half, wall = CELL // 2, CELL // 8
    vertices = [(-half, 0, -half), (half, 0, -half), (-half, 0, half), (half, 0, half),
                (-wall, 0, 0), (wall, 0, 0), (-wall, WALL_TOP, 0), (wall, WALL_TOP, 0)]
    grey = [136, 8, 248, 8, 136, 120, 248, 120]
    return vertices, [ground_fixture.quad((0, 1, 2, 3), grey), ground_fixture.quad((4, 5, 6, 7), grey)]


def bridge_kind():
    """The lake's water in two halves and the motorway's deck across them from west to east:
    a deck that lies on the water as the water's own quads do, so that the ground takes its
    height and cover from it."""
    half, deck = CELL // 2, metres(MOTORWAY_WIDTH) // 2
    water = [8, 136, 120, 136, 8, 248, 120, 248]
    grey = [136, 8, 248, 8, 136, 120, 248, 120]
    vertices = [(-half, WATER_DEPTH, -half), (half, WATER_DEPTH, -half), (-half, WATER_DEPTH, 0),
                (half, WATER_DEPTH, 0), (-half, WATER_DEPTH, half), (half, WATER_DEPTH, half),
                (-half, 0, -deck), (half, 0, -deck), (-half, 0, deck), (half, 0, deck)]
    return vertices, [ground_fixture.quad((0, 1, 2, 3), water, 0x40), ground_fixture.quad((2, 3, 4, 5), water, 0x40),
                      ground_fixture.quad((6, 7, 8, 9), grey)]


def span_kind(z=0):
    """Water under a bridge's deck from west to east, along the line z units from the cell's
    middle: ramps up from either bank and the deck between them."""
    half, deck, rise = CELL // 2, metres(SPAN_WIDTH) // 2, -metres(SPAN_RISE)
    ramp = half - metres(SPAN_RAMP)
    water = [8, 136, 120, 136, 8, 248, 120, 248]
    grey = [136, 8, 248, 8, 136, 120, 248, 120]
    # The water in four strips, more of the cell's faces than the deck's, so that the cell is
    # the lake's.
    vertices, quads = [], []
    for strip in range(4):
        z0, z1 = -half + strip * half // 2, -half + (strip + 1) * half // 2
        vertices += [(-half, WATER_DEPTH, z0), (half, WATER_DEPTH, z0), (-half, WATER_DEPTH, z1), (half, WATER_DEPTH, z1)]
        quads.append(ground_fixture.quad((4 * strip, 4 * strip + 1, 4 * strip + 2, 4 * strip + 3), water, 0x40))
    for (x0, y0), (x1, y1) in (((-half, 0), (-ramp, rise)), ((-ramp, rise), (ramp, rise)), ((ramp, rise), (half, 0))):
        first = len(vertices)
        vertices += [(x0, y0, z - deck), (x1, y1, z - deck), (x0, y0, z + deck), (x1, y1, z + deck)]
        quads.append(ground_fixture.quad((first, first + 1, first + 2, first + 3), grey))
    return vertices, quads


def kinds():
    half = CELL // 2
    return ground_fixture.kinds_bin([
        ground_fixture.flat_kind(0, [8, 8, 120, 8, 8, 120, 120, 120], half=half),
        ground_fixture.flat_kind(WATER_DEPTH, [8, 136, 120, 136, 8, 248, 120, 248], flags=0x40, half=half),
        town_kind(),
        ground_fixture.flat_kind(0, [136, 136, 248, 136, 136, 248, 248, 248], half=half),
        bridge_kind(),
        ground_fixture.flat_kind(0, [136, 136, 248, 136, 136, 248, 248, 248], half=half),
        span_kind(),
        town_kind(),
        town_kind(),
        span_kind(-CELL // 2 + metres(STRIP_SHORE_OFFSET)),
        town_kind(),
        town_kind(),
        # The gravel yard the race opens its field gate onto: no kind of the map's, only of
        # the race's, which rewrites its gate's cell to it.
        ground_fixture.flat_kind(0, [136, 136, 248, 136, 136, 248, 248, 248], half=half),
    ])


def map_words(rows):
    words = [kind for row in rows for kind in row]
    return struct.pack("<%dH" % len(words), *words)


def relief(rows):
    """A low hill on a meadow cell north of the course, at 32 nodes a cell so that the ground's 8,
    16 or 32 nodes a cell divide it; the forest over the north and the bare ground south of the
    town as land the relief covers, the rest left as the map has it; one detail cell on the
    course."""
    side, scale = 32, 10
    hill = [44 * WIDTH + 47]
    raised = [int(40 * math.sin(math.pi * s / side) * math.sin(math.pi * t / side))
              for s in range(side + 1) for t in range(side + 1)]
    out = bytearray(b"QVRELIEF" + struct.pack("<6I", 3, WIDTH, HEIGHT, side, len(hill), scale))
    out += struct.pack("<%dI" % len(hill), *hill)
    out += struct.pack("<%dh" % len(raised), *raised)
    land = bytes(255 if inside(FOREST_BOX, c, r) or inside(BARE_BOX, c, r) else 0
                 for r in range(HEIGHT) for c in range(WIDTH))
    forest = bytes(255 if inside(FOREST_BOX, c, r) else 0 for r in range(HEIGHT) for c in range(WIDTH))
    hills = bytes(128 if inside(FOREST_BOX, c, r) else 0 for r in range(HEIGHT) for c in range(WIDTH))
    for tag, layer in ((b"LAND", land), (b"FRST", forest), (b"HILL", hills)):
        out += tag + struct.pack("<II", WIDTH, HEIGHT) + layer
    detail = [48 * WIDTH + 48]
    blocks = [0] * (65 * 65)
    out += b"DETL" + struct.pack("<III", 64, len(detail), 100) + struct.pack("<%dI" % len(detail), *detail)
    out += struct.pack("<%dh" % len(blocks), *blocks)
    return bytes(out)


def sea_shore():
    """The sea's outline in the land use: its cells' box, out to the map's edge."""
    x0, z0 = (SEA_BOX[0] + ORIGIN_X) * CELL, (SEA_BOX[2] + ORIGIN_Z) * CELL
    x1, z1 = (SEA_BOX[1] + 1 + ORIGIN_X) * CELL, (SEA_BOX[3] + 1 + ORIGIN_Z) * CELL
    return [(x0, z0), (x1, z0), (x1, z1), (x0, z1)]


def polygon(points):
    return " ".join("%d %d" % p for p in points)


def land_use(points, middle):
    """The course as a road along its middle through the race's own ring of points, the town,
    the lake, the pond and the sea as polygons, a site cleared for the stands beside the
    course."""
    ring = [(int(middle * math.cos(2 * math.pi * i / points)), int(middle * math.sin(2 * math.pi * i / points)))
            for i in range(points + 1)]
    def corners(box):
        return [cell_centre(box[0], box[2]), cell_centre(box[1], box[2]), cell_centre(box[1], box[3]),
                cell_centre(box[0], box[3])]
    def shore(body):
        return [(int(body[0] + 0.9 * body[2] * math.cos(2 * math.pi * i / 12)),
                 int(body[1] + 0.9 * body[3] * math.sin(2 * math.pi * i / 12))) for i in range(12)]
    lines = [
        "# The demo's land use, written by tools/demo_ground.py",
        "road 15 " + polygon(ring),
        "town " + polygon(corners(TOWN_BOX)),
        "town " + polygon(corners(OPEN_TOWN_BOX)),
        "town " + polygon(corners(TOWER_TOWN_BOX)),
        "town " + polygon(corners(STRIP_TOWN_BOX)),
        "water " + polygon(shore(LAKE)),
        "water " + polygon(shore(POND)),
        "water " + polygon(sea_shore()),
        "site 20 %d 0 ground meadow" % (middle + 400),
    ]
    return "\n".join(lines) + "\n"


def count_kind(rows, kind):
    return sum(row.count(kind) for row in rows)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], encoding="utf-8") as header:
        text = header.read()
    # The race's gate cell is meadow on the map, which the race rewrites to the gravel yard.
    if (defined(text, "GATE_SHUT"), defined(text, "GATE_OPEN")) != (MEADOW, GRAVEL):
        raise SystemExit("demo.h: the gate's kinds are not the meadow's and the gravel yard's")
    outer = defined(text, "COURSE_OUTER")
    middle = defined(text, "COURSE_MIDDLE")
    points = defined(text, "COURSE_POINTS")
    rows = course_map(outer)
    gate = defined(text, "GATE_CELL")
    if rows[gate // WIDTH][gate % WIDTH] != MEADOW:
        raise SystemExit("demo.h: the gate's cell is not on the meadow")
    out = argv[2]
    os.makedirs(os.path.join(out, "look"), exist_ok=True)
    files = {
        "terrain.txt": TERRAIN.encode(),
        "align.txt": ground_fixture.ALIGN.encode(),
        "pages.bin": ground_fixture.page_texels(),
        "palettes.bin": ground_fixture.palettes(),
        "map.u16": map_words(rows),
        "kinds.bin": kinds(),
        "relief.bin": relief(rows),
        "landuse.txt": land_use(points, middle).encode(),
        "look/look.txt": LOOK.encode(),
        "city.txt": city_text(rows).encode(),
        "city_plan.txt": ("replace stadium %d\nmotorway %d\nsuspension %d %d %d %d 14\n"
                          % (BARE, MOTORWAY_WIDTH, LAKE[0] - 3 * LAKE[2] // 4, LAKE[1], LAKE[0] + LAKE[2] // 4, LAKE[1])).encode(),
    }
    ground_fixture.write_files(out, files)
    # The modern mode's finer pictures of the tiles' regions, read from the files just written.
    demo_tile_pack.write_pack(out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
