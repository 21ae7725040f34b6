#include "d3d12_gpu_rig.h"

#include "render/d3d12/device/d3d12_pass_queries.h"

namespace qv::test {
namespace {

TEST(D3D12PassQueriesTest, HeapsAndBuffersAreMadeOnceWhenAsked)
{
    D3D12GpuRig rig(false);
    D3D12PassQueries queries;
    queries.ensurePassQueries(rig.gpu, 1);
    EXPECT_FALSE(queries.ready) << "not asked";
    EXPECT_FALSE(queries.statistics);

    queries.asked = true;
    queries.ensurePassQueries(rig.gpu, 2);
    ASSERT_TRUE(queries.ready);
    EXPECT_EQ(queries.frame, 2u);
    EXPECT_EQ(queries.frequency, rig.config().timestampFrequency);
    EXPECT_EQ(queries.statisticsBack.size, 4224u);
    EXPECT_EQ(queries.occlusionBack.size, 131456u);
    EXPECT_EQ(queries.timestampsBack.size, 768u);
    ID3D12QueryHeap* first = queries.occlusion.Get();

    queries.occlusionUsed = 9;
    queries.ensurePassQueries(rig.gpu, 3);
    EXPECT_TRUE(queries.ready);
    EXPECT_EQ(queries.occlusionUsed, 0u) << "counted again each frame";
    EXPECT_EQ(queries.occlusion.Get(), first) << "made once";

    queries.switchedOff = true;
    queries.ensurePassQueries(rig.gpu, 4);
    EXPECT_FALSE(queries.ready);
}

TEST(D3D12PassQueriesTest, ARefusalSwitchesTheQueriesOffWithItsText)
{
    struct Case {
        const char* call;
        const char* failure;
    };
    const Case cases[] = {
        {"CreateQueryHeap", "no query heaps\n"},
        {"CreateCommittedResource3", "no readback: cannot make a readback buffer (0x8007000E)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        D3D12GpuRig rig(false);
        rig.softDevice().script().refuseCall(c.call);
        D3D12PassQueries queries;
        queries.asked = true;
        queries.ensurePassQueries(rig.gpu, 1);
        EXPECT_FALSE(queries.ready);
        EXPECT_FALSE(queries.asked);
        EXPECT_EQ(queries.failure, c.failure);
        EXPECT_FALSE(queries.statistics) << "nothing half-made is kept";
        EXPECT_FALSE(queries.timestamps);
        EXPECT_FALSE(queries.statisticsBack.resource);
    }
}

} // namespace
} // namespace qv::test
