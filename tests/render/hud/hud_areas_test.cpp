#include "render/hud/hud_areas.h"

#include <gtest/gtest.h>

#include <utility>

namespace qv {
namespace {

using plat::gfx::D3d11Rect;

// A rectangle of two triangles in a batch of its own, clipped when a clip is given.
void addRect(HudMesh& mesh, float x0, float y0, float x1, float y1, const int32_t* clip = nullptr)
{
    HudBatch batch;
    batch.firstVertex = uint32_t(mesh.vertices.size());
    batch.vertexCount = 6;
    if (clip) {
        batch.clipOn = true;
        std::copy(clip, clip + 4, batch.clip);
    }
    for (const auto& [x, y] : {std::pair{x0, y0}, {x1, y0}, {x0, y1}, {x1, y0}, {x1, y1}, {x0, y1}})
        mesh.vertices.push_back({x, y, 0.0f, 0.0f, 0xFFFFFFFFu});
    mesh.batches.push_back(batch);
}

HudMesh canvas(int32_t width, int32_t height)
{
    HudMesh mesh;
    mesh.canvasX1 = width;
    mesh.canvasY1 = height;
    return mesh;
}

TEST(HudAreasTest, ShapesGiveTheirRectanglesRoundedOutToTheCoarsestTexel)
{
    const int32_t cut[4] = {0, 0, 1000, 15};
    const int32_t away[4] = {300, 0, 400, 100};
    struct Case {
        const char* name;
        std::vector<std::array<float, 4>> rects;
        const int32_t* clip;
        bool glowing;
        std::vector<D3d11Rect> areas;
    };
    const Case cases[] = {
        {"a pixel round the shape, to whole texels", {{10, 10, 20, 20}}, nullptr, false, {{8, 8, 24, 24}}},
        {"the glow's reach, kept on the target", {{10, 10, 20, 20}}, nullptr, true, {{0, 0, 72, 72}}},
        {"cut at its clip", {{10, 10, 20, 20}}, cut, false, {{8, 8, 24, 16}}},
        {"clipped away", {{10, 10, 20, 20}}, away, false, {}},
        {"far apart: two",
         {{10, 10, 20, 20}, {600, 100, 620, 110}},
         nullptr,
         false,
         {{8, 8, 24, 24}, {592, 96, 624, 112}}},
        {"near: one", {{10, 10, 20, 20}, {60, 10, 70, 20}}, nullptr, false, {{8, 8, 72, 24}}},
        {"off the target", {{900, 10, 950, 20}}, nullptr, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HudMesh mesh = canvas(640, 240);
        for (const auto& r : c.rects)
            addRect(mesh, r[0], r[1], r[2], r[3], c.clip);
        const std::vector<D3d11Rect> areas = hudShapeAreas(mesh, 640, 240, c.glowing);
        EXPECT_EQ(areas, c.areas);
    }
}

TEST(HudAreasTest, AreasGrowOnTheTargetAndScaleOutToAChainLevel)
{
    EXPECT_EQ(hudAreaGrown({8, 8, 28, 28}, 40, 640, 30), (D3d11Rect{0, 0, 68, 30}));
    EXPECT_EQ(hudAreaAt({8, 8, 28, 28}, 640, 240, 320, 120), (D3d11Rect{4, 4, 14, 14}));
    EXPECT_EQ(hudAreaAt({9, 9, 27, 27}, 640, 240, 80, 30), (D3d11Rect{1, 1, 4, 4}));
}

} // namespace
} // namespace qv
