#!/usr/bin/env python3
"""Writes the glTF corpus the model tests load: good models and one broken file per refusal.

  gltf_fixtures.py good OUT        OUT/embedded.gltf (its buffer and picture as data URIs),
                                   OUT/external.gltf with OUT/data files/quad.bin and
                                   OUT/tex.png beside it, OUT/model.glb (binary chunk and a
                                   picture in a buffer view): one model three ways
  gltf_fixtures.py broken OUT      OUT/NAME.gltf or OUT/NAME.glb, each the good model with one
                                   fault, and the files they name
  gltf_fixtures.py structure OUT   OUT/house/model.gltf: levels of detail under a group, a
                                   mirrored node and materials the library has and lacks

The model: four corners of a unit square; a triangle list, a strip and a fan over them and a
primitive of lines; normalised colours and texture coordinates; a morph target made of a
sparse block alone and one of normals; a material with every field set and a plain one.
"""
import base64
import copy
import json
import math
import os
import struct
import sys
import zlib

SQUARE = [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (1.0, 1.0, 0.0), (0.0, 1.0, 0.0)]


def png(width, height):
    """A small RGB picture, unfiltered, as a whole PNG file."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + b"".join(bytes([(x * 80) & 255, (y * 90) & 255, 40]) for x in range(width))
                    for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


class Buffer:
    """Views appended four-byte aligned; each call gives the new view's index."""

    def __init__(self):
        self.data = bytearray()
        self.views = []

    def add(self, payload, stride=None):
        while len(self.data) % 4:
            self.data.append(0)
        view = {"buffer": 0, "byteOffset": len(self.data), "byteLength": len(payload)}
        if stride:
            view["byteStride"] = stride
        self.data += payload
        self.views.append(view)
        return len(self.views) - 1


