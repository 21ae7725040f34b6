#include "render/frame/batch_draw_state.h"
#include "render/frame/console_batch.h"
#include "render/frame/console_frame_backend.h"
#include "render/frame/scene_resolve.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

#include <memory>

namespace qv {
namespace {

struct PassRow {
    float kind;
    PassTexture textureSource;
    uint8_t blend, maskCheck;
    uint32_t maskSet;
    PassDepth depthMode;
};

void expectPass(const BatchPass& pass, const PassRow& row, const char* name, int index)
{
    EXPECT_FLOAT_EQ(pass.kind, row.kind) << name << " pass " << index;
    EXPECT_EQ(pass.textureSource, row.textureSource) << name << " pass " << index;
    EXPECT_EQ(pass.blend, row.blend) << name << " pass " << index;
    EXPECT_EQ(pass.maskCheck, row.maskCheck) << name << " pass " << index;
    EXPECT_EQ(pass.maskSet, row.maskSet) << name << " pass " << index;
    EXPECT_EQ(pass.depthMode, row.depthMode) << name << " pass " << index;
    EXPECT_EQ(pass.fogged, 1) << name;
}

TEST(BatchDrawStateTest, PassesByBatch)
{
    static const BackendTexture texture{64, 64, 1.0f, nullptr};
    static const SpriteSourceRecord glow{10, 20, 4, 0};
    struct Case {
        const char* name;
        BatchKind kind;
        bool textured, threeD, sun, sprite;
        uint8_t blend;
        float skyCode;
        bool depthSwitch, atmosphereSwitch;
        uint32_t passCount;
        PassRow first, second;
        uint8_t asGradient;
    };
    // A pass's texels: none, the batch's texture or its picture; its depth test: none, or
    // from sz for an opaque or a blended pass.
    constexpr PassTexture noTex = PassTexture::none, tex = PassTexture::batchTexture, pic = PassTexture::batchPicture;
    constexpr PassDepth noZ = PassDepth::none, opaqueZ = PassDepth::opaque, blendZ = PassDepth::blended;
    const Case cases[] = {
        {"upload, whatever its blend", BatchKind::upload, false, false, false, false, 2, 0, true, false, 2,
         PassRow{3, pic, 0, 0, 0, noZ}, PassRow{4, pic, 0, 0, 1, noZ}, 0},
        {"fill", BatchKind::fill, false, false, false, false, 1, 0, true, false, 1, PassRow{2, noTex, 0, 0, 0, noZ},
         PassRow{}, 0},
        {"ground", BatchKind::ground, true, true, false, false, 0, 0, true, false, 0, PassRow{}, PassRow{}, 0},
        {"marker", BatchKind::marker, false, false, false, false, 0, 0, true, false, 0, PassRow{}, PassRow{}, 0},
        {"extra marker", BatchKind::extraMarker, false, false, false, false, 0, 0, true, false, 0, PassRow{}, PassRow{},
         0},
        {"textured 3D opaque", BatchKind::draw, true, true, false, false, 0, 0, true, false, 2,
         PassRow{0, tex, 0, 1, 1, opaqueZ}, PassRow{1, tex, 0, 1, 1, opaqueZ}, 0},
        {"textured 3D adding", BatchKind::draw, true, true, false, false, 2, 0, true, false, 2,
         PassRow{0, tex, 0, 1, 1, opaqueZ}, PassRow{1, tex, 2, 1, 1, blendZ}, 0},
        {"textured 3D without the depth switch", BatchKind::draw, true, true, false, false, 2, 0, false, false, 2,
         PassRow{0, tex, 0, 1, 1, noZ}, PassRow{1, tex, 2, 1, 1, noZ}, 0},
        {"textured flat", BatchKind::draw, true, false, false, false, 1, 0, true, false, 2,
         PassRow{0, tex, 0, 1, 1, noZ}, PassRow{1, tex, 1, 1, 1, noZ}, 0},
        {"untextured 3D half", BatchKind::draw, false, true, false, false, 1, 0, true, false, 1,
         PassRow{2, noTex, 1, 1, 1, blendZ}, PassRow{}, 0},
        {"sun", BatchKind::draw, false, false, true, false, 3, 0, true, false, 1, PassRow{7, noTex, 3, 1, 1, noZ},
         PassRow{}, 0},
        {"glow sprite", BatchKind::draw, true, true, false, true, 2, 0, true, false, 1,
         PassRow{5, noTex, 2, 1, 1, blendZ}, PassRow{}, 0},
        {"gradient", BatchKind::draw, false, false, false, false, 0, 8, true, false, 1, PassRow{8, noTex, 0, 1, 1, noZ},
         PassRow{}, 0},
        {"atmosphere drawn by the backend", BatchKind::draw, false, false, false, false, 0, 10, true, true, 1,
         PassRow{10, noTex, 0, 1, 1, noZ}, PassRow{}, 0},
        {"atmosphere as a gradient", BatchKind::draw, false, false, false, false, 0, 10, true, false, 1,
         PassRow{8, noTex, 0, 1, 1, noZ}, PassRow{}, 1},
        {"3D star", BatchKind::draw, false, true, false, false, 2, 9, true, false, 1,
         PassRow{9, noTex, 2, 1, 1, blendZ}, PassRow{}, 0},
        {"3D dome through a glow", BatchKind::draw, false, true, false, false, 0, 11, true, false, 1,
         PassRow{11, noTex, 0, 1, 1, noZ}, PassRow{}, 0},
    };
    for (const Case& c : cases) {
        ConsoleBatch batch;
        batch.batchKind = c.kind;
        batch.texture = c.textured ? &texture : nullptr;
        batch.is3D = c.threeD;
        batch.sunBatch = c.sun;
        batch.spriteSource = c.sprite ? &glow : nullptr;
        batch.blend = c.blend;
        batch.skyCode = c.skyCode;
        batch.maskCheck = 1;
        batch.maskSet = 1;
        const BatchDrawState state = batchDrawState(batch, c.depthSwitch, c.atmosphereSwitch);
        ASSERT_EQ(state.passCount, c.passCount) << c.name;
        EXPECT_EQ(state.atmosphereAsGradient, c.asGradient) << c.name;
        if (c.passCount >= 1)
            expectPass(state.passes[0], c.first, c.name, 0);
        if (c.passCount == 2)
            expectPass(state.passes[1], c.second, c.name, 1);
    }
}

TEST(BatchDrawStateTest, BatchRowsOfATexturedBatch)
{
    static const BackendTexture texture{256, 128, 2.0f, nullptr};
    static const BackendTexture next{64, 32, 0.5f, nullptr};
    auto scene = std::make_unique<SceneResolve>();
    RendererOptions options;
    options.trueColour = false;
    options.textureLinear = true;
    options.anisotropy = 4;
    options.perspective = true;
    ConsoleBatch batch;
    batch.texture = &texture;
    batch.nextTexture = &next;
    batch.is3D = 1;
    batch.dither = 1;
    batch.sequence = 40;
    batch.pageOrigin[0] = 512, batch.pageOrigin[1] = 256;
    batch.textureOrigin[0] = 500, batch.textureOrigin[1] = 250;
    batch.window[0] = 8, batch.window[1] = 16, batch.window[2] = 24, batch.window[3] = 32;
    batch.pageCross = 3;
    batch.sharedEdges[1] = {1, 16, 32, -1};
    batch.sharedEdges[2] = {1, 0, 0, 4};
    const BatchDrawState state = batchDrawState(batch, true, false);
    const BatchDrawInfo info = batchDrawInfo(batch, state.passes[1], true, 50, false, *scene, &options, true, 0.75f);
    const ShaderRow expected[BatchDrawInfo::rowCount] = {
        {1, 1, 1, 2},                                // mode: translucent texels, textured, not raw, dithered
        {512, 256, 500, 250},                        // texA
        {256, 128, 8, 16},                           // texB
        {24, 32, 1, 4},                              // texC
        {0, 0.0625f, 1, 0.5f},                       // depthA
        {1, 1, 0, 0},                                // misc: the picture scale, 1 until set
        {0, 0, 0, 0},                                // fogA: no band
        {0, 0, 0, 0},                                // fogB
        {2, 1, 0.75f, 3},                            // texD
        {0, 0, 0, 0},                                // fbMap
        {0, 0, 17, float(32 * 2048 - 1 + 0x800400)}, // texE: right edge only
        {1, float(4 + 0x800400), 0, 0},              // texF: top edge only
        {64, 32, 0.5f, 0},                           // texG
    };
    for (size_t r = 0; r < BatchDrawInfo::rowCount; ++r)
        for (size_t c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(info.row(r)[c], expected[r][c]) << "row " << r << " component " << c;
    EXPECT_EQ(info.fadeByAlpha, 0);
}

TEST(BatchDrawStateTest, KindRowsOfStarsSkiesAndTheSun)
{
    auto scene = std::make_unique<SceneResolve>();
    scene->skyCapture.stars.push_back({10, 20, 0.5f, 0.25f, 1.0f});
    scene->skyTuning = {2, 0.5f, 0.3f, 0.01f, 1};
    scene->sun.colour[0] = 2, scene->sun.colour[1] = 9, scene->sun.colour[2] = 0.5f;
    RendererOptions options;
    options.skyStars = 2.0f;
    scene->options = &options;

    ConsoleBatch star;
    star.skyCode = 9;
    BatchPass pass;
    pass.kind = 9;
    BatchDrawInfo info = batchDrawInfo(star, pass, false, 0, false, *scene, &options, false, 0);
    EXPECT_EQ(info.misc, (ShaderRow{10.5f, 20.5f, 0.5f, 1}));
    EXPECT_EQ(info.fogA, (ShaderRow{0.5f, 0.51f, 20, 1}));
    EXPECT_EQ(info.fogB, (ShaderRow{1, 0.5f, 2, 0.5f}));

    ConsoleBatch glow;
    glow.glow[0] = 30, glow.glow[1] = 40, glow.glow[2] = 5;
    glow.uniformColour = 1;
    for (float kind : {8.0f, 10.0f, 11.0f}) {
        pass.kind = kind;
        info = batchDrawInfo(glow, pass, false, 0, false, *scene, &options, false, 0);
        EXPECT_FLOAT_EQ(info.fogA[3], kind == 10.0f ? 1.0f : 0.0f) << kind;
        if (kind != 8.0f) {
            EXPECT_EQ(info.misc, (ShaderRow{30, 40, 5, 0})) << kind;
        }
    }

    ConsoleBatch sun;
    sun.sunBatch = 1;
    for (int i = 0; i < 12; ++i)
        sun.sun[i] = float(i + 1);
    pass.kind = 6;
    info = batchDrawInfo(sun, pass, false, 0, false, *scene, &options, false, 0);
    EXPECT_EQ(info.misc, (ShaderRow{1, 2, 3, 4}));
    EXPECT_EQ(info.fogA, (ShaderRow{5, 6, 7, 8}));
    EXPECT_EQ(info.fogB, (ShaderRow{9, 10, 11, 12}));
    EXPECT_FLOAT_EQ(info.depthA[3], 1.0f);
    EXPECT_FLOAT_EQ(info.texA[0], 2.0f);
    EXPECT_FLOAT_EQ(info.texA[1], 4.0f) << "held at 4";
    EXPECT_FLOAT_EQ(info.texA[2], 0.5f);

    ConsoleBatch mask;
    mask.sequence = 3;
    info = batchDrawInfo(mask, pass, false, 5, false, *scene, &options, false, 0);
    EXPECT_EQ(info.misc, (ShaderRow{0.5f, 0, 0, 0})) << "a world batch under the sun mask";
}

TEST(BatchDrawStateTest, FogColourByBlend)
{
    RendererOptions options;
    FogBand band;
    band.options = &options;
    band.haze[0] = 255, band.haze[1] = 0, band.haze[2] = 0;
    band.hazePresent = true;
    const std::array<float, 3> colour = band.colour();
    for (uint8_t blend = 0; blend <= 4; ++blend) {
        const std::array<float, 4> c = band.blendColour(blend);
        const bool adds = blend >= 2;
        EXPECT_FLOAT_EQ(c[0], adds ? 0.0f : colour[0]) << int(blend);
        EXPECT_FLOAT_EQ(c[3], 0.0f);
    }
    options.fogColourBlend = true;
    band.canComposite = true;
    const float alphas[5] = {1, 0.5f, 1, 1, 0.25f};
    for (uint8_t blend = 0; blend <= 4; ++blend) {
        const std::array<float, 4> c = band.blendColour(blend);
        EXPECT_EQ(c, (std::array<float, 4>{0, 0, 0, alphas[blend]})) << int(blend);
    }
}

TEST(BatchDrawStateTest, PlacementsAndRepeats)
{
    BatchMesh::Spec spec;
    spec.originX = 100;
    spec.rest[0] = 5;  // y
    spec.rest[1] = 40; // width
    spec.p = 10;
    spec.q = 300;
    spec.word = 99;
    struct Case {
        uint32_t type;
        float a, b;
        std::vector<float> xs;
        float pair[2];
    };
    const Case cases[] = {
        {1, 0, 0, {10}, {0, 0}},
        {2, 0, 0, {260}, {0, 0}},
        {3, 0, 0, {100}, {10, 300}},
        // Below a step of 1 nothing repeats.
        {4, 10, 10.5f, {100}, {0, 0}},
    };
    BatchMesh mesh;
    for (const Case& c : cases) {
        mesh.build(c.type, c.a, c.b, spec, nullptr);
        ASSERT_EQ(mesh.placements.size(), c.xs.size()) << c.type << " " << c.b;
        for (size_t i = 0; i < c.xs.size(); ++i)
            EXPECT_FLOAT_EQ(mesh.placements[i].x, c.xs[i]) << c.type << " " << i;
        EXPECT_FLOAT_EQ(mesh.placements[0].pair[0], c.pair[0]);
        EXPECT_FLOAT_EQ(mesh.placements[0].pair[1], c.pair[1]);
        EXPECT_EQ(mesh.placements[0].word, 99u);
        EXPECT_FLOAT_EQ(mesh.placements[0].rest[0], 5.0f);
    }
    EXPECT_EQ(mesh.repeatCount, 0u);
    const float given[2] = {7, 8};
    mesh.build(3, 0, 0, spec, given);
    EXPECT_FLOAT_EQ(mesh.placements[0].pair[0], 7.0f);

    // Steps of 50 over (10, 60), a placement 130 wide at 0: one step back to the left,
    // two to the right.
    spec.originX = 0, spec.rest[1] = 130, spec.p = 10, spec.q = 60;
    mesh.build(4, 10, 60, spec, nullptr);
    ASSERT_EQ(mesh.placements.size(), 4u);
    const float xs[4] = {0, 50, -50, -100};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(mesh.placements[i].x, xs[i]) << i;
    EXPECT_EQ(mesh.repeatCount, 3u);

    // Both ends open: repeats both ways, at most 64.
    spec.p = 0, spec.q = 1, spec.originX = 0, spec.rest[1] = 1000;
    mesh.build(4, 0, 1, spec, nullptr);
    EXPECT_EQ(mesh.repeats.size(), 64u);
}

} // namespace
} // namespace qv
