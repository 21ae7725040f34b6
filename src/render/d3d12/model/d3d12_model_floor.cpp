// The floor the models stand on: the first model's map seen from below, which tells how
// far above the floor its lowest surface is, and the models mirrored in the floor.
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"
#include "render/model_pass/model_pass_lighting.h"

#include <algorithm>
#include <cstdio>

namespace qv {
namespace {

constexpr uint32_t kFloorMapSize = 512;

// A kept depth target of the size: a 32-bit depth view and a float shader view.
bool ensureDepthTarget(D3D12Gpu& gpu, uint32_t width, uint32_t height, float clear, D3D12KeptTarget& kept)
{
    if (kept.texture.resource && kept.width == width && kept.height == height)
        return true;
    kept.texture.reset();
    kept.width = kept.height = 0;
    std::string error;
    if (!gpu.createCommittedTexture(readableDepthDesc(width, height, 1, clear), kept.texture, &error)) {
        kept.texture.reset();
        return false;
    }
    kept.width = width;
    kept.height = height;
    return true;
}

} // namespace

void D3D12ModelPass::drawFloorMap(const D3D12ModelFrame& frame)
{
    const std::vector<PlacedModelView>* placed = frame.placedModels;
    if (!state_.lookFlags[2] || !placed || placed->empty() || !(*placed)[0].asset || runCopies_.empty() ||
        !runCopies_[0] || !state_.slots.nodesReady[0])
        return;
    beginScope("models floor map");
    if (!ensureDepthTarget(*gpu_, kFloorMapSize, kFloorMapSize, 1.0f, state_.floor.map)) {
        notes_.noteOnce("the device would not give the floor its map");
        return;
    }
    const PlacedModelView& model = (*placed)[0];
    const double f = std::max(0.001, 1.05 * model.sphereRadius);
    const double floorY = state_.frameBlock.mfTexel[3]; // the floor's height from the frame's origin
    const std::array<float, 16> projection = {float(1 / f),
                                              0,
                                              0,
                                              float(-(model.sphereCentre[0] - frame.eye[0]) / f),
                                              0,
                                              0,
                                              float(1 / f),
                                              float(-(model.sphereCentre[2] - frame.eye[2]) / f),
                                              0,
                                              float(-1 / (2 * f)),
                                              0,
                                              float(floorY / (2 * f)),
                                              0,
                                              0,
                                              0,
                                              1};
    std::copy(projection.begin(), projection.begin() + 8, state_.floor.mapRows.begin());
    bindFrameBlocks(frame, false);
    clearDepth(state_.floor.map.texture, 1.0f, 0);
    D3D12DrawState& d = *drawState_;
    for (D3D12Texture*& target : d.targets)
        target = nullptr;
    d.depthTarget = &state_.floor.map.texture;
    d.targetsChanged = true;
    d.viewport = {0, 0, float(kFloorMapSize), float(kFloorMapSize), 0, 1};
    d.scissor = {0, 0, LONG(kFloorMapSize), LONG(kFloorMapSize)};
    d.depthStencil = presets_.less;
    usePrograms("vsModelShadow", "psModelShadow");
    DrawOptions options;
    options.level = model.lodLimit();
    options.shadowOverride = &projection;
    drawForm(ModelDrawForm::FloorMap, model, *runCopies_[0], 0, options, {}, 0);
    d.depthTarget = nullptr;
    d.targetsChanged = true;
    const float metres = frame.look ? frame.look->floorHeight : 0.0f;
    char text[96];
    std::snprintf(text, sizeof text, "at %f (world y), its map from below %u square", double(metres), kFloorMapSize);
    state_.world.floor = text;
}

void D3D12ModelPass::drawFloorReflection(const D3D12ModelFrame& frame)
{
    ModelFloor& floor = state_.floor;
    floor.reflectionReady = false;
    if (!state_.lookFlags[3])
        return;
    beginScope("models reflection");
    const uint32_t w = std::max<uint32_t>(1, uint32_t(frame.viewport[2]) / 2);
    const uint32_t h = std::max<uint32_t>(1, uint32_t(frame.viewport[3]) / 2);
    const float clear[4] = {0, 0, 0, 0};
    if (!ensureTarget(*gpu_, w, h, DXGI_FORMAT_R16G16B16A16_FLOAT, floor.reflection[0], false, clear) ||
        !ensureTarget(*gpu_, w, h, DXGI_FORMAT_R16G16B16A16_FLOAT, floor.reflection[1], false, clear) ||
        !ensureDepthTarget(*gpu_, w, h, 0.0f, floor.reflectionDepth)) {
        notes_.noteOnce("the device would not give the floor's reflection its targets");
        return;
    }
    const ModelFrame own = state_.frameBlock;
    ModelFrame mirrored = own;
    mirrored.mfShow[0] = 0;
    mirrored.mfShow[2] = mirrored.mfShow[3] = 0;
    mirrored.mfMisc[0] = 1;
    mirrored.mfViewport = {0, 0, float(w), float(h)};
    mirrored.mfAo[3] = float(int32_t(mirrored.mfAo[3]) % 4);
    mirrored.mfTexel[2] = 1;
    // The mirrored eye's models keep the sky's light: the probes and the light at each
    // pixel are the upright frame's.
    mirrored.mfRt10[0] = mirrored.mfRt10[3] = 0;
    state_.frameBlock = mirrored;
    bindFrameBlocks(frame, false);
    clearTarget(floor.reflection[0].texture, clear, 0);
    clearDepth(floor.reflectionDepth.texture, 0.0f, 0);
    D3D12DrawState& d = *drawState_;
    for (D3D12Texture*& target : d.targets)
        target = nullptr;
    d.targets[0] = &floor.reflection[0].texture;
    d.depthTarget = &floor.reflectionDepth.texture;
    d.target0View = 0;
    d.depthView = 0;
    d.targetsChanged = true;
    d.viewport = {0, 0, float(w), float(h), 0, 1};
    d.scissor = {0, 0, LONG(w), LONG(h)};
    d.depthStencil = presets_.lay;
    const float one[4] = {1, 1, 1, 1};
    d.setBlend(presets_.opaque, one);
    usePrograms("vsModel", "psModel");
    // Mirrored, the windings turn over: each pair is taken the other way round.
    const RasterPair oneSided = {&presets_.oneSidedMirrored, &presets_.oneSided};
    const RasterPair twoSided = {&presets_.twoSidedMirrored, &presets_.twoSided};
    const std::vector<PlacedModelView>* placed = frame.placedModels;
    for (size_t i = 0; placed && i < placed->size() && i < kModelSlots; ++i) {
        const PlacedModelView& model = (*placed)[i];
        if (!model.asset || i >= runCopies_.size() || !runCopies_[i] || !state_.slots.nodesReady[i])
            continue;
        DrawOptions options;
        options.level = model.lodLimit();
        options.paintSheet = true;
        options.rasterPair = &oneSided;
        options.doubleSidedPair = &twoSided;
        drawForm(ModelDrawForm::FloorReflection, model, *runCopies_[i], uint32_t(i), options, {}, 0);
    }
    // The blur: across into the second target, then down into the first.
    for (uint32_t pass = 0; pass < 2; ++pass) {
        state_.frameBlock.mfPhoto[3] = float(pass);
        bindFrameBlocks(frame, false);
        setTexture(123, &floor.reflection[pass].texture);
        drawFullScreen(floor.reflection[1 - pass].texture, 0, w, h, programs_.model("psBlur"), nullptr, nullptr,
                       nullptr);
    }
    setTexture(123, nullptr);
    state_.frameBlock = own;
    bindFrameBlocks(frame, false);
    floor.reflectionReady = true;
}

} // namespace qv