def model(picture_place):
    """The good document and its buffer. picture_place: 'data', 'file' or 'view'."""
    buf = Buffer()
    positions = buf.add(b"".join(struct.pack("<3f", *p) for p in SQUARE))
    triangles = buf.add(bytes([0, 1, 2, 0, 2, 3]))
    # Colours as normalised bytes, four bytes apart: three used, one skipped.
    colours = buf.add(b"".join(bytes(c) + b"\0" for c in [(255, 128, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]),
                      stride=4)
    uvs = buf.add(b"".join(struct.pack("<2H", *t) for t in [(0, 0), (65535, 0), (65535, 65535), (0, 65535)]))
    strip = buf.add(struct.pack("<4H", 0, 1, 2, 3))
    sparse_index = buf.add(bytes([2]))
    sparse_value = buf.add(struct.pack("<3f", 0.0, 0.0, 1.0))
    bend = buf.add(b"".join(struct.pack("<3f", 0.0, 0.0, 0.5) for _ in SQUARE))
    picture = png(2, 1)
    image = {"name": "checks"}
    if picture_place == "view":
        image["bufferView"] = buf.add(picture)
        image["mimeType"] = "image/png"
    elif picture_place == "file":
        image["uri"] = "tex.png"
    else:
        image["uri"] = "data:image/png;base64," + base64.b64encode(picture).decode()
    accessors = [
        {"bufferView": positions, "componentType": 5126, "count": 4, "type": "VEC3"},
        {"bufferView": triangles, "componentType": 5121, "count": 6, "type": "SCALAR"},
        {"bufferView": colours, "componentType": 5121, "normalized": True, "count": 4, "type": "VEC3"},
        {"bufferView": uvs, "componentType": 5123, "normalized": True, "count": 4, "type": "VEC2"},
        {"bufferView": strip, "componentType": 5123, "count": 4, "type": "SCALAR"},
        {"componentType": 5126, "count": 4, "type": "VEC3",
         "sparse": {"count": 1, "indices": {"bufferView": sparse_index, "componentType": 5121},
                    "values": {"bufferView": sparse_value}}},
        {"bufferView": bend, "componentType": 5126, "count": 4, "type": "VEC3"},
    ]
    targets = [{"POSITION": 5}, {"NORMAL": 6}]
    attributes = {"POSITION": 0, "COLOR_0": 2, "TEXCOORD_0": 3}
    transform = {"KHR_texture_transform": {"offset": [0.5, 0.25], "rotation": math.pi / 2, "scale": [2, 3]}}
    everything = {
        "name": "Everything",
        "pbrMetallicRoughness": {"baseColorFactor": [0.5, 0.25, 0.125, 1.0],
                                 "baseColorTexture": {"index": 0, "extensions": transform},
                                 "metallicFactor": 0.25, "roughnessFactor": 0.75,
                                 "metallicRoughnessTexture": {"index": 1}},
        "normalTexture": {"index": 0, "scale": 0.5},
        "occlusionTexture": {"index": 1, "strength": 0.25, "texCoord": 1},
        "emissiveTexture": {"index": 0},
        "emissiveFactor": [1.0, 0.5, 0.25],
        "alphaMode": "MASK", "alphaCutoff": 0.25, "doubleSided": True,
        "extensions": {
            "KHR_materials_emissive_strength": {"emissiveStrength": 2.5},
            "KHR_materials_clearcoat": {"clearcoatFactor": 0.5, "clearcoatRoughnessFactor": 0.25,
                                        "clearcoatTexture": {"index": 0}, "clearcoatRoughnessTexture": {"index": 1},
                                        "clearcoatNormalTexture": {"index": 0, "scale": 0.75}},
            "KHR_materials_transmission": {"transmissionFactor": 0.5, "transmissionTexture": {"index": 1}},
            "KHR_materials_iridescence": {"iridescenceFactor": 0.5, "iridescenceIor": 1.375,
                                          "iridescenceThicknessMinimum": 150, "iridescenceThicknessMaximum": 450,
                                          "iridescenceTexture": {"index": 0},
                                          "iridescenceThicknessTexture": {"index": 1}},
            "KHR_materials_anisotropy": {"anisotropyStrength": 0.5, "anisotropyRotation": 0.25,
                                         "anisotropyTexture": {"index": 1}},
            "KHR_materials_ior": {"ior": 1.25},
            "KHR_materials_specular": {"specularFactor": 0.5, "specularColorFactor": [0.5, 0.25, 1.0],
                                       "specularTexture": {"index": 0}, "specularColorTexture": {"index": 1}},
        },
        "extras": {"blackbody": {"kelvin": [800, 1200], "strength": 2.0, "temperatureTexture": {"index": 1}},
                   "detailNormalTexture": {"index": 1, "scale": 0.5},
                   "consoleTexture": {"index": 0}, "consoleUpscale": {"index": 1}},
    }
    doc = {
        "asset": {"version": "2.0", "generator": "gltf_fixtures.py", "copyright": "made for the tests"},
        "extensionsUsed": ["KHR_materials_clearcoat", "KHR_texture_transform", "EXT_unknown_but_used"],
        "extensionsRequired": ["KHR_materials_clearcoat", "KHR_texture_transform"],
        "scene": 0,
        "scenes": [{"name": "Main", "nodes": [0]}],
        "nodes": [
            {"name": "Root", "children": [1, 2], "translation": [1, 2, 3]},
            {"name": "Body", "mesh": 0, "matrix": [2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1]},
            {"name": "Side", "mesh": 0, "rotation": [0, 0, 0.7071067811865476, 0.7071067811865476],
             "scale": [1, 1, 3], "weights": [1.0, 0.0], "extras": {"paint": "red"}},
        ],
        "meshes": [{
            "name": "Quad",
            "weights": [0.5],
            "extras": {"targetNames": ["lift", "bend"]},
            "primitives": [
                {"attributes": attributes, "indices": 1, "material": 0, "targets": targets},
                {"attributes": attributes, "indices": 4, "mode": 5, "material": 1, "targets": targets},
                {"attributes": {"POSITION": 0}, "mode": 6, "targets": targets},
                {"attributes": {"POSITION": 0}, "mode": 1},
            ],
        }],
        "materials": [everything, {"name": "Plain"}],
        "textures": [{"source": 0, "sampler": 0, "name": "checks"}, {"source": 0}],
        "images": [image],
        "samplers": [{"magFilter": 9729, "minFilter": 9987, "wrapS": 33071}],
        "accessors": accessors,
        "bufferViews": buf.views,
        "buffers": [{"byteLength": len(buf.data)}],
    }
    return doc, bytes(buf.data)


def write(path, data):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "wb") as f:
        f.write(data.encode() if isinstance(data, str) else data)


