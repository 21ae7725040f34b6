#include "render/frame/console_frame_backend.h"
#include "render/frame/edge_neighbours.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Record 0 (batch 0) has a left side continuing in record 1 (batch 1) and a top side
// continuing in record 2 (batch 2); the cases vary the neighbours' textures and origins.
TEST(EdgeNeighboursTest, ClaimsOneNeighbourTextureWithinTheMoveRange)
{
    BackendTexture a, b, c;
    struct Case {
        const char* name;
        const BackendTexture* own;
        const BackendTexture* left;
        const BackendTexture* top;
        int32_t leftOrigin[2];
        uint32_t topNeighbour;
        uint32_t dropped;
        bool leftKept;
        bool topKept;
        int16_t leftMove[2];
    };
    const Case cases[] = {
        {"both sides in one texture", &a, &b, &b, {100, 20}, 2, 0, true, true, {103, 18}},
        {"own batch untextured", nullptr, &b, &b, {0, 0}, 2, 2, false, false, {0, 0}},
        {"neighbour untextured", &a, nullptr, &b, {0, 0}, 2, 1, false, true, {0, 0}},
        {"second texture dropped", &a, &b, &c, {0, 0}, 2, 1, true, false, {3, -2}},
        {"move at the top of x", &a, &b, &b, {4092, 0}, 2, 0, true, true, {4095, -2}},
        {"move past x", &a, &b, &b, {4093, 0}, 2, 1, false, true, {0, 0}},
        {"move at the bottom of x", &a, &b, &b, {-4099, 0}, 2, 0, true, true, {-4096, -2}},
        {"move at the ends of y", &a, &b, &b, {0, -1022}, 2, 0, true, true, {3, -1024}},
        {"move past y", &a, &b, &b, {0, -1023}, 2, 1, false, true, {0, 0}},
        {"neighbour record missing", &a, &b, &b, {0, 0}, 9, 1, true, false, {3, -2}},
    };
    for (const Case& c : cases) {
        std::vector<ConsoleBatch> batches(3);
        batches[0].texture = c.own;
        batches[1].texture = c.left;
        batches[1].textureOrigin[0] = c.leftOrigin[0];
        batches[1].textureOrigin[1] = c.leftOrigin[1];
        batches[2].texture = c.top;
        std::vector<EdgeRecord> records(3);
        for (uint32_t i = 0; i < 3; ++i)
            records[i].batch = i;
        records[0].sides[0] = {1, 7, {3, -2}, 1};
        records[0].sides[2] = {1, 9, {0, 4}, c.topNeighbour};
        std::vector<EdgeOffset> offsets(7);
        EXPECT_EQ(linkSeamTextures(records, offsets, batches), c.dropped) << c.name;
        ASSERT_EQ(offsets.size(), 3u) << c.name;
        const SharedEdge& left = offsets[0].sides[0];
        EXPECT_EQ(bool(left.present), c.leftKept) << c.name;
        EXPECT_EQ(bool(offsets[0].sides[2].present), c.topKept) << c.name;
        if (c.leftKept) {
            EXPECT_EQ(left.line, 7) << c.name;
            EXPECT_EQ(left.moveU, c.leftMove[0]) << c.name;
            EXPECT_EQ(left.moveV, c.leftMove[1]) << c.name;
        }
        EXPECT_EQ(offsets[0].claimed, c.leftKept || c.topKept ? &b : nullptr) << c.name;
        EXPECT_EQ(offsets[1].claimed, nullptr) << c.name;
    }
}

} // namespace
} // namespace qv
