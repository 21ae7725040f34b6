// The model history's commit: the frame's recorded models become the history, the models
// that were not recorded again are counted as dropped, and a commit with nothing recorded
// changes nothing.
#include "render/scene/model_history.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

std::vector<std::pair<uint64_t, ModelHistory::Entry>> models(std::initializer_list<uint64_t> identities)
{
    std::vector<std::pair<uint64_t, ModelHistory::Entry>> out;
    for (const uint64_t identity : identities) {
        ModelHistory::Entry entry;
        entry.position = {double(identity), 0.0, 0.0};
        entry.pose = {uint32_t(identity), 1, 2};
        out.emplace_back(identity, entry);
    }
    return out;
}

TEST(ModelHistoryTest, ACommitReplacesTheHistoryWithTheRecordedModels)
{
    ModelHistory h;
    h.record(models({1, 2, 3}));
    h.commit();
    EXPECT_EQ(h.history.size(), 3u);
    EXPECT_EQ(h.commits, 1u);
    EXPECT_EQ(h.dropped, 0u);
    EXPECT_FALSE(h.pending);
    EXPECT_TRUE(h.pendingList.empty());

    // The same models again: nothing dropped.
    h.record(models({3, 2, 1}));
    h.commit();
    EXPECT_EQ(h.dropped, 0u);

    // Two of three again, a new one, and one recorded twice keeps its first entry.
    auto twice = models({2, 4, 4});
    twice[2].second.position[0] = 99.0;
    h.record(std::move(twice));
    h.commit();
    EXPECT_EQ(h.dropped, 2u);
    EXPECT_EQ(h.history.size(), 2u);
    ASSERT_TRUE(h.find(4));
    EXPECT_EQ(h.find(4)->position[0], 4.0);
    EXPECT_EQ(h.find(4)->pose, (std::vector<uint32_t>{4, 1, 2}));
    EXPECT_FALSE(h.find(1));

    // A frame with no models empties the history and drops all of it.
    h.record({});
    h.commit();
    EXPECT_TRUE(h.history.empty());
    EXPECT_EQ(h.dropped, 4u);
    EXPECT_EQ(h.commits, 4u);
}

TEST(ModelHistoryTest, NothingRecordedOrADiscardLeavesTheHistoryAsItWas)
{
    ModelHistory h;
    h.record(models({7, 8}));
    h.commit();
    h.commit();
    EXPECT_EQ(h.commits, 1u) << "a second commit with nothing recorded";
    h.record(models({9}));
    h.discard();
    h.commit();
    EXPECT_EQ(h.commits, 1u);
    EXPECT_EQ(h.history.size(), 2u);
    EXPECT_TRUE(h.find(7));
    EXPECT_EQ(h.dropped, 0u);
}

} // namespace
} // namespace qv
