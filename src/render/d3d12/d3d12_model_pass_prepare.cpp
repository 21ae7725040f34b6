// A view's run of the model pass turns its frame into the words the programs read: the
// lighting words and switches, the frame block, the lamp grid's words and the ray-tracing
// words.
#include "render/d3d12/d3d12_model_frame.h"
#include "render/d3d12/d3d12_model_pass.h"
#include "render/model_pass/model_frame_constants.h"
#include "render/model_pass/model_lighting.h"

#include <algorithm>
#include <cstring>

namespace qv {
namespace {

const ModelLighting& preparedLook(const D3D12ModelFrame& frame)
{
    static const ModelLighting kDefaults;
    return frame.look ? *frame.look : kDefaults;
}

int32_t rayIndex(const char* entry)
{
    for (size_t i = 0; i < D3D12ModelPrograms::rayCount; ++i)
        if (std::strcmp(D3D12ModelPrograms::rayRows[i].entry, entry) == 0)
            return int32_t(i);
    return -1;
}

} // namespace

ModelFrameState modelFrameState(const D3D12ModelFrame& frame, const ModelLighting& look)
{
    ModelFrameState state;
    state.lighting = &look;
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c)
            state.cameraRows[r][c] = frame.cameraRotation[r * 3 + c];
    state.cameraPosition = frame.eye;
    // The lens and the screen offset are in console pixels; the viewport maps the shown
    // rectangle onto the target.
    const float scaleX = frame.displaySize[0] > 0 ? frame.viewport[2] / frame.displaySize[0] : 1.0f;
    const float scaleY = frame.displaySize[1] > 0 ? frame.viewport[3] / frame.displaySize[1] : 1.0f;
    state.focalPixels = frame.lensH * scaleX;
    state.pixelAspect = scaleX > 0 ? scaleY / scaleX : 1.0;
    state.projectionCentre = {frame.viewport[0] + (frame.screenOffset[0] - frame.displayOrigin[0]) * scaleX,
                              frame.viewport[1] + (frame.screenOffset[1] - frame.displayOrigin[1]) * scaleY};
    state.viewport = frame.viewport;
    state.worldScale = frame.metresPerUnit;
    state.sunDirection = frame.sunDirection;
    state.hasEnvironment = frame.hasEnvironment;
    state.environment = frame.environment;
    state.sampleCount = uint32_t(std::max(1, frame.samples));
    state.picture = frame.viewport;
    return state;
}

void D3D12ModelPass::takeLook(const D3D12ModelFrame& frame)
{
    const ModelLighting& look = preparedLook(frame);
    state_.backdropKind = frame.backdropKind;
    state_.lookMode = look.viewMode;
    state_.lookFlags = modelPassFeatures(look, lightingChoice(), frame.hasDepth, photograph_.shaderViewSlot != 0);
}

LightingChoice D3D12ModelPass::lightingChoice() const
{
    LightingChoice choice;
    choice.kind = LightingKind(std::min<uint8_t>(state_.lighting.kind, 2));
    choice.atmosphere = state_.lighting.worldLit;
    choice.exposure = state_.lighting.exposure;
    return choice;
}

void D3D12ModelPass::prepareFrame(const D3D12ModelFrame& frame)
{
    state_.lighting = lightingWords(frame);
    takeLook(frame);
    modelFrameConstants(modelFrameState(frame, preparedLook(frame)), lightingChoice(), state_.lookFlags,
                        state_.frameBlock);

    // The grid is kept while the frame, the light scale and the camera stay as they were.
    const float lightScale = state_.frameBlock.mfShow[1] * 3.1415927f;
    LampGridKey key{frame.frameNumber, lightScale, frame.eye};
    const bool unchanged = state_.gridKnown && key == state_.gridKey;
    if (!state_.lampsWanted)
        state_.gridInUse = false;
    else if (!unchanged) {
        state_.gridKey = key;
        state_.gridKnown = true;
    }
    state_.frameBlock.mfLightGrid0 = {};
    state_.frameBlock.mfLightGrid1 = {};
    rtConstants(frame);
    state_.frameWorldFlag = frame.worldFlags[0];
    state_.viewSamples = std::max(1, frame.samples);
}

RtSwitches D3D12ModelPass::rtSwitches() const
{
    RtSwitches rt;
    rt.topLevelReady = rays_.topLevels.ready();
    const int32_t ao = rayIndex("psAoRt");
    const int32_t probes = rayIndex("csGiProbes");
    rt.occlusionProgram = ao >= 0 && programs_.ray(size_t(ao)) != nullptr;
    rt.probeProgram = probes >= 0 && programs_.ray(size_t(probes)) != nullptr;
    rt.geometryTable = rays_.rows.tableReady();
    rt.tableFirst = rays_.rows.tableFirst();
    rt.groundInRays = rays_.rows.worldTables();
    rt.groundViews = rays_.rows.groundEntries();
    rt.worldInTopLevel = rays_.topLevels.worldBuilt();
    rt.forestInTopLevel = rays_.rows.forestTables();
    const std::array<uint32_t, 4>& forest = rays_.rows.forestEntries();
    rt.forestViews = forest;
    rt.forestSecondView = forest[3] != 0;
    return rt;
}

void D3D12ModelPass::rtConstants(const D3D12ModelFrame& frame)
{
    writeRtConstants(frame, state_.lighting, state_.lookFlags, rtSwitches(), state_.frameBlock);
}

} // namespace qv
