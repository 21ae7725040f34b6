#include "console/gpu.h"
#include "core/title_module.h"
#include "cpu/bus.h"
#include "render/capture/scene_capture.h"
#include "render/frame/batch_draw_state.h"
#include "render/frame/console_frame_builder.h"
#include "render/frame/frame_model_poses.h"
#include "render/frame/frame_models_objects.h"
#include "render/frame/recording_backend.h"
#include "render/frame/scene_resolve.h"
#include "render/frame/scene_resolve_binding.h"
#include "render/frame_input.h"
#include "render/scene/object_list.h"
#include "temp_folder.h"
#include "world/atmosphere/atmo_stage.h"
#include "world/ground/terrain_stage.h"
#include "world/render_settings/renderer_options.h"
#include "world/stage/stage_frame.h"
#include "world/terrain/ground_folder.h"
#include "world/terrain/terrain_ground.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>

namespace qv {
namespace {

// A title that draws its own ground and names the stage folder standing for its world.
class GroundTitle : public TitleModule {
public:
    bool holdsGround(const StageFolder*, uint64_t) override { return true; }
    bool worldStage(const Bus&, std::string& folder) override
    {
        folder = world;
        return !world.empty();
    }
    // Its 2D over the world: the draws keyed as overlay says, the triangle and the line (keyed
    // 5 and 9) unless told otherwise.
    bool worldOverlay(const std::vector<DrawCmd>& commands, const std::vector<uint8_t>*, std::vector<uint8_t>& marks,
                      std::string&) override
    {
        marks.clear();
        for (const DrawCmd& cmd : commands)
            marks.push_back(std::count(overlay.begin(), overlay.end(), cmd.sequence) != 0 ? 2 : 0);
        return true;
    }
    std::vector<uint32_t> overlay{5, 9};
    // The ground it names with its map of it, when it names one.
    bool groundFor(const Bus&, GroundAnswer& out) override
    {
        if (ground.name.empty())
            return false;
        out = ground;
        return true;
    }
    std::string world = "course";
    GroundAnswer ground;
};

// The stage folders as one folder held in memory, with its environment and sky record.
class OneFolder : public StageFolderSource {
public:
    OneFolder()
    {
        stage->environment.present = true;
        stage->hasSky = true;
    }
    std::shared_ptr<const StageFrame> stageOf(const std::string& folder, std::string& reason) override
    {
        if (folder == "course")
            return stage;
        reason = "there is no folder " + folder;
        return nullptr;
    }
    std::shared_ptr<StageFrame> stage = std::make_shared<StageFrame>();
};

class RangeSettings : public IntegerSettings {
public:
    int64_t integer(const WholeKey& key) const override
    {
        const auto it = values.find(key.name);
        return it == values.end() ? key.fallback : it->second;
    }
    std::map<std::string, int64_t> values;
};

DrawCmd drawAt(uint8_t kind, uint32_t sequence)
{
    DrawCmd cmd;
    cmd.kind = kind;
    cmd.sequence = sequence;
    cmd.areaX2 = 319;
    cmd.areaY2 = 239;
    return cmd;
}

void setVertex(DrawCmd& cmd, int i, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint16_t u = 0, uint16_t v = 0)
{
    cmd.vertices[i] = {x, y, r, g, b, u, v};
}

// One published frame: an upload, a fill, a linked textured triangle, a textured sprite, a
// line and a gradient quad, keyed 1, 3, 5, 7, 9 and 11; the title's world is the linked triangle,
// its sky behind the triangle's drawing area and its ground under the triangle.
struct SyntheticFrame {
    SyntheticFrame()
    {
        VramWrite& write = gpu->publishedWrites.emplace_back();
        write.x = 700, write.y = 10, write.width = 2, write.height = 1;
        write.pixels = {0x8000, 0x0000};
        DrawCmd upload = drawAt(DrawCmd::vramWrite, 1);
        upload.writeIndex = 0;

        DrawCmd fill = drawAt(DrawCmd::fill, 3);
        setVertex(fill, 0, 0, 0, 10, 20, 30);
        fill.width = 320, fill.height = 240;

        DrawCmd triangle = drawAt(DrawCmd::triangle, 5);
        triangle.depth = 3;
        triangle.pageX = 640;
        triangle.textureUpload = 1;
        setVertex(triangle, 0, 140, 110, 128, 128, 128, 0, 0);
        setVertex(triangle, 1, 180, 110, 128, 128, 128, 40, 0);
        setVertex(triangle, 2, 160, 140, 128, 128, 128, 20, 30);

        DrawCmd sprite = drawAt(DrawCmd::rectangle, 7);
        sprite.depth = 3;
        sprite.vertexCount = 1;
        setVertex(sprite, 0, 10, 10, 255, 255, 255);
        sprite.width = 16, sprite.height = 16;

        DrawCmd line = drawAt(DrawCmd::line, 9);
        line.vertexCount = 2;
        setVertex(line, 0, 0, 0, 255, 255, 255);
        setVertex(line, 1, 3, 0, 255, 255, 255);

        DrawCmd gradient = drawAt(DrawCmd::quad, 11);
        gradient.vertexCount = 4;
        gradient.shaded = 1;
        setVertex(gradient, 0, 0, 0, 0, 0, 255);
        setVertex(gradient, 1, 320, 0, 0, 0, 255);
        setVertex(gradient, 2, 0, 120, 255, 128, 0);
        setVertex(gradient, 3, 320, 120, 255, 128, 0);
        gpu->publishedDraws = {upload, fill, triangle, sprite, line, gradient};

        // The triangle's three GTE records: a transform 1000 ahead with lens 200 centred
        // at (160, 120), and three points that project to its corners.
        capture->uploads.resize(2);
        CaptureUpload& texels = capture->uploads[1];
        texels.hash = 0xABC;
        texels.x = 640, texels.width = 64, texels.height = 256;
        CaptureFrame& frame = capture->frames[1];
        CaptureTransform& transform = frame.transforms.emplace_back();
        transform.rotation[0] = transform.rotation[4] = transform.rotation[8] = 4096;
        transform.translation[2] = 1000;
        transform.state = 1; // the GTE ran with its shift bit set, as the title's transforms do
        transform.h = 200;
        transform.ofx = 160 << 16;
        transform.ofy = 120 << 16;
        // The title vouches for the camera it drew the triangle through, so the drawing
        // area of its world, and of its sky, is the triangle's.
        transform.titleRotation[0] = transform.titleRotation[4] = transform.titleRotation[8] = 1.0f;
        transform.titlePosition[2] = -1000.0f;
        transform.hasTitleRotation = transform.hasTitlePosition = transform.titleUsable = 1;
        const int16_t points[3][2] = {{-100, -50}, {100, -50}, {0, 100}};
        CaptureLink& link = capture->lastLinks.emplace_back();
        link.linked = 1;
        link.command = 2;
        for (uint32_t i = 0; i < 3; ++i) {
            CaptureVertex& record = frame.vertices.emplace_back();
            record.x = points[i][0], record.y = points[i][1];
            record.sz = uint16_t(250 + i);
            link.chosen[i] = locate(0, i);
        }

        options.skyMode = SkyMode::physical;
        options.depth = true;
        options.weld = true;
        options.textureLinear = true;
        scene->options = &options;
        scene->title = &title;
        // The atmosphere holds a fit of the folder's record and medium already, with its
        // tables, and the folder's medium places the sun.
        AtmoStage& sky = scene->atmosphere;
        sky.options = &options;
        folders.stage->environment.sunElevation = 45.0f;
        sky.fit.ok = sky.fitReady = true;
        sky.fitMediumHash = AtmoStage::mediumKey(folders.stage->environment);
        sky.fitSunFloor = -90.0f;
        sky.model.multiScatteringTable.assign(4, 0.0f);
        capture->bus = &bus;
        scene->folders = &folders;
        scene->skyFillColour = 0xFF804020;
        options.terrainMode = TerrainMode::advanced;

        input.frame = 77;
        input.gpu = gpu.get();
        input.capture = capture.get();
        display = {0, 0, 320, 240, 0};
    }

    void build(const IntegerSettings* settings = nullptr)
    {
        builder.build(input, display, 1, *scene, options, settings, backend);
    }

