#include "render/d3d12/model/d3d12_model_upload_queue.h"

#include "d3d12_model_asset_fixture.h"
#include "render/d3d12/device/d3d12_gpu_rig.h"
#include "render/d3d12/model/d3d12_model_pass.h"

#include <gtest/gtest.h>

#include <memory>

namespace qv::test {
namespace {

TEST(D3D12ModelUploadQueueTest, QueuedAssetsAreUploadedAheadWithinTheBudgetAndCountedByTheQueue)
{
    D3D12GpuRig rig{true};
    D3D12ModelPass pass;
    pass.state().passFrames = 9;
    std::vector<std::shared_ptr<OwnedModelAsset>> owned;
    D3D12ModelUploadQueue queue;
    for (uint64_t serial = 1; serial <= 3; ++serial) {
        owned.push_back(std::make_shared<OwnedModelAsset>(serial, 3));
        queue.push(std::shared_ptr<const ModelAssetView>(owned.back(), &owned.back()->view));
    }
    // No budget: nothing is taken.
    queue.drain(rig.gpu, pass, 0.0);
    EXPECT_EQ(queue.waiting(), 3u);
    EXPECT_EQ(pass.copies().size(), 0u);

    queue.drain(rig.gpu, pass, 10000.0);
    EXPECT_EQ(queue.waiting(), 0u);
    EXPECT_EQ(pass.copies().size(), 3u);
    EXPECT_EQ(queue.totals().uploads, 3u);
    EXPECT_GE(queue.totals().ms, 0.0);
    // The pass's own statistics count only the frames' uploads; the copies take the
    // current frame all the same.
    EXPECT_EQ(pass.state().uploads.uploads, 0u);
    for (uint64_t serial = 1; serial <= 3; ++serial) {
        const D3D12ModelGpu* copy = pass.copies().find(serial);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->use.lastUse, 9u);
    }
}

} // namespace
} // namespace qv::test
