#include "world/trees/grid_indices.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(GridIndicesTest, TubesOfCellsOnARunningBase)
{
    struct Case {
        const char* name;
        uint32_t base, count, n;
        std::vector<uint16_t> indices;
        uint32_t baseAfter;
    };
    const Case cases[] = {
        {"one row of three", 0, 1, 3, {0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5, 2, 5, 0, 0, 5, 3}, 6},
        {"no rows", 5, 0, 4, {}, 9},
        {"no columns", 5, 3, 0, {}, 5},
        {"one column", 10, 2, 1, {10, 11, 10, 10, 11, 11, 11, 12, 11, 11, 12, 12}, 13},
        {"past 65535 wraps", 65535, 1, 2, {65535, 1, 0, 0, 1, 2, 0, 2, 65535, 65535, 2, 1}, 65539},
    };
    for (const Case& c : cases) {
        uint32_t base = c.base;
        std::vector<uint16_t> indices;
        GridIndices(base).build(indices, c.count, c.n);
        EXPECT_EQ(indices, c.indices) << c.name;
        EXPECT_EQ(base, c.baseAfter) << c.name;
    }
    // Two grids in turn: the second starts where the first's vertices end.
    uint32_t base = 0;
    std::vector<uint16_t> indices;
    GridIndices grids(base);
    grids.build(indices, 1, 2);
    grids.build(indices, 1, 2);
    EXPECT_EQ(std::vector<uint16_t>(indices.begin() + 12, indices.begin() + 15), (std::vector<uint16_t>{4, 6, 5}));
    EXPECT_EQ(base, 8u);
}

} // namespace
} // namespace qv
