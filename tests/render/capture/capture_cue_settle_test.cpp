#include "render/capture/capture_records.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(CaptureCueSettleTest, RampsInUseAreCounted)
{
    DepthCueHistory history;
    EXPECT_EQ(history.rampCount(), 0);
    history.setups[3].uses = 1;
    history.setups[15].uses = 1ull << 40;
    EXPECT_EQ(history.rampCount(), 2);
}

} // namespace
} // namespace qv
