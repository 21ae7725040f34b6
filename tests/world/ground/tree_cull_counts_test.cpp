#include "world/ground/tree_cull_counts.h"

#include <gtest/gtest.h>

#include <array>

namespace qv {
namespace {

// The words as the cull writes them, and the candidates dropped between reaching their
// placement and a bucket: none below zero when the gates undercount what was kept.
TEST(TreeCullCountsTest, TheCandidatesCulledAreThoseThatReachedTheirPlacementAndWentToNoBucket)
{
    struct Case {
        std::array<uint32_t, 16> words;
        uint32_t placed, culled;
    };
    const Case cases[] = {
        {{}, 0, 0},
        {{5, 6, 7, 8, 0, 0, 0, 0, 1, 0, 0, 2, 100, 90, 60, 40}, 26, 71},
        {{50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 10, 10, 10}, 50, 0},
    };
    for (const Case& c : cases) {
        const TreeCullCounts counts = TreeCullCounts::fromWords(c.words.data());
        EXPECT_EQ(counts.placed(), c.placed);
        EXPECT_EQ(counts.culled(), c.culled);
        EXPECT_EQ(counts.gates[0], c.words[12]);
        EXPECT_EQ(counts.wouldNotFit[3], c.words[11]);
    }
}

} // namespace
} // namespace qv
