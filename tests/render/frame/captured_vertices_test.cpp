#include "render/frame/captured_vertices.h"

#include "console/draw_cmd.h"
#include "render/capture/scene_capture.h"
#include "render/frame/console_batch.h"
#include "render/frame/scene_resolve.h"
#include "render/scene/title_object_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

namespace qv {
namespace {

constexpr uint32_t effectPart = 5;
constexpr uint32_t effectPc = 0x80012340;

class FakeParts : public PartVertexSource {
public:
    int partOfVertex(uint32_t pc) const override { return pc == effectPc ? int(effectPart) : 0; }
    float partDepth(uint32_t) const override { return depth; }
    float partDepthBias(uint32_t) const override { return bias; }
    float depth = 0.0f;
    float bias = 0.0f;
};

CaptureTransform lens(uint16_t h, uint8_t state = 1)
{
    CaptureTransform t;
    t.rotation[0] = t.rotation[4] = t.rotation[8] = 4096;
    t.translation[2] = 1000;
    t.h = h;
    t.ofx = 160 << 16;
    t.ofy = 120 << 16;
    t.state = state;
    return t;
}

uint32_t addVertex(CaptureFrame& frame, int16_t sx, int16_t sy, uint16_t sz, uint32_t pc = effectPc, int16_t x = 0,
                   int16_t y = 0)
{
    CaptureVertex v;
    v.x = x;
    v.y = y;
    v.sx = sx;
    v.sy = sy;
    v.sz = sz;
    v.pc = pc;
    v.transform = 0;
    const uint32_t index = uint32_t(frame.vertices.size());
    frame.coordMap[uint32_t(uint16_t(sx)) | uint32_t(uint16_t(sy)) << 16].push_back(index);
    frame.vertices.push_back(v);
    return index;
}

DrawCmd sprite(int32_t x, int32_t y, uint16_t width, uint16_t height)
{
    DrawCmd cmd;
    cmd.kind = DrawCmd::rectangle;
    cmd.vertexCount = 1;
    cmd.vertices[0] = {x, y, 200, 100, 50, 0, 0};
    cmd.width = width;
    cmd.height = height;
    return cmd;
}

DrawCmd polygon(uint8_t kind, std::initializer_list<std::pair<int32_t, int32_t>> corners)
{
    DrawCmd cmd;
    cmd.kind = kind;
    cmd.vertexCount = uint8_t(corners.size());
    int i = 0;
    for (const auto& [x, y] : corners)
        cmd.vertices[i++] = {x, y, 10, 20, 30, 0, 0};
    return cmd;
}

// One capture with its kept frame at depth 1 holding a lens of 256 about (160, 120).
struct LiftScene {
    LiftScene()
    {
        capture = std::make_unique<SceneCapture>();
        frame().transforms.push_back(lens(256));
    }
    CaptureFrame& frame() { return capture->frames[1]; }
    int lift(const DrawCmd& cmd, ConsoleVertex out[4])
    {
        return liftToCapture(*capture, &parts, effectPart, cmd, 1, partList, anchors, out);
    }
    std::unique_ptr<SceneCapture> capture;
    FakeParts parts;
    std::vector<int32_t> partList;
    std::vector<int32_t> anchors;
};

TEST(CapturedVerticesTest, TransformShiftLensAndOverride)
{
    const int16_t object[3] = {10, 20, 0};
    DrawCmd cmd;
    cmd.offsetX = 0;
    cmd.offsetY = 240;
    ConsoleVertex sf, whole;
    applyTransform(lens(256, 1), object, 700, cmd, sf);
    applyTransform(lens(256, 0), object, 700, cmd, whole);
    EXPECT_FLOAT_EQ(sf.x, 10.0f);
    EXPECT_FLOAT_EQ(sf.y, 20.0f);
    EXPECT_FLOAT_EQ(whole.x, 4096.0f * 10.0f);
    EXPECT_FLOAT_EQ(whole.y, 4096.0f * 20.0f);
    EXPECT_FLOAT_EQ(whole.z, sf.z);
    EXPECT_FLOAT_EQ(sf.z, 1000.0f);
    EXPECT_FLOAT_EQ(sf.cx, 160.0f);
    EXPECT_FLOAT_EQ(sf.cy, 360.0f);
    EXPECT_FLOAT_EQ(sf.h, 256.0f);
    EXPECT_FLOAT_EQ(sf.sz, 700.0f);

    // An override that moves the point back by 1000 doubles its depth and its sz.
    PassOverride over;
    over.on = true;
    over.translation[2] = 1000.0f;
    over.lensH = 256.0f;
    over.offsetX = 160.0f;
    over.offsetY = 120.0f;
    ConsoleVertex moved;
    applyTransform(lens(256), object, 700, cmd, moved, &over);
    EXPECT_FLOAT_EQ(moved.z, 2000.0f);
    EXPECT_FLOAT_EQ(moved.sz, 1400.0f);
    over.translation[2] = 100000.0f;
    applyTransform(lens(256), object, 700, cmd, moved, &over);
    EXPECT_FLOAT_EQ(moved.sz, 65535.0f);
}

TEST(CapturedVerticesTest, ViewVertexObjectScaleAndOverrideFit)
{
    auto capture = std::make_unique<SceneCapture>();
    CaptureFrame& frame = capture->frames[2];
    CaptureTransform t = lens(256);
    t.object = 0;
    frame.transforms.push_back(t);
    frame.transforms.push_back(lens(300));
    addVertex(frame, 100, 80, 800, effectPc, 64, 32);
    addVertex(frame, 100, 80, 800, effectPc, 64, 32);
    frame.vertices[1].transform = 1;
    std::vector<TitleObject> objects(1);
    objects[0].shift = 3;
    PassOverride over;
    over.on = true;
    over.translation[2] = 1000.0f;
    over.lensH = 256.0f;
    over.offsetX = 160.0f;
    over.offsetY = 120.0f;
    DrawCmd cmd;
    ConsoleVertex v;
    bool scaled = false;
    ASSERT_TRUE(viewVertex(capture->frames, 2, 0, cmd, v, &scaled, &over, &objects));
    EXPECT_TRUE(scaled);
    EXPECT_FLOAT_EQ(v.x, 8.0f);
    EXPECT_FLOAT_EQ(v.y, 4.0f);
    EXPECT_FLOAT_EQ(v.z, 125.0f); // the override was not applied
    EXPECT_FLOAT_EQ(v.sz, 100.0f);

    // The same vertex without the object's shift takes the override; another lens does not.
    objects[0].unvouched = "the record moved while read";
    scaled = false;
    ASSERT_TRUE(viewVertex(capture->frames, 2, 0, cmd, v, &scaled, &over, &objects));
    EXPECT_FALSE(scaled);
    EXPECT_FLOAT_EQ(v.z, 2000.0f);
    ASSERT_TRUE(viewVertex(capture->frames, 2, 1, cmd, v, nullptr, &over, &objects));
    EXPECT_FLOAT_EQ(v.z, 1000.0f);

    EXPECT_FALSE(viewVertex(capture->frames, 4, 0, cmd, v));
    EXPECT_FALSE(viewVertex(capture->frames, 2, 2, cmd, v));
}

TEST(CapturedVerticesTest, SearchesByScreenPosition)
{
    LiftScene scene;
    CaptureFrame& frame = scene.frame();
    addVertex(frame, 1023, 80, 500);
    addVertex(frame, 50, 60, 0);
    addVertex(frame, 50, 60, 500, 0x80099990);
    const uint32_t newest = addVertex(frame, 101, 80, 500);
    EXPECT_EQ(vertexAt(frame, scene.parts, effectPart, 1023, 80), -1);
    EXPECT_EQ(vertexAt(frame, scene.parts, effectPart, 50, 60), -1); // sz 0, and another part's
    EXPECT_EQ(vertexAt(frame, scene.parts, effectPart, 101, 80), int32_t(newest));

    // Corner sums that are multiples of 4 are searched at their middle only.
    const int32_t ys[4] = {50, 50, 110, 110};
    const int32_t even[4] = {70, 130, 70, 130};
    const int32_t odd[4] = {70, 131, 70, 130};
    EXPECT_EQ(vertexNear(frame, scene.parts, effectPart, even, ys, 0, 0), -1);
    EXPECT_EQ(vertexNear(frame, scene.parts, effectPart, odd, ys, 0, 0), int32_t(newest));

    // Left of the screen's edge the middle rounds down: -5 / 4 is -2, then -1 is tried.
    const uint32_t left = addVertex(frame, -1, 80, 500);
    const int32_t leftXs[4] = {-2, -1, -1, -1};
    EXPECT_EQ(vertexNear(frame, scene.parts, effectPart, leftXs, ys, 0, 0), int32_t(left));
    // The drawing offset is taken off the corners.
    EXPECT_EQ(vertexNear(frame, scene.parts, effectPart, leftXs, ys, -3, 0), -1);
    const int32_t shifted[4] = {-5, -4, -4, -4};
    EXPECT_EQ(vertexNear(frame, scene.parts, effectPart, shifted, ys, -3, 0), int32_t(left));
}

TEST(CapturedVerticesTest, SegmentScore)
{
    const float p[2] = {0, 0}, b[2] = {10, 0}, c[2] = {0, 2}, d[2] = {0, 10};
    const float onLine[2] = {2, 0}, offLine[2] = {2, 1}, behind[2] = {-2, 0};
    EXPECT_FLOAT_EQ(segmentScore(p, onLine, b, c, d).value(), 0.0f);
    EXPECT_FLOAT_EQ(segmentScore(p, offLine, b, c, d).value(), 1.0f);
    EXPECT_FALSE(segmentScore(p, behind, b, c, d).has_value());
    const float parallel[2] = {10, 0.001f};
    const float nearC[2] = {2, 0.0f};
    EXPECT_FALSE(segmentScore(p, onLine, b, nearC, parallel).has_value());
    const float farD[2] = {0, 20};
    EXPECT_FALSE(segmentScore(p, onLine, b, c, farD).has_value());
}

TEST(CapturedVerticesTest, UntaggedSpriteLiftsAtItsOwnVertex)
{
    LiftScene scene;
    const uint32_t v = addVertex(scene.frame(), 100, 80, 700, effectPc, 8, -4);
    scene.partList = {int32_t(v)};
    ConsoleVertex out[4];
    ASSERT_EQ(scene.lift(sprite(100, 80, 8, 6), out), 1);
    const float cx[4] = {159.5f, 167.5f, 159.5f, 167.5f};
    const float cy[4] = {119.5f, 119.5f, 125.5f, 125.5f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(out[i].x, 8.0f);
        EXPECT_FLOAT_EQ(out[i].y, -4.0f);
        EXPECT_FLOAT_EQ(out[i].z, 1000.0f);
        EXPECT_FLOAT_EQ(out[i].cx, cx[i]) << i;
        EXPECT_FLOAT_EQ(out[i].cy, cy[i]) << i;
        EXPECT_FLOAT_EQ(out[i].sz, 700.0f);
        EXPECT_EQ(out[i].colour, 0xFF3264C8u);
    }
    // A fixed depth for the part wins over everything else; a bias takes depth off.
    scene.parts.depth = 500.0f;
    ASSERT_EQ(scene.lift(sprite(100, 80, 8, 6), out), 1);
    EXPECT_FLOAT_EQ(out[3].sz, 500.0f);
    scene.parts.depth = 0.0f;
    scene.parts.bias = 699.5f;
    ASSERT_EQ(scene.lift(sprite(100, 80, 8, 6), out), 1);
    EXPECT_FLOAT_EQ(out[0].sz, 1.0f);

    // A 1 x 1 sprite with nothing at its place is not lifted; no part, no lift.
    EXPECT_EQ(scene.lift(sprite(40, 40, 1, 1), out), 0);
    EXPECT_EQ(
        liftToCapture(*scene.capture, &scene.parts, 0, sprite(100, 80, 8, 6), 1, scene.partList, scene.anchors, out),
        0);
    EXPECT_EQ(liftToCapture(*scene.capture, &scene.parts, effectPart, sprite(100, 80, 8, 6), 4, scene.partList,
                            scene.anchors, out),
              0);
}

TEST(CapturedVerticesTest, TaggedSpriteAndAnchorDepth)
{
    LiftScene scene;
    CaptureFrame& older = scene.capture->frames[0];
    older.transforms.push_back(lens(256));
    older.firstVertexTag = 41;
    addVertex(older, 30, 30, 900);
    scene.capture->setWordTag(0x80001004, 41);
    DrawCmd cmd = sprite(30, 30, 4, 4);
    cmd.sourceAddress = 0x80001000;
    ConsoleVertex out[4];
    ASSERT_EQ(scene.lift(cmd, out), 1);
    EXPECT_FLOAT_EQ(out[0].sz, 900.0f);
    cmd.vertices[0].x = 31; // the tagged vertex was drawn elsewhere, and nothing of the part is here
    EXPECT_EQ(scene.lift(cmd, out), 0);

    // A vertex whose part anchor lies nearer is drawn at the anchor's depth.
    const uint32_t anchor = addVertex(scene.frame(), 10, 10, 300);
    const uint32_t found = addVertex(scene.frame(), 100, 80, 700);
    scene.anchors = {-1, int32_t(anchor)};
    ASSERT_EQ(scene.lift(sprite(100, 80, 8, 6), out), 1);
    EXPECT_FLOAT_EQ(out[0].sz, 300.0f);
    scene.anchors = {-1, int32_t(found)};
    ASSERT_EQ(scene.lift(sprite(100, 80, 8, 6), out), 1);
    EXPECT_FLOAT_EQ(out[0].sz, 700.0f);
}

TEST(CapturedVerticesTest, LinesQuadsAndTriangles)
{
    LiftScene scene;
    CaptureFrame& frame = scene.frame();
    const uint32_t first = addVertex(frame, 100, 80, 700, effectPc, 1, 2);
    const uint32_t second = addVertex(frame, 110, 80, 720, effectPc, 3, 4);
    ConsoleVertex out[4];
    DrawCmd line = polygon(DrawCmd::line, {{100, 80}, {110, 80}});
    line.vertices[1].r = 99;
    ASSERT_EQ(scene.lift(line, out), 2);
    const float cx[4] = {159.5f, 159.5f, 160.5f, 160.5f};
    const float cy[4] = {120.5f, 119.5f, 120.5f, 119.5f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(out[i].cx, cx[i]) << i;
        EXPECT_FLOAT_EQ(out[i].cy, cy[i]) << i;
        EXPECT_FLOAT_EQ(out[i].x, i < 2 ? 1.0f : 3.0f);
        EXPECT_FLOAT_EQ(out[i].sz, i < 2 ? 700.0f : 720.0f);
        EXPECT_EQ(out[i].colour & 0xFF, 10u); // a flat line keeps its first colour
    }
    line.shaded = 1;
    ASSERT_EQ(scene.lift(line, out), 2);
    EXPECT_EQ(out[3].colour & 0xFF, 99u);
    (void)first;
    (void)second;

    // A wide quad about a vertex of the part comes forward by its reach: 42.43 pixels of a
    // lens of 256.
    const DrawCmd quad = polygon(DrawCmd::quad, {{70, 50}, {130, 50}, {70, 110}, {130, 110}});
    addVertex(frame, 100, 80, 700);
    ASSERT_EQ(scene.lift(quad, out), 3);
    EXPECT_FLOAT_EQ(out[0].cx, 160.0f - 0.5f - 30.0f);
    EXPECT_FLOAT_EQ(out[3].cy, 120.0f - 0.5f + 30.0f);
    EXPECT_NEAR(out[0].sz, 700.0f * (1.0f - std::sqrt(1800.0f) / 256.0f), 1e-3);

    // With a short lens the reach halves the depth, and never takes it below 1.
    frame.transforms[0].h = 10;
    ASSERT_EQ(scene.lift(quad, out), 3);
    EXPECT_FLOAT_EQ(out[2].sz, 350.0f);
    frame.vertices.back().sz = 1;
    ASSERT_EQ(scene.lift(quad, out), 3);
    EXPECT_FLOAT_EQ(out[2].sz, 1.0f);

    // A triangle takes the vertex at the first of its corners that has one.
    const DrawCmd triangle = polygon(DrawCmd::triangle, {{5, 5}, {110, 80}, {9, 9}});
    ASSERT_EQ(scene.lift(triangle, out), 4);
    EXPECT_FLOAT_EQ(out[1].cx, 160.0f - 0.5f);
    EXPECT_FLOAT_EQ(out[0].cx, 160.0f - 0.5f - 105.0f);
}

TEST(CapturedVerticesTest, ThinQuadFindsItsTwoEnds)
{
    LiftScene scene;
    CaptureFrame& frame = scene.frame();
    const uint32_t a = addVertex(frame, 51, 51, 700, effectPc, 1, 0);
    const uint32_t b = addVertex(frame, 51, 89, 600, effectPc, 2, 0);
    scene.partList = {int32_t(a), int32_t(b)};
    const DrawCmd quad = polygon(DrawCmd::quad, {{50, 50}, {52, 50}, {50, 90}, {52, 90}});
    ConsoleVertex out[4];
    ASSERT_EQ(scene.lift(quad, out), 3);
    EXPECT_FLOAT_EQ(out[0].x, 1.0f);
    EXPECT_FLOAT_EQ(out[2].x, 2.0f);
    EXPECT_FLOAT_EQ(out[0].cx, 158.5f);
    EXPECT_FLOAT_EQ(out[3].cy, 120.5f);
    const float pull = 1.0f - std::sqrt(2.0f) / 256.0f;
    EXPECT_NEAR(out[0].sz, 700.0f * pull, 1e-3);
    EXPECT_NEAR(out[2].sz, 600.0f * pull, 1e-3);

    // Without the second end the apex search places it from the vertex at corner 0's apex.
    frame.vertices[b].sz = 0;
    const uint32_t apex = addVertex(frame, 60, 50, 650, effectPc, 7, 0);
    scene.partList = {int32_t(apex)};
    const DrawCmd wedge = polygon(DrawCmd::quad, {{62, 50}, {70, 50}, {60, 52}, {60, 60}});
    ASSERT_EQ(scene.lift(wedge, out), 3);
    EXPECT_FLOAT_EQ(out[1].x, 7.0f);
}

TEST(CapturedVerticesTest, SameTransformAndPartDepths)
{
    SubstituteVertex corners[3];
    for (SubstituteVertex& v : corners) {
        v.valid = 1;
        v.h = 256;
        v.translation[2] = 1000;
    }
    EXPECT_TRUE(sameTransform(corners, 3));
    corners[2].ofx = 1;
    EXPECT_FALSE(sameTransform(corners, 3));
    corners[2].ofx = 0;
    corners[1].valid = 0;
    EXPECT_FALSE(sameTransform(corners, 3));

    PartDepths depths;
    const float spread[3] = {0, 5, 9};
    const float none[2] = {0, 0};
    depths.add(3, spread, 3);
    depths.add(3, none, 2);
    depths.add(22, spread, 3);
    ASSERT_EQ(depths.spans[3].size(), 1u);
    EXPECT_FLOAT_EQ(depths.spans[3][0], 4.0f);
    EXPECT_EQ(depths.ranges[3].count, 2u);
    EXPECT_FLOAT_EQ(depths.ranges[3].nearest, 5.0f);
    EXPECT_FLOAT_EQ(depths.ranges[3].farthest, 9.0f);
    depths.clear();
    EXPECT_TRUE(depths.spans[3].empty());
    EXPECT_EQ(depths.ranges[3].count, 0u);
    EXPECT_EQ(depths.ranges[3].nearest, 0.0f);
}

} // namespace
} // namespace qv
