// The models' surroundings as three textures, made again only when what they are made of
// changes: the cube captured from the programs' sky and ground (the stage's sky through the
// frame's atmosphere when the world is drawn under it), its prefiltered levels for glossy
// reflection, and its nine light coefficients for diffuse light.
#include "base/fnv64.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"
#include "render/model_pass/model_pass_lighting.h"
#include "world/atmosphere/atmo_constants.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace qv {
namespace {

uint64_t environmentBytes(uint64_t hash, const void* bytes, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < size; ++i)
        hash = fnv64Step(hash, p[i]);
    return hash;
}

} // namespace

uint64_t environmentKey(const ModelLightingWords& words, const ModelFrame& block, uint64_t skyKey, uint64_t worldKey,
                        uint64_t frameCount)
{
    uint64_t hash = fnv64Step(fnv64Start, words.kind);
    hash = environmentBytes(hash, &block.mfGround, sizeof block.mfGround);
    hash = environmentBytes(hash, &block.mfEnv, sizeof block.mfEnv);
    if (words.kind == 1)
        hash = environmentBytes(hash, &skyKey, sizeof skyKey);
    if (words.worldLit) {
        hash = environmentBytes(hash, &worldKey, sizeof worldKey);
        hash = environmentBytes(hash, &frameCount, sizeof frameCount);
    }
    return hash;
}

uint64_t environmentWorldKey(std::span<const uint8_t, 560> atmosphere)
{
    static_assert(sizeof(AtmoConstants) == 560);
    constexpr size_t from = offsetof(AtmoConstants, atmoSun), veil = offsetof(AtmoConstants, atmoVeil);
    constexpr size_t past = veil + sizeof(Float4), to = offsetof(AtmoConstants, atmoSurface);
    uint64_t hash = environmentBytes(fnv64Start, atmosphere.data() + from, veil - from);
    return environmentBytes(hash, atmosphere.data() + past, to - past);
}

void D3D12ModelPass::drawEnvironment(const D3D12ModelFrame& frame)
{
    const uint64_t key = environmentKey(state_.lighting, state_.frameBlock, frame.skyKey, frame.worldKey,
                                        frame.frameKey);
    if (state_.environmentBuilds > 0 && key == state_.environmentKey)
        return;
    beginScope("models environment");
    state_.environmentBuilds++;
    state_.environmentKey = key;

    bindFrameBlocks(frame, false);
    for (size_t slot = 103; slot <= 108; ++slot)
        setTexture(slot, nullptr);
    const ModelFrame own = state_.frameBlock;
    constexpr uint32_t size = ModelSkyTargets::cubeSize;
    // Each draw reads the block with its face, level and source written in.
    const auto drawWith = [&](ModelFrame block, D3D12Texture& target, uint32_t view, uint32_t side, const char* pixel) {
        state_.frameBlock = block;
        bindFrameBlocks(frame, false);
        drawFullScreen(target, view, side, side, programs_.model(pixel), nullptr, nullptr, nullptr);
    };
    // Models standing in a world drawn under the stage's sky and sun are lit by that sky,
    // not by the studio's walls.
    const bool stageSky = state_.lighting.worldLit && state_.lighting.kind == uint8_t(LightingKind::atmosphere);
    for (uint32_t face = 0; face < 6; ++face) {
        ModelFrame block = own;
        block.mfMisc[2] = float(face);
        drawWith(block, sky_.captured, sky_.capturedFaces[face], size, stageSky ? "psEnvCaptureSky" : "psEnvCapture");
    }
    // The prefilter reads the cube's lower levels and the coefficients its 32 x 32 level.
    std::string why;
    if (mipChain_ && !mipChain_(sky_.captured, why)) {
        state_.refusedDraws++;
        state_.lastRefusal = "the captured sky's mip chain was not drawn: " +
                             (why.empty() ? std::string("the device had no room for its views") : why);
    }
    setTexture(108, &sky_.captured);
    for (uint32_t level = 0; level < ModelSkyTargets::prefilteredLevels; ++level)
        for (uint32_t face = 0; face < 6; ++face) {
            ModelFrame block = own;
            block.mfMisc[2] = float(face);
            block.mfMisc[3] = float(level) / 5.0f;
            block.mfViewport[2] = float(size);
            block.mfViewport[3] = float(ModelSkyTargets::capturedLevels - 1);
            drawWith(block, sky_.prefiltered, sky_.prefilteredFaces[level * 6 + face], size >> level, "psEnvPrefilter");
        }
    ModelFrame harmonics = own;
    harmonics.mfMisc[3] = 2.0f;
    harmonics.mfViewport[2] = 32.0f;
    state_.frameBlock = harmonics;
    bindFrameBlocks(frame, false);
    drawFullScreen(sky_.coefficients, 0, 9, 1, programs_.model("psEnvSh"), nullptr, nullptr, nullptr);
    state_.frameBlock = own;
    bindFrameBlocks(frame, false);
}

} // namespace qv
