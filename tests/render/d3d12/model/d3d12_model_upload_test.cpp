#include "render/d3d12/model/d3d12_model_upload.h"

#include "d3d12_model_asset_fixture.h"
#include "render/d3d12/device/d3d12_gpu_rig.h"
#include "render/d3d12/model/d3d12_model_notes.h"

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
    ModelTextureCounts textures;
    D3D12ModelGpu* upload(const OwnedModelAsset& a, uint64_t frame, bool ahead = false)
    {
        return copies.uploadModel(rig.gpu, a.view, ahead, frame, stats, notes, textures);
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
    D3D12ModelGpu* copy = c.copies.uploadModel(c.rig.gpu, a.view, true, 10, ahead, c.notes, c.textures);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->use.lastUse, 10u);
    EXPECT_EQ(ahead.uploads, 1u);
    EXPECT_EQ(c.stats.uploads, 0u);
    // Found again ahead of need, its last use stays.
    EXPECT_EQ(c.copies.uploadModel(c.rig.gpu, a.view, true, 20, ahead, c.notes, c.textures), copy);
    EXPECT_EQ(copy->use.lastUse, 10u);
}

TEST(D3D12ModelUploadTest, PreparedTexturesAreMadeAndThoseNotReadyNotedOnce)
{
    Copies c;
    OwnedModelAsset a(4, 3);
    // A 4 × 2 RGBA8 picture with its two smaller levels, a 4 × 4 BC7 sheet of one block,
    // a reference not made ready, one that names no image, and one whose level is short.
    std::vector<uint8_t> level0(4 * 2 * 4), level1(2 * 1 * 4, 0x40), level2(4, 0x80), block(16, 0x11);
    for (size_t i = 0; i < level0.size(); ++i)
        level0[i] = uint8_t(i);
    std::vector<ModelTextureRefView> refs(4);
    refs[0] = {"paint.png", {0, false, 4, 2, {level0, level1, level2}}};
    refs[1] = {"decal.png", {}};
    refs[2] = {"", {}};
    refs[3] = {"short.png", {0, true, 4, 4, {level0}}};
    std::vector<ModelLiveryView> liveries(2);
    liveries[0] = {"race", "race.png", {1, true, 4, 4, {block}}};
    liveries[1] = {"plain", "plain.png", {}};
    a.view.textures = refs;
    a.view.liveries = liveries;

    for (uint64_t frame = 1; frame <= 2; ++frame) {
        D3D12ModelGpu* copy = c.upload(a, frame);
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(copy->materialTextures.size(), 4u);
        EXPECT_EQ(copy->materialTextures[0].format, DXGI_FORMAT_R8G8B8A8_UNORM);
        EXPECT_EQ(copy->materialTextures[0].mipLevels, 3u);
        EXPECT_NE(copy->materialTextures[0].shaderViewSlot, 0u);
        EXPECT_EQ(copy->materialTextures[3].resource, nullptr); // refused: nothing read past its level
        const std::vector<uint32_t> widths = {4, 0, 0, 0}, heights = {2, 0, 0, 0};
        EXPECT_EQ(copy->textureWidths, widths);
        EXPECT_EQ(copy->textureHeights, heights);
        ASSERT_EQ(copy->liveryTextures.size(), 2u);
        EXPECT_EQ(copy->liveryTextures[0].format, DXGI_FORMAT_BC7_UNORM_SRGB);
        EXPECT_EQ(copy->liveryTextures[1].resource, nullptr);
        EXPECT_EQ(copy->use.secondBytes, 32u + 8u + 4u + 16u);
    }
    // Made once: the second frame found the copy.
    EXPECT_EQ(c.textures.bytes, 60u);
    EXPECT_EQ(c.textures.byKind, (std::array<uint64_t, 3>{1, 1, 0}));
    const std::vector<std::string> notes = {
        "model 4: the map decal.png was not made ready (app/startup/lent_textures, prepareModelTextures) and is drawn "
        "without",
        "model 4: livery plain's sheet plain.png was not made ready (app/startup/lent_textures, prepareModelTextures) "
        "and "
        "is drawn without"};
    EXPECT_EQ(c.notes.texts(), notes);

    // The picture's texels are the level's bytes.
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    D3D12ModelGpu* copy = c.upload(a, 3);
    ASSERT_TRUE(c.rig.gpu.readPlaneRect(copy->materialTextures[0], 0, 0, 4, 2, bytes, pitch));
    for (uint32_t y = 0; y < 2; ++y)
        EXPECT_EQ(std::memcmp(&bytes[y * pitch], &level0[y * 16], 16), 0) << y;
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
        c.copies.trimModels(now);
        EXPECT_EQ(c.copies.size(), t.left) << t.name;
        EXPECT_NE(c.copies.find(100), nullptr) << t.name;
        EXPECT_NE(c.copies.find(3), nullptr) << t.name;
        EXPECT_EQ(c.copies.find(1) != nullptr, t.left == 4) << t.name; // the oldest first
    }
}

} // namespace
} // namespace qv::test
