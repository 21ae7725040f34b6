// The ground's constant bindings before each of its draws, and its frame start: the blocks,
// samplers and textures every ground program reads, the wave simulation's rows over the
// frame's Water block, the ray-tracing inputs of the main view, and the frame start's
// bindings under which the forest's cull counts the frame's trees and the forest by ray
// makes the trees near the models.
#include "render/d3d12/ground/d3d12_terrain.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/ground/d3d12_forest_objects.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"
#include "render/pass_prep/water_block.h"
#include "render/present/gpu_timing.h"
#include "world/ground/terrain_stage.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

constexpr uint32_t kFrameSlot = 0;
constexpr uint32_t kAtmoSlot = 3;
constexpr uint32_t kFoliageSlot = 6;
constexpr uint32_t kCaptureSlot = 8;
constexpr uint32_t kCitySlot = 9;
constexpr uint32_t kRaySlot = 10;
constexpr uint32_t kShadowMapTexture = 11;
constexpr uint32_t kCountTexture = 26;
constexpr uint32_t kFirstWaveTexture = 32;
constexpr uint32_t kCapturedSky = 46;
constexpr uint32_t kCapturedSun = 47;
constexpr uint32_t kSeaTexture = 83;
constexpr uint32_t kWorldStructureTexture = 126;
constexpr uint32_t kModelStructureTexture = 127;
constexpr uint32_t kCityBytes = 368;
constexpr uint32_t kRayBytes = 2080;
constexpr uint32_t kRaySpheres = 127;

// Sets a sampler register when the word differs (0 leaves it), marking the samplers changed.
void setSampler(D3D12DrawState& state, uint32_t slot, uint32_t sampler)
{
    if (sampler == 0 || state.samplers[slot] == sampler)
        return;
    state.samplers[slot] = sampler;
    state.samplersChanged = true;
}

} // namespace

std::array<float, kGroundRayFloats> groundRayBlock(const GroundFrame& frame, bool mainView, float rayLimit)
{
    std::array<float, kGroundRayFloats> rays{};
    if (mainView && frame.modelStructure) {
        rays[0] = 1.0f;
        std::memcpy(&rays[1], frame.modelFlags.data(), sizeof frame.modelFlags);
        rays[3] = float(frame.sphereCount);
        const uint32_t copied = frame.spheres ? std::min(frame.sphereCount, kRaySpheres) : 0;
        for (uint32_t i = 0; i < copied; ++i)
            std::copy(frame.spheres[i].begin(), frame.spheres[i].end(), rays.begin() + 4 + 4 * i);
    }
    if (mainView && frame.worldStructure && frame.worldReach > 0.0f) {
        const size_t at = 4 + 4 * kRaySpheres;
        rays[at] = 1.0f;
        rays[at + 1] = frame.worldReach;
        rays[at + 2] = -std::min(rayLimit, frame.worldLimit);
        rays[at + 3] = frame.worldSecond;
    }
    if (mainView && frame.sea && frame.seaReach > 0.0f) {
        const size_t at = 8 + 4 * kRaySpheres;
        rays[at] = 1.0f;
        rays[at + 1] = frame.seaReach;
        rays[at + 2] = frame.seaCentre[0];
        rays[at + 3] = frame.seaCentre[1];
    }
    return rays;
}

