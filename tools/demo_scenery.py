#!/usr/bin/env python3
"""Writes the demo stage's scenery and its ground's structures.

  demo_scenery.py DEMO_H STAGE    STAGE/scenery/grandstand/, STAGE/ground/structures/

Beside the course, south of it, a grandstand facing the course's middle: a scenery model
package (a glTF of stepped boxes, in metres) whose lines are appended to STAGE/stage.txt.
Under the course, the stage's own ground, which the host's world rests the race's car on: a
package of the course's stretches as the race lays them at the title's ground level, standing
in for the title's ground, its material cut away wholly: the stage's scenery is drawn after the
title's course, so a surface drawn there would cover the console's road and the walls' feet.
Over the course, six of its stretches past the start line (clear of the start gantry that
stands over the line, whose posts it would cut under the beam), a footbridge on two piers,
its deck over the race's camera (which would pass over it and look down on it over the car):
the ground folder's structures (structures.txt, its material library and the bridge's glTF).
Everything is made here from boxes; sizes are in metres, the demo's units 16 to a metre.
"""
import json
import math
import os
import re
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_ground  # noqa: E402

UNITS_PER_METRE = 16
# The course's point the footbridge crosses at: the start gantry stands over point 0. A stretch
# is under 6 m, and the race's camera follows the car from behind: at point 6 the deck stays
# over 20 m from the camera at the start and for the race's first second, so that it covers
# none of the sky over the horizon there.
BRIDGE_POINT = 6
# Metres between the race's camera and the footbridge's deck: low enough over it that the
# deck stays under the sky the race's picture shows at the start.
DECK_CLEARANCE = 0.625
# The course's ground beyond each wall, in the demo's units (4 m): the race's car, its middle
# kept 24 units off the walls' ring, reaches about 40 units from its middle with its corners.
COURSE_VERGE = 64


def defined(text, name):
    found = re.search(r"#define\s+" + name + r"\s+(-?\d+)", text)
    if not found:
        raise SystemExit("demo.h: no #define " + name)
    return int(found.group(1))


def box_triangles(x0, y0, z0, x1, y1, z1):
    """The six faces of a box as triangles wound outward (y up), each with its normal."""
    corners = [(x, y, z) for x in (x0, x1) for y in (y0, y1) for z in (z0, z1)]
    faces = [
        ((0, 1, 3, 2), (-1, 0, 0)),
        ((4, 6, 7, 5), (1, 0, 0)),
        ((0, 4, 5, 1), (0, -1, 0)),
        ((2, 3, 7, 6), (0, 1, 0)),
        ((0, 2, 6, 4), (0, 0, -1)),
        ((1, 5, 7, 3), (0, 0, 1)),
    ]
    out = []
    for (a, b, c, d), normal in faces:
        for i in (a, b, c, a, c, d):
            out.append((corners[i], normal))
    return out


def write_gltf(folder, name, boxes, colour, material, vertices=None, alpha=1.0):
    """One mesh of the boxes (or of the given triangles' corners, each with its normal) under
    one node, positions and normals in one buffer; a material of an alpha below 1 is cut away
    below half."""
    if vertices is None:
        vertices = [v for box in boxes for v in box_triangles(*box)]
    data = b"".join(struct.pack("<3f", *p) for p, _ in vertices)
    data += b"".join(struct.pack("<3f", *n) for _, n in vertices)
    count = len(vertices)
    low = [min(p[k] for p, _ in vertices) for k in range(3)]
    high = [max(p[k] for p, _ in vertices) for k in range(3)]
    gltf = {
        "asset": {"version": "2.0", "generator": "tools/demo_scenery.py"},
        "buffers": [{"uri": name + ".bin", "byteLength": len(data)}],
        "bufferViews": [
            {"buffer": 0, "byteOffset": 0, "byteLength": count * 12},
            {"buffer": 0, "byteOffset": count * 12, "byteLength": count * 12},
        ],
        "accessors": [
            {"bufferView": 0, "componentType": 5126, "count": count, "type": "VEC3", "min": low, "max": high},
            {"bufferView": 1, "componentType": 5126, "count": count, "type": "VEC3"},
        ],
        "materials": [{"name": material, "pbrMetallicRoughness": {"baseColorFactor": colour + [alpha]}}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1}, "material": 0}]}],
        "nodes": [{"mesh": 0, "name": name}],
        "scenes": [{"nodes": [0]}],
        "scene": 0,
    }
    if alpha < 1.0:
        gltf["materials"][0].update({"alphaMode": "MASK", "alphaCutoff": 0.5})
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name + ".bin"), "wb") as out:
        out.write(data)
    with open(os.path.join(folder, name + ".gltf"), "w", encoding="utf-8") as out:
        json.dump(gltf, out, indent=1)


