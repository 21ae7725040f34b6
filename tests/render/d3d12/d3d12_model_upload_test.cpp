#include "render/d3d12/d3d12_model_upload.h"

#include "d3d12_gpu_rig.h"
#include "d3d12_model_asset_fixture.h"
#include "render/d3d12/d3d12_model_notes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv::test {
namespace {

constexpr uint64_t kMiB = 1024 * 1024;

struct Copies {
    D3D12GpuRig rig{true};
    D3D12ModelCopies copies;
    ModelUploadStats stats;
    ModelNotes notes;
    D3D12ModelGpu* upload(const OwnedModelAsset& a, uint64_t frame, bool ahead = false)
    {
        return copies.uploadModel(rig.gpu, a.view, ahead, frame, stats, notes);
    }
};

TEST(D3D12ModelUploadTest, ACopyHoldsTheAssetsBytesAndIsFoundAgain)
{
    Copies c;
    const OwnedModelAsset a(7, 5, 3);
    D3D12ModelGpu* copy = c.upload(a, 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "model 7");
    EXPECT_EQ(copy->vertexBuffer.host.size, 256u); // 240 bytes padded
    EXPECT_EQ(std::memcmp(copy->vertexBuffer.host.mapped, a.vertices.data(), 240), 0);
    EXPECT_EQ(std::memcmp(copy->indexBuffer.host.mapped, a.indices.data(), 20), 0);
    EXPECT_EQ(copy->vertexView.width, 60u); // in 32-bit words
    EXPECT_EQ(copy->indexView.width, 5u);
    EXPECT_NE(copy->streamView.shaderViewSlot, 0u);
    EXPECT_EQ(copy->streamView.width, 3u);
    EXPECT_EQ(copy->use.firstBytes, 240u + 20u + 48u);
    EXPECT_EQ(copy->use.lastUse, 1u);
    EXPECT_EQ(c.upload(a, 4), copy); // placed twice: one copy
    EXPECT_EQ(copy->use.lastUse, 4u);
    EXPECT_EQ(c.stats.uploads, 1u);
    EXPECT_EQ(c.copies.size(), 1u);
}

TEST(D3D12ModelUploadTest, AnAssetWithoutBuffersIsTriedEveryFrameAndNotedOnce)
{
    Copies c;
    const OwnedModelAsset empty(3, 0);
    EXPECT_EQ(c.upload(empty, 1), nullptr);
    EXPECT_EQ(c.upload(empty, 2), nullptr);
    EXPECT_EQ(c.stats.uploads, 2u);
    EXPECT_EQ(c.copies.size(), 0u);
    const std::vector<std::string> notes = {"model 3: the device would not take its buffers"};
    EXPECT_EQ(c.notes.texts(), notes);
}

TEST(D3D12ModelUploadTest, UploadsAheadTakeTheFrameButNotTheStatistics)
{
    Copies c;
    ModelUploadStats ahead;
    const OwnedModelAsset a(9, 3);
    D3D12ModelGpu* copy = c.copies.uploadModel(c.rig.gpu, a.view, true, 10, ahead, c.notes);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->use.lastUse, 10u);
    EXPECT_EQ(ahead.uploads, 1u);
    EXPECT_EQ(c.stats.uploads, 0u);
    // Found again ahead of need, its last use stays.
    EXPECT_EQ(c.copies.uploadModel(c.rig.gpu, a.view, true, 20, ahead, c.notes), copy);
    EXPECT_EQ(copy->use.lastUse, 10u);
}

TEST(D3D12ModelUploadTest, IdleCopiesGoOnlyPast120FramesAndPast512MiB)
{
    struct Case {
        const char* name;
        uint64_t idleFrames;
        uint64_t bytesEach; // three idle copies
        size_t left;
    };
    const Case cases[] = {
        {"120 idle frames, 600 MiB", 120, 200 * kMiB, 4},
        {"121 idle frames, 600 MiB: the oldest goes", 121, 200 * kMiB, 3},
        {"121 idle frames, 510 MiB", 121, 170 * kMiB, 4},
    };
    for (const Case& t : cases) {
        Copies c;
        const OwnedModelAsset used(100, 3);
        // Copies last used at frames 1, 2 and 3; the texture bytes stand for their pictures.
        for (uint64_t i = 1; i <= 3; ++i) {
            const OwnedModelAsset idle(i, 3);
            D3D12ModelGpu* copy = c.upload(idle, i);
            ASSERT_NE(copy, nullptr);
            copy->use.secondBytes = t.bytesEach;
        }
        const uint64_t now = 3 + t.idleFrames;
        // A copy in use is never a candidate, however large.
        c.upload(used, now)->use.secondBytes = 4096 * kMiB;
        c.copies.evictIdleModels(now);
        EXPECT_EQ(c.copies.size(), t.left) << t.name;
        EXPECT_NE(c.copies.find(100), nullptr) << t.name;
        EXPECT_NE(c.copies.find(3), nullptr) << t.name;
        EXPECT_EQ(c.copies.find(1) != nullptr, t.left == 4) << t.name; // the oldest first
    }
}

} // namespace
} // namespace qv::test
