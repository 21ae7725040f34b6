#pragma once

// The forest's assets, made by the program itself on a worker: nine tree models (three
// species, three variants each) at four levels of detail, the leaf-spray and bark pictures,
// the impostor pictures of every model from 32 directions and a baked visibility grid per
// model. The two bakes are cached on disk under a key of their inputs.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qv {

inline constexpr uint32_t kTreeModels = 9;
inline constexpr uint32_t kTreeLevels = 4;
inline constexpr uint32_t kBranchesSide = 1024;
inline constexpr uint32_t kBarkSide = 512;
inline constexpr uint32_t kBarkColour = 0xFF686058u;

// One vertex, fifteen floats (a sixty-byte stride the renderers upload unchanged). Positions
// are normalised to x and z in -1 ... 1 and y in 0 ... 1; x and z are meant to be scaled by
// the species' crown radius.
struct TreeVertex {
    float position[3];
    float normal[3];
    float uv[2];
    float leaf;  // 1 for a leaf card, 0 for wood
    float shade; // wood: grows along the tube; card: its brightness
    float pivot[3];
    float part; // 0 trunk, 1 twig, 2 leaf card, 3 branch
    float card; // -1 for wood, else the card's number
};
static_assert(sizeof(TreeVertex) == 60);

struct TreeSpecies {
    const char* name;
    float trunkRadius;
    float crownBase;
    float lean;
    float heightFactor;
    float crownRadius;
    bool conifer;
    uint32_t shapeCode; // 3 marks the spruce's shapes; also its cards' first picture quadrant
    uint32_t quadrants;
    float tint[3];
    float lastValue;
};
inline constexpr uint32_t kSpruceShape = 3;
inline constexpr std::array<TreeSpecies, 3> kTreeSpecies{{
    {"beech", 0.048f, 0.32f, 0.06f, 1.06f, 0.31f, false, 0, 2, {1.02f, 1.10f, 0.74f}, 0.40f},
    {"fir", 0.068f, 0.16f, 0.02f, 0.80f, 0.138f, true, 2, 1, {0.72f, 0.92f, 0.94f}, 0.25f},
    {"spruce", 0.062f, 0.06f, 0.015f, 0.74f, 0.111f, true, 3, 1, {0.78f, 0.90f, 0.80f}, 0.35f},
}};

// The eight floats a backend hands its shaders for a species.
std::array<float, 8> speciesConstants(const TreeSpecies& species);

struct TreeLevel {
    uint32_t trunkRings, trunkSides, branches, branchRings, branchSides, twigsPerBranch, twigRings, twigSides, cards;
};
inline constexpr std::array<TreeLevel, kTreeLevels> kTreeLevelTable{{
    {12, 8, 64, 3, 4, 2, 2, 3, 768},
    {12, 8, 64, 3, 4, 2, 2, 3, 768},
    {0, 0, 0, 0, 0, 0, 0, 0, 1},
    {0, 0, 0, 0, 0, 0, 0, 0, 1},
}};

// Impostor frames: frame (model x 4 + elevation) x 8 + azimuth, 128 x 128 texels each.
inline constexpr uint32_t kImpostorSide = 128;
inline constexpr uint32_t kImpostorFrames = kTreeModels * 32;
inline constexpr size_t kImpostorWords = size_t(kImpostorFrames) * kImpostorSide * kImpostorSide;

struct TreeImpostors {
    std::vector<uint32_t> colourTexels; // byte 1 wood, byte 2 grey, byte 3 coverage
    std::vector<uint32_t> normalTexels; // bytes 0-2 the normal, byte 3 the depth
    uint32_t frames = 0;
};

// The lighting grid of one model: 32 x 48 x 32 samples; word (model, z, y, x) at
// (model x 32 + z) x 1536 + y x 32 + x.
inline constexpr uint32_t kLightX = 32, kLightY = 48, kLightZ = 32;
inline constexpr size_t kLightWords = size_t(kTreeModels) * kLightX * kLightY * kLightZ;

struct TreeLighting {
    uint32_t models = 0;
    std::vector<uint32_t> planeA; // visibility towards +x, -x, +y, -y
    std::vector<uint32_t> planeB; // towards +z, -z, the mean of six, the sky
};

struct TreeAssets {
    std::vector<TreeVertex> vertices; // the nine models of level 0, then the nine of level 2
    std::array<std::vector<uint16_t>, kTreeLevels> levelIndices;
    std::array<uint32_t, kTreeLevels> baseVertex{};
    std::array<uint32_t, kTreeLevels> modelVertices{};
    std::array<uint32_t, kTreeLevels> barkIndices{};
    std::array<uint32_t, kTreeLevels> leafIndices{};
    std::array<uint32_t, kTreeLevels> twigsFrom{};
    uint32_t models = 0;
    std::array<uint32_t, kTreeLevels> modelCards{};
    std::vector<uint32_t> branchesTexels; // blue in the lowest byte, then green, red, alpha
    std::vector<uint32_t> barkTexels;
    TreeImpostors impostors;
    TreeLighting lighting;
    std::string branchesPath; // empty when the picture was made
    std::string status;       // what became of the impostors and the lighting
    uint64_t key = 0;
    bool impostorsBaked = false;
    bool lightingBaked = false;

    // The key of the bakes' inputs: the models, their indices, the branches picture and the
    // species' crown radii.
    uint64_t cacheKey(const std::vector<uint32_t>& branches) const;
    // The visibility grid of every model in six directions.
    void bakeLighting(const std::vector<uint32_t>& branches, uint32_t side, TreeLighting& lighting) const;
};

// The models of every level, their index lists and counts.
void buildTreeModels(TreeAssets& assets);
// Reads a picture of exactly side x side little-endian 32-bit texels; false for any other size.
[[nodiscard]] bool readRawTexels(const std::filesystem::path& path, uint32_t side, std::vector<uint32_t>& texels);
// Paints the default leaf sprays: two quadrants of broad leaves, two of needles.
void makeDefaultBranches(uint32_t side, std::vector<uint32_t>& texels);
// The impostor pictures of every level-0 model.
void bakeImpostors(const TreeAssets& assets, const std::vector<uint32_t>& branches, uint32_t side,
                   TreeImpostors& impostors, uint32_t frameSide);

// The whole record: models, pictures from the first folder that has them (else made), then
// the impostors and the lighting from their caches or baked and cached. Never fails.
TreeAssets makeTreeAssets(const std::filesystem::path& cacheFolder, const std::vector<std::filesystem::path>& folders,
                          bool fallbackSearch);

} // namespace qv