    Bus bus;
    OneFolder folders;
    std::unique_ptr<Gpu> gpu = std::make_unique<Gpu>();
    std::unique_ptr<SceneCapture> capture = std::make_unique<SceneCapture>();
    std::unique_ptr<SceneResolve> scene = std::make_unique<SceneResolve>();
    RendererOptions options;
    GroundTitle title;
    test::RecordingBackend backend;
    FrameInput input;
    ConsoleDisplay display;
    ConsoleFrameBuilder builder;
};

// The seams' counts are the last frame's own: a frame that welds none after one that did
// says so, the run's totals kept.
TEST(ConsoleFrameBuildTest, TheSeamsCountsAreThoseOfTheLastFrame)
{
    SyntheticFrame frame;
    // The triangle's third corner drawn where its first is, its record elsewhere: the two
    // corners are one integer vertex reconstructed apart.
    setVertex(frame.gpu->publishedDraws[2], 2, 140, 110, 128, 128, 128, 20, 30);
    frame.build();
    const ConsoleFrameBuilder& b = frame.builder;
    EXPECT_EQ(b.welded, 1u);
    EXPECT_EQ(b.weldedTotal, 1u);
    frame.options.weld = false;
    frame.input.frame = 78;
    frame.build();
    EXPECT_EQ(b.framesBuilt, 2u);
    EXPECT_EQ(b.welded, 0u);
    EXPECT_EQ(b.snapped, 0u);
    EXPECT_EQ(b.weldedTotal, 1u);
}

TEST(ConsoleFrameBuildTest, ASyntheticFrameBecomesItsBatchesInOrder)
{
    SyntheticFrame frame;
    frame.build();
    const ConsoleFrameBuilder& b = frame.builder;
    struct Row {
        uint32_t sequence;
        BatchKind kind;
        uint32_t vertexCount;
        float skyCode;
        uint8_t is3D;
        std::array<int32_t, 4> clip;
        uint32_t passCount;
        float firstPass, secondPass;
    };
    const Row rows[] = {
        {1, BatchKind::upload, 6, 0, 0, {0, 0, 1024, 512}, 2, 3, 4},
        {3, BatchKind::fill, 6, 0, 0, {0, 0, 1024, 512}, 1, 2, 0},
        {5, BatchKind::draw, 6, 10, 0, {0, 0, 320, 240}, 1, 8, 0},  // the sky fill
        {5, BatchKind::ground, 0, 0, 0, {0, 0, 320, 240}, 0, 0, 0}, // under the world's last draw
        {5, BatchKind::draw, 3, 0, 1, {0, 0, 320, 240}, 2, 0, 1},
        {7, BatchKind::draw, 6, 0, 0, {0, 0, 320, 240}, 2, 0, 1},
        {9, BatchKind::draw, 24, 0, 0, {0, 0, 320, 240}, 1, 2, 0},
        {11, BatchKind::draw, 6, 0, 0, {0, 0, 320, 240}, 1, 2, 0},
    };
    ASSERT_EQ(b.batches.size(), std::size(rows));
    uint32_t first = 0;
    for (size_t i = 0; i < std::size(rows); ++i) {
        const ConsoleBatch& batch = b.batches[i];
        const Row& row = rows[i];
        EXPECT_EQ(batch.sequence, row.sequence) << "batch " << i;
        EXPECT_EQ(batch.batchKind, row.kind) << "batch " << i;
        EXPECT_EQ(batch.vertexCount, row.vertexCount) << "batch " << i;
        EXPECT_FLOAT_EQ(batch.skyCode, row.skyCode) << "batch " << i;
        EXPECT_EQ(batch.is3D, row.is3D) << "batch " << i;
        EXPECT_EQ((std::array{batch.clip[0], batch.clip[1], batch.clip[2], batch.clip[3]}), row.clip) << "batch " << i;
        const BatchDrawState state = batchDrawState(batch, true, false);
        EXPECT_EQ(state.passCount, row.passCount) << "batch " << i;
        if (state.passCount >= 1) {
            EXPECT_FLOAT_EQ(state.passes[0].kind, row.firstPass) << "batch " << i;
        }
        if (state.passCount == 2) {
            EXPECT_FLOAT_EQ(state.passes[1].kind, row.secondPass) << "batch " << i;
        }
        // Batches follow each other over the vertex list, except the reordered extras.
        first += batch.vertexCount;
    }
    EXPECT_EQ(b.vertices.size(), first);
    EXPECT_EQ(b.drawCount, 6u);
    EXPECT_EQ(b.framesBuilt, 1u);
    EXPECT_EQ(b.frameNumber, 77u);
    EXPECT_EQ(b.emptyFrame, 0);
    EXPECT_EQ(frame.backend.stageChecks, 1) << "the title's own ground is not the stage's";

    // The upload's picture: bit 15 alone is opaque black, a zero word half transparent.
    ASSERT_EQ(frame.backend.images.size(), 1u);
    EXPECT_EQ(frame.backend.images[0], (std::vector<uint32_t>{0xFF000000, 0x80000000}));
    EXPECT_EQ(b.batches[0].picture, 1u);
    EXPECT_EQ(b.batches[0].pixels, (std::vector<uint16_t>{0x8000, 0}));

    // The fill keeps its captured words.
    EXPECT_EQ(b.batches[1].pixels.size(), 320u * 240u);
    EXPECT_EQ(b.batches[1].pixels[0], 3u << 10 | 2u << 5 | 1u);

    // The triangle: placed in view space, projecting back onto its console corners.
    const ConsoleBatch& triangle = b.batches[4];
    ASSERT_EQ(frame.backend.keys.size(), 1u);
    EXPECT_EQ(frame.backend.keys[0], (ReplacementKey{0xABC, 0, 15}));
    EXPECT_EQ(triangle.texelsKey, 0xABCu) << "the key texture dumps name it by, which anchor rules match";
    EXPECT_EQ((std::array{triangle.pageOrigin[0], triangle.textureOrigin[0]}), (std::array{640, 640}));
    const float screen[3][2] = {{140, 110}, {180, 110}, {160, 140}};
    for (uint32_t i = 0; i < 3; ++i) {
        const ConsoleVertex& v = b.vertices[triangle.firstVertex + i];
        EXPECT_FLOAT_EQ(v.z, 1000.0f);
        EXPECT_NEAR(v.h * v.x / v.z + v.cx, screen[i][0], 1e-3f) << i;
        EXPECT_NEAR(v.h * v.y / v.z + v.cy, screen[i][1], 1e-3f) << i;
        EXPECT_FLOAT_EQ(v.sz, float(250 + i));
        EXPECT_FLOAT_EQ(v.u, float(frame.gpu->publishedDraws[2].vertices[i].u));
    }
    ASSERT_EQ(b.depthSpans.size(), 1u);
    EXPECT_EQ(b.depthSpans[0].first, triangle.firstVertex);
    EXPECT_EQ(b.screenPositions[triangle.firstVertex + 2].y, 140);
    ASSERT_EQ(b.edgeRecords.size(), 1u);
    EXPECT_EQ(b.edgeRecords[0].batch, 4u) << "the record follows its batch past the extras";

    // The sprite: 16 by 16 texels pulled in by 1/256 at each edge.
    const ConsoleBatch& sprite = b.batches[5];
    EXPECT_EQ(frame.backend.ids, (std::vector<uint32_t>{7}));
    EXPECT_EQ(sprite.texelsKey, 0u) << "its texels lie in no upload";
    const float d = 1.0f / 256.0f;
    const ConsoleVertex& topLeft = b.vertices[sprite.firstVertex];
    const ConsoleVertex& bottomRight = b.vertices[sprite.firstVertex + 5];
    EXPECT_EQ((std::array{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}), (std::array{10.f, 10.f, 26.f, 26.f}));
    EXPECT_EQ((std::array{topLeft.u, topLeft.v, bottomRight.u, bottomRight.v}), (std::array{d, d, 16 - d, 16 - d}));

    // The passes after the draws.
    EXPECT_EQ(b.welded, 0u);
    EXPECT_EQ(b.snapped, 0u);
    EXPECT_EQ(b.joins, 0u);
    EXPECT_EQ(b.depthClears, 0u);
    EXPECT_EQ(b.mainView.found, 1);
    EXPECT_EQ((std::array{b.mainView.rect[0], b.mainView.rect[1], b.mainView.rect[2], b.mainView.rect[3]}),
              (std::array{0, 0, 320, 240}));
    EXPECT_EQ(b.mainView.count, 3u) << "the sky fill, the triangle and the ground";
    EXPECT_EQ(b.mainView.largestKey, 5u);
    EXPECT_EQ(b.batches3D, 1u);
    EXPECT_EQ(b.batches2D, 4u);
    EXPECT_FLOAT_EQ(b.szMin, 250.0f);
    EXPECT_FLOAT_EQ(b.szMax, 252.0f);

    // The triangle's Batch rows.
    const BatchDrawState state = batchDrawState(triangle, true, false);
    const BatchDrawInfo info = batchDrawInfo(triangle, state.passes[0], true, 9, false, *frame.scene, &frame.options,
                                             false, 0);
    EXPECT_EQ(info.mode, (ShaderRow{0, 1, 1, 0}));
    EXPECT_EQ(info.texA, (ShaderRow{640, 0, 640, 0}));
    EXPECT_EQ(info.texB, (ShaderRow{64, 256, 0, 0}));
    EXPECT_EQ(info.texC, (ShaderRow{0, 0, 1, 1}));
    EXPECT_EQ(info.depthA, (ShaderRow{0, 0.0625f, 0, 0.5f}));
    const BatchDrawInfo line = batchDrawInfo(b.batches[6], batchDrawState(b.batches[6], true, false).passes[0], false,
                                             9, false, *frame.scene, &frame.options, false, 0);
    EXPECT_EQ(line.depthA, (ShaderRow{0, 0, 0, 0.5f}));
    EXPECT_EQ(line.texB, (ShaderRow{1, 1, 0, 0}));
}

// The title draws each frame into one of two buffers by the drawing offset; the linked
// triangle of the buffer 256 lines down is placed there, from the links of the frame the
// draws belong to (the last complete one), not those of the frame in progress.
TEST(ConsoleFrameBuildTest, ALinkedPolygonLandsInTheBufferItsDrawingOffsetNames)
{
    SyntheticFrame frame;
    DrawCmd& triangle = frame.gpu->publishedDraws[2];
    triangle.offsetY = 256;
    for (uint32_t i = 0; i < 3; ++i)
        triangle.vertices[i].y = int16_t(triangle.vertices[i].y + 256);
    CaptureLink& inProgress = frame.capture->links.emplace_back();
    inProgress.linked = 1;
    inProgress.command = 3;
    frame.build();
    const ConsoleFrameBuilder& b = frame.builder;
    ASSERT_EQ(b.depthSpans.size(), 1u) << "only the triangle is 3D";
    const float screen[3][2] = {{140, 366}, {180, 366}, {160, 396}};
    for (uint32_t i = 0; i < 3; ++i) {
        const ConsoleVertex& v = b.vertices[b.depthSpans[0].first + i];
        EXPECT_NEAR(v.h * v.x / v.z + v.cx, screen[i][0], 1e-3f) << i;
        EXPECT_NEAR(v.h * v.y / v.z + v.cy, screen[i][1], 1e-3f) << i;
    }
}

// The sky and the ground go where the title's world is drawn, frame by frame: behind the
// drawing area of the draw the world's camera drew, in whichever buffer it lies, and not at
// all in a frame whose world draw is gone.
TEST(ConsoleFrameBuildTest, TheSkyAndTheGroundFollowTheWorldsDrawingAreaEachFrame)
{
    struct Case {
        const char* name;
        int16_t top;   // the world draw's drawing area starts this many lines down
        bool linked;   // the world draw was drawn through the camera
        bool expected; // a sky fill and a ground batch over its area
    };
    const Case cases[] = {
        {"the first buffer", 0, true, true},
        {"the second buffer", 256, true, true},
        {"no world draw", 0, false, false},
        {"the first buffer again", 0, true, true},
    };
    SyntheticFrame frame;
    for (const Case& c : cases) {
        for (DrawCmd& cmd : frame.gpu->publishedDraws) {
            cmd.areaY1 = c.top;
            cmd.areaY2 = int16_t(c.top + 239);
        }
        frame.capture->lastLinks[0].linked = c.linked ? 1 : 0;
        frame.build();
        const ConsoleFrameBuilder& b = frame.builder;
        const auto sky = std::find_if(b.batches.begin(), b.batches.end(),
                                      [](const ConsoleBatch& batch) { return batch.skyCode == 10.0f; });
        const auto ground = std::find_if(b.batches.begin(), b.batches.end(), [](const ConsoleBatch& batch) {
            return batch.batchKind == BatchKind::ground;
        });
        ASSERT_EQ(sky != b.batches.end(), c.expected) << c.name;
        ASSERT_EQ(ground != b.batches.end(), c.expected) << c.name;
        if (!c.expected)
            continue;
        const std::array<int32_t, 4> area{0, c.top, 320, c.top + 240};
        EXPECT_EQ((std::array{sky->clip[0], sky->clip[1], sky->clip[2], sky->clip[3]}), area) << c.name;
        EXPECT_EQ((std::array{ground->clip[0], ground->clip[1], ground->clip[2], ground->clip[3]}), area) << c.name;
        EXPECT_EQ(ground->sequence, 5u) << c.name << ": under the world's draw";
    }
}

// While the title's pictures are tracked, a sprite reading inside the main view (0..320 x
// 0..240) reads the earlier frame's picture of the view's size at the same place within it,
// and one reading elsewhere the picture that covers its texels; without a picture of the
// view's size the first is not drawn, while the second is drawn from the console's memory.
TEST(ConsoleFrameBuildTest, SpritesReadingEarlierPicturesAreMatchedToThem)
{
    SyntheticFrame frame;
    DrawCmd beside = drawAt(DrawCmd::rectangle, 13);
    beside.depth = 3;
    beside.vertexCount = 1;
    beside.pageX = 640;
    setVertex(beside, 0, 200, 100, 255, 255, 255, 8, 8);
    beside.width = 16, beside.height = 16;
    frame.gpu->publishedDraws.push_back(beside);
    FeedbackPictures& feedback = frame.scene->feedback;
    feedback.readsOwn = true;
    feedback.named = 2;
    feedback.pictures = {{0, 256, 320, 496}, {640, 0, 704, 64}};

    const auto batchOf = [&](uint32_t sequence) -> const ConsoleBatch& {
        const auto& batches = frame.builder.batches;
        return *std::find_if(batches.begin(), batches.end(),
                             [&](const ConsoleBatch& b) { return b.sequence == sequence && b.feedbackSource.known; });
    };
    const auto source = [](const ConsoleBatch& b) {
        const PictureSource& s = b.feedbackSource;
        return std::array{s.x0, s.y0, s.x1, s.y1, s.dx, s.dy};
    };
    const auto inset = [](const ConsoleBatch& b) {
        return std::array{b.insetRect[0], b.insetRect[1], b.insetRect[2], b.insetRect[3]};
    };
    frame.build();
    ASSERT_EQ(frame.builder.mainView.found, 1);
    const ConsoleBatch& inside = batchOf(7);
    EXPECT_EQ(inside.insetMatched, 1);
    EXPECT_EQ(inset(inside), (std::array{0, 256, 320, 496}));
    EXPECT_EQ(source(inside), (std::array{0, 256, 16, 272, -10, 246})) << "moved 256 lines down, with its texels";
    EXPECT_EQ(inside.vertexCount, 6u);
    const ConsoleBatch& outside = batchOf(13);
    EXPECT_EQ(outside.insetMatched, 1);
    EXPECT_EQ(inset(outside), (std::array{640, 0, 704, 64}));
    EXPECT_EQ(source(outside), (std::array{648, 8, 664, 24, 448, -92})) << "read where it is";
    EXPECT_EQ(outside.vertexCount, 6u);
    EXPECT_EQ(feedback.matched, 2u);
    EXPECT_EQ(feedback.moved, 1u);

    feedback.pictures.clear();
    frame.build();
    EXPECT_EQ(batchOf(7).insetMatched, 0);
    EXPECT_EQ(batchOf(7).vertexCount, 0u) << "the view holds this frame, not the picture it read";
    EXPECT_EQ(batchOf(13).insetMatched, 0);
    EXPECT_EQ(batchOf(13).vertexCount, 6u);
    EXPECT_EQ(feedback.matched, 2u);
    EXPECT_EQ(feedback.moved, 1u);
}

// While the title's pictures are tracked, a 4-bit sprite whose palette the capture placed
// reads its palette row (16 by 1) from a picture and must find one; it is drawn whole, not
// cut to its drawing area. Untracked, it reads no picture.
TEST(ConsoleFrameBuildTest, APalettedSpriteReadsItsPaletteRowFromAPicture)
{
    SyntheticFrame frame;
    DrawCmd paletted = drawAt(DrawCmd::rectangle, 13);
    paletted.depth = 1;
    paletted.vertexCount = 1;
    paletted.pageX = 640;
    paletted.clutX = 656;
    paletted.clutY = 32;
    paletted.paletteUpload = 1;
    setVertex(paletted, 0, -4, 100, 255, 255, 255, 8, 8);
    paletted.width = 16, paletted.height = 16;
    frame.gpu->publishedDraws.push_back(paletted);
    FeedbackPictures& feedback = frame.scene->feedback;
    feedback.readsOwn = true;
    feedback.named = 2;
    feedback.pictures = {{640, 0, 704, 64}};
    const auto batchOf = [&]() -> const ConsoleBatch& {
        const auto& batches = frame.builder.batches;
        return *std::find_if(batches.begin(), batches.end(), [](const ConsoleBatch& b) { return b.sequence == 13; });
    };

    frame.build();
    const ConsoleBatch& sprite = batchOf();
    const PictureSource& s = sprite.feedbackSource;
    EXPECT_EQ((std::array{int32_t(s.known), s.x0, s.y0, s.x1, s.y1, s.dx, s.dy, int32_t(s.mustFind)}),
              (std::array{1, 656, 32, 672, 33, 0, 0, 1}));
    EXPECT_EQ(sprite.insetMatched, 1);
    ASSERT_EQ(sprite.vertexCount, 6u);
    EXPECT_FLOAT_EQ(frame.builder.vertices[sprite.firstVertex].x, -4.0f) << "not cut at x = 0";

    feedback.pictures.clear();
    frame.build();
    EXPECT_EQ(batchOf().feedbackSource.mustFind, 1) << "left for the backend to skip";
    EXPECT_EQ(batchOf().insetMatched, 0);

    feedback.named = 0;
    frame.build();
    EXPECT_EQ(batchOf().feedbackSource.known, 0);
}

TEST(ConsoleFrameBuildTest, TheDebugRangeLimitsTheDrawsBySequence)
{
    struct Case {
        std::map<std::string, int64_t> values;
        bool withSettings;
        std::vector<uint32_t> drawn;
    };
    const Case cases[] = {
        {{{"debug.draw_from", 5}, {"debug.draw_up_to", 7}}, true, {5, 7}},
        {{{"debug.draw_from", 4}}, true, {5, 7, 9, 11}},
        {{{"debug.draw_up_to", 0}}, true, {}},
        {{}, false, {1, 3, 5, 7, 9, 11}},
    };
    for (const Case& c : cases) {
        SyntheticFrame frame;
        frame.title.world.clear(); // no world, so no extras
        RangeSettings settings;
        settings.values = c.values;
        frame.build(c.withSettings ? &settings : nullptr);
        std::vector<uint32_t> drawn;
        for (const ConsoleBatch& batch : frame.builder.batches)
            drawn.push_back(batch.sequence);
        EXPECT_EQ(drawn, c.drawn) << c.values.size();
    }
}

TEST(ConsoleFrameBuildTest, AFrameWithoutDrawsLeavesAtOnce)
{
    SyntheticFrame frame;
    frame.build();
    ASSERT_FALSE(frame.builder.batches.empty());
    frame.gpu->publishedDraws.clear();
    frame.display = {8, 16, 320, 240, 0};
    frame.build();
    EXPECT_TRUE(frame.builder.batches.empty());
    EXPECT_TRUE(frame.builder.vertices.empty());
    EXPECT_EQ(frame.builder.emptyFrame, 1);
    EXPECT_EQ(frame.builder.emptyFrames, 1u);
    EXPECT_EQ(frame.builder.framesBuilt, 1u);
    EXPECT_EQ(frame.scene->hud.emptyDisplay, (std::array<int32_t, 4>{8, 16, 328, 256}));
    EXPECT_EQ(frame.scene->buildTimings.timedFrames, 1u);
}

// Each built frame hands the terrain stage its time and follows the ground after its draws,
// unless a pose of the engine's world draws the frame's world: its first pose follows the
// ground then, once, and the backend hears of the ground only then.
TEST(ConsoleFrameBuildTest, EachFrameFollowsTheGroundOrLeavesItToTheFirstPoseThatDrawsItsWorld)
{
    constexpr const char* noProjection = "modern.terrain is console or off, so nothing read a projection off the frame";
    SyntheticFrame frame;
    frame.options.terrainMode = TerrainMode::game;
    frame.build();
    EXPECT_DOUBLE_EQ(frame.scene->terrain->frameSeconds, 77 / 60.0);
    ASSERT_NE(frame.scene->groundFollow.noProjection, nullptr);
    EXPECT_STREQ(frame.scene->groundFollow.noProjection, noProjection);

    frame.scene->groundFollow.noProjection = nullptr;
    frame.scene->terrain->groundChanged = true; // a ground published since
    frame.input.worldPosed = true;
    frame.build();
    EXPECT_FALSE(frame.builder.batches.empty());
    EXPECT_EQ(frame.scene->groundFollow.noProjection, nullptr) << "the ground was followed by the console frame";
    EXPECT_EQ(frame.backend.groundUploads, 0);

    StageFrame stage;
    stage.source = StageSource::titleWorld;
    FrameInput pose;
    pose.inBetween = true;
    pose.stage = &stage;
    frame.builder.build(pose, frame.display, 2, *frame.scene, frame.options, nullptr, frame.backend);
    ASSERT_NE(frame.scene->groundFollow.noProjection, nullptr) << "the pose followed the ground";
    EXPECT_STREQ(frame.scene->groundFollow.noProjection, noProjection);
    EXPECT_EQ(frame.backend.groundUploads, 1);
    EXPECT_EQ(frame.builder.posesTaken, 1u);

    // The next pose of the same frame follows it no more.
    frame.scene->groundFollow.noProjection = nullptr;
    frame.builder.build(pose, frame.display, 2, *frame.scene, frame.options, nullptr, frame.backend);
    EXPECT_EQ(frame.scene->groundFollow.noProjection, nullptr);
    EXPECT_EQ(frame.builder.posesTaken, 2u);
}

// The terrain mode names the frame's ground: the built ground and the tile set are the
// stage's, whose readiness the backend is asked; the title's own ground and none are not.
TEST(ConsoleFrameBuildTest, TheTerrainModeNamesTheGroundTheBackendIsAsked)
{
    const struct {
        TerrainMode mode;
        GroundKind kind;
        int checks;
    } cases[] = {
        {TerrainMode::game, GroundKind::none, 0},
        {TerrainMode::none, GroundKind::none, 0},
        {TerrainMode::advanced, GroundKind::terrain, 1},
        {TerrainMode::modern, GroundKind::tileSet, 1},
    };
    for (const auto& c : cases) {
        SyntheticFrame frame;
        frame.options.terrainMode = c.mode;
        frame.build();
        EXPECT_EQ(frame.scene->ground.kind, c.kind) << int(c.mode);
        EXPECT_EQ(frame.backend.stageChecks, c.checks) << int(c.mode);
        EXPECT_EQ(frame.backend.groundUploads, 0) << "nothing was published";
    }
}

// The title's world as the host describes it, on a stage naming the generated ground folder:
// the frame asks the terrain stage for the folder's ground, the load runs on its worker, and
// the frame it lands in uploads it once and asks the backend's readiness again; the frames
// after it upload nothing and follow the ground through the stage's camera.
// A host world's stage naming the ground folder, seen from above it by a plain camera.
std::unique_ptr<StageFrame> hostWorldStage(const std::string& groundFolder, SyntheticFrame& frame)
{
    frame.scene->terrain->options = &frame.options;
    auto stage = std::make_unique<StageFrame>();
    stage->source = StageSource::titleWorld;
    stage->hasTerrain = true;
    stage->terrainFolder = groundFolder;
    stage->terrainName = "coast";
    FrameCamera& camera = stage->cameras.emplace_back();
    camera.hasRotation = camera.hasPosition = true;
    camera.rotation[0] = camera.rotation[4] = camera.rotation[8] = 1;
    camera.position[1] = -300;
    camera.lensH = 256;
    frame.input.stage = stage.get();
    frame.scene->titleWorld = true;
    return stage;
}

// Builds frames until the stage's ground is uploaded, for two minutes at most.
void buildUntilTheGroundLands(SyntheticFrame& frame)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    frame.build();
    while (frame.backend.groundUploads == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        frame.build();
    }
}

TEST(ConsoleFrameBuildTest, AHostWorldStageAsksItsGroundAndUploadsItOnceItLands)
{
    test::TempFolder folder("frame_build_world_ground");
    ASSERT_TRUE(test::copyGroundFolder(folder / "ground"));
    SyntheticFrame frame;
    const std::unique_ptr<StageFrame> stage = hostWorldStage(folder / "ground", frame);

    const TerrainStage& terrain = *frame.scene->terrain;
    frame.build();
    EXPECT_TRUE(terrain.asked);
    EXPECT_EQ(terrain.ask.folder, stage->terrainFolder);
    EXPECT_EQ(terrain.loadsStarted, 1u);
    EXPECT_TRUE(frame.scene->ground.requested);
    buildUntilTheGroundLands(frame);
    ASSERT_EQ(frame.backend.groundUploads, 1) << terrain.groundError;
    ASSERT_TRUE(terrain.ground && terrain.ground->built);
    EXPECT_FALSE(terrain.groundChanged) << "the upload took what was published";
    const int checks = frame.backend.stageChecks;
    frame.build();
    frame.build();
    EXPECT_EQ(frame.backend.groundUploads, 1);
    EXPECT_EQ(frame.backend.stageChecks, checks + 2);
    EXPECT_TRUE(frame.backend.refreshes.empty());
    EXPECT_EQ(terrain.loadsStarted, 1u);
    EXPECT_TRUE(terrain.cameraTaken) << "the stage's camera";
}

// A pose of the host's world after a console frame is taken as a stage frame: the scene holds
// the title's state as its stage, the stage's sun is placed through its camera and held, and
// the models the frame draws (the ones the title's frame before it placed) carry the poses they
// were drawn at; the picture stays the console frame's, its batches and vertices as it built
// them, the title's 3D and 2D alike. The next console frame has no stage's sun of its own.
TEST(ConsoleFrameBuildTest, APoseOfTheHostsWorldTakesItsStageAndKeepsTheFrameBuiltLast)
{
    SyntheticFrame frame;
    frame.build();
    const std::vector<ConsoleBatch> built = frame.builder.batches;
    const size_t vertices = frame.builder.vertices.size();
    const bool groundAtMarker = frame.builder.groundAtMarker;
    ASSERT_TRUE(groundAtMarker) << "the title draws no ground of its own: the ground stands at the marker";
    ASSERT_FALSE(built.empty());
    ASSERT_GT(frame.builder.batches3D, 0u) << "the title's linked triangle";
    // The ground's frame as the console frame began it: its picture may be drawn after the pose.
    const TerrainStage& terrain = *frame.scene->terrain;
    const GroundCamera groundCamera = terrain.camera;
    const bool cameraTaken = terrain.cameraTaken, noGround = terrain.worldHasNoGround;
    const uint32_t groundPrimitives = terrain.groundPrimitives;
    ASSERT_FALSE(noGround);

    auto stage = std::make_unique<StageFrame>();
    stage->source = StageSource::titleWorld;
    stage->frame = 41;
    FrameCamera& camera = stage->cameras.emplace_back();
    camera.hasRotation = camera.hasPosition = true;
    camera.rotation[0] = camera.rotation[4] = camera.rotation[8] = 1;
    camera.position[1] = -300;
    camera.lensH = 256;
    stage->projection.present = true;
    stage->projection.h = 256;
    stage->projection.centre[0] = 160;
    stage->projection.centre[1] = 120;
    stage->hasSunLight = true;
    const float ahead[3] = {0.0f, -0.6f, 0.8f};
    std::copy(std::begin(ahead), std::end(ahead), stage->sun.world);
    stage->sun.worldGiven = true;
    FrameInput pose;
    pose.frame = frame.input.frame;
    pose.inBetween = true;
    pose.stage = stage.get();
    frame.scene->titleWorld = true;

    // The model the title's frame placed and drew, its pose kept.
    frame.scene->objectModels = std::make_unique<SceneModels>();
    std::vector<FramePlacedModel>& placed = frame.scene->objectModels->placed;
    placed.emplace_back().identity = 7;
    placed[0].view.position = {5.0, 0.0, 9.0};
    ObjectList& list = frame.scene->stageTake.objects;
    carryModelPoses(list, placed, 40, nullptr);
    list.commit();

    frame.builder.build(pose, frame.display, 2, *frame.scene, frame.options, nullptr, frame.backend);
    EXPECT_EQ(frame.scene->stage.source, StageSource::titleWorld);
    EXPECT_EQ(frame.scene->stage.frame, 41u) << "the title's state counts its own refreshes";
    // The sun 0.6 up for 0.8 ahead: 0.75 x 256 above the projection's centre.
    const SunLight& sun = frame.scene->stageTake.sun;
    EXPECT_TRUE(sun.drawn);
    EXPECT_FLOAT_EQ(sun.centre[0], 160.0f);
    EXPECT_FLOAT_EQ(sun.centre[1], 120.0f - 192.0f);
    EXPECT_TRUE(frame.scene->heldSun.held);
    ASSERT_TRUE(list.built());
    EXPECT_EQ(list.counts().carriedThisFrame, 1u);
    ASSERT_TRUE(placed[0].view.previous.valid);
    EXPECT_EQ(placed[0].view.previous.position[2], 9.0);
    EXPECT_EQ(frame.scene->heldDraws.redraws, 1u);
    EXPECT_EQ(frame.builder.posesTaken, 1u);
    EXPECT_EQ(frame.builder.framesBuilt, 1u) << "nothing built anew";
    ASSERT_EQ(frame.builder.batches.size(), built.size());
    EXPECT_EQ(frame.builder.vertices.size(), vertices);
    EXPECT_EQ(frame.builder.groundAtMarker, groundAtMarker) << "the tile pass draws the pose by it";
    // The pose's stage names no ground and the title holds none, but the ground's frame is the
    // built frame's: still there, seen from that frame's camera, its counts kept.
    EXPECT_EQ(terrain.worldHasNoGround, noGround);
    EXPECT_EQ(terrain.cameraTaken, cameraTaken);
    EXPECT_EQ(terrain.groundPrimitives, groundPrimitives);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(terrain.camera.position[i], groundCamera.position[i]) << i;
    for (size_t i = 0; i < built.size(); ++i) {
        EXPECT_EQ(frame.builder.batches[i].sequence, built[i].sequence) << i;
        EXPECT_EQ(frame.builder.batches[i].firstVertex, built[i].firstVertex) << i;
        EXPECT_EQ(frame.builder.batches[i].vertexCount, built[i].vertexCount) << i;
    }

    frame.scene->titleWorld = false;
    frame.build();
    EXPECT_FALSE(frame.scene->stageTake.sun.drawn) << "the console frame's sun is not the pose's";
    EXPECT_TRUE(frame.scene->stageTake.sunPlaced) << "what the take made stays for the reports";
    EXPECT_EQ(frame.builder.framesBuilt, 2u);
}

// Under the modern sky a pose of the host's world takes its stage's sky record as a stage
// frame's: a dome is projected on the stage's camera; layers, which the engine redraws in place
// of the title's sky, are fitted against that camera; layers the title draws itself are neither.
TEST(ConsoleFrameBuildTest, APoseUnderTheModernSkyProjectsItsStagesDomeOrFitsItsLayers)
{
    const std::string layers = "sky_zenith 9 7 19\n"
                               "sky_ground 16 12 32\n"
                               "sky_layer 0 6000 0 16 12 32 16 12 32 0 0\n"
                               "sky_metres_per_unit 0.0625\n";
    struct Case {
        const char* what;
        std::string sky;
        bool engineSky;
        size_t domeCorners;
        bool fitted;
    };
    const Case cases[] = {
        {"a dome ahead of the camera", "sky_shape dome\nsky_dome 0 0 1 255 0 0 1 0 1 0 255 0 0 1 1 0 0 255\n", true, 3,
         false},
        {"layers the engine redraws", layers, true, 0, true},
        {"layers the title draws", layers, false, 0, false},
    };
    for (const Case& c : cases) {
        SyntheticFrame frame;
        frame.options.skyMode = SkyMode::modern;
        frame.options.engineSky = c.engineSky;
        frame.scene->caps.engineSky = 1;
        frame.build();

        test::TempFolder folder("pose_sky");
        folder.write("stage.txt", "version 1\n"
                                  "camera_r 1 0 0 0 1 0 0 0 1\n"
                                  "camera_pos 0 -550 0\n"
                                  "camera_lens 500 0 0\n"
                                  "camera_end\n"
                                  "projection 500 160 120 0 0 319 239\n" +
                                      c.sky);
        StageFrame stage;
        std::string reason;
        ASSERT_TRUE(StageFrame::readStageTxt(folder.root().string(), stage, &reason, nullptr)) << reason;
        stage.source = StageSource::titleWorld;
        FrameInput pose;
        pose.frame = frame.input.frame;
        pose.inBetween = true;
        pose.stage = &stage;
        frame.scene->titleWorld = true;
        frame.builder.build(pose, frame.display, 2, *frame.scene, frame.options, nullptr, frame.backend);

        const StageTake& take = frame.scene->stageTake;
        EXPECT_EQ(take.taken, 1u) << c.what;
        EXPECT_EQ(take.dome.size(), c.domeCorners) << c.what;
        EXPECT_EQ(take.skyFitRun, c.fitted) << c.what;
        if (c.fitted) {
            EXPECT_TRUE(take.skyCamera.present) << c.what;
            EXPECT_STREQ(take.skyCamera.message, "the stage's camera") << c.what;
            EXPECT_FLOAT_EQ(frame.scene->skyFit.view.position[1], -550.0f) << c.what;
        }
    }
}

// The title's map and its ground's repeats come with a host world's frame: the folder's own
// map changes nothing; one cell of another kind makes the ground again there, and the changed
// rectangles go to the backend once; a frame that carries no map hands none and keeps the
// cell as the title last gave it; the repeats are each frame's own.
TEST(ConsoleFrameBuildTest, AHostWorldStagesTitleMapIsFollowedOnTheGround)
{
    test::TempFolder folder("frame_build_title_map");
    ASSERT_TRUE(test::copyGroundFolder(folder / "ground"));
    SyntheticFrame frame;
    bindSceneResolve(*frame.scene, &frame.options, &frame.title);
    frame.backend.drawnStage = frame.scene->terrain.get();
    const std::unique_ptr<StageFrame> stage = hostWorldStage(folder / "ground", frame);
    const TerrainStage& terrain = *frame.scene->terrain;
    buildUntilTheGroundLands(frame);
    ASSERT_EQ(frame.backend.groundUploads, 1) << terrain.groundError;
    ASSERT_TRUE(terrain.set && terrain.set->kinds.size() >= 2);
    frame.build();
    ASSERT_TRUE(terrain.groundDrawable()) << terrain.whyNotDrawn();
    EXPECT_FALSE(terrain.titleMapHanded) << "no map came yet";

    stage->hasTitleMap = true;
    stage->titleMap = terrain.set->map;
    stage->groundRepeats = {{2048, 0, 0}, {0, 0, -2048}};
    frame.build();
    EXPECT_TRUE(terrain.titleMapHanded);
    EXPECT_EQ(terrain.titleMap, stage->titleMap);
    ASSERT_EQ(terrain.repeatOffsets.size(), 2u);
    EXPECT_EQ(terrain.repeatOffsets[1].z, -2048);
    EXPECT_EQ(terrain.titleMapFollow.cellsDiffering, 0u);
    EXPECT_EQ(terrain.titleMapRemakes, 0u);
    EXPECT_TRUE(frame.backend.refreshes.empty());

    const size_t cell = stage->titleMap.size() / 2;
    const uint16_t kind = stage->titleMap[cell] & 0x1FF;
    stage->titleMap[cell] = uint16_t((stage->titleMap[cell] & ~0x1FF) | (kind == 1 ? 2 : 1));
    frame.build();
    EXPECT_EQ(terrain.titleMapFollow.cellsDiffering, 1u);
    EXPECT_EQ(terrain.titleMapFollow.overrides.size(), 1u);
    EXPECT_EQ(terrain.titleMapRemakes, 1u);
    ASSERT_EQ(frame.backend.refreshes.size(), 1u) << "the changed rectangles, once";
    frame.build();
    EXPECT_EQ(frame.backend.refreshes.size(), 1u) << "the same map again changes nothing";

    stage->hasTitleMap = false;
    stage->titleMap.clear();
    stage->groundRepeats.clear();
    frame.build();
    EXPECT_FALSE(terrain.titleMapHanded);
    EXPECT_TRUE(terrain.repeatOffsets.empty());
    EXPECT_EQ(terrain.titleMapFollow.overrides.size(), 1u) << "the last map followed stays in force";
    EXPECT_EQ(terrain.titleMapRemakes, 1u);
}

// A game frame whose folder names the ground takes the title's map of that ground, and its
// repeats, from the title's answer, in the advanced and modern modes alone; a title naming
// another ground, or naming its ground without a map, hands none.
TEST(ConsoleFrameBuildTest, AGameFrameTakesTheTitlesMapOfTheGroundItsFolderNames)
{
    SyntheticFrame frame;
    frame.folders.stage->hasTerrain = true;
    frame.folders.stage->terrainName = "coast";
    frame.folders.stage->terrainFolder = "no/such/ground";
    const std::vector<uint16_t> map = {1, 2, 0x8203, 1};
    const TerrainStage& terrain = *frame.scene->terrain;
    struct Case {
        const char* ground;
        std::vector<uint16_t> map;
        TerrainMode mode;
        bool handed;
        size_t repeats;
    };
    const Case cases[] = {
        {"coast", map, TerrainMode::advanced, true, 1}, {"coast", map, TerrainMode::modern, true, 1},
        {"coast", map, TerrainMode::game, false, 0},    {"lake", map, TerrainMode::advanced, false, 0},
        {"coast", {}, TerrainMode::advanced, false, 1},
    };
    for (const Case& c : cases) {
        frame.title.ground = GroundAnswer{c.ground, "elsewhere", 0, c.map, {{0, 0, 4096}}};
        frame.options.terrainMode = c.mode;
        frame.build();
        EXPECT_EQ(terrain.titleMapHanded, c.handed) << c.ground << " " << int(c.mode);
        EXPECT_EQ(terrain.repeatOffsets.size(), c.repeats) << c.ground << " " << int(c.mode);
        if (c.handed) {
            EXPECT_EQ(terrain.titleMap, map);
        }
    }
}

// In the modern mode each built frame follows the title's palette words on the tile set.
TEST(ConsoleFrameBuildTest, TheModernModeFollowsThePaletteWords)
{
    SyntheticFrame frame;
    auto tiles = std::make_shared<TileGround>();
    tiles->built = true;
    tiles->paletteVram = true;
    tiles->paletteVramX = 16;
    tiles->paletteVramY = 500;
    tiles->paletteWords = {0x1111, 0x2222};
    frame.scene->terrain->tiles.tileGround = tiles;
    frame.scene->vramPixels[500 * 1024 + 17] = 0x2223;
    frame.build();
    EXPECT_EQ(frame.scene->terrain->tiles.paletteChanges, 0u); // not the modern mode
    frame.options.terrainMode = TerrainMode::modern;
    frame.build();
    EXPECT_EQ(frame.scene->terrain->tiles.liveWords, 1u);
    EXPECT_TRUE(frame.scene->terrain->tiles.paletteLive);
}

TEST(ConsoleFrameBuildTest, SpritesAndGradientsByTheirLayerRules)
{
    SyntheticFrame frame;
    frame.title.world.clear();
    DrawCmd opaque = drawAt(DrawCmd::rectangle, 20);
    opaque.vertexCount = 1;
    opaque.areaX1 = 0, opaque.areaY1 = 0, opaque.areaX2 = 19, opaque.areaY2 = 19;
    setVertex(opaque, 0, 12, 14, 255, 0, 0);
    opaque.width = 16, opaque.height = 16;
    opaque.maskSet = 1;
    DrawCmd flipped = drawAt(DrawCmd::rectangle, 21);
    flipped.vertexCount = 1;
    flipped.depth = 3;
    flipped.flipX = 1;
    setVertex(flipped, 0, 0, 0, 255, 255, 255);
    flipped.width = 16, flipped.height = 16;
    frame.gpu->publishedDraws = {opaque, flipped};
    frame.build();
    ASSERT_EQ(frame.builder.batches.size(), 2u);
    const ConsoleBatch& cut = frame.builder.batches[0];
    EXPECT_EQ((std::array{cut.pixelRect[0], cut.pixelRect[1], cut.pixelRect[2], cut.pixelRect[3]}),
              (std::array<uint16_t, 4>{12, 14, 8, 6}))
        << "only the pixels inside the drawing area";
    EXPECT_EQ(cut.pixels.size(), 48u);
    EXPECT_EQ(cut.pixels[0], 0x801F);
    const float d = 1.0f / 256.0f;
    const ConsoleVertex& topLeft = frame.builder.vertices[frame.builder.batches[1].firstVertex];
    EXPECT_FLOAT_EQ(topLeft.u, 16 - d);
    EXPECT_FLOAT_EQ(frame.builder.vertices[frame.builder.batches[1].firstVertex + 1].u, d);
}

TEST(ConsoleFrameBuildTest, HeldDrawsComeAfterTheExtrasWithTheirKeysRaised)
{
    SyntheticFrame frame;
    // A frame with a stage asks nothing: the world view is the one an earlier frame's asks found.
    frame.build();
    frame.backend.ids.clear();
    auto stage = std::make_unique<StageFrame>();
    stage->source = StageSource::titleWorld;
    frame.input.stage = stage.get();
    frame.build();
    std::vector<std::pair<BatchKind, uint32_t>> order;
    for (const ConsoleBatch& batch : frame.builder.batches)
        order.emplace_back(batch.batchKind, batch.sequence);
    const std::vector<std::pair<BatchKind, uint32_t>> expected = {{BatchKind::draw, 5},
                                                                  {BatchKind::ground, 5},
                                                                  {BatchKind::draw, 6},
                                                                  {BatchKind::draw, 9}};
    EXPECT_EQ(order, expected) << "the sky fill and the ground, then the kept triangle and line";
    EXPECT_EQ(frame.builder.batches[2].is3D, 0) << "held draws have no links";
    EXPECT_EQ(frame.builder.drawCount, 6u) << "the held list is the whole list, the marks keep two";
    EXPECT_EQ(frame.scene->heldDraws.keptCount, 2u);
    EXPECT_TRUE(frame.backend.ids.empty()) << "the sprite was not kept";

    // The overlay's record is the held draws' own: the frame of the title's state, its kept
    // primitives, and, once a picture is posed again and the world ends, both counted.
    const auto record = [&frame] {
        const KeptTwoD two = frame.scene->heldDraws.twoD();
        return std::make_tuple(two.stateSeen, two.gameSeen, two.reason, two.vblank, two.kept, two.listsMarked,
                               two.posedAgain, two.worldsEnded);
    };
    using Record = decltype(record());
    EXPECT_EQ(record(), Record(true, true, "", 77, 2, 1, 0, 0));
    frame.input.inBetween = true;
    frame.build();
    EXPECT_EQ(record(), Record(true, true, "", 77, 2, 1, 1, 0));
    frame.input.inBetween = false;
    frame.input.stage = nullptr;
    frame.build();
    EXPECT_EQ(record(), Record(true, false, "the title's world is not drawn", 0, 0, 1, 1, 1));
}

// A console frame whose world the engine draws holds itself for the host world's poses that
// follow it: its own world as it drew it (the triangle, placed in 3D by the capture, which a
// pose has none to place it by) carried whole, and the 2D the title marks over the world (the
// line) drawn again from the held draws after the world, its key above the world's. Every
// pose draws from the frame's own vertices, so poses add none; the frame after, whose world the
// engine no longer draws, lets what was held go.
TEST(ConsoleFrameBuildTest, AFrameOfTheEnginesWorldIsPosedFromWhatItHeld)
{
    SyntheticFrame frame;
    frame.title.overlay = {9};
    frame.input.worldByEngine = true;
    frame.build();
    const std::vector<ConsoleBatch> built = frame.builder.batches;
    const std::vector<ConsoleVertex> builtVertices = frame.builder.vertices;
    const FrameDraws& held = frame.scene->heldDraws;
    ASSERT_TRUE(held.valid);
    ASSERT_TRUE(held.worldHeld);
    EXPECT_EQ(held.keptCount, 1u);
    const auto triangle = std::find_if(built.begin(), built.end(), [](const ConsoleBatch& b) {
        return b.sequence == 5 && b.batchKind == BatchKind::draw && b.is3D;
    });
    ASSERT_NE(triangle, built.end()) << "the triangle placed in 3D";
    EXPECT_EQ(held.carried3D, 1u);
    const auto line = std::find_if(built.begin(), built.end(), [](const ConsoleBatch& b) { return b.sequence == 9; });
    ASSERT_NE(line, built.end());

    StageFrame stage;
    stage.source = StageSource::titleWorld;
    FrameInput pose;
    pose.frame = frame.input.frame;
    pose.inBetween = true;
    pose.stage = &stage;
    for (int i = 0; i < 2; ++i)
        frame.builder.build(pose, frame.display, 2, *frame.scene, frame.options, nullptr, frame.backend);
    const std::vector<ConsoleBatch>& posed = frame.builder.batches;
    // The world as built, the line left out of it; then the line again, after every key of it.
    std::vector<std::tuple<uint32_t, BatchKind, uint32_t, uint32_t>> world, posedWorld;
    uint32_t highest = 0;
    for (const ConsoleBatch& b : built)
        if (b.sequence != 9 || b.fromExtra) {
            world.emplace_back(b.sequence, b.batchKind, b.firstVertex, b.vertexCount);
            highest = std::max(highest, b.sequence);
        }
    ASSERT_EQ(posed.size(), world.size() + 1);
    for (size_t i = 0; i + 1 < posed.size(); ++i)
        posedWorld.emplace_back(posed[i].sequence, posed[i].batchKind, posed[i].firstVertex, posed[i].vertexCount);
    EXPECT_EQ(posedWorld, world);
    const ConsoleBatch& again = posed.back();
    EXPECT_GT(again.sequence, highest);
    EXPECT_EQ(again.vertexCount, line->vertexCount);
    EXPECT_EQ(again.firstVertex, builtVertices.size()) << "after the frame's own vertices";
    ASSERT_EQ(frame.builder.vertices.size(), builtVertices.size() + line->vertexCount) << "two poses, one line";
    for (uint32_t v = 0; v < triangle->vertexCount; ++v) {
        const ConsoleVertex& a = frame.builder.vertices[triangle->firstVertex + v];
        const ConsoleVertex& b = builtVertices[triangle->firstVertex + v];
        EXPECT_EQ(std::make_tuple(a.x, a.y, a.z, a.sz), std::make_tuple(b.x, b.y, b.z, b.sz)) << v;
    }
    EXPECT_EQ(held.posesFromHeld, 2u);
    EXPECT_EQ(held.twoDAgain, 1u);

    frame.input.worldByEngine = false;
    frame.build();
    EXPECT_FALSE(held.worldHeld);
    EXPECT_TRUE(held.world.empty());
    EXPECT_EQ(held.worldsEnded, 1u);
}

// A title that names the sky's parts by draw.
class SkyTitle : public TitleModule {
public:
    int partOfDraw(const DrawCmd& command) override
    {
        const auto it = parts.find(command.sequence);
        return it == parts.end() ? 0 : it->second;
    }
    std::map<uint32_t, int> parts;
};

TEST(ConsoleFrameBuildTest, SkyLayersTakeTheirCodes)
{
    SyntheticFrame frame;
    SkyTitle title;
    title.parts = {{11, 4}, {20, 5}};
    frame.scene->title = &title;
    frame.title.world.clear();
    frame.scene->groupReady[1] = 1;
    frame.options.skyMode = SkyMode::modern;
    frame.options.skyParts = ~0u;
    DrawCmd star = drawAt(DrawCmd::rectangle, 20);
    star.vertexCount = 1;
    setVertex(star, 0, 50, 60, 255, 51, 0);
    frame.gpu->publishedDraws = {frame.gpu->publishedDraws[5], star};
    frame.build();
    ASSERT_EQ(frame.builder.batches.size(), 2u);

    // The gradient quad with its seam strip one pixel below its lowest edge (y 120).
    const ConsoleBatch& gradient = frame.builder.batches[0];
    EXPECT_FLOAT_EQ(gradient.skyCode, 8.0f);
    EXPECT_EQ(gradient.uniformColour, 0);
    ASSERT_EQ(gradient.vertexCount, 12u);
    const float stripY[6] = {120, 120, 121, 121, 120, 121};
    const float stripX[6] = {0, 320, 0, 0, 320, 320};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(frame.builder.vertices[6 + i].y, stripY[i]) << i;
        EXPECT_FLOAT_EQ(frame.builder.vertices[6 + i].x, stripX[i]) << i;
    }

