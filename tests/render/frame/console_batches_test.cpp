#include "console/gpu.h"
#include "render/frame/console_frame_builder.h"
#include "render/frame/scene_resolve.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>

namespace qv {
namespace {

DrawCmd lineCmd(int x0, int y0, int x1, int y1)
{
    DrawCmd cmd;
    cmd.kind = DrawCmd::line;
    cmd.vertexCount = 2;
    cmd.vertices[0].x = x0;
    cmd.vertices[0].y = y0;
    cmd.vertices[1].x = x1;
    cmd.vertices[1].y = y1;
    return cmd;
}

uint32_t gp0Position(int x, int y)
{
    return uint32_t(y & 0x7FF) << 16 | uint32_t(x & 0x7FF);
}

// The top-left corner of each 1 x 1 rectangle the steps added.
std::vector<std::pair<int, int>> stepPixels(const ConsoleFrameBuilder& builder)
{
    std::vector<std::pair<int, int>> pixels;
    for (size_t i = 0; i < builder.vertices.size(); i += 6) {
        const ConsoleVertex& corner = builder.vertices[i];
        EXPECT_EQ(builder.vertices[i + 5].x, corner.x + 1.0f);
        EXPECT_EQ(builder.vertices[i + 5].y, corner.y + 1.0f);
        pixels.emplace_back(int(corner.x), int(corner.y));
    }
    return pixels;
}

TEST(ConsoleBatchesTest, BatchesClipToTheDrawingAreaOrTheWholeMemory)
{
    struct Case {
        BatchKind kind;
        bool emptyArea;
        std::array<int32_t, 4> clip;
    };
    const Case cases[] = {
        {BatchKind::draw, false, {-8, 16, 301, 201}},   {BatchKind::draw, true, {40, 16, 31, 201}},
        {BatchKind::upload, false, {0, 0, 1024, 512}},  {BatchKind::fill, false, {0, 0, 1024, 512}},
        {BatchKind::ground, false, {-8, 16, 301, 201}}, {BatchKind::ground, true, {0, 0, 1024, 512}},
        {BatchKind::marker, false, {-8, 16, 301, 201}}, {BatchKind::extraMarker, true, {0, 0, 1024, 512}},
    };
    for (const Case& c : cases) {
        DrawCmd cmd;
        cmd.areaX1 = c.emptyArea ? 40 : -8;
        cmd.areaY1 = 16;
        cmd.areaX2 = 300;
        cmd.areaY2 = 200;
        if (c.emptyArea)
            cmd.areaX2 = 30;
        ConsoleFrameBuilder builder;
        const ConsoleBatch& batch = builder.addBatch(c.kind, nullptr, cmd);
        EXPECT_EQ((std::array{batch.clip[0], batch.clip[1], batch.clip[2], batch.clip[3]}), c.clip)
            << int(c.kind) << " " << c.emptyArea;
    }
}

TEST(ConsoleBatchesTest, BatchesTakeTheCommandsStateAndCloseOverTheirVertices)
{
    ConsoleFrameBuilder builder;
    builder.closeBatch();
    EXPECT_TRUE(builder.batches.empty());

    DrawCmd cmd;
    cmd.kind = DrawCmd::rectangle;
    cmd.sequence = 41;
    cmd.blend = 2;
    cmd.maskSet = 1;
    cmd.dither = 1;
    BackendTexture texture;
    builder.addRect(0, 0, 1, 1, 0, 0, 0, 0, 0);
    ConsoleBatch& textured = builder.addBatch(BatchKind::draw, &texture, cmd);
    EXPECT_EQ(textured.firstVertex, 6u);
    EXPECT_EQ(textured.sequence, 41u);
    EXPECT_EQ(textured.drawKind, DrawCmd::rectangle);
    EXPECT_EQ(textured.blend, 2);
    EXPECT_EQ(textured.maskSet, 1);
    EXPECT_EQ(textured.dither, 1);
    EXPECT_EQ(textured.raw, 0);
    builder.addRect(10, 20, 30, 40, 1, 2, 3, 4, 0x11223344);
    builder.closeBatch();
    EXPECT_EQ(builder.batches.back().vertexCount, 6u);

    EXPECT_EQ(builder.addBatch(BatchKind::draw, nullptr, cmd).raw, 1);
    builder.closeBatch();
    EXPECT_EQ(builder.batches.back().vertexCount, 0u);

    const float corners[6][4] = {{10, 20, 1, 2}, {30, 20, 3, 2}, {10, 40, 1, 4},
                                 {10, 40, 1, 4}, {30, 20, 3, 2}, {30, 40, 3, 4}};
    for (int i = 0; i < 6; ++i) {
        const ConsoleVertex& vertex = builder.vertices[6 + i];
        EXPECT_EQ((std::array{vertex.x, vertex.y, vertex.u, vertex.v}),
                  (std::array{corners[i][0], corners[i][1], corners[i][2], corners[i][3]}))
            << i;
        EXPECT_EQ(vertex.colour, 0x11223344u);
        EXPECT_EQ(vertex.h, 0.0f);
    }
}

TEST(ConsoleBatchesTest, LineStepsLandOnTheConsolesPixels)
{
    const std::array<int, 4> lines[] = {
        {10, 5, 2, 5}, {20, 0, 22, 5},      {3, 40, 3, 30},      {0, 100, 37, 89},  {50, 60, 13, 71},
        {7, 7, 7, 7},  {100, 10, 300, 200}, {300, 10, 100, 200}, {64, 64, 65, 190}, {5, 230, 319, 231},
    };
    for (const auto& l : lines) {
        auto gpu = std::make_unique<Gpu>();
        gpu->writeGp0(0x400000F8, 0, 0);
        gpu->writeGp0(gp0Position(l[0], l[1]), 0, 0);
        gpu->writeGp0(gp0Position(l[2], l[3]), 0, 0);
        ASSERT_EQ(gpu->frameDraws.size(), 1u);

        ConsoleFrameBuilder builder;
        const uint32_t added = builder.addLineSteps(gpu->frameDraws.back(), std::nullopt);
        std::set<std::pair<int, int>> modern;
        for (const auto& pixel : stepPixels(builder))
            modern.insert(pixel);
        EXPECT_EQ(modern.size(), added) << "a pixel was stepped on twice";

        std::set<std::pair<int, int>> console;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 400; ++x)
                if (gpu->vram.at(x, y) != 0)
                    console.insert({x, y});
        EXPECT_EQ(modern, console) << l[0] << "," << l[1] << " to " << l[2] << "," << l[3];
    }
}

TEST(ConsoleBatchesTest, APixelIsOneSquareInItsColourOrTheFixedOne)
{
    ConsoleFrameBuilder builder;
    builder.putPixel(3, 4, 0x10, 0x20, 0x30, std::nullopt);
    builder.putPixel(-2, 7, 1, 2, 3, 0x12345678u);
    ASSERT_EQ(builder.vertices.size(), 12u);
    EXPECT_EQ(stepPixels(builder), (std::vector<std::pair<int, int>>{{3, 4}, {-2, 7}}));
    for (size_t i = 0; i < 6; ++i) {
        const ConsoleVertex& own = builder.vertices[i];
        EXPECT_EQ(own.colour, packColour(0x30, 0x20, 0x10)) << "opaque, in its own colour";
        EXPECT_TRUE(own.x == 3.0f || own.x == 4.0f);
        EXPECT_TRUE(own.y == 4.0f || own.y == 5.0f);
        EXPECT_EQ(builder.vertices[6 + i].colour, 0x12345678u) << "the fixed colour as it is set";
    }
}

TEST(ConsoleBatchesTest, LineStepsEnds)
{
    ConsoleFrameBuilder builder;
    EXPECT_EQ(builder.addLineSteps(lineCmd(5, 5, 5, 5), std::nullopt), 1u);
    EXPECT_EQ(stepPixels(builder), (std::vector<std::pair<int, int>>{{5, 5}}));

    // A vertical line is walked from its second vertex.
    builder.vertices.clear();
    DrawCmd vertical = lineCmd(9, 3, 9, 6);
    vertical.vertices[0].r = 10;
    vertical.vertices[1].r = 20;
    EXPECT_EQ(builder.addLineSteps(vertical, std::nullopt), 4u);
    EXPECT_EQ(stepPixels(builder), (std::vector<std::pair<int, int>>{{9, 6}, {9, 5}, {9, 4}, {9, 3}}));
    EXPECT_EQ(builder.vertices[0].colour, packColour(20, 0, 0));

    builder.vertices.clear();
    EXPECT_EQ(builder.addLineSteps(lineCmd(0, 0, 1024, 0), std::nullopt), 0u);
    EXPECT_EQ(builder.addLineSteps(lineCmd(0, 0, 0, 512), std::nullopt), 0u);
    EXPECT_EQ(builder.addLineSteps(lineCmd(0, 0, 1023, 511), std::nullopt), 1024u);

    // Shaded from red 0 to 255 over 255 steps ends at 255; an override colour wins.
    builder.vertices.clear();
    DrawCmd shaded = lineCmd(0, 0, 255, 0);
    shaded.shaded = 1;
    shaded.vertices[1].r = 255;
    shaded.vertices[1].b = 40;
    ASSERT_EQ(builder.addLineSteps(shaded, std::nullopt), 256u);
    EXPECT_EQ(builder.vertices.front().colour, packColour(0, 0, 0));
    EXPECT_EQ(builder.vertices.back().colour, packColour(255, 0, 40));
    builder.vertices.clear();
    builder.addLineSteps(shaded, 0x80402010u);
    for (const ConsoleVertex& vertex : builder.vertices)
        ASSERT_EQ(vertex.colour, 0x80402010u);
}

TEST(ConsoleBatchesTest, LineStripIsAQuadAPixelWide)
{
    ConsoleFrameBuilder builder;
    DrawCmd cmd = lineCmd(2, 3, 12, 3);
    cmd.shaded = 1;
    cmd.vertices[0].g = 100;
    cmd.vertices[1].g = 200;
    builder.addLineStrip(cmd, std::nullopt);
    ASSERT_EQ(builder.vertices.size(), 6u);
    const float expected[6][2] = {{2.5f, 4.0f}, {12.5f, 4.0f}, {2.5f, 3.0f},
                                  {2.5f, 3.0f}, {12.5f, 4.0f}, {12.5f, 3.0f}};
    const uint32_t colours[6] = {packColour(0, 100, 0), packColour(0, 200, 0), packColour(0, 100, 0),
                                 packColour(0, 100, 0), packColour(0, 200, 0), packColour(0, 200, 0)};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(builder.vertices[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(builder.vertices[i].y, expected[i][1]) << i;
        EXPECT_EQ(builder.vertices[i].colour, colours[i]) << i;
    }
    // A point widens along x; an overlong line adds nothing.
    builder.vertices.clear();
    builder.addLineStrip(lineCmd(4, 4, 4, 4), 7u);
    ASSERT_EQ(builder.vertices.size(), 6u);
    EXPECT_FLOAT_EQ(builder.vertices[0].y, 5.0f);
    EXPECT_EQ(builder.vertices[5].colour, 7u);
    builder.vertices.clear();
    builder.addLineStrip(lineCmd(0, 0, 0, 600), std::nullopt);
    EXPECT_TRUE(builder.vertices.empty());
}

TEST(ConsoleBatchesTest, StarsAndTheSun)
{
    SceneResolve scene;
    scene.world.starRadius = 2.0f;
    scene.skyCapture.stars.push_back({10, 20, 0.5f, 0.25f, 1.0f});
    StarPlace place = scene.starPlace(0);
    EXPECT_EQ((std::array{place.rect[0], place.rect[1], place.rect[2], place.rect[3]}),
              (std::array{8.5f, 18.5f, 12.5f, 22.5f}));
    EXPECT_EQ(place.centre[0], 10.5f);
    EXPECT_EQ(place.colour[1], 0.25f);
    RendererOptions options;
    options.skyStars = 2.0f;
    scene.options = &options;
    EXPECT_EQ(scene.starPlace(0).colour[0], 1.0f);
    place = scene.starPlace(1);
    EXPECT_EQ(place.rect[2], 0.0f);
    EXPECT_EQ(place.colour[0], 0.0f);

    ConsoleFrameBuilder builder;
    DrawCmd cmd;
    builder.addBatch(BatchKind::marker, nullptr, cmd);
    builder.addRect(0, 0, 1, 1, 0, 0, 0, 0, 0);
    builder.closeBatch();
    builder.finishSunBatch(0, 0, scene, &options);
    EXPECT_EQ(builder.batches[0].vertexCount, 0u) << "no visible sun";

    builder.batches[0].vertexCount = 6;
    scene.sun.visible = true;
    scene.sun.x = 100;
    scene.sun.y = 50;
    scene.sun.coreRadius = 0.5f;
    scene.sun.glowRadius = 4.0f;
    scene.sun.glowPicture = 3;
    options.sunSize = 2.0f;
    builder.finishSunBatch(0, 0, scene, &options);
    const float half = 8.0f * 1.7f;
    EXPECT_FLOAT_EQ(builder.vertices[0].x, 100 - half);
    EXPECT_FLOAT_EQ(builder.vertices[5].y, 50 + half);
    EXPECT_EQ(builder.vertices[3].colour, 0xFFFFFFFFu);
    const float* sun = builder.batches[0].sun;
    EXPECT_EQ((std::array{sun[0], sun[1], sun[2], sun[3], sun[7], sun[11]}),
              (std::array{100.0f, 50.0f, 1.0f, 8.0f, 0.0f, 48.0f}));
    // A small glow still reaches one and a half cores.
    scene.sun.glowRadius = 0.1f;
    scene.sun.coreRadius = 6.0f;
    builder.finishSunBatch(0, 0, scene, nullptr);
    EXPECT_EQ(builder.batches[0].sun[3], 9.0f);
}

TEST(ConsoleBatchesTest, HazeWashBeforeTheGround)
{
    // A band from 100 to 300 screen units, in an orange haze, drawn twice as far as the
    // console does, with the depth plane on.
    struct Case {
        const char* name;
        void (*change)(RendererOptions&, SceneResolve&, DrawCmd&);
        float strength;
        bool washed, missed;
    };
    const Case cases[] = {
        {"washed", [](RendererOptions&, SceneResolve&, DrawCmd&) {}, 2.0f, true, false},
        {"fog off", [](RendererOptions& o, SceneResolve&, DrawCmd&) { o.fog = false; }, 0.0f, false, false},
        {"not composited", [](RendererOptions&, SceneResolve& s, DrawCmd&) { s.fog.canComposite = false; }, 0.0f, false,
         false},
        {"the fog colour blends", [](RendererOptions& o, SceneResolve&, DrawCmd&) { o.fogColourBlend = true; }, 0.0f,
         false, false},
        {"no depth plane", [](RendererOptions& o, SceneResolve&, DrawCmd&) { o.depth = false; }, 0.0f, false, false},
        {"switched off", [](RendererOptions&, SceneResolve& s, DrawCmd&) { s.washSwitch = false; }, 0.0f, false, false},
        {"the console's distance", [](RendererOptions& o, SceneResolve&, DrawCmd&) { o.drawDistanceExtended = false; },
         1.0f, false, false},
        {"held off", [](RendererOptions&, SceneResolve& s, DrawCmd&) { s.washHeldOff = true; }, 2.0f, false, false},
        {"the sky not ready", [](RendererOptions&, SceneResolve& s, DrawCmd&) { s.groupReady[1] = 0; }, 2.0f, false,
         true},
        {"the ground not ready", [](RendererOptions&, SceneResolve& s, DrawCmd&) { s.groupReady[2] = 0; }, 2.0f, false,
         true},
        {"an empty area", [](RendererOptions&, SceneResolve&, DrawCmd& c) { c.areaY2 = 7; }, 2.0f, false, false},
    };
    for (const Case& c : cases) {
        RendererOptions options;
        options.fog = true;
        options.fogStart = 100.0f;
        options.fogEnd = 300.0f;
        options.fogColour = 0xFF8000;
        options.depth = true;
        options.drawDistanceExtended = true;
        options.extendedDrawDistance = 200.0f;
        auto scene = std::make_unique<SceneResolve>();
        scene->options = &options;
        scene->caps.fogComposite = 1;
        scene->groupReady = {1, 1, 1};
        scene->fog.options = &options;
        scene->fog.canComposite = true;
        DrawCmd cmd;
        cmd.sequence = 31;
        cmd.blend = 2;
        cmd.maskSet = 1;
        cmd.dither = 1;
        cmd.areaX1 = 4;
        cmd.areaY1 = 8;
        cmd.areaX2 = 323;
        cmd.areaY2 = 247;
        c.change(options, *scene, cmd);

        ConsoleFrameBuilder builder;
        EXPECT_EQ(builder.washBeforeGround(*scene, &options, cmd), c.strength) << c.name;
        EXPECT_EQ(scene->washed, c.washed) << c.name;
        EXPECT_EQ(scene->washes, c.washed ? 1u : 0u) << c.name;
        EXPECT_EQ(scene->washMissed, c.missed) << c.name;
        EXPECT_EQ(scene->washMisses, c.missed ? 1u : 0u) << c.name;
        ASSERT_EQ(builder.batches.size(), c.washed ? 1u : 0u) << c.name;
        if (!c.washed)
            continue;
        const ConsoleBatch& batch = builder.batches[0];
        EXPECT_EQ(batch.sequence, 31u);
        EXPECT_EQ(batch.batchKind, BatchKind::draw);
        EXPECT_EQ(batch.texture, nullptr);
        EXPECT_EQ((std::array{batch.blend, batch.raw, batch.maskSet, batch.maskCheck, batch.dither, batch.is3D}),
                  (std::array<uint8_t, 6>{0, 1, 0, 1, 0, 0}));
        EXPECT_EQ(batch.vertexCount, 6u);
        EXPECT_EQ(builder.vertices[0].x, 4.0f);
        EXPECT_EQ(builder.vertices[0].y, 8.0f);
        EXPECT_EQ(builder.vertices[5].x, 324.0f);
        EXPECT_EQ(builder.vertices[5].y, 248.0f);
        EXPECT_EQ(builder.vertices[2].colour, packColour(255, 128, 0));
    }

    // The folder's band stands in for the frame's when the frame took one.
    RendererOptions options;
    options.fog = true;
    options.depth = true;
    options.drawDistanceExtended = true;
    auto scene = std::make_unique<SceneResolve>();
    scene->groupReady = {1, 1, 1};
    scene->folderFog.options = &options;
    scene->folderFog.canComposite = true;
    scene->folderFog.cue.dqa = -256;
    scene->folderFog.cue.h = 1000;
    scene->folderFog.cue.uses = 1;
    ConsoleFrameBuilder builder;
    DrawCmd cmd;
    EXPECT_EQ(builder.washBeforeGround(*scene, &options, cmd), 0.0f);
    scene->folderBand = true;
    EXPECT_EQ(builder.washBeforeGround(*scene, &options, cmd), 1.75f);
    EXPECT_EQ(builder.batches.size(), 1u) << "a one-pixel area";
}

} // namespace
} // namespace qv
