#include "render/frame/batch_draw_state.h"

#include "render/frame/console_batch.h"
#include "render/frame/console_frame_backend.h"
#include "render/frame/scene_resolve.h"
#include "render/sky/fog.h"
#include "world/render_settings/renderer_options.h"

#include <algorithm>

namespace qv {

namespace {

bool near(float value, float centre)
{
    return value > centre - 0.5f && value < centre + 0.5f;
}

PassDepth depthModeFor(uint8_t blend)
{
    return blend != 0 ? PassDepth::blended : PassDepth::opaque;
}

float packedMove(const SharedEdge& edge)
{
    return float(edge.moveU * 2048 + edge.moveV + 0x800400);
}

} // namespace

BatchDrawState batchDrawState(const ConsoleBatch& batch, bool depthSwitch, bool atmosphereSwitch)
{
    BatchDrawState state;
    BatchPass& first = state.passes[0];
    BatchPass& second = state.passes[1];
    const bool threeD = batch.is3D && batch.batchKind == BatchKind::draw;
    const PassDepth blendedDepth = depthSwitch && threeD ? depthModeFor(batch.blend) : PassDepth::none;
    switch (batch.batchKind) {
    case BatchKind::upload:
        first.kind = 3.0f;
        first.textureSource = PassTexture::batchPicture;
        second.kind = 4.0f;
        second.textureSource = PassTexture::batchPicture;
        second.maskSet = 1;
        state.passCount = 2;
        return state;
    case BatchKind::fill: state.passCount = 1; return state;
    case BatchKind::draw: break;
    default: return state;
    }
    state.passCount = 1;
    first.blend = batch.blend;
    first.maskCheck = batch.maskCheck;
    if (batch.skyCode > 0.5f) {
        first.kind = batch.skyCode;
        if (near(batch.skyCode, 10.0f) && !atmosphereSwitch) {
            first.kind = 8.0f;
            state.atmosphereAsGradient = 1;
        }
        first.maskSet = batch.maskSet;
        first.depthMode = depthSwitch && threeD && near(batch.skyCode, 9.0f) ? depthModeFor(batch.blend)
                                                                             : PassDepth::none;
    } else if (batch.sunBatch) {
        first.kind = 7.0f;
        first.maskSet = 1;
    } else if (batch.spriteSource) {
        first.kind = 5.0f;
        first.maskSet = 1;
        first.depthMode = blendedDepth;
    } else if (batch.texture) {
        first.kind = 0.0f;
        first.textureSource = PassTexture::batchTexture;
        first.blend = 0;
        first.maskSet = batch.maskSet;
        first.depthMode = depthSwitch && threeD ? PassDepth::opaque : PassDepth::none;
        second.kind = 1.0f;
        second.textureSource = PassTexture::batchTexture;
        second.blend = batch.blend;
        second.maskCheck = batch.maskCheck;
        second.maskSet = 1;
        second.depthMode = blendedDepth;
        state.passCount = 2;
    } else {
        first.maskSet = batch.maskSet;
        first.depthMode = blendedDepth;
    }
    return state;
}

BatchDrawInfo batchDrawInfo(const ConsoleBatch& batch, const BatchPass& pass, bool textured, uint32_t worldEnd,
                            bool atmosphereSwitch, const SceneResolve& scene, const RendererOptions* options,
                            bool displayToLight, float displayToLightParameter)
{
    BatchDrawInfo info;
    const bool drawBatch = batch.batchKind == BatchKind::draw;
    const bool fogCandidate = batch.is3D && !batch.noFog && drawBatch;
    const AtmoStage& atmosphere = scene.atmosphere;
    bool bandFogged = false;
    if (atmosphereSwitch && atmosphere.options && atmosphere.options->skyHaze > 0.0f && pass.kind < 2.5f &&
        fogCandidate) {
        info.fogA = fogPassConstants(atmosphere, scene.bandInForce());
        info.fogB = {0.0f, 0.0f, 0.0f, batch.blend >= 2 && batch.blend <= 4 ? 0.0f : 1.0f};
    } else if (scene.bandInForce().applies() && fogCandidate) {
        info.fogA = scene.bandInForce().shaderConstants();
        info.fogB = scene.bandInForce().blendColour(batch.blend);
        bandFogged = true;
    }

    float colourPath = 1.0f;
    if (batch.insetMatched)
        colourPath = 1.0f;
    else if (options && options->trueColour)
        colourPath = 0.0f;
    else if (batch.dither)
        colourPath = 2.0f;
    info.mode = {pass.kind, textured ? 1.0f : 0.0f, batch.raw ? 0.0f : 1.0f, colourPath};

    const BackendTexture* texture = batch.texture;
    info.texA = {float(batch.pageOrigin[0]), float(batch.pageOrigin[1]), float(batch.textureOrigin[0]),
                 float(batch.textureOrigin[1])};
    info.texB = {texture ? float(texture->width) : 1.0f, texture ? float(texture->height) : 1.0f,
                 float(batch.window[0]), float(batch.window[1])};
    const bool filters = options && options->textureLinear;
    info.texC = {float(batch.window[2]), float(batch.window[3]), filters && batch.is3D ? 1.0f : 0.0f,
                 options ? float(options->anisotropy) : 0.0f};
    const bool worldBatch = drawBatch && batch.sequence <= worldEnd;
    info.depthA = {0.0f, pass.depthMode != PassDepth::none ? 0.0625f : 0.0f,
                   options && options->perspective && !batch.flat ? 1.0f : 0.0f, worldBatch ? 0.5f : 0.0f};
    if (batch.spriteSource)
        info.misc = {batch.spriteSource->x, batch.spriteSource->y, batch.spriteSource->size, 48.0f};
    else
        info.misc = {batch.pictureScale[0], batch.pictureScale[1], 0.0f, 0.0f};
    info.texD = {texture ? texture->scale : 1.0f, displayToLight ? 1.0f : 0.0f,
                 displayToLight ? displayToLightParameter : 0.0f, float(batch.pageCross)};
    auto edge = [](const SharedEdge& e, float& line, float& move) {
        line = e.present ? float(e.line + 1) : 0.0f;
        move = e.present ? packedMove(e) : 0.0f;
    };
    edge(batch.sharedEdges[0], info.texE[0], info.texE[1]);
    edge(batch.sharedEdges[1], info.texE[2], info.texE[3]);
    edge(batch.sharedEdges[2], info.texF[0], info.texF[1]);
    edge(batch.sharedEdges[3], info.texF[2], info.texF[3]);
    const BackendTexture* next = batch.nextTexture;
    info.texG = {next ? float(next->width) : 0.0f, next ? float(next->height) : 0.0f, next ? next->scale : 1.0f,
                 batch.spriteSource ? float(batch.spriteSource->angleMode) : 0.0f};

    auto takeSun = [&] {
        std::copy(batch.sun, batch.sun + 4, info.misc.begin());
        std::copy(batch.sun + 4, batch.sun + 8, info.fogA.begin());
        std::copy(batch.sun + 8, batch.sun + 12, info.fogB.begin());
    };
    auto sunColour = [&] {
        // The sun's colour scales are 1 until the sun fit gives its own.
        for (int c = 0; c < 3; ++c)
            info.texA[size_t(c)] = std::min(scene.sun.colour[c] / 1.0f, 4.0f);
    };
    const float kind = pass.kind;
    if (near(kind, 6.0f)) {
        if (batch.sunBatch) {
            info.depthA[3] = 1.0f;
            takeSun();
            sunColour();
        } else {
            info.misc = {worldBatch ? 0.5f : 0.0f, 0.0f, 0.0f, 0.0f};
        }
    } else if (near(kind, 7.0f)) {
        takeSun();
        sunColour();
    } else if (near(kind, 9.0f)) {
        const StarPlace star = scene.starPlace(batch.starIndex);
        const std::array<float, 5>& s = scene.skyTuning;
        info.misc = {star.centre[0], star.centre[1], 1.0f / std::max(s[0], 0.25f), s[4]};
        info.fogA = {s[1], std::max(s[2], s[1] + 0.01f), 1.0f / std::max(s[3], 0.05f),
                     !options || options->trueColour ? 1.0f : 0.0f};
        info.fogB = {star.colour[0], star.colour[1], star.colour[2], 1.0f / (s[4] + 1.0f)};
    } else if (near(kind, 8.0f)) {
        info.fogA[3] = batch.uniformColour ? 0.0f : 1.0f;
    } else if (near(kind, 10.0f)) {
        info.misc = {batch.glow[0], batch.glow[1], batch.glow[2], 0.0f};
        info.fogA[3] = 1.0f;
    } else if (near(kind, 11.0f)) {
        info.misc = {batch.glow[0], batch.glow[1], batch.glow[2], 0.0f};
        info.fogA[3] = batch.uniformColour ? 0.0f : 1.0f;
    }
    if (pass.fogged == 0)
        info.fadeByAlpha = 2;
    else
        info.fadeByAlpha = bandFogged && info.fogB[3] > 0.0f ? 1 : 0;
    return info;
}

void BatchMesh::build(uint32_t type, float a, float b, const Spec& spec, const float* pair)
{
    placements.clear();
    Placement& first = placements.emplace_back();
    const float width = spec.rest[1];
    first.x = type == 1 ? spec.p : type == 2 ? spec.q - width : spec.originX;
    std::copy(spec.rest, spec.rest + 7, first.rest);
    first.word = spec.word;
    if (type == 3) {
        first.pair[0] = pair ? pair[0] : spec.p;
        first.pair[1] = pair ? pair[1] : spec.q;
    }
    if (type != 4)
        return;
    repeats.clear();
    const float d = b - a;
    if (spec.q > spec.p && d >= 1.0f) {
        if (a <= spec.p + 0.5f)
            for (int k = 1; repeats.size() < repeatLimit && b - float(k) * d > spec.originX; ++k)
                repeats.push_back(-float(k) * d);
        if (b >= spec.q - 0.5f)
            for (int k = 1; repeats.size() < repeatLimit && spec.originX + width > float(k) * d + a; ++k)
                repeats.push_back(float(k) * d);
    }
    repeatCount += repeats.size();
    // A copy: growing the list would leave a reference to its first entry dangling.
    const Placement base = first;
    for (float offset : repeats) {
        Placement& placement = placements.emplace_back(base);
        placement.x = spec.originX - offset;
        placement.pair[0] = placement.pair[1] = 0.0f;
    }
}

} // namespace qv