def grandstand_boxes():
    """Five rows of seats stepping up and back from the front at z 0, a back wall and a roof,
    40 m wide."""
    boxes = []
    for row in range(5):
        boxes.append((-20, 0, row * 2.0, 20, 1.0 + row * 1.0, row * 2.0 + 2.0))
    boxes.append((-20, 0, 10, 20, 8, 10.6))
    boxes.append((-20, 8, -1, 20, 8.4, 10.6))
    return boxes


def bridge_boxes(span, deck):
    """A deck `deck` m over the ground across the course, 3 m wide, on two piers."""
    half = span / 2
    return [
        (-half, deck, -1.5, half, deck + 0.6, 1.5),
        (-half, 0, -1.5, -half + 1.2, deck, 1.5),
        (half - 1.2, 0, -1.5, half, deck, 1.5),
    ]


def ring_point(point, points, radius):
    """The course's point at that radius as the race has it (course.c's ringX and ringZ over
    the disc's ring of cosines and sines in 1/4096), in metres."""
    angle = 2 * math.pi * (point % points) / points
    x = round(4096 * math.cos(angle)) * radius >> 12
    z = round(4096 * math.sin(angle)) * radius >> 12
    return x / UNITS_PER_METRE, z / UNITS_PER_METRE


def course_triangles(inner, outer, points):
    """Each stretch of the course as two triangles at its level, wound to face up in the world
    (y down): its road from wall to wall as the race lays it, and a verge of COURSE_VERGE beyond
    each wall, where the car's wheels reach as it turns off a wall it rubs (the race keeps the
    car's middle clear of the walls' ring, not its corners clear of their chords)."""
    up = (0.0, -1.0, 0.0)
    inner, outer = inner - COURSE_VERGE, outer + COURSE_VERGE
    out = []
    for i in range(points):
        a, b = ring_point(i, points, inner), ring_point(i, points, outer)
        c, d = ring_point(i + 1, points, inner), ring_point(i + 1, points, outer)
        for x, z in (a, c, b, b, c, d):
            out.append(((x, 0.0, z), up))
    return out


