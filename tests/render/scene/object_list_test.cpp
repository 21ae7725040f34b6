#include "render/scene/object_list.h"
#include "world/host/resolved_model.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

ResolvedModel modelAt(uint64_t identity, double x, double jumpLimit = 0.0)
{
    ResolvedModel m;
    m.identity = identity;
    m.position[0] = x;
    m.orientation[1] = 0.5f;
    m.scale = 2.0f;
    m.weights = {float(x)};
    m.jumpLimit = jumpLimit;
    return m;
}

// Builds and draws one frame of the models.
void drawFrame(ObjectList& list, std::vector<ResolvedModel>& models, uint64_t frame)
{
    list.dropPlaced();
    list.carryPoses(models, frame, nullptr);
    list.commit();
}

TEST(ObjectListTest, CarriesTheLastDrawnPose)
{
    ObjectList list;
    std::vector<ResolvedModel> first = {modelAt(7, 1.0), modelAt(0, 5.0), modelAt(9, 3.0)};
    drawFrame(list, first, 1);
    EXPECT_FALSE(first[0].hasPrevious);
    EXPECT_EQ(list.counts().newModels, 2u);
    EXPECT_EQ(list.counts().withoutIdentity, 1u);

    // Two models with one identity: the first gets the history, the second none. 9 is let go.
    std::vector<ResolvedModel> second = {modelAt(7, 1.5), modelAt(7, 1.6)};
    second[1].hasPrevious = true; // a stale mark is cleared
    list.dropPlaced();
    list.carryPoses(second, 2, nullptr);
    ASSERT_TRUE(second[0].hasPrevious);
    EXPECT_EQ(second[0].previousPosition[0], 1.0);
    EXPECT_EQ(second[0].previousPose[1], 0.5f);
    EXPECT_EQ(second[0].previousPose[9], 2.0f);
    EXPECT_EQ(second[0].previousWeights, std::vector<float>{1.0f});
    EXPECT_FALSE(second[1].hasPrevious);
    EXPECT_EQ(second[1].previousPose[0], 1.0f);
    EXPECT_EQ(second[1].previousPose[9], 1.0f);
    EXPECT_EQ(list.counts().identityTaken, 1u);
    EXPECT_EQ(list.counts().carriedThisFrame, 1u);
    ASSERT_EQ(list.framePoses().size(), 1u);
    EXPECT_TRUE(list.framePoses()[0].carried);
    list.commit();
    EXPECT_EQ(list.counts().letGo, 1u);
    EXPECT_EQ(list.counts().carried, 1u);
}

TEST(ObjectListTest, AFrameNeverDrawnLeavesTheDrawnPoses)
{
    ObjectList list;
    std::vector<ResolvedModel> drawn = {modelAt(7, 1.0)};
    drawFrame(list, drawn, 1);

    std::vector<ResolvedModel> skipped = {modelAt(7, 50.0)};
    list.dropPlaced();
    list.carryPoses(skipped, 2, nullptr);
    EXPECT_TRUE(list.built());

    std::vector<ResolvedModel> next = {modelAt(7, 2.0)};
    list.dropPlaced();
    EXPECT_EQ(list.counts().builtNeverDrawn, 1u);
    list.carryPoses(next, 3, nullptr);
    ASSERT_TRUE(next[0].hasPrevious);
    EXPECT_EQ(next[0].previousPosition[0], 1.0);
    list.commit();
    EXPECT_FALSE(list.built());
    EXPECT_EQ(list.counts().framesBuilt, 3u);
    EXPECT_EQ(list.counts().framesDrawn, 2u);
}

TEST(ObjectListTest, JumpsAreLoggedAndGetNoHistory)
{
    struct Case {
        const char* name;
        double limit;
        double to;
        bool carried;
    };
    const Case cases[] = {
        {"no limit", 0.0, 1000.0, true},
        {"a negative limit", -1.0, 1000.0, true},
        {"within the limit", 10.0, 10.0, true},
        {"beyond it", 10.0, 10.5, false},
    };
    for (const Case& c : cases) {
        ObjectList list;
        std::vector<ResolvedModel> before = {modelAt(7, 0.0)};
        drawFrame(list, before, 1);
        std::vector<ResolvedModel> after = {modelAt(7, c.to, c.limit)};
        const double camera[3] = {c.to, 3.0, 4.0};
        list.dropPlaced();
        list.carryPoses(after, 2, camera);
        EXPECT_EQ(after[0].hasPrevious, c.carried) << c.name;
        EXPECT_EQ(list.jumpLog().size(), c.carried ? 0u : 1u) << c.name;
        EXPECT_EQ(list.counts().jumps, c.carried ? 0u : 1u) << c.name;
        if (!c.carried) {
            const ObjectList::Jump& jump = list.jumpLog().front();
            EXPECT_EQ(jump.frame, 2u);
            EXPECT_EQ(jump.to[0], c.to);
            EXPECT_DOUBLE_EQ(jump.distance, c.to);
            EXPECT_DOUBLE_EQ(jump.fromCamera, 5.0);
        }
    }
}

TEST(ObjectListTest, TheJumpLogKeepsTheLatest)
{
    ObjectList list;
    // Frame 0 is new; frames 1 to 257 each jump.
    for (uint64_t frame = 0; frame <= ObjectList::jumpLogLimit + 1; ++frame) {
        std::vector<ResolvedModel> models = {modelAt(7, frame % 2 ? 100.0 : 0.0, 1.0)};
        drawFrame(list, models, frame);
    }
    ASSERT_EQ(list.jumpLog().size(), ObjectList::jumpLogLimit);
    EXPECT_EQ(list.jumpLog().front().frame, 2u); // the 257th jump dropped frame 1's
    EXPECT_EQ(list.jumpLog().back().frame, ObjectList::jumpLogLimit + 1);
    EXPECT_EQ(list.jumpLog().back().fromCamera, -1.0);
}

} // namespace
} // namespace qv
