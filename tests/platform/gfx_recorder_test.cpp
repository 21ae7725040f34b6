#include "platform/gfx/recorder.h"

#include <gtest/gtest.h>

namespace qv::plat::gfx {
namespace {

TEST(GfxRecorderTest, KeepsTheNewestRecordsUpToItsLimitAndCountsTheRest)
{
    Recorder<int> recorder(3);
    for (int i = 0; i < 5; ++i) {
        WorkArgs args;
        args.vertexCount = uint32_t(i);
        recorder.record(args, i * 10);
    }
    EXPECT_EQ(recorder.size(), 3u);
    EXPECT_EQ(recorder.total(), 5u);
    EXPECT_EQ(recorder.dropped(), 2u);
    recorder.forgetIf([](const WorkRecord<int>& r) { return r.state == 30; });
    EXPECT_EQ(recorder.dropped(), 3u);
    recorder.setLimit(1);
    const auto kept = recorder.take();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].args.vertexCount, 4u);
    EXPECT_EQ(kept[0].state, 40);
    EXPECT_EQ(recorder.size(), 0u);
    EXPECT_EQ(recorder.dropped(), 4u);
}

} // namespace
} // namespace qv::plat::gfx
