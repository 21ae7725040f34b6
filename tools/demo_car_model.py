#!/usr/bin/env python3
"""Writes the demo title's model registry and its car's model package.

  demo_car_model.py SCENE_C OUT    OUT/registry.txt, OUT/car/aircraft.txt and OUT/car/car.gltf

The car's key is the one the demo's title module gives its car: the FNV-1a hash of the
model's corner table as the demo keeps it in memory (eight corners of three little-endian
16-bit values), read from the demo's own source so that both always agree. The package's
model is a box of the car's size, in metres, painted green (the console's car is red), so
that a picture shows whether the console's car or the model was drawn; an exhaust at its back
burns a short orange flame and leaves a trail of smoke puffs.
"""
import base64
import json
import os
import re
import struct
import sys

# The demo's world units in a metre: its car, 70 units long, is a car of 4.4 m.
UNITS_PER_METRE = 16


def corners_of(scene_c):
    """The demo's carCorners table as eight (x, y, z) tuples."""
    with open(scene_c, encoding="utf-8") as source:
        text = source.read()
    found = re.search(r"carCorners\[8\]\[3\]\s*=\s*\{(.*?)\};", text, re.S)
    if not found:
        raise SystemExit(scene_c + ": no carCorners[8][3] table")
    numbers = [int(n) for n in re.findall(r"-?\d+", found.group(1))]
    if len(numbers) != 24:
        raise SystemExit(scene_c + ": carCorners holds %d numbers, not 24" % len(numbers))
    return [tuple(numbers[i:i + 3]) for i in range(0, 24, 3)]


def model_key(corners):
    data = b"".join(struct.pack("<3h", *c) for c in corners)
    key = 0xCBF29CE484222325
    for byte in data:
        key = ((key ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return key


def box_gltf(corners):
    """A box over the corners' extent, in the model's axes (the title's x and y turned over,
    so y is up and the car's front along +z), each face with its own four corners."""
    low = [min(c[i] for c in corners) for i in range(3)]
    high = [max(c[i] for c in corners) for i in range(3)]
    # The title's x right and y down: the model's x and y are their negatives.
    lo = [-high[0] / UNITS_PER_METRE, -high[1] / UNITS_PER_METRE, low[2] / UNITS_PER_METRE]
    hi = [-low[0] / UNITS_PER_METRE, -low[1] / UNITS_PER_METRE, high[2] / UNITS_PER_METRE]
    positions, normals, indices = [], [], []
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
    data = b"".join(struct.pack("<3f", *p) for p in positions)
    data += b"".join(struct.pack("<3f", *n) for n in normals)
    data += b"".join(struct.pack("<H", i) for i in indices)
    vertex_bytes = 12 * len(positions)
    doc = {
        "asset": {"version": "2.0", "generator": "demo_car_model.py"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": "Body", "mesh": 0}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1}, "indices": 2, "material": 0}]}],
        "materials": [{"name": "Paint", "pbrMetallicRoughness": {"baseColorFactor": [0.1, 0.9, 0.1, 1.0],
                                                                 "metallicFactor": 0.0, "roughnessFactor": 0.8}}],
        "buffers": [{"uri": "data:application/octet-stream;base64," + base64.b64encode(data).decode("ascii"),
                     "byteLength": len(data)}],
        "bufferViews": [
            {"buffer": 0, "byteOffset": 0, "byteLength": vertex_bytes},
            {"buffer": 0, "byteOffset": vertex_bytes, "byteLength": vertex_bytes},
            {"buffer": 0, "byteOffset": 2 * vertex_bytes, "byteLength": 2 * len(indices)},
        ],
        "accessors": [
            {"bufferView": 0, "componentType": 5126, "count": len(positions), "type": "VEC3", "min": lo, "max": hi},
            {"bufferView": 1, "componentType": 5126, "count": len(normals), "type": "VEC3"},
            {"bufferView": 2, "componentType": 5123, "count": len(indices), "type": "SCALAR"},
        ],
    }
    return json.dumps(doc, indent=1) + "\n"


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path + ".part", "w", encoding="utf-8", newline="\n") as out:
        out.write(text)
    os.replace(path + ".part", path)


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    corners = corners_of(argv[1])
    out = argv[2]
    write(os.path.join(out, "car", "car.gltf"), box_gltf(corners))
    # Its exhaust at the middle of its back: a flame of 0.6 m and a trail of smoke puffs
    # behind it, both opening with the car's speed as its registry entry binds it (a quarter
    # open standing, wide open at 20 m/s).
    back = min(c[2] for c in corners) / UNITS_PER_METRE
    write(os.path.join(out, "car", "aircraft.txt"),
          "version 1\nname The demo's car\ngltf car.gltf\nunits_per_metre %d\n"
          "control exhaust 0 1 rest 1\n"
          "motor exhaust 0 0.3 %.4f 0.1 axis 0 0 -1 by exhaust flame 0.6 1 0.45 0.1 "
          "puffs 0.5 0.3 0.6 1.0 2.0 1.5 0.5 0.5 0.6\n"
          % (UNITS_PER_METRE, back))
    write(os.path.join(out, "registry.txt"),
          "# The demo title's objects: its car, keyed by its model's corners.\n"
          "axes -x -y +z\n"
          "model car key=%016X\n"
          "package modern car\n"
          "bind exhaust speed_mps 0:0.25 20:1\n" % model_key(corners))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
