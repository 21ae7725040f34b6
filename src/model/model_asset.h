#pragma once

// A model package's model as it is drawn: the glTF asset's nodes and materials with what
// the package adds in their extras, the images its materials use, and every triangle
// primitive packed into one vertex list, one index list and draw items grouped by level,
// material and flags. Built once on a loading thread and only read after.

#include "model/gltf_asset.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct AircraftDescription;

struct ModelAsset {
    struct DerivedRotation {
        int32_t target = -1; // into the mesh's targetNames
        double axis[3] = {1, 0, 0};
        double degrees = 0;
    };
    struct NodeInfo {
        std::string name;
        int32_t parent = -1;
        std::vector<int32_t> children;
        std::array<double, 16> local{};
        int32_t mesh = -1;
        int32_t level = -1;     // the level its name gives, -1 every level
        int32_t levelBase = -1; // the node its level stands in for
        std::vector<DerivedRotation> derivedRotations;
        bool mirrored = false;
        int32_t effectiveLevel = -1; // its own level, else the nearest ancestor's
    };
    struct StreakRecord {
        float centre[3] = {};
        float fins[3][3] = {};
    };
    struct StreakSet {
        int32_t node = -1;
        std::string control;
        float colour[3] = {0, 0, 0};
        float decay = 0.75f;
        int32_t steps = 4;
        double cueA = 0, cueB = 0;
        bool hasCue = false;
        double growth = 1;
        int32_t lag = 0;
        double depthSlack = 0, far = 0;
        std::vector<StreakRecord> records;
    };
    struct FlareSet {
        int32_t node = -1;
        std::string control;
        float colour[3] = {0, 0, 0};
        std::vector<float> rim; // two a point
        double push = 0;
        float axis[3] = {0, 0, 1};
        double depthSlack = 0, far = 0;
        std::vector<std::array<float, 3>> points;
    };
    // One use of one image: read as colours (sRGB) or as data; an image has at most two.
    struct ImageUse {
        int32_t image = -1;
        bool colour = false;
        bool asNormal = false;
        bool asOther = false;
        bool nearest = false;
        int32_t pairedNormal = -1; // the normal map's use, for a roughness map
    };
    // The console texture a material stands for: an island of a texture page drawn through
    // a CLUT, with the palette the package was made with and the island's indices.
    struct ConsolePalette {
        bool valid = false;
        uint16_t tpage = 0;
        uint16_t clutX = 0, clutY = 0;
        uint16_t islandX0 = 0, islandY0 = 0, islandX1 = 0, islandY1 = 0;
        bool wrapU = false, wrapV = false;
        bool semi = false;
        std::vector<uint16_t> words;
        std::vector<uint8_t> indices;
    };
    struct MaterialInfo {
        std::string name;
        gltf::Material material;
        int32_t slotImage[16];
        int32_t slotSampler[16] = {};
        bool slotNearest[16] = {};
        bool blended = false;
        bool additive = false;
        uint8_t console = 0; // 1 lit, 2 baked
        float tint[3] = {1, 1, 1};
        float tintGiven = 0;
        float bakedShade = 0;
        bool lamps = false;
        int32_t lampDial = 0;
        float lampShare = 0;
        int32_t lampFitting = -1;
        float lampAlongX = 0, lampAlongZ = 0;
        int32_t lampSide = 1;
        bool emitters = false;
        bool water = false;
        uint8_t depthLayer = 0;
        float depthPull = 0;
        int32_t consoleImage = -1;
        int32_t consoleSampler = 0;
        int32_t upscaleImage = -1;
        ConsolePalette palette;

        MaterialInfo() { std::fill(std::begin(slotImage), std::end(slotImage), -1); }
    };
    // The layout the model shaders read.
    struct Vertex {
        float position[3];
        uint32_t normal;  // octahedral, x in the low half
        uint32_t tangent; // octahedral direction
        float uv0[2];
        float uv1[2];
        uint8_t colour[4];
        uint32_t local; // its index within its primitive
        uint32_t node;  // bits 0-23 the node; bit 30 no tangent; bit 31 the tangent's w is negative
    };
    struct Piece {
        int32_t node = -1, mesh = -1, primitive = -1;
        int32_t firstIndex = 0, indexCount = 0;
        int32_t firstVertex = 0, vertexCount = 0;
        int32_t material = -1;
        int32_t morphBase = 0, targetCount = 0, weightBase = 0;
        float boxMin[3] = {}, boxMax[3] = {};
        bool hasUV1 = false, hasColours = false;
        int32_t group = -1;
    };
    // One draw call: a run of pieces.
    struct Group {
        uint32_t firstIndex = 0, indexCount = 0;
        int32_t material = -1;
        int32_t level = -1;
        bool hasUV1 = false, hasColours = false, mirrored = false;
        int32_t alonePiece = -1; // the one piece of a group that may not share
        int32_t pieceCount = 0;
    };
    // A livery's PNG sheet, undecoded, with the size its header gives.
    struct LiverySheet {
        std::string livery;
        std::string path;
        std::vector<uint8_t> bytes;
        uint32_t width = 0, height = 0;
    };

