#include "render/hud/hud_planes.h"

#include <gtest/gtest.h>

#include <utility>

namespace qv {
namespace {

using plat::gfx::D3d11Rect;

// A rectangle of two triangles in a batch of its own.
void addSquareShape(HudMesh& mesh, float x0, float y0, float x1, float y1)
{
    HudBatch batch;
    batch.firstVertex = uint32_t(mesh.vertices.size());
    batch.vertexCount = 6;
    batch.mask[0] = (x0 + x1) / 2;
    batch.mask[1] = (y0 + y1) / 2;
    for (const auto& [x, y] : {std::pair{x0, y0}, {x1, y0}, {x0, y1}, {x1, y0}, {x1, y1}, {x0, y1}})
        mesh.vertices.push_back({x, y, 0.0f, 0.0f, 0xFFFFFFFFu});
    mesh.batches.push_back(batch);
}

bool placedApart(const D3d11Rect& a, const D3d11Rect& b, int32_t gap)
{
    return a.right + gap <= b.left || b.right + gap <= a.left || a.bottom + gap <= b.top || b.bottom + gap <= a.top;
}

// A race HUD's corners on a 1280 x 960 target: a lap counter and a lap time along the top, a
// speed at the bottom left, and one of them drawn in two batches.
TEST(HudPlanesTest, AreasPackIntoPlanesAFractionOfTheTargetAndTheShapesMoveWithThem)
{
    constexpr uint32_t width = 1280, height = 960;
    for (const bool glowing : {false, true}) {
        SCOPED_TRACE(glowing ? "glowing" : "no glow");
        HudMesh mesh;
        mesh.canvasX1 = int32_t(width);
        mesh.canvasY1 = int32_t(height);
        addSquareShape(mesh, 32, 32, 320, 96);
        addSquareShape(mesh, 800, 32, 1100, 96);
        addSquareShape(mesh, 800, 112, 1000, 144);
        addSquareShape(mesh, 32, 864, 200, 928);
        HudPlanes planes;
        placeHudAreas(mesh, width, height, glowing, planes);
        ASSERT_EQ(planes.areas, hudShapeAreas(mesh, width, height, glowing));
        ASSERT_EQ(planes.areas.size(), 3u);
        ASSERT_EQ(planes.placed.size(), 3u);
        EXPECT_LT(uint64_t(planes.width) * planes.height, uint64_t(width) * height / 2);
        ASSERT_EQ(planes.chains.size(), 3u);

        const int32_t border = glowing ? hudChainMargin[0] : 0;
        const int32_t gap = glowing ? 2 * hudChainMargin[0] + hudCoarsestTexel : 0;
        for (size_t i = 0; i < planes.areas.size(); ++i) {
            const D3d11Rect& a = planes.areas[i];
            const D3d11Rect& p = planes.placed[i];
            EXPECT_EQ(p.right - p.left, a.right - a.left) << i;
            EXPECT_EQ(p.bottom - p.top, a.bottom - a.top) << i;
            EXPECT_EQ(p.left % hudCoarsestTexel, 0) << i;
            EXPECT_EQ(p.top % hudCoarsestTexel, 0) << i;
            EXPECT_GE(p.left, border) << i;
            EXPECT_GE(p.top, border) << i;
            EXPECT_LE(p.right + border, int32_t(planes.width)) << i;
            EXPECT_LE(p.bottom + border, int32_t(planes.height)) << i;
            // A chain holds its area, and more only where the target's edge cut the area.
            const D3d11Rect& c = planes.chains[i];
            EXPECT_EQ(p.left - c.left, a.left == 0 && glowing ? 56 : 0) << i;
            EXPECT_EQ(c.right, p.right) << i;
            EXPECT_EQ(c.bottom - p.bottom, a.bottom == int32_t(height) && glowing ? 56 : 0) << i;
            EXPECT_GE(c.left, border) << i;
            EXPECT_LE(c.bottom + border, int32_t(planes.height)) << i;
            for (size_t j = i + 1; j < planes.chains.size(); ++j)
                EXPECT_TRUE(placedApart(c, planes.chains[j], gap)) << i << " and " << j;
        }

        // Every vertex, rounded box and clip moves with its area; the two batches of the lap
        // time move together.
        const HudMesh& moved = planes.mesh;
        ASSERT_EQ(moved.batches.size(), mesh.batches.size());
        ASSERT_EQ(moved.vertices.size(), mesh.vertices.size());
        for (size_t b = 0; b < mesh.batches.size(); ++b) {
            SCOPED_TRACE(b);
            bool found = false;
            for (size_t i = 0; i < planes.areas.size(); ++i) {
                const D3d11Rect& from = planes.areas[i];
                const HudVertex& v = mesh.vertices[b * 6];
                if (v.x < from.left || v.x > from.right || v.y < from.top || v.y > from.bottom)
                    continue;
                found = true;
                const float dx = float(planes.placed[i].left - from.left);
                const float dy = float(planes.placed[i].top - from.top);
                const HudBatch& batch = moved.batches[b];
                ASSERT_EQ(batch.vertexCount, 6u);
                for (uint32_t n = 0; n < 6; ++n) {
                    EXPECT_EQ(moved.vertices[batch.firstVertex + n].x, mesh.vertices[b * 6 + n].x + dx);
                    EXPECT_EQ(moved.vertices[batch.firstVertex + n].y, mesh.vertices[b * 6 + n].y + dy);
                }
                EXPECT_EQ(batch.mask[0], mesh.batches[b].mask[0] + dx);
                EXPECT_EQ(batch.mask[1], mesh.batches[b].mask[1] + dy);
                EXPECT_TRUE(batch.clipOn);
                EXPECT_EQ((D3d11Rect{batch.clip[0], batch.clip[1], batch.clip[2], batch.clip[3]}), planes.placed[i]);
            }
            EXPECT_TRUE(found);
        }
    }
}

TEST(HudPlanesTest, AnAreaAsLargeAsTheTargetKeepsTheTargetsLayoutAndAShapeOffItIsNotDrawn)
{
    HudMesh mesh;
    mesh.canvasX1 = 640;
    mesh.canvasY1 = 480;
    addSquareShape(mesh, 4, 4, 636, 476);
    addSquareShape(mesh, 700, 10, 720, 20); // off the target
    HudPlanes planes;
    placeHudAreas(mesh, 640, 480, true, planes);
    EXPECT_EQ(planes.width, 640u);
    EXPECT_EQ(planes.height, 480u);
    EXPECT_EQ(planes.placed, planes.areas);
    EXPECT_EQ(planes.chains, planes.areas);
    ASSERT_EQ(planes.mesh.batches.size(), 2u);
    EXPECT_EQ(planes.mesh.vertices[0].x, 4.0f);
    EXPECT_EQ(planes.mesh.batches[1].vertexCount, 0u);

    placeHudAreas(HudMesh{}, 640, 480, false, planes);
    EXPECT_TRUE(planes.areas.empty());
    EXPECT_EQ(planes.width, 0u);
    EXPECT_TRUE(planes.mesh.batches.empty());
}

TEST(HudPlanesTest, PlanesGrowInWholeStepsUpToTheTargetAndNeverShrink)
{
    struct Case {
        uint32_t needed, held, target, side;
    };
    const Case cases[] = {
        {200, 0, 1280, 256},   // a whole step
        {200, 512, 1280, 512}, // held: kept
        {600, 512, 1280, 640}, // grown
        {200, 0, 220, 216},    // no further than the target, in whole texels
        {220, 0, 220, 220},    // the target's own layout
        {1400, 0, 1280, 1400}, // wider than the target: the need
    };
    for (const Case& c : cases)
        EXPECT_EQ(hudPlaneSide(c.needed, c.held, c.target), c.side) << c.needed << " " << c.held << " " << c.target;
}

} // namespace
} // namespace qv
