#include "console/gpu.h"
#include "core/title_module.h"
#include "render/frame/console_frame_builder.h"
#include "render/frame/scene_resolve.h"
#include "render/frame/vram_pixel_map.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

ConsoleVertex flatAt(float x, float y, float sz = 0.0f)
{
    ConsoleVertex v;
    v.x = x;
    v.y = y;
    v.sz = sz;
    return v;
}

// A 3D vertex that projects to (x, y) at depth z with lens 100 and centre (160, 120).
ConsoleVertex projectedAt(float x, float y, float z)
{
    ConsoleVertex v;
    v.h = 100.0f;
    v.cx = 160.0f;
    v.cy = 120.0f;
    v.z = z;
    v.x = (x - v.cx) * z / v.h;
    v.y = (y - v.cy) * z / v.h;
    v.sz = z;
    return v;
}

TEST(FramePassesTest, WeldingJoinsVerticesOfOnePixelAndCountsOnlyVisibleSpreads)
{
    struct Case {
        float secondX;
        uint32_t welded;
    };
    // 0.0005 apart is welded without counting; 0.25 apart counts.
    for (const Case c : {Case{100.0005f, 0}, Case{100.25f, 1}}) {
        ConsoleFrameBuilder builder;
        builder.vertices = {flatAt(100, 50), flatAt(c.secondX, 50), flatAt(90, 60)};
        const std::vector<ScreenPosition> positions = {{100, 50}, {100, 50}, {90, 60}};
        const uint64_t result = builder.weldSeams(positions, {{0, 3}});
        EXPECT_EQ(uint32_t(result), c.welded) << c.secondX;
        EXPECT_EQ(result >> 32, 0u);
        EXPECT_FLOAT_EQ(builder.vertices[0].x, builder.vertices[1].x);
        EXPECT_FLOAT_EQ(builder.vertices[0].x, (100.0f + c.secondX) / 2);
    }
}

TEST(FramePassesTest, WeldingWorksInScreenSpaceAndWritesBackInViewSpace)
{
    ConsoleFrameBuilder builder;
    builder.vertices = {projectedAt(120, 80, 500), projectedAt(120.5f, 80, 900), projectedAt(40, 60, 700)};
    builder.weldSeams({{120, 80}, {120, 80}, {40, 60}}, {{0, 3}});
    for (int i = 0; i < 2; ++i) {
        const ConsoleVertex& v = builder.vertices[i];
        EXPECT_NEAR(v.h * v.x / v.z + v.cx, 120.25f, 1e-3f) << i;
        EXPECT_NEAR(v.h * v.y / v.z + v.cy, 80.0f, 1e-3f) << i;
    }
    EXPECT_FLOAT_EQ(builder.vertices[1].z, 900.0f) << "depth stays";
}

TEST(FramePassesTest, SnappingPullsLatticeVerticesOntoTheEdge)
{
    // Triangle A: (0, 0), (4, 0), (0, 8); triangle B has a vertex at (2, 0) drawn a little
    // off the edge, on the lattice of A's edge from x 0 to 4.
    ConsoleFrameBuilder builder;
    builder.vertices = {flatAt(0, 0), flatAt(4, 0), flatAt(0, 8), flatAt(2, 0.3f), flatAt(2, -5), flatAt(3, -5)};
    const std::vector<ScreenPosition> positions = {{0, 0}, {4, 0}, {0, 8}, {2, 0}, {2, -5}, {3, -5}};
    const uint64_t result = builder.weldSeams(positions, {{0, 3}, {3, 3}});
    EXPECT_EQ(uint32_t(result), 0u);
    EXPECT_EQ(result >> 32, 1u);
    EXPECT_FLOAT_EQ(builder.vertices[3].x, 2.0f);
    EXPECT_FLOAT_EQ(builder.vertices[3].y, 0.0f);

    // An edge one pixel long has no lattice point between its ends.
    ConsoleFrameBuilder shortEdge;
    shortEdge.vertices = {flatAt(0, 0), flatAt(1, 0), flatAt(0, 1)};
    EXPECT_EQ(shortEdge.weldSeams({{0, 0}, {1, 0}, {0, 1}}, {{0, 3}}), 0u);
}