    // The star: its record and a rectangle at its place.
    const ConsoleBatch& starBatch = frame.builder.batches[1];
    EXPECT_FLOAT_EQ(starBatch.skyCode, 9.0f);
    EXPECT_EQ(starBatch.starIndex, 0u);
    ASSERT_EQ(frame.scene->skyCapture.stars.size(), 1u);
    EXPECT_FLOAT_EQ(frame.scene->skyCapture.stars[0].green, 0.2f);
    const ConsoleVertex& corner = frame.builder.vertices[starBatch.firstVertex];
    EXPECT_FLOAT_EQ(corner.x, 50.5f - frame.scene->world.starRadius);
    EXPECT_EQ(batchDrawState(starBatch, true, false).passes[0].kind, 9.0f);
}

// A cloud quad linked to records 1000 to 1200 ahead, an unlinked one, and a star, built
// twice: each frame's stars and depth spans are its own, and its sky layers are sorted.
TEST(ConsoleFrameBuildTest, EachFrameTalliesItsOwnStarsAndCloudDepths)
{
    SyntheticFrame frame;
    SkyTitle title;
    title.parts = {{20, 5}, {21, 7}, {22, 7}};
    frame.scene->title = &title;
    frame.title.world.clear();
    frame.scene->groupReady[1] = 1;
    frame.options.skyMode = SkyMode::modern;
    frame.options.skyParts = ~0u;
    CaptureFrame& kept = frame.capture->frames[1];
    for (uint32_t i = 0; i < 4; ++i) {
        CaptureVertex& record = kept.vertices.emplace_back();
        record.z = int16_t(i < 2 ? 0 : 200); // two corners 1000 ahead, two 1200
    }
    DrawCmd star = drawAt(DrawCmd::rectangle, 20);
    star.vertexCount = 1;
    setVertex(star, 0, 50, 60, 255, 51, 0);
    DrawCmd cloud = drawAt(DrawCmd::quad, 21);
    cloud.vertexCount = 4;
    DrawCmd flat = cloud;
    flat.sequence = 22;
    frame.gpu->publishedDraws = {star, cloud, flat};
    CaptureLink& link = frame.capture->lastLinks[0];
    link.command = 1;
    link.count = 4;
    for (uint32_t i = 0; i < 4; ++i)
        link.chosen[i] = locate(0, 3 + i);
    frame.build();
    frame.build();

    const SceneResolve& scene = *frame.scene;
    EXPECT_EQ(scene.skyCapture.stars.size(), 1u) << "the frame's own star, not every frame's";
    ASSERT_EQ(scene.skyCapture.depths.spans[7].size(), 1u) << "the unlinked quad's distances are 0";
    EXPECT_NEAR(scene.skyCapture.depths.spans[7][0], 200.0f, 1e-3f);
    EXPECT_EQ(scene.skyCapture.depths.ranges[7].count, 2u);
    EXPECT_NEAR(scene.skyCapture.depths.ranges[7].nearest, 1000.0f, 1e-3f);
    EXPECT_TRUE(scene.stage.hasSkyElements);
    EXPECT_EQ(scene.stage.skyElements.starCount, 1u);
}

