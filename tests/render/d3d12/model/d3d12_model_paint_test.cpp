#include "render/d3d12/model/d3d12_model_paint.h"

#include "render/d3d12/device/d3d12_gpu_rig.h"
#include "render/d3d12/model/d3d12_model_frame.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

constexpr uint64_t kMiB = uint64_t(1) << 20;

TEST(D3D12ModelPaintTest, APaintedPaintsPicturesAreMadeOnceAndHeld)
{
    D3D12GpuRig rig(true);
    ModelPaintCache cache;
    EXPECT_EQ(cache.paintTextures(rig.gpu, nullptr, 1), nullptr);
    auto paint = std::make_shared<ModelPaintView>();
    const std::vector<uint8_t> texels(2 * 2 * 4, 0x7F);
    paint->pictures.resize(2);
    paint->pictures[0] = {0, true, 2, 2, {texels}};
    // Not painted yet: no set, nothing kept.
    EXPECT_EQ(cache.paintTextures(rig.gpu, paint, 1), nullptr);
    EXPECT_EQ(cache.size(), 0u);

    paint->painted = true;
    const ModelPaintSet* set = cache.paintTextures(rig.gpu, paint, 2);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->ready, (std::vector<uint8_t>{1, 0})); // the second picture holds no pixels
    EXPECT_EQ(set->textures[0].format, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB);
    EXPECT_EQ(set->textures[1].resource, nullptr);
    EXPECT_EQ(cache.paintTextures(rig.gpu, paint, 3), set);
    EXPECT_EQ(cache.builds(), 1u);
    // The cache holds the paint, so its address is not another's while the set is kept.
    EXPECT_EQ(paint.use_count(), 2);
    cache.trim(3 + 241); // 16 bytes idle: kept
    EXPECT_EQ(cache.size(), 1u);
}

TEST(D3D12ModelPaintTest, IdlePaintSetsGoPast240RunsAndPast256MiB)
{
    struct Set {
        ModelResourceUse use;
    };
    struct Case {
        const char* name;
        uint64_t idleRuns;
        size_t left;
    };
    // Three sets of 100 MiB last used at runs 1 to 3.
    const Case cases[] = {{"240 idle runs", 240, 3}, {"241 idle runs: the oldest goes", 241, 2}};
    for (const Case& c : cases) {
        std::map<int, Set> sets;
        for (int i = 1; i <= 3; ++i)
            sets[i] = {{uint64_t(i), 100 * kMiB, 0}};
        trimModelResources(sets, 3 + c.idleRuns, kPaintIdleRuns, kPaintIdleBytes);
        EXPECT_EQ(sets.size(), c.left) << c.name;
        EXPECT_EQ(sets.count(1), c.left == 3 ? 1u : 0u) << c.name;
    }
}

} // namespace
} // namespace qv::test