TEST(FramePassesTest, WeldingJoinsOnePolygonsCornerToTheNextsRoundedAPixelOrTwoApart)
{
    // Two bands share the corner near (120.3, 80.2) at depth 500; the title rounded it to the
    // screen at (120, 80) for the first and at (122, 81) for the second.
    struct Case {
        const char* what;
        float secondX, secondZ;
        int16_t secondPixelX;
        bool joined;
    };
    for (const Case c : {Case{"rounded two pixels apart", 120.5f, 500.0f, 122, true},
                         Case{"rounded four pixels apart", 120.5f, 500.0f, 124, false},
                         Case{"reconstructed three pixels apart", 123.5f, 500.0f, 122, false},
                         Case{"at another depth", 120.5f, 560.0f, 122, false}}) {
        ConsoleFrameBuilder builder;
        builder.vertices = {projectedAt(120.1f, 80.2f, 500), projectedAt(140, 60, 400),
                            projectedAt(100, 60, 400),       projectedAt(c.secondX, 80.4f, c.secondZ),
                            projectedAt(100, 100, 600),      projectedAt(140, 100, 600)};
        const std::vector<ScreenPosition> positions = {{120, 80},  {140, 60}, {100, 60}, {c.secondPixelX, 81},
                                                       {100, 100}, {140, 100}};
        const uint64_t result = builder.weldSeams(positions, {{0, 3}, {3, 3}});
        const auto screenX = [&](int i) {
            const ConsoleVertex& v = builder.vertices[size_t(i)];
            return v.h * v.x / v.z + v.cx;
        };
        EXPECT_EQ(uint32_t(result), c.joined ? 1u : 0u) << c.what;
        if (c.joined) {
            EXPECT_NEAR(screenX(0), (120.1f + c.secondX) / 2, 1e-3f) << c.what;
            EXPECT_NEAR(screenX(3), screenX(0), 1e-3f) << c.what;
        } else {
            EXPECT_NEAR(screenX(0), 120.1f, 1e-3f) << c.what;
            EXPECT_NEAR(screenX(3), c.secondX, 1e-3f) << c.what;
        }
    }

    // A polygon's own corners a pixel apart stay apart.
    ConsoleFrameBuilder thin;
    thin.vertices = {projectedAt(50, 50, 500), projectedAt(51, 50, 500), projectedAt(50, 90, 500)};
    EXPECT_EQ(thin.weldSeams({{50, 50}, {51, 50}, {50, 90}}, {{0, 3}}), 0u);
    EXPECT_NEAR(thin.vertices[1].h * thin.vertices[1].x / thin.vertices[1].z + thin.vertices[1].cx, 51.0f, 1e-3f);
}

EdgeRecord quadRecord(uint32_t batch, int16_t x0, int16_t y0, uint16_t u0, uint16_t v0, uint32_t page = 0)
{
    // Corners top-left, top-right, bottom-left, bottom-right of a 16 by 16 square.
    EdgeRecord r;
    r.batch = batch;
    r.corners = 4;
    const int16_t xs[4] = {x0, int16_t(x0 + 16), x0, int16_t(x0 + 16)};
    const int16_t ys[4] = {y0, y0, int16_t(y0 + 16), int16_t(y0 + 16)};
    for (int i = 0; i < 4; ++i) {
        r.x[i] = xs[i];
        r.y[i] = ys[i];
        r.u[i] = uint16_t(u0 + (xs[i] - x0));
        r.v[i] = uint16_t(v0 + (ys[i] - y0));
    }
    r.key = 77;
    r.pageWord = page;
    return r;
}

TEST(FramePassesTest, SharedEdgesJoinNeighboursWhoseTexelsJump)
{
    struct Case {
        const char* name;
        uint16_t rightU;
        uint64_t rightKey;
        uint32_t rightPage;
        uint32_t joins;
    };
    const Case cases[] = {
        {"texels jump by 32", 48, 77, 0, 1},
        {"texels continue", 16, 77, 0, 0},
        {"texels continue on another page", 16, 77, 5, 1},
        {"another texture", 48, 78, 0, 0},
    };
    for (const Case& c : cases) {
        ConsoleFrameBuilder builder;
        std::vector<EdgeRecord> records = {quadRecord(0, 0, 0, 0, 0), quadRecord(1, 16, 0, c.rightU, 0, c.rightPage)};
        records[1].key = c.rightKey;
        uint32_t conflicts = 9;
        EXPECT_EQ(builder.joinSharedEdges(records, conflicts), c.joins) << c.name;
        EXPECT_EQ(conflicts, 0u);
        if (c.joins == 0)
            continue;
        // The left square's right side at u 16 moves to the neighbour's texels.
        const EdgeSide& right = records[0].sides[1];
        EXPECT_EQ(right.present, 1) << c.name;
        EXPECT_EQ(right.line, 16);
        EXPECT_EQ(right.move[0], c.rightU - 16);
        EXPECT_EQ(right.move[1], 0);
        EXPECT_EQ(right.neighbour, 1u);
        const EdgeSide& left = records[1].sides[0];
        EXPECT_EQ(left.present, 1);
        EXPECT_EQ(left.line, c.rightU);
        EXPECT_EQ(left.move[0], 16 - c.rightU);
        EXPECT_EQ(left.neighbour, 0u);
    }
}