// Two sun-body quads at one place, the first linked to the triangle's records, and a lens
// flare: the frame's sun tally, taken as world markers under the advanced sun and noted on
// the console's road when the sky alone is modern.
TEST(ConsoleFrameBuildTest, TheSunsDrawsAreTalliedEachFrame)
{
    SyntheticFrame frame;
    SkyTitle title;
    title.parts = {{30, 1}, {31, 1}, {32, 2}};
    frame.scene->title = &title;
    frame.options.sunMode = SunMode::advanced;
    DrawCmd body = drawAt(DrawCmd::quad, 30);
    body.vertexCount = 4;
    setVertex(body, 0, 100, 40, 128, 128, 128);
    setVertex(body, 1, 110, 40, 128, 128, 128);
    setVertex(body, 2, 100, 50, 128, 128, 128);
    setVertex(body, 3, 110, 50, 128, 128, 128);
    DrawCmd again = body;
    again.sequence = 31;
    DrawCmd flare = body;
    flare.sequence = 32;
    setVertex(flare, 0, 200, 100, 64, 64, 64);
    frame.gpu->publishedDraws = {body, again, flare};
    frame.capture->lastLinks[0].command = 0;
    frame.build();

    const SunDrawTally& tally = frame.scene->sunDraws;
    EXPECT_EQ(tally.sunBodyDraws, 2u);
    EXPECT_EQ(tally.positions, (std::map<std::pair<int16_t, int16_t>, uint32_t>{{{100, 40}, 2},
                                                                                {{100, 50}, 2},
                                                                                {{110, 40}, 2},
                                                                                {{110, 50}, 2}}));
    EXPECT_FLOAT_EQ(tally.largestArea, 100.0f);
    ASSERT_EQ(tally.hasProjection, 1) << "from the first body's linked record";
    EXPECT_FLOAT_EQ(tally.lens, 200.0f);
    EXPECT_FLOAT_EQ(tally.centre[0], 159.5f + 0.5f);
    EXPECT_FLOAT_EQ(tally.gteOffset[1], 120.0f);
    EXPECT_EQ(tally.flareDraws, 1u);
    EXPECT_FLOAT_EQ(tally.flarePeakBrightness, 0.5f);
    const size_t sunBatches = size_t(std::count_if(frame.builder.batches.begin(), frame.builder.batches.end(),
                                                   [](const ConsoleBatch& b) { return b.sunBatch != 0; }));
    EXPECT_EQ(sunBatches, 1u) << "one sun batch, placed at the first body";

    // The game's sun under a physical sky: the body is noted and drawn as the console drew
    // it; a flare is the console's alone.
    frame.options.sunMode = SunMode::game;
    frame.build();
    EXPECT_EQ(frame.scene->sunDraws.sunBodyDraws, 2u) << "reset, then both bodies again";
    EXPECT_EQ(frame.scene->sunDraws.flareDraws, 0u);
    EXPECT_TRUE(std::none_of(frame.builder.batches.begin(), frame.builder.batches.end(),
                             [](const ConsoleBatch& b) { return b.sunBatch != 0; }));
    EXPECT_FALSE(frame.builder.batches.empty());

    // A frame without them starts from the defaults.
    frame.gpu->publishedDraws = {frame.gpu->publishedDraws[2]};
    frame.build();
    EXPECT_EQ(frame.scene->sunDraws.sunBodyDraws, 0u);
    EXPECT_EQ(frame.scene->sunDraws.hasProjection, 0);
    EXPECT_FLOAT_EQ(frame.scene->sunDraws.bounds[0], 1e9f);
}

