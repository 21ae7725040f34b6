#!/usr/bin/env python3
"""Writes the demo title's model registry and its model packages.

  demo_models.py SCENE_C OUT STAGE
                                OUT/registry.txt and, each with its aircraft.txt and its glTF
                                model, OUT/car/ and, in the race's stage folder, STAGE/gantry/
                                and STAGE/board.model

Each model's key is the one the demo's title module gives it: the FNV-1a hash of its corner
table as the demo keeps it in memory (corners of three little-endian 16-bit values), read from
the demo's own source so that both always agree. The car's package is a box of the car's size,
in metres, painted green (the console's car is red), so that a picture shows whether the
console's car or the model was drawn, with its wheels inside it (nodes of their own, which the
world rests it on the ground by); an exhaust at its back burns a short orange flame and
leaves a trail of smoke puffs; two headlamps on its front light the road ahead, measured by a
beam table of the package's own (headlamp.txt). The start gantry's package holds its posts and beam, pale grey,
and the node Board under the beam's middle: its registry entry hangs the timing board there,
at the station the demo's world numbers 0, drawn from the board's package, a yellow box of the
board's size, its face a picture of the package's own (board.png: the board's yellow with a
fine grain inside a dark frame), which the program makes into a block texture; its package
is shipped packed, as board.model (tools/modelpack), which the host reads in place of the
folder the registry names. The gantry and its board stand in the race's stage, so their packages are kept in
its folder: the host fetches a stage folder's packages ahead, as the race begins, and the gantry
is its model from the race's first frame.
"""
import base64
import importlib.machinery
import importlib.util
import json
import os
import re
import shutil
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import demo_tile_pack  # noqa: E402


def modelpack():
    """tools/modelpack, the packer of a package folder into the archive that stands for it."""
    loader = importlib.machinery.SourceFileLoader("modelpack", os.path.join(HERE, "modelpack"))
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader("modelpack", loader))
    loader.exec_module(module)
    return module

# The demo's world units in a metre: its car, 70 units long, is a car of 4.4 m.
UNITS_PER_METRE = 16


def corners_of(text, scene_c, name, count):
    """The demo's table NAME[COUNT][3] as COUNT (x, y, z) tuples."""
    found = re.search(name + r"\[%d\]\[3\]\s*=\s*\{(.*?)\};" % count, text, re.S)
    if not found:
        raise SystemExit("%s: no %s[%d][3] table" % (scene_c, name, count))
    numbers = [int(n) for n in re.findall(r"-?\d+", found.group(1))]
    if len(numbers) != 3 * count:
        raise SystemExit("%s: %s holds %d numbers, not %d" % (scene_c, name, len(numbers), 3 * count))
    return [tuple(numbers[i:i + 3]) for i in range(0, 3 * count, 3)]