TEST(FramePassesTest, SharedEdgesJoinOnlyNeighboursOnTheEdgesOtherSide)
{
    // A triangle on the left square's right edge, its texels 32 on: beside the square it
    // joins; folded back over the square (its centre on the square's side) it does not.
    struct Case {
        const char* name;
        int16_t tipX;
        uint32_t joins;
    };
    const Case cases[] = {{"beside the square", 24, 1}, {"folded back over it", 8, 0}};
    for (const Case& c : cases) {
        EdgeRecord triangle;
        triangle.batch = 1;
        triangle.corners = 3;
        const int16_t xs[3] = {16, 16, c.tipX};
        const int16_t ys[3] = {16, 0, 8};
        for (int i = 0; i < 3; ++i) {
            triangle.x[i] = xs[i];
            triangle.y[i] = ys[i];
            triangle.u[i] = uint16_t(xs[i] + 32);
            triangle.v[i] = uint16_t(ys[i]);
        }
        triangle.key = 77;
        std::vector<EdgeRecord> records = {quadRecord(0, 0, 0, 0, 0), triangle};
        uint32_t conflicts = 0;
        EXPECT_EQ(ConsoleFrameBuilder{}.joinSharedEdges(records, conflicts), c.joins) << c.name;
    }
}

TEST(FramePassesTest, SharedEdgesPassOverCrowdedEdgesAndMarkConflicts)
{
    ConsoleFrameBuilder builder;
    // Five squares on one edge: a run of five keys is passed over.
    std::vector<EdgeRecord> crowded;
    for (uint32_t i = 0; i < 3; ++i)
        crowded.push_back(quadRecord(i, 0, 0, 0, 0));
    for (uint32_t i = 0; i < 2; ++i)
        crowded.push_back(quadRecord(3 + i, 16, 0, uint16_t(48 + 16 * i), 0));
    uint32_t conflicts = 0;
    EXPECT_EQ(builder.joinSharedEdges(crowded, conflicts), 0u);

    // Two right-hand neighbours with different moves claim the left square's right side.
    std::vector<EdgeRecord> claimed = {quadRecord(0, 0, 0, 0, 0), quadRecord(1, 16, 0, 48, 0),
                                       quadRecord(2, 16, 0, 80, 0)};
    EXPECT_EQ(builder.joinSharedEdges(claimed, conflicts), 2u);
    EXPECT_EQ(conflicts, 1u);
    EXPECT_EQ(claimed[0].sides[1].present, 0);
    EXPECT_EQ(claimed[0].conflicts[1], 1);
}

TEST(FramePassesTest, MainViewIsTheUnionOfTheWorldsBatches)
{
    struct Case {
        const char* name;
        std::vector<BatchSummary> summaries;
        std::array<int32_t, 4> rect;
        uint8_t found;
        uint32_t count;
        uint32_t largestKey;
    };
    const Case cases[] = {
        {"no summary flagged", {{{0, 0, 50, 50}, 3, 0, 0, 0}}, {0, 0, 1024, 512}, 0, 0, 0},
        {"the world's batches",
         {{{0, 0, 320, 240}, 1, 1, 0, 1}, {{10, 20, 200, 100}, 7, 1, 1, 1}, {{30, 10, 100, 120}, 4, 1, 1, 1}},
         {10, 10, 200, 120},
         1,
         2,
         7},
        {"drawn batches with content when no world",
         {{{5, 6, 70, 80}, 2, 1, 0, 1}, {{0, 0, 9, 9}, 2, 1, 0, 0}},
         {5, 6, 70, 80},
         1,
         0,
         0},
    };
    for (const Case& c : cases) {
        MainView view;
        findMainView(view, c.summaries, 1024, 512);
        EXPECT_EQ((std::array{view.rect[0], view.rect[1], view.rect[2], view.rect[3]}), c.rect) << c.name;
        EXPECT_EQ(view.found, c.found) << c.name;
        EXPECT_EQ(view.count, c.count) << c.name;
        EXPECT_EQ(view.largestKey, c.largestKey) << c.name;
    }
}