    std::string name;
    uint64_t serial = 0;
    gltf::Asset gltf;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<float> morphDeltas; // four floats a row
    std::vector<Piece> pieces;
    std::vector<Group> groups;
    std::vector<NodeInfo> nodes;
    std::vector<MaterialInfo> materials;
    std::vector<ImageUse> imageUses;
    std::vector<LiverySheet> liverySheets;
    std::vector<StreakSet> streakSets;
    std::vector<FlareSet> flareSets;
    std::vector<float> emitters; // fourteen numbers an emitter
    int32_t decalMaterial = -1;
    bool decalFromSheets = false;
    std::vector<uint32_t> morphWeightBase; // per mesh
    uint32_t morphWeightCount = 0;
    int32_t levelCount = 1;
    uint64_t trianglesPerLevel[8] = {};
    uint64_t groupsPerLevel[8] = {};
    float boundsMin[3] = {}, boundsMax[3] = {};
    std::vector<std::string> warnings;

    int32_t findMaterial(const std::string& name) const;
    int32_t findNode(const std::string& name) const;
    // The morph target of that name in the mesh's targetNames, or -1.
    int32_t findMorphTarget(int32_t mesh, const std::string& name) const;
    // Every node's world matrix at rest (column-major), parents' local matrices first.
    std::vector<std::array<double, 16>> nodeWorldMatrices() const;
    // The image use of a texture reference in a slot, made when new; -1 for no texture.
    // `code` gets the sampler's code: 16 for nearest filtering, plus 3 × wrap S + wrap T.
    int32_t useImage(const gltf::TextureRef& reference, int slot, int32_t& code);
    // Draws the decal layer over the named material, which needs a base-colour texture.
    [[nodiscard]] bool bindDecalLayer(const std::string& material, std::string* reason);
};

static_assert(sizeof(ModelAsset::Vertex) == 48, "the model shaders read 48-byte vertices");

// Appends a livery's sheet to the asset, its PNG bytes (moved in) undecoded with the size its
// header announces; false with PATH ": not a PNG" for bytes that do not start as a PNG with a
// nonzero size, which are freed.
[[nodiscard]] bool readPackageImage(ModelAsset& asset, const std::string& livery, const std::string& path,
                                    std::vector<uint8_t>&& bytes, std::string* reason);

// Builds the drawable model from a loaded asset: nodes and materials with their extras,
// then the packed geometry and draw items. decodePng reads console palettes' index images.
// False only when nothing is drawable.
[[nodiscard]] bool buildModelAsset(const gltf::Asset& asset, ModelAsset& model, const gltf::DecodePng& decodePng,
                                   std::string* reason);

// The level a node's name gives with "_LOD" and one or two final digits, else -1; the
// base name is the name before that "_LOD".
int32_t lodLevelOfName(const std::string& name, std::string* base);

// Reads a material's "console_palette" extras into palette; a refusal leaves the palette
// empty and the reason's sentence, success an empty reason.
void readConsolePalette(const json::Value& extras, const ModelAsset& model, const gltf::ReadFile& readFile,
                        const gltf::DecodePng& decodePng, ModelAsset::ConsolePalette& palette, std::string& reason);

// Packs the nodes' triangle primitives into the model's vertices, indices, pieces and
// groups; part of buildModelAsset, after the nodes and materials.
[[nodiscard]] bool buildModelGeometry(ModelAsset& model, std::string* reason);

// The sentences of what the description names that the model has not, then the model's
// own warnings.
std::vector<std::string> checkPackageBinding(const AircraftDescription* description, const ModelAsset& model);

} // namespace qv
