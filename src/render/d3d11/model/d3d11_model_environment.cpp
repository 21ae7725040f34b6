// The model pass's lighting environment: captured into a cube, its lower levels built,
// prefiltered level by level for rougher reflections and reduced to nine coefficients, and
// kept while its key stays the same.
#include "platform/gfx/d3d11_context.h"
#include "render/d3d11/model/d3d11_model_environment_key.h"
#include "render/d3d11/model/d3d11_model_frame.h"
#include "render/d3d11/model/d3d11_model_pass.h"

#include <algorithm>

namespace qv {

using namespace plat::gfx;

void D3D11ModelPass::drawEnvironment(const D3D11ModelFrame& frame)
{
    EnvironmentInputs inputs;
    inputs.lightingChoice = frame.lightingChoice;
    inputs.frameBlock = std::span(reinterpret_cast<const uint8_t*>(frame.block), sizeof(ModelFrame));
    inputs.studioHash = studioHash(frame.studio);
    if (!takeEnvironmentKey(qv::environmentKey(inputs)))
        return;
    bindPassState();
    D3d11ShaderResourceView* const none[6] = {};
    context->setShaderResources(ShaderStage::Pixel, 103, 1, none);
    context->setShaderResources(ShaderStage::Pixel, kSourceSlot, 1, none);

    ModelFrame capture = *frame.block;
    D3d11Buffer* frameBlock = objects.block(ModelBlock::frame);
    for (uint32_t face = 0; face < 6; ++face) {
        capture.mfMisc[2] = float(face);
        uploadBlock(frameBlock, &capture, sizeof capture);
        drawFullScreenTo(objects.faceViews[face].get(), kEnvironmentSide, kEnvironmentSide, ModelProgram::psEnvCapture,
                         nullptr);
    }
    objects.mipChain.build(context, objects.sourceCube.get());
    D3d11ShaderResourceView* source = objects.sourceView.get();
    context->setShaderResources(ShaderStage::Pixel, kSourceSlot, 1, &source);

    for (uint32_t level = 0; level < kEnvironmentSpecularLevels; ++level)
        for (uint32_t face = 0; face < 6; ++face) {
            capture.mfMisc[2] = float(face);
            capture.mfMisc[3] = float(level) / float(kEnvironmentSpecularLevels - 1);
            capture.mfViewport[2] = float(kEnvironmentSide);
            capture.mfViewport[3] = float(kEnvironmentSourceLevels - 1);
            uploadBlock(frameBlock, &capture, sizeof capture);
            const uint32_t side = std::max(kEnvironmentSide >> level, 1u);
            drawFullScreenTo(objects.faceViews[6 + level * 6 + face].get(), side, side, ModelProgram::psEnvPrefilter,
                             nullptr);
        }
    capture.mfMisc[3] = 2.0f;
    capture.mfViewport[2] = 32.0f;
    uploadBlock(frameBlock, &capture, sizeof capture);
    drawFullScreenTo(shTarget.targetView.get(), 9, 1, ModelProgram::psEnvSh, nullptr);
    uploadBlock(frameBlock, frame.block, sizeof(ModelFrame));
}

} // namespace qv
