#include "render/model_pass/model_resource_trim.h"

#include <gtest/gtest.h>

#include <map>

namespace qv {
namespace {

struct CachedModel {
    ModelResourceUse use;
};

constexpr uint64_t kMiB = uint64_t(1) << 20;

TEST(ModelResourceTrimTest, OldestIdleEntriesGoUntil512MiBRemain)
{
    std::map<int, CachedModel> cache;
    // Six idle entries of 100 MiB, used at frames 10 to 15; one of 300 MiB used 120 frames ago.
    for (int i = 0; i < 6; ++i)
        cache[i] = {{uint64_t(10 + i), 60 * kMiB, 40 * kMiB}};
    cache[10] = {{1000 - 120, 300 * kMiB, 0}};
    trimModelResources(cache, 1000);
    // 600 MiB idle: the oldest goes, leaving 500 MiB.
    EXPECT_EQ(cache.size(), 6u);
    EXPECT_EQ(cache.count(0), 0u);
    EXPECT_EQ(cache.count(10), 1u);

    trimModelResources(cache, 1000);
    EXPECT_EQ(cache.size(), 6u);
    // Once the 300 MiB entry is idle too, the oldest go until at most 512 MiB of idle remain.
    trimModelResources(cache, 1001);
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache.count(3), 0u);
    EXPECT_EQ(cache.count(4), 1u);
    EXPECT_EQ(cache.count(10), 1u);
}

} // namespace
} // namespace qv
