#pragma once
// Two texts of the model pass for the renderer's report: its memory paragraph (the assets'
// streams and textures, the paints, the pass's own targets and the adapter's budget) and
// the dump of its textures into files, listed in one line each.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv {

struct D3D12Texture;

struct ModelPassMemory {
    struct Asset {
        std::string name;
        uint64_t streamBytes = 0;
        uint64_t textureBytes = 0;
    };
    // One of the pass's own two-dimensional targets.
    struct Target {
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t bytesPerTexel = 4; // 2 for the raw occlusion targets; 4, 8 or 16 by format
    };
    std::vector<Asset> assets; // in key order
    std::vector<uint64_t> paintBytes;
    uint64_t paintsMade = 0;
    double paintsMs = 0.0;
    uint64_t paintsAhead = 0; // made ahead of the frames that needed them
    double paintsAheadMs = 0.0;
    uint32_t bc7 = 0;
    uint32_t bc5 = 0;
    uint32_t rgba8 = 0;
    std::vector<Target> targets;
    std::array<uint32_t, 2> occlusionWhole{};
    std::array<uint32_t, 2> occlusionHalf{};
    uint64_t firstClears = 0;
    std::string lastFirstClear;
    bool cacheBuffer = false;
    uint32_t shadowLayers = 0;
    uint32_t shadowSide = 0; // the layers' side in texels
    uint64_t lampListBytes = 0;
    // The adapter's local video memory, when its interface tells it.
    bool budgetKnown = false;
    uint64_t usage = 0;
    uint64_t budget = 0;
};

// The targets' estimate in bytes.
uint64_t modelPassTargetBytes(const ModelPassMemory& memory);
std::string describeModelPassMemory(const ModelPassMemory& memory);

// One texture of the dump, with the subresource and texel size it is written at.
struct ModelDumpEntry {
    std::string name;
    const D3D12Texture* texture = nullptr;
    uint32_t level = 0;
    uint32_t layer = 0;
    uint32_t bytesPerTexel = 4;
};

// The textures the dump writes, by role, in the dump's order.
struct ModelDumpTextures {
    const D3D12Texture* environment = nullptr; // cube
    const D3D12Texture* specular = nullptr;    // cube, six levels
    const D3D12Texture* harmonics = nullptr;
    const D3D12Texture* dfg = nullptr;
    const D3D12Texture* shadow = nullptr;
    const D3D12Texture* depthCopy = nullptr;
    const D3D12Texture* occlusionRaw = nullptr;
    const D3D12Texture* occlusion = nullptr;
    std::array<const D3D12Texture*, 2> light{};   // before and after its denoise
    std::array<const D3D12Texture*, 2> normals{}; // this frame's, the last frame's
    std::array<const D3D12Texture*, 2> lamps{};
    std::array<const D3D12Texture*, 2> pathGbuffer{};
    const D3D12Texture* pathLight = nullptr;
    std::array<const D3D12Texture*, 4> pathSignals{}; // diffuse in, specular in, diffuse out, specular out
    const D3D12Texture* pathHit = nullptr;
    const D3D12Texture* pathFirst = nullptr;
    const D3D12Texture* validation = nullptr; // only when validation is on
    // Each history slot's view depth, motion and air; slot `current` is this frame's.
    std::array<std::array<const D3D12Texture*, 3>, 2> history{};
    uint32_t current = 0;
    const D3D12Texture* pictureCopy = nullptr;
    const D3D12Texture* smoke = nullptr;
    const D3D12Texture* haze = nullptr;
};

std::vector<ModelDumpEntry> modelDumpEntries(const ModelDumpTextures& textures);
// Writes each entry through dumpOne (which returns its listing line) and joins the lines;
// "the model pass has not drawn\n" and nothing written when it has not.
std::string dumpModelPassTextures(bool drawn, const std::vector<ModelDumpEntry>& entries,
                                  const std::function<std::string(const ModelDumpEntry&)>& dumpOne);

} // namespace qv
