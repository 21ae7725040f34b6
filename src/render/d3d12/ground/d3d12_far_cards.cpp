// The far bucket's cards against one another, after the cull and before any pass draws: a far
// forest stands tens of thousands of cards a pixel or two high behind one another, and a card
// that some nearer card surely covers at every pixel centre it may reach would lose the view's
// depth test at each, so it is left out of the main colour pass, which draws the far rows from
// the list of the rest. Only the cards' own places and baked views are read (no depth target
// in the middle of a pass), so the test runs on the device's compute threads with the cull.
#include "render/d3d12/ground/d3d12_terrain.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/ground/d3d12_forest_objects.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"

#include <algorithm>

namespace qv {

namespace {

constexpr size_t kFarClearProgram = 0;
constexpr size_t kFarLayProgram = 1;
constexpr size_t kFarSeenProgram = 2;
constexpr size_t kFarSeenArgsProgram = 3;
constexpr size_t kFarCoresProgram = 4;
constexpr uint32_t kFarFrameSlot = 0;
constexpr uint32_t kFarCountSlot = 26;
constexpr uint32_t kFarArgsSlot = 86;
constexpr uint32_t kFarSlotsBlock = 6;
// The far bucket's kind, its rows at level 3 and their listed draws' rows.
constexpr uint32_t kFarKind = 3;
constexpr uint32_t kFarRow = 12;
constexpr uint32_t kListedRow = 16;
// Each of the test's threads takes every 8192nd card (or pixel, in the clear).
constexpr uint32_t kFarGroups = 128;
constexpr uint32_t kFarThreads = kFarGroups * 64;
// A card whose triangle's box holds more pixel centres than the first is kept untested, and
// lays its depth up to the second: the far bucket's cards are a few pixels across.
constexpr float kFarLargestBox = 64.0f;
constexpr float kFarLargestLaid = 1024.0f;
// The view's pixels the nearest depths are kept for at most.
constexpr uint64_t kFarMostPixels = uint64_t(4096) * 4096;

bool sameFarViewport(const D3D12_VIEWPORT& a, const D3D12_VIEWPORT& b)
{
    return a.TopLeftX == b.TopLeftX && a.TopLeftY == b.TopLeftY && a.Width == b.Width && a.Height == b.Height &&
           a.MinDepth == b.MinDepth && a.MaxDepth == b.MaxDepth;
}

bool sameFarScissor(const D3D12_RECT& a, const D3D12_RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Whether the view's test keeps the greater depth (the scene's reversed depth), the one the
// test's nearest depths are laid for, and a card that fails it leaves the stencil as it was.
bool nearerIsGreater(const D3D12_DEPTH_STENCIL_DESC& view)
{
    const auto keeps = [](const D3D12_DEPTH_STENCILOP_DESC& face) {
        return face.StencilDepthFailOp == D3D12_STENCIL_OP_KEEP && face.StencilFailOp == D3D12_STENCIL_OP_KEEP;
    };
    return view.DepthEnable != FALSE &&
           (view.DepthFunc == D3D12_COMPARISON_FUNC_GREATER || view.DepthFunc == D3D12_COMPARISON_FUNC_GREATER_EQUAL) &&
           (view.StencilEnable == FALSE || (keeps(view.FrontFace) && keeps(view.BackFace)));
}

} // namespace

bool D3D12Terrain::farCardsTestable(const GroundFrame& frame, std::string& reason) const
{
    const D3D12_VIEWPORT& v = frame.viewport;
    const std::array<const D3D12Program*, 5>& p = programs_->farCards;
    if (std::find(p.begin(), p.end(), nullptr) != p.end())
        reason = programs_->farCardsReason.empty() ? "its programs were not made" : programs_->farCardsReason;
    else if (!nearerIsGreater(frame.view) || frame.stage->constants.tDepth[1] <= 0.0f)
        reason = "the view's depth test keeps no nearer greater depth";
    else if (v.Width < 1 || v.Height < 1 || v.TopLeftX != float(int(v.TopLeftX)) ||
             v.TopLeftY != float(int(v.TopLeftY)) || v.Width != float(int(v.Width)) ||
             v.Height != float(int(v.Height)) || v.MinDepth != 0.0f || v.MaxDepth != 1.0f ||
             uint64_t(v.Width) * uint64_t(v.Height) > kFarMostPixels)
        reason = "the view's viewport is not whole pixels of depth 0 to 1";
    else if (!foliageRowHasTrees(kFarKind))
        reason = "the far bucket held no cards";
    else
        reason.clear();
    return reason.empty();
}

void D3D12Terrain::testFarCards(D3D12Gpu& gpu, D3D12DrawState& state, const GroundFrame& frame)
{
    if (!forest_ || !programs_ || frame.frameSerial == forestCull_.farCardsSerial)
        return;
    forestCull_.farCardsSerial = frame.frameSerial;
    forestCull_.farCardsTested = false;
    // The far bucket and its count are the last cull's, as the far rows' draws are: the test
    // judges the cards those rows would draw, seen from this frame's camera.
    if (!farCardsTestable(frame, forestCull_.farCardsReason))
        return;
    D3D12ForestObjects& f = *forest_;
    const D3D12_VIEWPORT& v = frame.viewport;
    const uint64_t pixels = uint64_t(v.Width) * uint64_t(v.Height);
    if (f.farNearestPixels < pixels) {
        std::string words;
        f.farNearestPixels = 0;
        if (!gpu.createGpuBuffer(f.farNearest, pixels * 4, 0, true, &words)) {
            forestCull_.farCardsReason = "its depths were refused: " + words;
            return;
        }
        f.farNearestPixels = pixels;
    }
    const std::array<const D3D12Program*, 5>& p = programs_->farCards;
    const D3D12_RECT& s = frame.scissor;
    // The view block the ground's passes draw with; the baked views are read at the levels
    // asked, so through the sampler without the view's bias.
    const DrawBindings saved = state.bindings();
    if (frame.frameBlock)
        state.constants[kFarFrameSlot] = frame.frameBlock;
    bindForest(state);
    state.constants[kTerrainSlot] = frame.camera;
    state.constants[kFarSlotsBlock] = gpu.uploadConstants(f.slots.data(), uint32_t(sizeof f.slots), 256);
    if (records_.wrapSampler != 0) {
        state.samplers[5] = records_.wrapSampler;
        state.samplersChanged = true;
    }
    passBlock(gpu, state,
              {v.TopLeftX, v.TopLeftY, v.Width, v.Height, float(s.left), float(s.top), float(s.right), float(s.bottom),
               float(kFarThreads), float(f.info[3]), float(f.info[4 + 3]), 0, kFarLargestBox, kFarLargestLaid,
               frame.mipBias[1], 0});
    state.unordered[0] = &f.culled;
    state.unordered[1] = &f.counters;
    state.unordered[2] = &f.farNearest;
    state.unordered[3] = &f.farCores;
    state.textures[25] = state.textures[kFarCountSlot] = nullptr;
    state.textures[kFarArgsSlot] = &f.arguments;
    state.texturesChanged = true;
    const auto probe = [&](const char* label) {
        if (frame.timing && frame.timing->probesOn())
            frame.timing->probe(label);
    };
    // The views' cores once, from the chains the views were made with.
    bool ran = true;
    if (!f.farCoresMade) {
        const uint32_t words = f.bakedColour.slices * f.bakedColour.mipLevels * 64;
        ran = state.dispatchCompute(p[kFarCoresProgram], (words + 63) / 64, 1, 1);
        f.farCoresMade = ran;
    }
    ran = ran && state.dispatchCompute(p[kFarClearProgram], kFarGroups, 1, 1);
    probe("far cards cleared");
    ran = ran && state.dispatchCompute(p[kFarLayProgram], kFarGroups, 1, 1);
    probe("far cards laid");
    ran = ran && state.dispatchCompute(p[kFarSeenProgram], kFarGroups, 1, 1);
    probe("far cards tested");
    std::fill(std::begin(state.unordered), std::end(state.unordered), nullptr);
    state.textures[kFarArgsSlot] = nullptr;
    state.textures[kFarCountSlot] = &f.counters;
    state.unordered[0] = &f.arguments;
    state.texturesChanged = true;
    ran = ran && state.dispatchCompute(p[kFarSeenArgsProgram], 1, 1, 1);
    state.setBindings(saved);
    if (!ran) {
        ++counts_.frame.failedDispatches;
        forestCull_.farCardsReason = "a dispatch was refused";
        return;
    }
    forestCull_.farCardsTested = true;
    forestCull_.farViewport = v;
    forestCull_.farScissor = s;
}

uint32_t D3D12Terrain::farRowArguments(uint32_t row, const D3D12DrawState& state) const
{
    const D3D12Texture* depth = state.depthTarget;
    const bool listed = forestCull_.farCardsTested && forestCull_.farCardsSerial == frameDrawn && depth &&
                        depth->samples <= 1 && sameFarViewport(state.viewport, forestCull_.farViewport) &&
                        sameFarScissor(state.scissor, forestCull_.farScissor) && nearerIsGreater(state.depthStencil);
    return listed && (row == kFarRow || row == kFarRow + 1) ? row - kFarRow + kListedRow : row;
}

} // namespace qv