def glb(doc, binary, version=2, declared=None, chunks=None):
    text = json.dumps(doc).encode()
    text += b" " * (-len(text) % 4)
    binary = binary + b"\0" * (-len(binary) % 4)
    if chunks is None:
        chunks = [(0x4E4F534A, text), (0x004E4942, binary)]
    body = b"".join(struct.pack("<II", len(data), kind) + data for kind, data in chunks)
    length = 12 + len(body) if declared is None else declared
    return struct.pack("<III", 0x46546C67, version, length) + body


def embedded(doc, data):
    """The buffer as a data URI, its base64 broken into lines as some writers wrap it."""
    text = base64.b64encode(data).decode()
    lines = "\r\n".join(text[i:i + 76] for i in range(0, len(text), 76))
    doc["buffers"][0]["uri"] = "data:application/octet-stream;base64," + lines
    return doc


def good(out):
    doc, data = model("data")
    write(os.path.join(out, "embedded.gltf"), json.dumps(embedded(doc, data), indent=1))
    doc, data = model("file")
    # A folder name with a space, escaped in the uri.
    doc["buffers"][0]["uri"] = "data%20files/quad.bin"
    write(os.path.join(out, "external.gltf"), json.dumps(doc))
    write(os.path.join(out, "data files", "quad.bin"), data)
    write(os.path.join(out, "tex.png"), png(2, 1))
    doc, data = model("view")
    write(os.path.join(out, "model.glb"), glb(doc, data))


def accessor_case(change):
    def apply(doc, data):
        change(doc["accessors"])
    return apply