def model_key(corners):
    data = b"".join(struct.pack("<3h", *c) for c in corners)
    key = 0xCBF29CE484222325
    for byte in data:
        key = ((key ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return key


def model_point(p):
    """A point of the title's axes (x right, y down) in the model's (their negatives), in metres."""
    return [0.0 - p[0] / UNITS_PER_METRE, 0.0 - p[1] / UNITS_PER_METRE, p[2] / UNITS_PER_METRE + 0.0]


def box_extent(corners, about=(0, 0, 0)):
    """The model-space corners (low, high) of the box over the corners' extent, less a point."""
    ends = [model_point([c[i] - about[i] for i in range(3)]) for c in corners]
    return [min(e[i] for e in ends) for i in range(3)], [max(e[i] for e in ends) for i in range(3)]


def box_faces(lo, hi, positions, normals, indices):
    """The six faces of the box from lo to hi, each with its own four corners."""
    for axis in range(3):
        for side in (0, 1):
            normal = [0.0, 0.0, 0.0]
            normal[axis] = 1.0 if side else -1.0
            u, v = (axis + 1) % 3, (axis + 2) % 3
            base = len(positions)
            for a, b in ((0, 0), (1, 0), (1, 1), (0, 1)):
                p = [0.0, 0.0, 0.0]
                p[axis] = hi[axis] if side else lo[axis]
                p[u] = hi[u] if a else lo[u]
                p[v] = hi[v] if b else lo[v]
                positions.append(p)
                normals.append(normal)
            # Counter-clockwise seen from outside.
            quad = [0, 1, 2, 0, 2, 3] if side else [0, 2, 1, 0, 3, 2]
            indices += [base + i for i in quad]


def boxes_gltf(boxes, colour, mesh_node, more_nodes=(), parts=(), picture=None):
    """A model of the boxes (pairs of model-space corners) as one mesh in one colour, on a node
    of that name, with the further nodes (name, translation) beside it and the parts (name,
    boxes), each a mesh of its own in the same colour on a node of its name. With a picture (a
    PNG file's name in the package) its colour is the picture's, laid once over each face."""
    meshes = [(mesh_node, boxes)] + list(parts)
    data = b""
    views, accessors, primitives = [], [], []
    for _, mesh_boxes in meshes:
        positions, normals, indices = [], [], []
        for lo, hi in mesh_boxes:
            box_faces(lo, hi, positions, normals, indices)
        # Each face's four corners take the picture's corners in box_faces' order.
        corners = [(0.0, 1.0), (1.0, 1.0), (1.0, 0.0), (0.0, 0.0)] * (len(positions) // 4)
        first = len(views)
        chunks = [b"".join(struct.pack("<3f", *p) for p in positions),
                  b"".join(struct.pack("<3f", *n) for n in normals),
                  b"".join(struct.pack("<H", i) for i in indices)]
        if picture:
            chunks.append(b"".join(struct.pack("<2f", *c) for c in corners))
        for chunk in chunks:
            views.append({"buffer": 0, "byteOffset": len(data), "byteLength": len(chunk)})
            data += chunk
            # Each view starts on a word.
            data += b"\0" * (-len(data) % 4)
        accessors += [
            {"bufferView": first, "componentType": 5126, "count": len(positions), "type": "VEC3",
             "min": [min(p[i] for p in positions) for i in range(3)],
             "max": [max(p[i] for p in positions) for i in range(3)]},
            {"bufferView": first + 1, "componentType": 5126, "count": len(normals), "type": "VEC3"},
            {"bufferView": first + 2, "componentType": 5123, "count": len(indices), "type": "SCALAR"},
        ]
        attributes = {"POSITION": first, "NORMAL": first + 1}
        if picture:
            accessors.append({"bufferView": first + 3, "componentType": 5126, "count": len(corners), "type": "VEC2"})
            attributes["TEXCOORD_0"] = first + 3
        primitives.append({"primitives": [{"attributes": attributes, "indices": first + 2, "material": 0}]})
    nodes = [{"name": mesh_node, "mesh": 0}] + [{"name": n, "translation": t} for n, t in more_nodes]
    nodes += [{"name": name, "mesh": 1 + i} for i, (name, _) in enumerate(parts)]
    doc = {
        "asset": {"version": "2.0", "generator": "demo_models.py"},
        "scene": 0,
        "scenes": [{"nodes": list(range(len(nodes)))}],
        "nodes": nodes,
        "meshes": primitives,
        "materials": [{"name": "Paint", "pbrMetallicRoughness": {"baseColorFactor": colour + [1.0],
                                                                 "metallicFactor": 0.0, "roughnessFactor": 0.8}}],
        "buffers": [{"uri": "data:application/octet-stream;base64," + base64.b64encode(data).decode("ascii"),
                     "byteLength": len(data)}],
        "bufferViews": views,
        "accessors": accessors,
    }
    if picture:
        doc["materials"][0]["pbrMetallicRoughness"]["baseColorFactor"] = [1.0, 1.0, 1.0, 1.0]
        doc["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] = {"index": 0}
        doc["textures"] = [{"source": 0}]
        doc["images"] = [{"uri": picture, "mimeType": "image/png"}]
    return json.dumps(doc, indent=1) + "\n"


def wheel_parts(car):
    """The car's wheels, on which the world rests it on the ground it draws: boxes a quarter of
    the car's height tall inside its body's box, standing on its underside, a unit in from
    its sides; the front two under its front (z its front), the rear one across its back."""
    low = [min(c[i] for c in car) for i in range(3)]
    high = [max(c[i] for c in car) for i in range(3)]
    top = high[1] - (high[1] - low[1]) // 4
    length = high[2] - low[2]
    front = (high[2] - length // 4, high[2] - length // 8)
    rear = (low[2] + length // 8, low[2] + length // 4)
    def box(x0, x1, z0, z1):
        return box_extent([(x, y, z) for x in (x0, x1) for y in (top, high[1]) for z in (z0, z1)])
    middle = (low[0] + high[0]) // 2
    return [
        ("WheelFrontLeft", [box(low[0] + 1, middle - 4, *front)]),
        ("WheelFrontRight", [box(middle + 4, high[0] - 1, *front)]),
        ("WheelRear", [box(low[0] + 1, high[0] - 1, *rear)]),
    ]


# The car's headlamps' measured beam, a file of its package.
HEADLAMP_TABLE = "headlamp.txt"


def headlamp_lines(car):
    """The car's two headlamps, on its body's front a third of its width either side of its
    middle and 0.3 m up, facing ahead and a little down onto the road: 200 candelas each at
    their beam's middle while the lamps' control is on, which it rests at."""
    front = max(c[2] for c in car) / UNITS_PER_METRE
    apart = (max(c[0] for c in car) - min(c[0] for c in car)) / UNITS_PER_METRE / 3
    lines = "control lamps 0 1 rest 1\n"
    for side, x in (("left", apart), ("right", -apart)):
        lines += ("lamp headlamp_%s node Body at %.4f 0.3 %.4f axis 0 -0.1 1 up 0 1 0 size 0.2 0.1 table %s "
                  "colour 1 0.95 0.85 reach 40 by lamps 0:0 1:200\n" % (side, x, front, HEADLAMP_TABLE))
    return lines


def headlamp_table():
    """The beam: brightest straight ahead, a wide flat spread either side and little above
    the lamp's axis, in shares of its candelas at each horizontal (h) and vertical (v) angle."""
    across = [-60, -40, -20, 0, 20, 40, 60]
    spread = [0.05, 0.25, 0.7, 1.0, 0.7, 0.25, 0.05]
    rows = [(-30, 0.2), (-15, 0.6), (0, 1.0), (15, 0.3), (30, 0.05)]
    text = "# The demo car's headlamp: shares of its candelas by angle, written by tools/demo_models.py\n"
    text += "h " + " ".join(str(a) for a in across) + "\n"
    for angle, share in rows:
        text += "v %d " % angle + " ".join("%.3f" % (share * s) for s in spread) + "\n"
    return text


# The timing board's yellow, linear shares.
BOARD_COLOUR = [0.95, 0.8, 0.1]
# The timing board's face, a picture of its package.
BOARD_PICTURE = "board.png"
BOARD_SIDES = (32, 16)
# Its frame, texels wide, and the grain's salt.
BOARD_FRAME = 2
BOARD_SALT = 211


def srgb_level(linear):
    """A linear share as an 8-bit sRGB level."""
    encoded = linear * 12.92 if linear <= 0.0031308 else 1.055 * linear ** (1 / 2.4) - 0.055
    return max(0, min(255, round(encoded * 255)))


def board_picture(colour):
    """The board's face: its colour (linear shares) with a fine grain, inside a frame a fifth
    as bright, as PNG bytes."""
    width, height = BOARD_SIDES
    face = [srgb_level(c) for c in colour]
    frame = [srgb_level(c / 5) for c in colour]
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            edge = min(x, y, width - 1 - x, height - 1 - y) < BOARD_FRAME
            shift = demo_tile_pack.grain(x, y, BOARD_SALT)
            row += bytes(min(255, max(0, level + shift)) for level in (frame if edge else face))
            row.append(255)
        rows.append(bytes(row))
    return demo_tile_pack.png(width, height, rows)


def write_bytes(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path + ".part", "wb") as out:
        out.write(data)
    os.replace(path + ".part", path)


def write(path, text):
    write_bytes(path, text.encode("utf-8"))


def package(out, folder, name, gltf, lines=""):
    write(os.path.join(out, folder, folder + ".gltf"), gltf)
    write(os.path.join(out, folder, "aircraft.txt"),
          "version 1\nname %s\ngltf %s.gltf\nunits_per_metre %d\n%s" % (name, folder, UNITS_PER_METRE, lines))


def held(stage, out, folder):
    """The stage's package FOLDER as the registry in OUT names it."""
    return os.path.relpath(os.path.join(stage, folder), out).replace(os.sep, "/")


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8") as source:
        text = source.read()
    car = corners_of(text, argv[1], "carCorners", 8)
    gantry = corners_of(text, argv[1], "gantryCorners", 24)
    board = corners_of(text, argv[1], "boardCorners", 8)
    out, stage = argv[2], argv[3]
    # The car's exhaust at the middle of its back: a flame of 0.6 m and a trail of smoke puffs
    # behind it, both opening with the car's speed as its registry entry binds it (a quarter
    # open standing, wide open at 20 m/s).
    back = min(c[2] for c in car) / UNITS_PER_METRE
    package(out, "car", "The demo's car",
            boxes_gltf([box_extent(car)], [0.1, 0.9, 0.1], "Body", parts=wheel_parts(car)),
            "control exhaust 0 1 rest 1\n"
            "motor exhaust 0 0.3 %.4f 0.1 axis 0 0 -1 by exhaust flame 0.6 1 0.45 0.1 "
            "puffs 0.5 0.3 0.6 1.0 2.0 1.5 0.5 0.5 0.6\n" % back + headlamp_lines(car))
    write(os.path.join(out, "car", HEADLAMP_TABLE), headlamp_table())
    # The board hangs with its middle at the node, which stands where the console draws the
    # board's middle on the gantry.
    middle = [(min(c[i] for c in board) + max(c[i] for c in board)) / 2 for i in range(3)]
    package(stage, "gantry", "The demo's start gantry",
            boxes_gltf([box_extent(gantry[i:i + 8]) for i in range(0, 24, 8)], [0.8, 0.8, 0.82], "Frame",
                       [("Board", model_point(middle))]))
    package(stage, "board", "The demo's timing board",
            boxes_gltf([box_extent(board, middle)], BOARD_COLOUR, "Board", picture=BOARD_PICTURE))
    write_bytes(os.path.join(stage, "board", BOARD_PICTURE), board_picture(BOARD_COLOUR))
    # The board's package ships as its archive, which stands for the folder the registry names.
    board_folder = os.path.join(stage, "board")
    modelpack().pack(board_folder, board_folder + ".model")
    shutil.rmtree(board_folder)
    write(os.path.join(out, "registry.txt"),
          "# The demo title's objects, each keyed by its model's corners: its car, its start gantry\n"
          "# and the timing board hung under the gantry's beam.\n"
          "axes -x -y +z\n"
          "model car key=%016X\n"
          "package modern car\n"
          "bind exhaust speed_mps 0:0.25 20:1\n"
          "model gantry key=%016X\n"
          "package modern %s\n"
          "station 0 Board board\n"
          "model board key=%016X\n"
          "package modern %s\n" % (model_key(car), model_key(gantry), held(stage, out, "gantry"), model_key(board),
                                     held(stage, out, "board")))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
