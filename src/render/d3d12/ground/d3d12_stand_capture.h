#pragma once
// The far forest's stands captured on this backend: every stand kind drawn from four views
// with the sun's shadow inside the stand into small multi-sampled tiles, resolved into a
// sky and a sun array, and packed into one mip-mapped array the far cards sample. The work
// is spread over about 32 frames by cluster count, and made again when the stand inputs'
// identity changes; a finished capture stays in use until the next one is packed.

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/pass_prep/stand_layout.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class D3D12Gpu;
class D3D12MipChain;
class D3D12Pipelines;
class D3D12Terrain;
struct D3D12DrawState;
struct D3D12Program;
struct GroundFrame;
struct TerrainConstants;
struct TerrainSet;

// What the world's stand set gives the capture.
struct StandInputs {
    uint32_t kinds = 0;
    std::vector<std::array<uint32_t, 2>> clusters; // per kind: first cluster, cluster count
    std::vector<std::array<float, 4>> records;     // per kind: mean canopy, x, z, random
    std::array<std::array<float, 4>, 4> eyes{};    // three low views and the top
    std::array<float, 4> sun{};
    std::array<float, 4> background{};
    uint64_t identity = 0; // changes whenever anything above changes
};

// The inputs from the stand ground and the ground's block through the shared layout; the
// sun version (0 with the sun off) goes into the identity.
void prepareStandCapture(StandInputs& out, StandLayout& layout, const TerrainSet& grid, const StandGround& ground,
                         const TerrainConstants& block, uint32_t sunVersion);

// What one step reads of the frame.
struct StandCaptureFrame {
    bool asked = true; // modern.terrain_canopy_capture
    // vsCanopyCapture, psCanopyCapture, psCanopyCaptureShadow, vsCanopyPack, psCanopyPack.
    std::array<const D3D12Program*, 5> programs{};
    bool forest = false;      // the world draws a forest
    bool groundReady = false; // its built ground is ready
    bool trees = false;       // the tree set is there
    const TerrainSet* grid = nullptr;
    const StandGround* stands = nullptr;
    const TerrainConstants* block = nullptr;
    bool sunOn = false;             // the world's sun switch above 0.5
    bool atmospherePending = false; // the atmosphere's fit is not ready
    bool hasCamera = false;
    bool sunVersionMatches = true; // the block was made for the sun in force
    uint32_t sunVersion = 0;
    const GroundFrame* ground = nullptr;         // the ground's bindings for the capture's draws
    const D3D12_BLEND_DESC* packBlend = nullptr; // the frame record's opaque blend
};

class StandCapture {
public:
    static constexpr uint32_t kTile = 64;
    static constexpr uint32_t kLevels = 7;
    static constexpr uint32_t kShadowSide = 1024;
    static constexpr uint32_t kMostLayers = 2048;
    static constexpr uint32_t kBudgetShare = 32;

    // Once a frame: a batch of kinds drawn into the work targets, and the pack when the
    // last kind is drawn. The texts it leaves and the result are the forest's and the
    // reports'.
    void step(D3D12Terrain& terrain, D3D12Gpu& gpu, D3D12DrawState& state, D3D12Pipelines& pipelines,
              D3D12MipChain& chain, const StandCaptureFrame& frame);
    // True when a creation was refused: the capture and its work let go, done cleared and
    // the refusal kept in the error text.
    bool standCaptureFailed(bool made, const std::string& reason);
    // The work targets and their bookkeeping let go.
    void releaseWork();
    // A new ground: the finished capture and the work let go and an earlier refusal
    // forgotten, so that the stands are captured again for it.
    void restart();
    // Asked and under way: the work targets stand for a capture not yet packed.
    bool underWay() const { return workMade; }

    D3D12Texture result;
    bool done = false;
    uint64_t identity = 0;
    uint64_t bakes = 0;
    double seconds = 0.0;
    uint32_t frames = 0;

    D3D12Texture skyArray, sunArray, skyTile, sunTile, tileDepth, shadowMap;
    bool workMade = false;
    uint64_t workIdentity = 0;
    uint32_t workLayers = 0;
    uint32_t nextKind = 0;
    uint32_t workFrames = 0;
    double workSeconds = 0.0;
    std::string error;
    uint64_t refusedDraws = 0;

    StandInputs inputs;
    StandLayout layout;

private:
    [[nodiscard]] bool makeWork(D3D12Gpu& gpu, uint32_t layers);
    void drawKind(D3D12Gpu& gpu, D3D12DrawState& state, const StandCaptureFrame& frame, uint32_t kind);
    void pack(D3D12Gpu& gpu, D3D12DrawState& state, D3D12Pipelines& pipelines, D3D12MipChain& chain,
              const StandCaptureFrame& frame);
    void draw(D3D12DrawState& state, uint32_t vertices, uint32_t instances);
};

} // namespace qv