def broken_cases():
    """Name -> (suffix, change of the good document and its buffer, or a whole file)."""
    def with_buffer(doc, data):
        doc["buffers"][0]["uri"] = "base.bin"

    def nan_positions(doc, data):
        doc["buffers"].append({"uri": "nan.bin", "byteLength": 12})
        doc["bufferViews"].append({"buffer": 1, "byteLength": 12})
        doc["accessors"][0] = {"bufferView": len(doc["bufferViews"]) - 1, "componentType": 5126, "count": 1,
                               "type": "VEC3"}

    def first_prim(change):
        def apply(doc, data):
            change(doc["meshes"][0]["primitives"][0])
        return apply

    def node(index, change):
        def apply(doc, data):
            change(doc["nodes"][index])
        return apply

    def set_key(where, key, value):
        def change(record):
            record[key] = value
        return where(change)

    def root(change):
        def apply(doc, data):
            change(doc)
        return apply

    def image(change):
        def apply(doc, data):
            change(doc["images"][0])
        return apply

    def first_accessor(key, value):
        return accessor_case(lambda a: a[0].__setitem__(key, value))

    def drop_first_accessor(key):
        return accessor_case(lambda a: a[0].pop(key))

    def index_accessor(key, value):
        return accessor_case(lambda a: a[1].__setitem__(key, value))

    def sparse(change):
        return accessor_case(lambda a: change(a[5]["sparse"]))

    return {
        "not_object": root(lambda d: (d.clear())),
        "no_asset": root(lambda d: d.pop("asset")),
        "version_one": root(lambda d: d["asset"].__setitem__("version", "1.0")),
        "required_unknown": root(lambda d: d["extensionsRequired"].append("KHR_draco_mesh_compression")),
        "buffer_missing_file": root(lambda d: d["buffers"][0].__setitem__("uri", "missing.bin")),
        "buffer_outside": root(lambda d: d["buffers"][0].__setitem__("uri", "sub/../../outside.bin")),
        "buffer_no_uri": root(lambda d: d["buffers"][0].pop("uri")),
        "buffer_short": root(lambda d: d["buffers"][0].__setitem__("byteLength", d["buffers"][0]["byteLength"] + 1)),
        "data_no_comma": root(lambda d: d["buffers"][0].__setitem__("uri", "data:application/octet-stream;base64")),
        "data_not_base64": root(lambda d: d["buffers"][0].__setitem__("uri", "data:text/plain,abcd")),
        "image_bad_base64": image(lambda i: i.__setitem__("uri", "data:image/png;base64,iVBO\tRw0K")),
        "image_neither": image(lambda i: i.pop("uri")),
        "image_jpeg": image(lambda i: i.__setitem__("uri", "photo.jpg")),
        "image_not_png": image(lambda i: i.__setitem__("uri", "picture.bmp")),
        "image_no_header": image(lambda i: i.__setitem__("uri", "cut.png")),
        "texture_no_source": root(lambda d: d["textures"][1].pop("source")),
        "texture_sampler": root(lambda d: d["textures"][1].__setitem__("sampler", 3)),
        "material_texture": root(lambda d: d["materials"][0]["extras"]["consoleTexture"].__setitem__("index", 2)),
        "mesh_no_primitives": root(lambda d: d["meshes"][0].pop("primitives")),
        "mesh_targets_differ": set_key(first_prim, "targets", [{"NORMAL": 6}]),
        "mesh_material": set_key(first_prim, "material", 5),
        "node_mesh": node(1, lambda n: n.__setitem__("mesh", 4)),
        "node_matrix": node(1, lambda n: n.__setitem__("matrix", [1, 0, 0, 0, 1, 0, 0, 0, 1])),
        "node_child": node(0, lambda n: n.__setitem__("children", [1, 7])),
        "two_parents": node(0, lambda n: n.__setitem__("children", [1, 1])),
        "cycle": root(lambda d: (d["nodes"][0].__setitem__("children", [1]), d["nodes"][1].__setitem__("children", [0]))),
        "scene_node": root(lambda d: d["scenes"][0].__setitem__("nodes", [0, 5])),
        "view_missing": first_accessor("bufferView", 12),
        "view_no_buffer": root(lambda d: d["bufferViews"][0].__setitem__("buffer", 1)),
        "view_past": root(lambda d: d["bufferViews"][0].__setitem__("byteLength", 100000)),
        "view_offset": first_accessor("byteOffset", 100),
        "view_negative_offset": first_accessor("byteOffset", -4),
        "accessor_missing": set_key(first_prim, "attributes", {"POSITION": 40}),
        "accessor_no_type": drop_first_accessor("type"),
        "accessor_components": set_key(first_prim, "attributes", {"POSITION": 0, "COLOR_0": 2, "NORMAL": 7}),
        "accessor_past": first_accessor("count", 5),
        "accessor_not_finite": nan_positions,
        "sparse_incomplete": sparse(lambda s: s.pop("values")),
        "sparse_index_type": sparse(lambda s: s["indices"].__setitem__("componentType", 5122)),
        "sparse_past": sparse(lambda s: s.__setitem__("count", 2)),
        "sparse_names": sparse(lambda s: s["indices"].__setitem__("byteOffset", 0) or
                               s["indices"].__setitem__("bufferView", 8)),
        "indices_missing": set_key(first_prim, "indices", 30),
        "indices_sparse": index_accessor("sparse", {}),
        "indices_signed": index_accessor("componentType", 5120),
        "indices_vector": index_accessor("type", "VEC2"),
        "indices_no_count": index_accessor("count", "six"),
        "indices_no_view": accessor_case(lambda a: a[1].pop("bufferView")),
        "indices_past": index_accessor("count", 9),
        "indices_vertex": index_accessor("bufferView", 9),
        "primitive_no_attributes": set_key(first_prim, "attributes", [0]),
        "primitive_no_position": set_key(first_prim, "attributes", {"NORMAL": 6}),
        "primitive_uv_count": set_key(first_prim, "attributes", {"POSITION": 0, "TEXCOORD_0": 8}),
        "primitive_list_of_four": set_key(first_prim, "indices", 4),
        "target_count": set_key(first_prim, "targets", [{"POSITION": 5}, {"NORMAL": 8}]),
    }, with_buffer


