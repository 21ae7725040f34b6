// The frame's scene depth and motion: the world's depth resolved into the plane the later
// passes read with the view's rows, and the motion target drawn from them, first the
// camera's motion for every pixel, then the models' own where they moved.
#include "render/d3d12/d3d12_impl.h"
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/model/d3d12_model_door.h"
#include "world/ground/terrain_stage.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cstring>

namespace qv {
namespace {

constexpr uint32_t kMotionBlock = 1;
constexpr uint32_t kSceneViewBlock = 10;
constexpr uint32_t kDepthMs = 0, kDepthOne = 1;
constexpr uint32_t kSceneDepthSlot = 80;
constexpr uint8_t kSceneDepthGroup = 3;

// The frame's camera over the map: rows 0..7 as the scene-depth programs read them.
ViewRows sceneRows(const CameraSource& camera, const DisplayMap& map, float shiftX, float shiftY,
                   const int32_t depthRect[4], uint32_t samples, uint32_t internalScale)
{
    ViewRowsInput in;
    std::copy(std::begin(camera.rotation), std::end(camera.rotation), in.rotation);
    std::copy(std::begin(camera.position), std::end(camera.position), in.translation);
    in.projectionDistance = camera.lensH;
    in.centreX = camera.screenOffset[0];
    in.centreY = camera.screenOffset[1];
    in.view = {map.sourceLeft() - shiftX, map.sourceTop() - shiftY, map.scaleX, map.scaleY};
    in.internalScale = int32_t(std::max(internalScale, 1u));
    std::copy(depthRect, depthRect + 4, in.depthRect);
    in.sampleCount = int32_t(std::max(samples, 1u));
    in.flag = camera.positioned;
    ViewRows rows = makeViewRows(in);
    rows[6][2] = 1.0f; // the passes after this one find the depth resolved
    return rows;
}

// The motion camera of the rows as drawn over a target of that size.
MotionCamera motionCamera(const ViewRows& rows, const CameraSource& camera, uint32_t width, uint32_t height)
{
    MotionCamera c;
    for (size_t i = 0; i < 3; ++i)
        c.axes[i] = {rows[i][0], rows[i][1], rows[i][2], 0};
    c.position = {rows[3][0], rows[3][1], rows[3][2]};
    c.metresPerUnit = camera.groundScale;
    c.focal = camera.lensH > 0 ? rows[4][0] : 0.0f;
    c.centre = {rows[4][1], rows[4][2]};
    c.projectionWord = rows[4][3];
    c.rect = {rows[5][0], rows[5][1], rows[5][2], rows[5][3]};
    c.known = camera.positioned ? 1.0f : 0.0f;
    c.internalScale = rows[6][3];
    c.targetSize = {float(width), float(height)};
    return c;
}

// Keeps the target when it has the size, else makes it anew, cleared to zero; a refusal
// leaves it empty.
bool keepTarget(D3D12Gpu& gpu, D3D12Texture& target, uint32_t width, uint32_t height, DXGI_FORMAT format,
                std::string* error)
{
    if (target.resource && target.width == width && target.height == height)
        return true;
    target.reset();
    static constexpr float kZero[4] = {0, 0, 0, 0};
    if (!makeTargetOfFormat(gpu, width, height, target, format, kZero, error)) {
        target.reset();
        return false;
    }
    clearColourTarget(gpu, target, kZero);
    return true;
}

} // namespace

bool D3D12Renderer::Impl::drawMotionVectors()
{
    D3D12SceneDepthStep& step = sceneDepth;
    if (step.ranThisFrame)
        return false;
    step.ranThisFrame = true;
    const RendererOptions& options = planes.options();
    if (!options.depth || !step.asked)
        return false;

    // The depth as drawn: the world's own at its internal scale while it is carried, the
    // picture targets' while the world is a picture of its own.
    D3D12Texture* depth = step.drawnDepth && step.drawnDepth->resource      ? step.drawnDepth
                          : upscalePlan.active && worldCarry.depth.resource ? &worldCarry.depth
                                                                            : &planes.depthPlane;
    // The map the world was drawn by, not the one bound now: the walk binds video memory's
    // map again for the console's draws after the world.
    const DisplayMap& map = step.map;
    const uint32_t width = map.targetWidth, height = map.targetHeight;
    D3D12Texture* target = nullptr;
    if (step.ownPicture) {
        target = depth->width ? pictureTargets.slotLinearDepth(step.slot, width, height) : nullptr;
        if (!target) {
            ++step.failures;
            return false;
        }
    } else {
        if (!depth->resource)
            return false;
        if (!keepTarget(gpu, step.target, width, height, DXGI_FORMAT_R32_FLOAT, nullptr))
            return false;
        target = &step.target;
    }
    const D3D12Program* vertex = programSet.program(kSceneDepthGroup, "vsFull");
    const uint32_t samples = std::max(depth->samples, 1u);
    const D3D12Program* pixel = programSet.program(kSceneDepthGroup, samples > 1 ? "psResolveMs" : "psResolveOne");
    if (!vertex || !pixel)
        return false;

    timing.beginSpan(GpuTiming::Span::SceneDepth);
    const DrawBindings saved = drawState.bindings();
    D3D12Texture* targets[3] = {drawState.targets[0], drawState.targets[1], drawState.targets[2]};
    D3D12Texture* depthTarget = drawState.depthTarget;
    const D3D12_VIEWPORT viewport = drawState.viewport;
    const D3D12_RECT scissor = drawState.scissor;
    const D3D12_BLEND_DESC blend = drawState.blend;
    const D3D12_DEPTH_STENCIL_DESC depthStencil = drawState.depthStencil;

    drawState.targets[0] = target;
    drawState.targets[1] = drawState.targets[2] = nullptr;
    drawState.depthTarget = nullptr;
    drawState.targetsChanged = true;
    drawState.viewport = {0, 0, float(width), float(height), 0, 1};
    // The rectangle the title drew its world into: a title that draws into the buffer off
    // display draws its world away from the display's rectangle, which would hold none of it.
    const bool worldArea = worldRect.x1 > worldRect.x0 && worldRect.y1 > worldRect.y0;
    const int32_t rect[4] = {worldArea ? worldRect.x0 : display.x, worldArea ? worldRect.y0 : display.y,
                             worldArea ? worldRect.x1 : display.x + display.width,
                             worldArea ? worldRect.y1 : display.y + display.height};
    const DisplayMap::TargetRect cut = map.toTargetRect(rect[0], rect[1], rect[2], rect[3]);
    const D3D12_RECT clip = {cut.left, cut.top, cut.right, cut.bottom};
    drawState.scissor = clip;
    drawState.setBlend(fixedStates.opaqueBlend, nullptr);
    drawState.depthStencil = fixedStates.noDepth;
    drawState.vertexProgram = vertex;
    drawState.desc.vertexProgram = vertex->id;
    drawState.pixelAsked = pixel;
    drawState.desc.inputLayout = 0;
    drawState.textures[samples > 1 ? kDepthMs : kDepthOne] = depth;
    drawState.texturesChanged = true;

    // Jittered, the rows are made twice: the view without the jitter, and as drawn, whose
    // projection the unjittered rows take.
    const bool jittered = upscalePlan.jitterOn && (upscalePlan.jitterX != 0 || upscalePlan.jitterY != 0);
    const ViewRows drawn = sceneRows(modelCamera, map, 0, 0, rect, samples, options.internalScale);
    ViewRows rows = drawn;
    if (jittered) {
        rows = sceneRows(modelCamera, map, upscalePlan.jitterX / map.scaleX, upscalePlan.jitterY / map.scaleY, rect,
                         samples, options.internalScale);
        rows[4] = drawn[4];
    }
    const uint32_t blockBytes = std::max<uint32_t>(uint32_t(sizeof rows), programs.largestConstants()[kSceneViewBlock]);
    const D3D12_GPU_VIRTUAL_ADDRESS block = gpu.uploadConstants(rows.data(), sizeof rows, (blockBytes + 255) & ~255u);
    drawState.constants[kSceneViewBlock] = block;
    if (drawState.draw(3, 0)) {
        ++step.draws;
        // The camera's measure of the ground, else the world's own: its ground's metres a unit.
        const TerrainStage* stage = resolve.terrain.get();
        const double metresPerUnit = modelCamera.groundScale > 0.0f ? double(modelCamera.groundScale)
                                     : stage && stage->set          ? double(stage->set->units)
                                                                    : 0.0;
        depthResolves.note(depthResolveRecord(map, rect, step.ownPicture ? int32_t(step.slot) : -1, drawn,
                                              modelCamera.lensH > 0, metresPerUnit, modelCamera.positioned),
                           {float(clip.left), float(clip.top), float(clip.right), float(clip.bottom)});
    } else {
        ++step.refusals;
    }
    drawState.textures[kDepthMs] = drawState.textures[kDepthOne] = nullptr;
    drawState.texturesChanged = true;

    step.viewId = step.ownPicture ? step.slot + 1 : 0;
    step.view.set(rows, modelCamera.source, step.viewId);

    const bool dlssRunning = options.upscaler == Upscaler::dlss && upscalePlan.effectiveMode == 2;
    ViewRows motionRows = drawn;
    if (options.motionVectors || options.motionShow != 0 || dlssRunning)
        drawModelMotion(*target, clip, block, motionRows, width, height);

    drawState.setBindings(saved);
    for (size_t i = 0; i < 3; ++i)
        drawState.targets[i] = targets[i];
    drawState.depthTarget = depthTarget;
    drawState.targetsChanged = true;
    drawState.viewport = viewport;
    drawState.scissor = scissor;
    drawState.setBlend(blend, nullptr);
    drawState.depthStencil = depthStencil;
    step.rows = motionRows;
    step.resolved = target;
    step.resolvedSerial = frameFlow.built();
    timing.endSpan(GpuTiming::Span::SceneDepth);
    return true;
}

bool D3D12Renderer::Impl::makeMotionPrograms()
{
    return motionPrograms.make(programSet.setup(), programSet.dxil(), programs, programSet.programLog());
}

void D3D12Renderer::Impl::drawModelMotion(D3D12Texture& sceneDepthPlane, const D3D12_RECT& rect,
                                          D3D12_GPU_VIRTUAL_ADDRESS sceneBlock, ViewRows& rows, uint32_t width,
                                          uint32_t height)
{
    if (!makeMotionPrograms())
        return;
    D3D12Texture& target = sceneDepth.motionTarget;
    std::string error;
    if (!keepTarget(gpu, target, width, height, DXGI_FORMAT_R16G16_FLOAT, &error)) {
        motion.note = "the motion's target was refused: " + error;
        return;
    }
    motion.note.clear();

    MotionBlock block;
    motion.history.update(block, motionCamera(rows, modelCamera, width, height));

    motion.modelsNote.clear();
    drawState.targets[0] = &target;
    drawState.targets[1] = drawState.targets[2] = nullptr;
    drawState.depthTarget = nullptr;
    drawState.targetsChanged = true;
    drawState.viewport = {0, 0, float(width), float(height), 0, 1};
    drawState.scissor = rect;
    bindAtmosphere();
    const D3D12Program* vertex = motionPrograms.program(0);
    drawState.vertexProgram = vertex;
    drawState.desc.vertexProgram = vertex->id;
    drawState.pixelAsked = motionPrograms.program(1);
    drawState.desc.inputLayout = 0;
    drawState.constants[kSceneViewBlock] = sceneBlock;
    const uint32_t largest = programs.largestConstants()[kMotionBlock];
    drawState.constants[kMotionBlock] = gpu.uploadConstants(block.data(), sizeof block,
                                                            std::max<uint32_t>(uint32_t(sizeof block), largest));
    drawState.textures[kSceneDepthSlot] = &sceneDepthPlane;
    drawState.texturesChanged = true;
    drawState.setBlend(fixedStates.opaqueBlend, nullptr);
    drawState.depthStencil = fixedStates.noDepth;
    if (!drawState.draw(3, 0))
        ++drawFailures;
    drawState.textures[kSceneDepthSlot] = nullptr;
    drawState.texturesChanged = true;
    ++motion.cameraFrames;
    motion.lastSerial = frameFlow.built();

    const D3D12ModelPassState* pass = models ? &models->state() : nullptr;
    if (!planes.options().motionModels) {
        motion.modelsNote = "debug.motion_models is off";
    } else if (!pass || !pass->world.drew || !pass->worldFrameKnown || pass->worldFrame != frameFlow.built()) {
        motion.modelsNote = "no model drew into this frame's world";
    } else if (!(block[3][3] > 0.5f)) {
        motion.modelsNote = "no history: the camera's motion is none either";
    } else {
        D3D12ModelFrame frame;
        std::string reason;
        std::array<float, 24> copy;
        std::memcpy(copy.data(), block.data(), sizeof copy);
        if (prepareModelFrame(frame, reason)) {
            models->drawModelsMotion(gpu, drawState, frame, target, frame.depth, copy);
            motion.modelsNote = models->state().motion;
            ++motion.modelFrames;
        } else {
            motion.modelsNote = reason;
        }
    }
    clearInsetMotion();
}

} // namespace qv
