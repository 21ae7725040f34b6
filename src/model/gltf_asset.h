#pragma once

// One loaded glTF 2.0 model: its nodes, meshes with every stream decoded, materials,
// textures, images, samplers and scenes. Loaded from a .gltf (with external or embedded
// buffers) or a GLB container, through a callback that reads the files.

#include "formats/json_value.h"
#include "model/gltf_material.h"
#include "model/gltf_primitive.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qv::gltf {

// Replaces bytes with the whole named file; on failure may give a reason.
using ReadFile = std::function<bool(const std::string& name, std::vector<uint8_t>& bytes, std::string* error)>;

// Decodes a PNG file's bytes into width x height pixels (four bytes each, R, G, B, A in
// memory order). The caller hands the picture reader in, as this folder does not hold one;
// on failure reason is the name, ": " and what was wrong.
using DecodePng =
    std::function<bool(const std::vector<uint8_t>& bytes, const std::string& name, std::vector<uint32_t>& pixels,
                       int32_t& width, int32_t& height, std::string& reason)>;

struct LoadOptions {
    bool readImages = false;        // read each image's data and check it is a PNG
    bool keepEncodedImages = false; // keep the PNG's bytes and read only its size
    bool makeTangents = false;      // for primitives whose material needs them
    DecodePng decodePng;            // needed when images are read and not kept encoded
};

struct Node {
    std::string name;
    int32_t mesh = -1;
    int32_t parent = -1;
    std::vector<int32_t> children;
    double translation[3] = {0, 0, 0};
    double rotation[4] = {0, 0, 0, 1}; // quaternion x, y, z, w
    double scale[3] = {1, 1, 1};
    bool hasMatrix = false;
    double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; // column-major
    std::vector<float> weights;
    json::Value extras;

    // The matrix when one is given, else translation · rotation · scale (column-major).
    std::array<double, 16> localMatrix() const;
};

struct Mesh {
    std::string name;
    std::vector<Primitive> primitives;
    std::vector<float> weights; // padded with zeros to the most morph targets of a primitive
    std::vector<std::string> targetNames;
};

struct Texture {
    std::string name;
    int32_t sampler = -1;
    int32_t source = -1;
};

struct Image {
    std::string name;
    std::string uri;
    std::string mimeType;
    std::vector<uint32_t> pixels; // row by row; empty when not decoded
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bytes; // the PNG file, when kept encoded
};

// glTF's numbers, stored unchecked (10497 is REPEAT).
struct Sampler {
    int32_t magFilter = 0;
    int32_t minFilter = 0;
    int32_t wrapS = 10497;
    int32_t wrapT = 10497;
};

struct Scene {
    std::string name;
    std::vector<int32_t> nodes;
};

struct Asset {
    std::string source; // heads every message of the load
    std::string generator;
    std::string version;
    std::string copyright;
    std::vector<Node> nodes;
    std::vector<Mesh> meshes;
    std::vector<Material> materials;
    std::vector<Texture> textures;
    std::vector<Image> images;
    std::vector<Sampler> samplers;
    std::vector<Scene> scenes;
    int32_t scene = -1;
    std::vector<std::string> extensionsUsed;
    std::vector<std::string> extensionsRequired;
    std::vector<std::string> notes; // what was left out, one sentence each
    ReadFile readFile;              // reads files beside the model, set by a load that succeeds

    // The first node of that exact name, or -1.
    int32_t findNode(const std::string& name) const;
    // The nodes of scene `scene` when it names one, else every node without a parent.
    std::vector<int32_t> sceneRoots() const;

    // The node's glTF world matrix (column-major): its ancestors' local matrices times its
    // own. A negative index gives the identity; a cycle ends the walk.
    double* nodeWorldMatrix(double out[16], int32_t node) const;
};

// Reads the file called name through readFile into asset. On failure error, when given,
// receives one sentence that starts with the asset's source (label, or name when label is
// empty) and ": ".
[[nodiscard]] bool load(const std::string& name, const ReadFile& readFile, Asset& asset, std::string* error,
                        const LoadOptions& options, const std::string& label = {});

// Loads the model at a path, reading its resources from the path's folder.
[[nodiscard]] bool loadFile(const std::string& path, Asset& asset, std::string* error, const LoadOptions& options);

namespace detail {
// Reads folder/name whole; "cannot read " and the joined path on failure.
ReadFile folderFiles(const std::filesystem::path& folder);
} // namespace detail

// The matrix of translation · rotation · scale, column-major; a zero quaternion is none.
double* trsMatrix(double out[16], const double translation[3], const double rotation[4], const double scale[3]);

} // namespace qv::gltf

namespace qv {

// out = a · b, all column-major; out may not be a or b.
void multiplyMatrix4(const double a[16], const double b[16], double out[16]);

// The inverse by cofactors; a singular matrix gives the identity and false.
[[nodiscard]] bool invertMatrix4(const double matrix[16], double inverse[16]);

} // namespace qv