TEST(FramePassesTest, DepthClearsGoBeforeBatchesHiddenByEarlierOnes)
{
    struct Case {
        const char* name;
        float secondLeft; // the second triangle's left edge
        float secondDepth;
        uint32_t clears;
    };
    const Case cases[] = {
        {"wholly behind and overlapping", 10, 500, 1},
        {"in front", 10, 50, 0},
        {"overlapping within the slack", 99.995f, 500, 0},
        {"beside, apart", 300, 500, 0},
    };
    for (const Case& c : cases) {
        ConsoleFrameBuilder builder;
        // First: a triangle (0, 0), (100, 0), (0, 100) at sz 100; second: the same shape
        // moved right to its left edge.
        builder.vertices = {flatAt(0, 0, 100), flatAt(100, 0, 100), flatAt(0, 100, 100)};
        const float l = c.secondLeft;
        builder.vertices.push_back(flatAt(l, 0, c.secondDepth));
        builder.vertices.push_back(flatAt(l + 100, 0, c.secondDepth));
        builder.vertices.push_back(flatAt(l, 100, c.secondDepth));
        std::vector<uint8_t> clears;
        const uint32_t count = builder.planDepthClears({{0, 3, 1, 0}, {3, 3, 1, 0}}, clears);
        EXPECT_EQ(count, c.clears) << c.name;
        ASSERT_EQ(clears.size(), 2u);
        EXPECT_EQ(clears[0], 0);
        EXPECT_EQ(clears[1], c.clears) << c.name;
    }
}

TEST(FramePassesTest, FadeWidths)
{
    struct Case {
        bool enabled;
        float nearDistance, farDistance, margin, blend, width;
    };
    const Case cases[] = {
        {false, 0, 100, 0, 0.5f, 0},  {true, 0, 100, 0, 0, 0},      {true, 0, 0.001f, 0, 0.5f, 0},
        {true, 0, 100, 0, 0.5f, 50},  {true, 0, 100, 70, 0.5f, 30}, {true, 0, 100, 0, 2.0f, 100},
        {true, 0, 100, 150, 0.5f, 0},
    };
    for (const Case& c : cases) {
        const FadeRange range{c.enabled, c.nearDistance, c.farDistance, c.margin};
        EXPECT_FLOAT_EQ(range.width(c.blend), c.width) << c.farDistance << " " << c.margin << " " << c.blend;
    }
}

VramWrite upload(uint16_t x, uint16_t y, uint16_t width, uint16_t height, uint16_t first)
{
    VramWrite write;
    write.x = x;
    write.y = y;
    write.width = width;
    write.height = height;
    for (uint32_t i = 0; i < uint32_t(width) * height; ++i)
        write.pixels.push_back(uint16_t(first + i));
    return write;
}

VramWrite copy(uint16_t x, uint16_t y, uint16_t width, uint16_t sourceX, uint16_t sourceY)
{
    VramWrite write;
    write.kind = VramWrite::copy;
    write.x = x;
    write.y = y;
    write.width = width;
    write.height = 1;
    write.sourceX = sourceX;
    write.sourceY = sourceY;
    return write;
}

TEST(FramePassesTest, WorldPixelMapRemembersUploadsAtTheirSource)
{
    // The region (512, 500) of 16 by 1 is filled by copies from (0, 480).
    const std::vector<PaletteArea> regions = {{512, 500, 16, 1, 0, 480}};
    VramPixelMap map;
    std::unordered_map<uint32_t, uint16_t> pixels;

    map.fill(pixels, {copy(512, 500, 16, 0, 480), upload(512, 500, 4, 1, 0x100)}, regions);
    EXPECT_EQ(map.frames, 1u);
    EXPECT_EQ(map.wordsRecorded, 4u);
    EXPECT_EQ(map.changes, 1u);
    ASSERT_EQ(pixels.size(), 4u);
    EXPECT_EQ(pixels.at(480 * 1024 + 0), 0x100);
    EXPECT_EQ(pixels.at(480 * 1024 + 3), 0x103);

    // A copy with another displacement clears the marks; the upload after it records nothing.
    map.fill(pixels, {copy(512, 500, 16, 8, 480), upload(512, 500, 4, 1, 0x200)}, regions);
    EXPECT_EQ(map.wordsRecorded, 0u);
    EXPECT_EQ(map.changes, 1u) << "the same map again";
    EXPECT_EQ(pixels.at(480 * 1024 + 0), 0x100);

    // The matching copy removes what the source held before the upload records anew.
    map.fill(pixels, {copy(512, 500, 2, 0, 480)}, regions);
    EXPECT_EQ(map.changes, 2u);
    EXPECT_EQ(pixels.count(480 * 1024 + 0), 0u);
    EXPECT_EQ(pixels.count(480 * 1024 + 2), 1u);

    map.fill(pixels, {upload(512, 500, 4, 1, 0)}, {});
    EXPECT_EQ(map.frames, 4u) << "no regions: only counted";
}

} // namespace
} // namespace qv
