#pragma once
// A small model package made by the tests: plane.gltf with its buffer, an aircraft.txt, a
// livery sheet and a console palette. Two nodes share one mesh (a triangle), a third node,
// mirrored, carries a morphed copy of it; the material "Paint" stands for a 2 x 2 island
// of a 4-bit console texture. The pictures are handed in, so each test program makes them
// with what it links.

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace qv::test {

using PackageFiles = std::map<std::string, std::vector<uint8_t>>;

inline std::vector<uint8_t> bytesOf(const std::string& text)
{
    return {text.begin(), text.end()};
}

inline const char* const kPackageAircraftTxt = R"(version 1
name Test plane
gltf plane.gltf
colour_scale 2
control flap 0 1
part Flap morph down
part Rudder
drive Flap by flap rot 0:0 1:30
livery red red.png
livery bad bad.png
decal_layer Decals
)";

inline const char* const kPackageGltf = R"({
 "asset": {"version": "2.0"},
 "scene": 0,
 "scenes": [{"nodes": [0]}],
 "nodes": [
  {"name": "Body", "mesh": 0, "children": [1, 2]},
  {"name": "Fin", "mesh": 0, "translation": [2, 0, 0], "extras": {"emitters": [1, 2, 3]}},
  {"name": "Flap", "mesh": 1, "scale": [-1, 1, 1]}
 ],
 "meshes": [
  {"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2}, "indices": 3, "material": 0}]},
  {"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2}, "indices": 3, "material": 0,
                   "targets": [{"POSITION": 4}]}],
   "weights": [0], "extras": {"targetNames": ["down"]}}
 ],
 "materials": [{"name": "Paint", "pbrMetallicRoughness": {"baseColorTexture": {"index": 0}},
   "extras": {"console_palette": {"clut": [0, 480], "island": [0, 0, 2, 2], "tpage": "8",
     "words": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15], "indices": "paint_idx.png"}}}],
 "textures": [{"source": 0, "sampler": 0}],
 "samplers": [{"magFilter": 9728, "wrapS": 33071}],
 "images": [{"uri": "paint.png"}],
 "buffers": [{"uri": "mesh.bin", "byteLength": 140}],
 "bufferViews": [
  {"buffer": 0, "byteOffset": 0, "byteLength": 36},
  {"buffer": 0, "byteOffset": 36, "byteLength": 36},
  {"buffer": 0, "byteOffset": 72, "byteLength": 24},
  {"buffer": 0, "byteOffset": 96, "byteLength": 6},
  {"buffer": 0, "byteOffset": 104, "byteLength": 36}
 ],
 "accessors": [
  {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
  {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC3"},
  {"bufferView": 2, "componentType": 5126, "count": 3, "type": "VEC2"},
  {"bufferView": 3, "componentType": 5123, "count": 3, "type": "SCALAR"},
  {"bufferView": 4, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 1], "max": [0, 0, 1]}
 ]
})";

// The buffer: a triangle's positions, normals (all +z), UVs, indices and a morph that lifts it by 1 in z.
inline std::vector<uint8_t> packageMeshBin()
{
    const float floats[] = {0,          0, 0, 1, 0, 0, 0, 1, 0, /* normals */ 0, 0, 1, 0, 0, 1, 0, 0, 1,
                            /* uv */ 0, 0, 1, 0, 0, 1};
    const uint16_t indices[] = {0, 1, 2, 0};
    const float morph[] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    std::vector<uint8_t> out(140, 0);
    std::memcpy(out.data(), floats, sizeof floats);
    std::memcpy(out.data() + 96, indices, sizeof indices);
    std::memcpy(out.data() + 104, morph, sizeof morph);
    return out;
}

// The package's files, with the pictures given: the texture, the livery sheet and the
// palette's 2 x 2 indices.
inline PackageFiles packageFiles(const std::vector<uint8_t>& texturePng, const std::vector<uint8_t>& liveryPng,
                                 const std::vector<uint8_t>& indicesPng)
{
    PackageFiles files;
    files["aircraft.txt"] = bytesOf(kPackageAircraftTxt);
    files["plane.gltf"] = bytesOf(kPackageGltf);
    files["mesh.bin"] = packageMeshBin();
    files["paint.png"] = texturePng;
    files["red.png"] = liveryPng;
    files["bad.png"] = bytesOf("not a picture");
    files["paint_idx.png"] = indicesPng;
    return files;
}

// Index pictures for the palette: "IDX", width, height, then one index a pixel.
inline bool decodeIndices(const std::vector<uint8_t>& bytes, const std::string& name, std::vector<uint32_t>& pixels,
                          int32_t& width, int32_t& height, std::string& reason)
{
    if (bytes.size() < 5 || std::memcmp(bytes.data(), "IDX", 3) != 0 ||
        bytes.size() != 5u + size_t(bytes[3]) * bytes[4]) {
        reason = name + ": not an index picture";
        return false;
    }
    width = bytes[3];
    height = bytes[4];
    pixels.assign(bytes.begin() + 5, bytes.end());
    return true;
}

// A PNG header of the size given, enough for readers that look at the header alone.
inline std::vector<uint8_t> pngHeader(uint8_t width, uint8_t height)
{
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 13,    10, 26, 10, 0,      0, 0, 13, 'I', 'H', 'D',
                                'R',  0,   0,   0,   width, 0,  0,  0,  height, 8, 6, 0,  0,   0};
    return out;
}

} // namespace qv::test