def png_bytes(width, height, rgba):
    rows = b"".join(b"\0" + bytes(rgba) * width for _ in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def scenery_lines(outer):
    """The grandstand 10 m south of the course's outer edge, turned half a turn about x so
    that the model's up is the world's (y down) and its back lies away from the course."""
    z = -(outer + 10 * UNITS_PER_METRE)
    return [
        "# The grandstand beside the course (tools/demo_scenery.py).",
        "scenery scenery/grandstand",
        "scenery_name grandstand",
        "scenery_at 0 0 %d" % z,
        "scenery_axes 1 0 0 0 -1 0 0 0 -1",
        "scenery_units_per_metre %d" % UNITS_PER_METRE,
        "scenery_replaces none",
        "# The course and its verges as the stage's ground (tools/demo_scenery.py): it stands in",
        "# for the title's ground (scenery_replaces's default), and the car rests on it.",
        "scenery scenery/course_ground",
        "scenery_name course_ground",
        "scenery_at 0 0 0",
        "scenery_units_per_metre %d" % UNITS_PER_METRE,
    ]


def write_structures(ground, middle, width, points, camera):
    """The footbridge over the course six stretches past its start line, across the x axis as
    placements turn, standing on the course's cell, its deck over the race's camera (`camera`
    units up), which would otherwise pass over it and look down on it over the car."""
    folder = os.path.join(ground, "structures")
    library = os.path.join(folder, "library")
    os.makedirs(library, exist_ok=True)
    with open(os.path.join(library, "concrete.png"), "wb") as out:
        out.write(png_bytes(4, 4, [168, 164, 156, 255]))
    with open(os.path.join(library, "library.txt"), "w", encoding="utf-8") as out:
        out.write("# The footbridge's one material.\nside 4\nmaterial concrete 4 concrete.png concrete.png\n")
    # Where the course's middle meets the race's sixth point after the start, the course
    # runs that much off the z axis: the span crosses it along x with 4 m over each wall.
    angle = 2 * math.pi * BRIDGE_POINT / points
    x, z = round(middle * math.cos(angle)), round(middle * math.sin(angle))
    span = (width / math.cos(angle) + 2 * 4 * UNITS_PER_METRE) / UNITS_PER_METRE
    deck = camera / UNITS_PER_METRE + DECK_CLEARANCE
    write_gltf(os.path.join(folder, "models", "footbridge"), "model", bridge_boxes(span, deck), [0.66, 0.64, 0.61],
               "concrete")
    # The ground's cell (64 m, from cell -48) under the bridge: the course's own meadow.
    column, row = x // 1024 + 48, z // 1024 + 48
    reach = round(span / 2 * UNITS_PER_METRE)
    with open(os.path.join(folder, "structures.txt"), "w", encoding="utf-8") as out:
        out.write("# A footbridge over the demo's course (tools/demo_scenery.py).\n")
        out.write("metres_per_unit %.4f\n" % (1.0 / UNITS_PER_METRE))
        out.write("library library\n")
        out.write("model footbridge models/footbridge\n")
        out.write("place footbridge %d %d 0 0 0 box %d %d %d %d cells %d,%d,1\n"
                  % (x, z, x - reach, z - 48, x + reach, z + 48, column, row))
        # A second one a quarter turn about, on the town's first cell by the course: it stands
        # in for the title's wall across that cell, which the town's other cells keep.
        column, row = demo_ground.TOWN_BOX[0], (demo_ground.TOWN_BOX[2] + demo_ground.TOWN_BOX[3]) // 2
        x, z = demo_ground.cell_centre(column, row)
        wall = demo_ground.CELL // 8
        out.write("place footbridge %d %d 0 1 0 box %d %d %d %d cells %d,%d,%d\n"
                  % (x, z, x - 2 * wall, z - wall, x + 2 * wall, z + wall, column, row, demo_ground.TOWN))


def main(argv):
    if len(argv) != 3:
        raise SystemExit(__doc__)
    with open(argv[1], encoding="utf-8") as source:
        demo = source.read()
    stage = argv[2]
    inner, middle, outer, points = (defined(demo, name)
                                    for name in ("COURSE_INNER", "COURSE_MIDDLE", "COURSE_OUTER", "COURSE_POINTS"))
    write_gltf(os.path.join(stage, "scenery", "grandstand"), "grandstand", grandstand_boxes(), [0.55, 0.18, 0.16],
               "stand")
    write_gltf(os.path.join(stage, "scenery", "course_ground"), "course_ground", [], [0.38, 0.38, 0.38], "road",
               course_triangles(inner, outer, points), alpha=0.0)
    with open(os.path.join(stage, "stage.txt"), "a", encoding="utf-8") as out:
        out.write("\n".join(scenery_lines(outer)) + "\n")
    # The race's camera (its near view's, the one it starts in), in scene.c beside the header.
    with open(os.path.join(os.path.dirname(argv[1]), "scene.c"), encoding="utf-8") as source:
        camera = defined(source.read(), "CAMERA_HEIGHT")
    write_structures(os.path.join(stage, "ground"), middle, outer - inner, points, camera)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