void D3D12Terrain::bindGroundConstants(D3D12DrawState& state, const GroundFrame& frame, bool cascadePass, D3D12Gpu* gpu)
{
    const bool mainView = !cascadePass && gpu;
    const float bias0 = mainView ? frame.mipBias[0] : 0.0f;
    const float bias1 = mainView ? frame.mipBias[1] : 0.0f;
    D3D12Gpu* staging = gpu ? gpu : gpu_;
    // The ground's slots, the patch array, the city's and the structures' data, the water map.
    bindGround(state, frame);
    if (frame.frameBlock)
        state.constants[kFrameSlot] = frame.frameBlock;
    if (frame.frameRows)
        std::memcpy(frameCopy.data(), frame.frameRows, sizeof frameCopy);
    state.constants[kTerrainSlot] = frame.camera;
    if (frame.stage)
        terrainCopy = frame.stage->constants;
    if (frame.hasWaterRows && staging) {
        WaterBlock rows = frame.waterRows;
        if (waves_.made())
            applyWaveRows(rows, waves_.constants(),
                          frame.stage ? std::span<const GroundPatch>(frame.stage->patches)
                                      : std::span<const GroundPatch>(),
                          frame.waterTiling, frame.skyTaps);
        state.constants[kWaterSlot] = staging->uploadConstants(&rows, uint32_t(sizeof rows), 512);
        waterCopy_ = rows;
    }
    if (staging) {
        std::array<float, 12> capture{};
        capture[0] = frame.canopyCapture ? 1.0f : 0.0f;
        state.constants[kCaptureSlot] = staging->uploadConstants(capture.data(), uint32_t(sizeof capture), 256);
        if (frame.stage) {
            static_assert(sizeof(frame.stage->cityConstants) >= kCityBytes, "the City block is 368 bytes");
            state.constants[kCitySlot] = staging->uploadConstants(&frame.stage->cityConstants, kCityBytes, kCityBytes);
            std::memcpy(city_.block.data(), &frame.stage->cityConstants, kCityBytes);
        }
    }

    const auto biased = [gpu](uint32_t sampler, float bias) {
        return gpu ? gpu->biasedSampler(sampler, bias) : sampler;
    };
    setSampler(state, 0, frame.groundSampler);
    setSampler(state, 1, frame.sharedSampler);
    setSampler(state, 2, frame.sharedSampler);
    // The water's vertex program reads its wave maps through s3 as a plain wrapping sampler.
    setSampler(state, 3, records_.wrapSampler);
    setSampler(state, 4, records_.shadowSampler);
    setSampler(state, 5, biased(records_.wrapSampler, bias1));
    setSampler(state, 6, biased(records_.clampSampler, bias0));
    if (frame.sharedSampler) {
        setSampler(state, 7, biased(frame.sharedSampler, bias0));
        setSampler(state, 8, biased(frame.sharedSampler, bias1));
    }

    state.textures[kShadowMapTexture] = !cascadePass && cascades_.resource ? &cascades_ : nullptr;
    if (forest_)
        bindForest(state);
    state.textures[kCountTexture] = nullptr;
    // wWave, wWaveD and wWaveJ of three cascades: a cascade past the count repeats the first.
    const uint32_t count = std::clamp<uint32_t>(waves_.cascadeCount(), 1, kWaveCascades);
    for (uint32_t i = 0; i < kWaveCascades; ++i) {
        const D3D12WaveSpectrum::Cascade& c = waves_.cascade(i < count ? i : 0);
        const D3D12Texture* maps[3] = {&c.slope, &c.shape, &c.fold};
        for (uint32_t field = 0; field < 3; ++field)
            state.textures[kFirstWaveTexture + 3 * field + i] = waves_.made() && maps[field]->resource
                                                                    ? const_cast<D3D12Texture*>(maps[field])
                                                                    : nullptr;
    }
    // The stands' finished capture, the sky and the sun's share in one array.
    state.textures[kCapturedSky] = stands_.done && stands_.result.resource ? &stands_.result : nullptr;
    state.textures[kCapturedSun] = nullptr;

    // The main view's ray-traced models and world.
    const bool models = mainView && frame.modelStructure;
    const bool world = mainView && frame.worldStructure && frame.worldReach > 0.0f;
    const std::array<float, kGroundRayFloats> rays = groundRayBlock(frame, mainView, rayLimit);
    if (frame.worldStructure != lastWorld_ && !cascadePass) {
        lastWorld_ = frame.worldStructure;
        ++counts_.worldChanges;
        counts_.worldChangesUsed += world ? 1 : 0;
    }
    if (models && !cascadePass && frame.frameSerial != modelShadowSerial) {
        modelShadowSerial = frame.frameSerial;
        ++counts_.modelShadowFrames;
    }
    if (staging)
        state.constants[kRaySlot] = staging->uploadConstants(rays.data(), kRayBytes, kGroundRayFloats * 4);
    state.textures[kModelStructureTexture] = models ? frame.modelStructure : nullptr;
    state.textures[kWorldStructureTexture] = world ? frame.worldStructure : nullptr;
    state.textures[kSeaTexture] = mainView && frame.seaReach > 0.0f ? frame.sea : nullptr;
    state.texturesChanged = true;
}

void D3D12Terrain::beginFrame(D3D12Gpu& gpu, D3D12DrawState& state, const GroundFrame& frame)
{
    if (frame.frameSerial == frameStarted_)
        return;
    const bool drawnLately = frameDrawn != UINT64_MAX && frame.frameSerial - frameDrawn <= 2;
    if (!onDevice_ && !drawnLately)
        return;
    // The frame start is the frame's GPU span 10.
    if (frame.timing)
        frame.timing->beginSpan(GpuTiming::Span::TerrainCull);
    startedBefore = {frameStarted_, startedBefore[0]};
    frameStarted_ = frame.frameSerial;
    const DrawBindings saved = state.bindings();
    state.clearBindings();
    state.constants[kFrameSlot] = frame.frameBlock ? frame.frameBlock : saved.constants[kFrameSlot];
    state.constants[kAtmoSlot] = saved.constants[kAtmoSlot];
    state.constants[kTerrainSlot] = frame.camera;
    state.constants[kFoliageSlot] = gpu.uploadConstants(foliageArgs.data(), uint32_t(sizeof foliageArgs), 256);
    if (frame.stage)
        state.constants[kCitySlot] = gpu.uploadConstants(&frame.stage->cityConstants, kCityBytes, kCityBytes);
    if (onDevice_) {
        setSampler(state, 0, frame.groundSampler);
        setSampler(state, 1, frame.sharedSampler);
        setSampler(state, 2, frame.sharedSampler);
        setSampler(state, 4, records_.shadowSampler);
        setSampler(state, 5, records_.wrapSampler);
        for (uint32_t slot = 4; slot <= 6; ++slot)
            state.textures[slot] = saved.textures[slot];
        bindGround(state, frame);
        for (uint32_t slot = 50; slot <= 53; ++slot)
            state.textures[slot] = saved.textures[slot];
        bindCityTables(state);
    }
    if (forest_)
        bindForest(state);
    const DrawBindings groundStart = state.bindings();
    // The ground's counts are the forest's: its cull clears them, counts into them and reads
    // them back through its ring of three, a few submissions late.
    runStatisticsPasses(gpu, state, frame);
    stepForestRt(gpu, state, frame, groundStart);
    state.setBindings(saved);
    if (frame.timing)
        frame.timing->endSpan(GpuTiming::Span::TerrainCull);
}

} // namespace qv
