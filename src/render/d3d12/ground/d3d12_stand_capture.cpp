// The stand capture's steps: the inputs made ready, the work targets made for the inputs'
// identity, a budget of kinds drawn a frame (the sun's shadow, then four views resolved into
// the two arrays) and the pack into the finished array with its levels.
#include "render/d3d12/ground/d3d12_stand_capture.h"

#include "render/d3d12/carry/d3d12_carry_door.h"
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/ground/d3d12_terrain.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"

#include <algorithm>
#include <chrono>

namespace qv {

namespace {

constexpr uint32_t kPassSlot = 5;
constexpr uint32_t kCaptureSlot = 8;
constexpr uint32_t kShadowTexture = 48;
constexpr uint32_t kSkyTexture = 46;
constexpr uint32_t kSunTexture = 47;
constexpr uint32_t kShadowView = 4; // the view index of the sun's shadow
constexpr size_t kCaptureVs = 0, kCapturePs = 1, kShadowPs = 2, kPackVs = 3, kPackPs = 4;

double secondsSince(std::chrono::steady_clock::time_point started)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

void setPrograms(D3D12DrawState& state, const D3D12Program* vertex, const D3D12Program* pixel)
{
    state.vertexProgram = vertex;
    state.desc.vertexProgram = vertex ? vertex->id : 0;
    state.pixelAsked = pixel;
    state.pixelProgram = pixel;
    state.desc.pixelProgram = pixel ? pixel->id : 0;
    state.desc.inputLayout = 0;
}

void setSquare(D3D12DrawState& state, uint32_t side)
{
    state.viewport = {0.0f, 0.0f, float(side), float(side), 0.0f, 1.0f};
    state.scissor = {0, 0, LONG(side), LONG(side)};
}

void setTargets(D3D12DrawState& state, D3D12Texture* first, D3D12Texture* second, D3D12Texture* depth)
{
    state.targets[0] = first;
    state.targets[1] = second;
    state.targets[2] = nullptr;
    state.depthTarget = depth;
    state.target0View = 0;
    state.depthView = 0;
    state.targetsChanged = true;
}

// What the capture changes of the draw state, kept and put back when it ends: the ground's
// later passes (the cascades, the ground itself) draw on the state the frame's start left.
class CaptureStateKept {
public:
    explicit CaptureStateKept(D3D12DrawState& state)
        : state_(state), bindings_(state.bindings()), desc_(state.desc), depthStencil_(state.depthStencil),
          blend_(state.blend), vertexProgram_(state.vertexProgram), pixelProgram_(state.pixelProgram),
          pixelAsked_(state.pixelAsked), depthTarget_(state.depthTarget), target0View_(state.target0View),
          depthView_(state.depthView), viewport_(state.viewport), scissor_(state.scissor)
    {
        std::copy(std::begin(state.blendFactor), std::end(state.blendFactor), blendFactor_);
        std::copy(std::begin(state.targets), std::end(state.targets), targets_);
    }
    ~CaptureStateKept()
    {
        state_.setBindings(bindings_);
        state_.desc = desc_;
        state_.depthStencil = depthStencil_;
        state_.blend = blend_;
        std::copy(std::begin(blendFactor_), std::end(blendFactor_), state_.blendFactor);
        state_.vertexProgram = vertexProgram_;
        state_.pixelProgram = pixelProgram_;
        state_.pixelAsked = pixelAsked_;
        std::copy(std::begin(targets_), std::end(targets_), state_.targets);
        state_.depthTarget = depthTarget_;
        state_.target0View = target0View_;
        state_.depthView = depthView_;
        state_.targetsChanged = true;
        state_.viewport = viewport_;
        state_.scissor = scissor_;
    }
    CaptureStateKept(const CaptureStateKept&) = delete;
    CaptureStateKept& operator=(const CaptureStateKept&) = delete;

private:
    D3D12DrawState& state_;
    DrawBindings bindings_;
    D3D12PipelineDesc desc_;
    D3D12_DEPTH_STENCIL_DESC depthStencil_;
    D3D12_BLEND_DESC blend_;
    float blendFactor_[4];
    const D3D12Program* vertexProgram_;
    const D3D12Program* pixelProgram_;
    const D3D12Program* pixelAsked_;
    D3D12Texture* targets_[3];
    D3D12Texture* depthTarget_;
    uint32_t target0View_;
    uint32_t depthView_;
    D3D12_VIEWPORT viewport_;
    D3D12_RECT scissor_;
};

} // namespace

void prepareStandCapture(StandInputs& out, StandLayout& layout, const TerrainSet& grid, const StandGround& ground,
                         const TerrainConstants& block, uint32_t sunVersion)
{
    layout.refresh(grid, ground, block, sunVersion);
    out.kinds = ground.count;
    out.clusters = ground.trees;
    out.records = layout.stands;
    out.eyes = {layout.directions[0], layout.directions[1], layout.directions[2], layout.top};
    out.sun = layout.sun;
    out.background = layout.tint;
    out.identity = layout.key;
}

bool StandCapture::standCaptureFailed(bool made, const std::string& reason)
{
    if (made)
        return false;
    done = false;
    result.reset();
    releaseWork();
    error = "stand capture texture allocation failed: " + reason;
    return true;
}

void StandCapture::releaseWork()
{
    skyArray.reset();
    sunArray.reset();
    skyTile.reset();
    sunTile.reset();
    tileDepth.reset();
    shadowMap.reset();
    workMade = false;
    workIdentity = 0;
    workLayers = 0;
    nextKind = 0;
    workFrames = 0;
    workSeconds = 0.0;
}

void StandCapture::restart()
{
    result.reset();
    releaseWork();
    done = false;
    identity = 0;
    error.clear();
    // The new ground's stands are counted again, and its generation makes the key new.
    layout.stands.clear();
    ++layout.groundGeneration;
}

bool StandCapture::makeWork(D3D12Gpu& gpu, uint32_t layers)
{
    const float black[4] = {0, 0, 0, 1};
    std::string reason;
    const auto colour = [&](D3D12Texture& out, uint32_t slices, uint32_t samples, bool target, const float* clear) {
        D3D12TextureDesc desc;
        desc.width = desc.height = kTile;
        desc.slices = slices;
        desc.samples = samples;
        desc.format = DXGI_FORMAT_R11G11B10_FLOAT;
        desc.renderTarget = target;
        desc.shaderView = !target;
        desc.clearColour = clear;
        return !standCaptureFailed(gpu.createCommittedTexture(desc, out, &reason), reason);
    };
    if (!colour(skyArray, layers, 1, false, nullptr) || !colour(sunArray, layers, 1, false, nullptr) ||
        !colour(skyTile, 1, 4, true, inputs.background.data()) || !colour(sunTile, 1, 4, true, black))
        return false;
    D3D12TextureDesc depth;
    depth.width = depth.height = kTile;
    depth.samples = 4;
    depth.format = DXGI_FORMAT_D32_FLOAT;
    depth.depth = true;
    depth.clearDepth = 1.0f;
    if (standCaptureFailed(gpu.createCommittedTexture(depth, tileDepth, &reason), reason))
        return false;
    return !standCaptureFailed(
        gpu.createCommittedTexture(readableDepthDesc(kShadowSide, kShadowSide), shadowMap, &reason), reason);
}

void StandCapture::draw(D3D12DrawState& state, uint32_t vertices, uint32_t instances)
{
    if (instances != 0 && !state.drawInstanced(vertices, instances, 0))
        ++refusedDraws;
}

void StandCapture::drawKind(D3D12Gpu& gpu, D3D12DrawState& state, const StandCaptureFrame& frame, uint32_t kind)
{
    const std::array<uint32_t, 2> clusters = kind < inputs.clusters.size() ? inputs.clusters[kind]
                                                                           : std::array<uint32_t, 2>{};
    const std::array<float, 4> record = kind < inputs.records.size() ? inputs.records[kind] : std::array<float, 4>{};
    const auto block = [&](float view, const std::array<float, 4>& eye) {
        const std::array<float, 12> rows{
            0, float(clusters[0]), record[0], view, record[1], record[2], record[3], 0, eye[0], eye[1], eye[2], eye[3]};
        state.constants[kCaptureSlot] = gpu.uploadConstants(rows.data(), uint32_t(sizeof rows), 256);
    };
    // Each cluster is drawn nine times, tiled three by three around the stand.
    const uint32_t instances = clusters[1] * 9;

    // The sun's shadow inside the stand.
    clearDepthTarget(gpu, shadowMap, true, false, 1.0f);
    state.textures[kShadowTexture] = nullptr;
    state.texturesChanged = true;
    setTargets(state, nullptr, nullptr, &shadowMap);
    setSquare(state, kShadowSide);
    setPrograms(state, frame.programs[kCaptureVs], frame.programs[kShadowPs]);
    block(float(kShadowView), inputs.sun);
    draw(state, 6, instances);

    // The four views, each resolved into its slice of the two arrays.
    setPrograms(state, frame.programs[kCaptureVs], frame.programs[kCapturePs]);
    const float black[4] = {0, 0, 0, 1};
    for (uint32_t v = 0; v < 4; ++v) {
        setTargets(state, nullptr, nullptr, nullptr);
        clearColourTarget(gpu, skyTile, inputs.background.data());
        clearColourTarget(gpu, sunTile, black);
        clearDepthTarget(gpu, tileDepth, true, false, 1.0f);
        setTargets(state, &skyTile, &sunTile, &tileDepth);
        state.textures[kShadowTexture] = &shadowMap;
        state.texturesChanged = true;
        setSquare(state, kTile);
        block(float(v), inputs.eyes[v]);
        draw(state, 6, instances);
        setTargets(state, nullptr, nullptr, nullptr);
        state.textures[kShadowTexture] = nullptr;
        state.texturesChanged = true;
        const uint32_t slice = kind * 4 + v;
        gpu.openCommandList();
        gpu.resolveTexture(skyArray, skyTile, DXGI_FORMAT_R11G11B10_FLOAT, slice);
        gpu.resolveTexture(sunArray, sunTile, DXGI_FORMAT_R11G11B10_FLOAT, slice);
    }
}

void StandCapture::pack(D3D12Gpu& gpu, D3D12DrawState& state, D3D12Pipelines& pipelines, D3D12MipChain& chain,
                        const StandCaptureFrame& frame)
{
    const auto packStarted = std::chrono::steady_clock::now();
    D3D12Texture packed;
    D3D12TextureDesc desc;
    desc.width = desc.height = kTile;
    desc.mipLevels = kLevels;
    desc.slices = workLayers;
    desc.format = DXGI_FORMAT_R16G16B16A16_FLOAT;
    desc.renderTarget = true;
    desc.shaderView = true;
    std::string reason;
    if (standCaptureFailed(gpu.createCommittedTexture(desc, packed, &reason), reason))
        return;
    state.clearTextures();
    state.textures[kSkyTexture] = &skyArray;
    state.textures[kSunTexture] = &sunArray;
    state.texturesChanged = true;
    setPrograms(state, frame.programs[kPackVs], frame.programs[kPackPs]);
    state.depthStencil = depthAndStencilOff();
    const float ones[4] = {1, 1, 1, 1};
    if (frame.packBlend)
        state.setBlend(*frame.packBlend, ones);
    setSquare(state, kTile);
    bool slotsLeft = true;
    for (uint32_t k = 0; k < workLayers && slotsLeft; ++k) {
        // One render-target slot serves every layer, written again before each draw.
        uint32_t slot = gpu.makeSliceTargetView(packed, k, 0);
        if (slot == 0) {
            slotsLeft = false;
            break;
        }
        setTargets(state, &packed, nullptr, nullptr);
        state.target0View = slot;
        const std::array<float, 64> rows{0, float(k)};
        state.constants[kCaptureSlot] = gpu.uploadConstants(rows.data(), uint32_t(sizeof rows), 256);
        draw(state, 3, 1);
        setTargets(state, nullptr, nullptr, nullptr);
        gpu.giveTargetView(slot);
    }
    state.clearTextures();
    if (!slotsLeft) {
        error = "out of render target descriptors for the stand capture";
        releaseWork();
        return;
    }
    static_cast<void>(chain.make(gpu, pipelines, state, packed));
    result = std::move(packed);
    done = true;
    identity = workIdentity;
    ++bakes;
    frames = workFrames;
    seconds = workSeconds + secondsSince(packStarted);
    releaseWork();
}

void StandCapture::step(D3D12Terrain& terrain, D3D12Gpu& gpu, D3D12DrawState& state, D3D12Pipelines& pipelines,
                        D3D12MipChain& chain, const StandCaptureFrame& frame)
{
    const bool programsMade = std::all_of(frame.programs.begin(), frame.programs.end(),
                                          [](const D3D12Program* p) { return p != nullptr; });
    if (!frame.asked || !programsMade) {
        releaseWork();
        return;
    }
    if (!frame.forest || !frame.groundReady || !frame.grid || !frame.stands || !frame.block || !frame.trees)
        return;
    if (frame.sunOn && (frame.atmospherePending || !frame.hasCamera || !frame.sunVersionMatches))
        return;
    prepareStandCapture(inputs, layout, *frame.grid, *frame.stands, *frame.block, frame.sunOn ? frame.sunVersion : 0);

    const uint32_t kinds = inputs.kinds;
    if (kinds == 0)
        return;
    const uint64_t layers = uint64_t(kinds) * 4;
    if (layers > kMostLayers) {
        error = "stand capture exceeds texture-array limit";
        releaseWork();
        return;
    }
    if (done && identity == inputs.identity) {
        releaseWork();
        return;
    }
    if (!error.empty())
        return;

    const auto started = std::chrono::steady_clock::now();
    const CaptureStateKept kept(state);
    if (!workMade || workIdentity != inputs.identity || workLayers != uint32_t(layers)) {
        releaseWork();
        if (!makeWork(gpu, uint32_t(layers)))
            return;
        workMade = true;
        workIdentity = inputs.identity;
        workLayers = uint32_t(layers);
    }

    // This frame's kinds: about a thirty-second of all the clusters, at least one kind.
    const uint32_t listed = std::min<uint32_t>(kinds, uint32_t(inputs.clusters.size()));
    uint64_t all = 0;
    for (uint32_t k = 0; k < listed; ++k)
        all += inputs.clusters[k][1];
    const uint64_t budget = std::max<uint64_t>(1, (all + kBudgetShare - 1) / kBudgetShare);
    const uint32_t first = nextKind;
    uint32_t end = first;
    uint64_t taken = 0;
    while (end < kinds) {
        const uint64_t clusters = end < listed ? inputs.clusters[end][1] : 0;
        if (end != first && taken + clusters > budget)
            break;
        taken += clusters;
        ++end;
    }

    if (frame.ground)
        terrain.bindGroundConstants(state, *frame.ground, false, &gpu);
    const std::array<float, 16> zeroPass{};
    state.constants[kPassSlot] = gpu.uploadConstants(zeroPass.data(), uint32_t(sizeof zeroPass), 64);
    state.desc.raster = terrain.records().unclippedRaster;
    state.depthStencil = terrain.records().depthRecord;
    const float ones[4] = {1, 1, 1, 1};
    state.setBlend(terrain.records().coverageBlend, ones);
    for (uint32_t k = first; k < end; ++k)
        drawKind(gpu, state, frame, k);
    setTargets(state, nullptr, nullptr, nullptr);
    state.textures[kShadowTexture] = nullptr;
    state.texturesChanged = true;

    nextKind = end;
    ++workFrames;
    workSeconds += secondsSince(started);
    if (nextKind >= kinds || end == first)
        pack(gpu, state, pipelines, chain, frame);
}

} // namespace qv