def broken(out):
    cases, with_buffer = broken_cases()
    doc, data = model("file")
    # Extra views the faults point at: an element beyond the square (sparse index 4), an
    # index naming vertex 9, and a view too short for four texture coordinates.
    base = Buffer()
    base.data = bytearray(data)
    base.views = doc["bufferViews"]
    base.add(bytes([4]))
    base.add(bytes([0, 1, 9, 0, 2, 3]))
    base.add(struct.pack("<3f", 0, 0, 0) * 3)
    extra = {"componentType": 5126, "count": 3, "type": "VEC2", "bufferView": 10}
    doc["accessors"].append({"bufferView": 6, "componentType": 5126, "count": 1, "type": "VEC4"})
    doc["accessors"].append(extra)
    doc["buffers"][0]["byteLength"] = len(base.data)
    write(os.path.join(out, "base.bin"), bytes(base.data))
    write(os.path.join(out, "tex.png"), png(2, 1))
    write(os.path.join(out, "photo.jpg"), b"\xff\xd8\xff\xe0" + bytes(60))
    write(os.path.join(out, "picture.bmp"), b"BM" + bytes(60))
    write(os.path.join(out, "cut.png"), png(2, 1)[:20])
    write(os.path.join(out, "nan.bin"), struct.pack("<3f", 0.0, float("nan"), 0.0))
    for name, change in cases.items():
        changed = copy.deepcopy(doc)
        with_buffer(changed, data)
        change(changed, data)
        text = json.dumps(changed)
        if name == "not_object":
            text = "[" + text + "]"
        write(os.path.join(out, name + ".gltf"), text)
    write(os.path.join(out, "empty.gltf"), b"")
    good_doc, good_data = model("view")
    whole = glb(good_doc, good_data)
    text = json.dumps(good_doc).encode()
    write(os.path.join(out, "glb_version.glb"), glb(good_doc, good_data, version=1))
    write(os.path.join(out, "glb_longer.glb"), glb(good_doc, good_data, declared=len(whole) + 1))
    write(os.path.join(out, "glb_header_only.glb"), glb(good_doc, good_data, chunks=[], declared=16) + bytes(4))
    write(os.path.join(out, "glb_binary_first.glb"), glb(good_doc, good_data, chunks=[(0x004E4942, good_data)]))
    write(os.path.join(out, "glb_chunk_past.glb"),
          glb(good_doc, good_data, chunks=[(0x4E4F534A, text)], declared=12 + 8 + len(text) - 1)[:-1])
    write(os.path.join(out, "glb_empty_json.glb"), glb(good_doc, good_data, chunks=[(0x4E4F534A, b"")]))


def structure(out):
    """A house: LOD0 and lod1 under a group, a lamp on its own, and a mirrored copy."""
    buf = Buffer()
    positions = buf.add(b"".join(struct.pack("<3f", *p) for p in SQUARE))
    triangles = buf.add(bytes([0, 1, 2, 0, 2, 3]))
    colours = buf.add(struct.pack("<4f", 1.2, 0.5, -0.1, 1.0) * 4)
    uvs = buf.add(struct.pack("<2f", 0.25, 0.75) * 4)
    accessors = [
        {"bufferView": positions, "componentType": 5126, "count": 4, "type": "VEC3"},
        {"bufferView": triangles, "componentType": 5121, "count": 6, "type": "SCALAR"},
        {"bufferView": colours, "componentType": 5126, "count": 4, "type": "VEC4"},
        {"bufferView": uvs, "componentType": 5126, "count": 4, "type": "VEC2"},
        {"bufferView": triangles, "componentType": 5121, "count": 2, "type": "SCALAR"},
    ]
    wall = {"attributes": {"POSITION": 0, "COLOR_0": 2, "TEXCOORD_0": 3}, "indices": 1, "material": 0}
    doc = {
        "asset": {"version": "2.0"},
        "nodes": [
            {"name": "Group", "children": [1, 2], "translation": [10, 0, 0]},
            {"name": "House_LOD0", "mesh": 0},
            {"name": "House_lod1", "mesh": 1, "children": [3]},
            {"name": "Chimney", "mesh": 2},
            {"name": "Lamp", "mesh": 3, "scale": [-1, 1, 1]},
            {"name": "Too short", "mesh": 4},
        ],
        "meshes": [
            {"primitives": [wall]},
            {"primitives": [dict(wall, material=1)]},
            {"primitives": [dict(wall, material=2)]},
            {"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]},
            {"primitives": [{"attributes": {"POSITION": 0}, "indices": 4, "mode": 5}]},
        ],
        "materials": [{"name": "Steel.001"}, {"name": "Steel"}, {"name": "Glass"}],
        "accessors": accessors,
        "bufferViews": buf.views,
        "buffers": [{"uri": "house.bin", "byteLength": len(buf.data)}],
    }
    write(os.path.join(out, "house", "model.gltf"), json.dumps(doc))
    write(os.path.join(out, "house", "house.bin"), bytes(buf.data))


def main(argv):
    makers = {"good": good, "broken": broken, "structure": structure}
    if len(argv) != 3 or argv[1] not in makers:
        print(__doc__, file=sys.stderr)
        return 2
    makers[argv[1]](argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
