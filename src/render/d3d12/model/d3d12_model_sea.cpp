// The sea's reflections by ray, traced while the frame is prepared and before the ground
// draws: the frame's tree of the placed models made for its frame number (the world's run of
// the same frame takes it as made), the ground's maps (its cover among them, so that only the
// water's texels are traced), the world's tree and the forest's bound where the rays are
// walked in software, and one dispatch over the ring's next map.
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/d3d12/model/d3d12_model_prepare.h"
#include "render/d3d12/model/d3d12_world_ray_handover.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"

#include <algorithm>

namespace qv {

namespace {

constexpr uint32_t kSeaSlot = 2;
constexpr uint32_t kFrameSlot = 4;

// Why the sea cannot be traced this frame, empty when it can.
std::string seaRefusal(const D3D12ModelFrame& frame, const SeaTraceAsk& ask, const D3D12Program* program,
                       const std::string& programFailure)
{
    if (!frame.softwareRays)
        return "its rays are walked in software only, and this device's top level is built after the ground";
    if (!program)
        return programFailure.empty() ? "its program was not made" : "its program was not made: " + programFailure;
    if (!(ask.reach > 0))
        return "debug.rt_sea_reach is no positive length";
    if (!frame.world.groundTraced)
        return "the ground's maps are not traced";
    if (ask.parts != 1 && !frame.world.worldTree)
        return "the world's tree is not made yet";
    return {};
}

} // namespace

bool D3D12ModelPass::traceSea(D3D12Gpu& gpu, D3D12DrawState& drawState, const D3D12ModelFrame& frame,
                              const SeaTraceAsk& ask, std::string& reason)
{
    if (!ensureResources(gpu, drawState)) {
        reason = resourceFailure_;
        return false;
    }
    const D3D12Program* program = programs_.ray("csSeaReflections");
    reason = seaRefusal(frame, ask, program, programs_.rayFailure());
    if (!reason.empty())
        return false;
    SeaReflectionMap& map = sea_.next();
    map.made = false;
    if (!map.texture.resource) {
        D3D12TextureDesc desc;
        desc.width = desc.height = SeaReflectionRing::kSide;
        desc.format = DXGI_FORMAT_R16G16B16A16_FLOAT;
        desc.shaderView = true;
        desc.unordered = true;
        std::string error;
        if (!gpu.createCommittedTexture(desc, map.texture, &error)) {
            reason = "its map was refused: " + error;
            return false;
        }
    }

    // The models' tree of this frame number, and the frame's words with it.
    if (frame.rays.any() && (rays_.topLevels.lastFrame() != frame.frameNumber || !state_.topLevelTried)) {
        if (rays_.topLevels.lastFrame() != frame.frameNumber)
            rays_.topLevels.beginFrame();
        rays_.softwareRays = true;
        buildSoftRays(frame);
        state_.topLevelTried = true;
    }
    prepareFrame(frame);
    // The walks' words of the world whatever the models ask: the ground's maps and the eye.
    ModelFrame block = state_.frameBlock;
    RtSwitches rt;
    handOverSwitches(frame.world, rt);
    writeWalkWords(frame, rt, true, true, block);
    const std::array<float, 16> sea = {
        ask.eye[0], ask.eye[1], ask.eye[2], ask.reach,  float(ask.parts), float(SeaReflectionRing::kSide),
        ask.gamma,  0.0f,       ask.sun[0], ask.sun[1], ask.sun[2],       0.0f,
        ask.sky[0], ask.sky[1], ask.sky[2], 0.0f};

    D3D12DrawState& s = drawState;
    const DrawBindings saved = s.bindings();
    const uint32_t* largest = programList_ ? programList_->largestConstants() : nullptr;
    s.constants[kFrameSlot] = gpu.uploadConstants(&block, sizeof block, largest ? largest[kFrameSlot] : 0);
    s.constants[kSeaSlot] = gpu.uploadConstants(sea.data(), sizeof sea, largest ? largest[kSeaSlot] : 0);
    const bool tree = rays_.softTreeStaged;
    setTexture(127, tree ? &rays_.softTree : nullptr);
    setTexture(79, frame.world.worldTree);
    setTexture(77, frame.world.forestTree);
    setTexture(84, frame.world.groundHeight);
    setTexture(85, frame.world.groundColour);
    setTexture(86, frame.world.groundCover);
    for (D3D12Texture* read : {frame.world.groundHeight, frame.world.groundColour, frame.world.groundCover})
        if (read)
            gpu.transition(*read, d3d12_state::shaderRead);
    s.unordered[0] = &map.texture;
    const uint32_t groups = (SeaReflectionRing::kSide + 7) / 8;
    const bool dispatched = s.dispatchCompute(program, groups, groups, 1);
    std::fill(std::begin(s.unordered), std::end(s.unordered), nullptr);
    s.setBindings(saved);
    s.texturesChanged = true;
    gpu.transition(map.texture, d3d12_state::shaderRead);
    gpu.flushBarriers();
    if (!dispatched) {
        reason = "its dispatch was refused: " + s.failure;
        return false;
    }
    map.serial = ask.serial;
    map.made = true;
    map.centre = {ask.eye[0], ask.eye[2]};
    map.reach = ask.reach;
    map.parts = ask.parts;
    sea_.madeNext();
    return true;
}

} // namespace qv
