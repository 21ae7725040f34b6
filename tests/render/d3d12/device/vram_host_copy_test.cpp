#include "render/d3d12/device/vram_host_copy.h"

#include <gtest/gtest.h>

#include <numeric>

namespace qv {
namespace {

void expectChanged(const VramHostCopy& copy, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1)
{
    EXPECT_EQ(copy.changed().x0, x0);
    EXPECT_EQ(copy.changed().y0, y0);
    EXPECT_EQ(copy.changed().x1, x1);
    EXPECT_EQ(copy.changed().y1, y1);
}

TEST(VramHostCopyTest, WritesWrapAtTheEdgesAndWidenTheChangedRectangle)
{
    VramHostCopy copy;
    std::vector<uint16_t> rows(40 * 2);
    std::iota(rows.begin(), rows.end(), uint16_t(1));
    copy.writeVramWords(10, 20, 4, 2, rows.data());
    EXPECT_EQ(copy.at(10, 20), 1);
    EXPECT_EQ(copy.at(13, 21), 8);
    expectChanged(copy, 10, 20, 14, 22);
    copy.writeVramWords(100, 5, 2, 1, rows.data());
    expectChanged(copy, 10, 5, 102, 22);
    copy.writeVramWords(0, 0, 0, 7, rows.data());
    expectChanged(copy, 10, 5, 102, 22);

    // From x = 1000, 40 columns run to 1039: columns 1024 to 1039 are 0 to 15.
    copy.clearChanged();
    copy.writeVramWords(1000, 511, 40, 2, rows.data());
    EXPECT_EQ(copy.at(1000, 511), 1);
    EXPECT_EQ(copy.at(1023, 511), 24);
    EXPECT_EQ(copy.at(0, 511), 25);
    EXPECT_EQ(copy.at(15, 511), 40);
    EXPECT_EQ(copy.at(15, 0), 80) << "the second row wraps to row 0";
    expectChanged(copy, 0, 0, 1024, 512);
}

} // namespace
} // namespace qv
