#include "world/terrain/tile_rect_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace qv {
namespace {

TEST(TileRectOrderTest, TallerThenWiderThenByIndex)
{
    std::vector<TileRect> rects = {{0, 0, 4, 4, 0}, {0, 0, 2, 8, 1}, {0, 0, 8, 4, 2}, {0, 0, 4, 4, 3}, {1, 1, 5, 5, 4}};
    std::sort(rects.begin(), rects.end(), tileRectBefore);
    std::vector<uint32_t> order;
    for (const TileRect& r : rects)
        order.push_back(r.index);
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 2, 0, 3, 4}));
}

} // namespace
} // namespace qv