// The frame's HUD lists and an inset drawn among the extras: a flat HUD quad as one
// rectangle, a textured one left out for want of its picture, a flat quad with its own
// corner colours, and the inset's backing, window, markers and points (a partial triangle
// left out), all at the draw offset.
TEST(ConsoleFrameBuildTest, TheHudListsAndInsetsAreDrawnAsExtras)
{
    SyntheticFrame frame;
    frame.build(); // the game's frame, whose asks find the world's view
    frame.scene->skyFillColour = 0xFF804020;
    auto stage = std::make_unique<StageFrame>();
    stage->source = StageSource::titleWorld;
    frame.input.stage = stage.get();
    frame.options.sunMode = SunMode::modern;
    frame.scene->caps.insets = 1;
    // The host world's stage places the title's state in the picture and carries its insets.
    StageFrame& s = *stage;
    s.drawOffset[1] = 256;
    s.subPixelOffset[0] = 0.5f, s.subPixelOffset[1] = 0.25f;
    StageInset& inset = s.insets.emplace_back();
    inset.x0 = 100, inset.y0 = 10, inset.x1 = 140, inset.y1 = 40;
    inset.backing = true;
    const float backing[4] = {96, 6, 144, 44};
    std::copy(backing, backing + 4, inset.values);
    inset.flags[0] = 0x11, inset.flags[1] = 0x22, inset.flags[2] = 0x33;
    FrameRecord& record = frame.scene->frameRecord;
    record.quadIndex = {0, 1};
    HudQuad& flat = record.quads.emplace_back();
    flat.flat = 1;
    flat.colour = 0xFF0000FFu;
    const float corners[4][2] = {{10, 20}, {50, 20}, {10, 40}, {50, 40}};
    std::copy(&corners[0][0], &corners[0][0] + 8, &flat.corners[0][0]);
    record.quads.emplace_back().colour = 0xFF00FF00u; // textured
    FlatQuad& quad = record.flatQuads.emplace_back();
    const float square[4][2] = {{0, 0}, {8, 0}, {0, 8}, {8, 8}};
    std::copy(&square[0][0], &square[0][0] + 8, &quad.corners[0][0]);
    const uint32_t colours[4] = {0x010203, 0x040506, 0x070809, 0x0A0B0C};
    std::copy(colours, colours + 4, quad.colours);
    record.insetPoints.resize(1);
    for (int i = 0; i < 7; ++i)
        record.insetPoints[0].push_back({float(i), float(2 * i), 0xFF000000u + uint32_t(i)});
    frame.build();

    const ConsoleFrameBuilder& b = frame.builder;
    auto batchOf = [&](uint32_t colour) -> const ConsoleBatch* {
        for (const ConsoleBatch& batch : b.batches)
            if (batch.vertexCount && b.vertices[batch.firstVertex].colour == colour)
                return &batch;
        return nullptr;
    };
    auto corner = [&](const ConsoleBatch& batch, uint32_t i) {
        const ConsoleVertex& v = b.vertices[batch.firstVertex + i];
        return std::array<float, 2>{v.x, v.y};
    };
    using P = std::array<float, 2>;
    const ConsoleBatch* hud = batchOf(0xFF0000FFu);
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->vertexCount, 6u);
    EXPECT_EQ(corner(*hud, 0), (P{10.5f, 276.25f}));
    EXPECT_EQ(corner(*hud, 5), (P{50.5f, 296.25f}));
    EXPECT_EQ(batchOf(0xFF00FF00u), nullptr);
    const ConsoleBatch* flatBatch = batchOf(0xFF010203u);
    ASSERT_NE(flatBatch, nullptr);
    ASSERT_EQ(flatBatch->vertexCount, 6u);
    const uint32_t order[6] = {0, 1, 2, 2, 1, 3};
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(b.vertices[flatBatch->firstVertex + i].colour, colours[order[i]] | 0xFF000000u);
        EXPECT_EQ(corner(*flatBatch, i), (P{square[order[i]][0] + 0.5f, square[order[i]][1] + 256.25f}));
    }
    const ConsoleBatch* backingBatch = batchOf(0xFF332211u);
    ASSERT_NE(backingBatch, nullptr);
    EXPECT_EQ(corner(*backingBatch, 0), (P{96, 262}));
    EXPECT_EQ(corner(*backingBatch, 5), (P{144, 300}));
    bool window = false;
    for (const ConsoleBatch& batch : b.batches)
        if (batch.vertexCount == 6 && b.vertices[batch.firstVertex].colour == 0xFF804020u &&
            corner(batch, 0) == P{100, 266})
            window = corner(batch, 5) == P{140, 296};
    EXPECT_TRUE(window) << "the window in the sky fill's colour";
    const ConsoleBatch* points = batchOf(0xFF000000u);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->vertexCount, 6u);
    EXPECT_EQ(points->skyCode, 8.0f);
    EXPECT_EQ(corner(*points, 5), (P{5, 10}));
    std::vector<uint8_t> markers;
    for (const ConsoleBatch& batch : b.batches)
        if (batch.batchKind == BatchKind::extraMarker) {
            EXPECT_EQ(batch.extraIndex, 0);
            markers.push_back(batch.extraIsKind10);
        }
    EXPECT_EQ(markers, (std::vector<uint8_t>{0, 1}));
}

} // namespace
} // namespace qv
