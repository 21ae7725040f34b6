#include "render/capture/frame_pairing.h"

#include <cmath>

#include "pose_frames.h"
#include "render/capture/frame_pose.h"
#include "render/capture/projection_check.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

// One drawing of a block: the object points of `shape` through a transform at x, whose
// position is -x on the x axis.
struct Drawing {
    uint32_t shape;
    int32_t x;
};

// A frame of identity-rotation transforms, one a drawing, each of eight records.
CaptureFrame frameOf(std::initializer_list<Drawing> drawings)
{
    CaptureFrame f;
    for (const Drawing& drawing : drawings) {
        CaptureTransform t;
        t.rotation[0] = t.rotation[4] = t.rotation[8] = 4096;
        t.translation[0] = drawing.x;
        t.translation[2] = 1000;
        t.h = 200;
        const uint32_t transform = uint32_t(f.transforms.size());
        f.transforms.push_back(t);
        for (int16_t i = 0; i < 8; ++i) {
            CaptureVertex v;
            v.transform = transform;
            v.x = int16_t(i * 10);
            v.y = int16_t(drawing.shape);
            v.sz = 1000;
            f.vertices.push_back(v);
        }
    }
    return f;
}

TEST(FramePairingTest, PairsTheBlocksACameraMovingAheadSawTwice)
{
    const auto world = PoseScene::points(200);
    std::array<CaptureFrame, 4> frames;
    frames[1] = PoseScene::frame(world, {0, 0, 40});
    frames[2] = PoseScene::frame(world, {0, 0, 0});
    const FramePairing pairing = pairFrames(frames, 1, 1);
    ASSERT_TRUE(pairing.ok) << pairing.reason;
    EXPECT_EQ(pairing.reason, "");
    EXPECT_EQ(pairing.pairs.size(), 200u);
    EXPECT_EQ(pairing.blocks, 3u);
    EXPECT_EQ(pairing.pairedInstances, 3u);
    EXPECT_EQ(pairing.unmatchedInstances, 0);
    EXPECT_EQ(pairing.notResent, 0);
    EXPECT_EQ(pairing.records, 200u);
    EXPECT_EQ(pairing.covered, 200);
    EXPECT_EQ(pairing.nearPairs, 200u);
    EXPECT_EQ(pairing.framesApart, 1);
    for (const auto& pair : pairing.pairs) {
        ASSERT_EQ(pair.earlierIndex, pair.laterIndex);
        EXPECT_EQ(pair.laterPoint[2], pair.earlierPoint[2] - 40.0f);
    }
    ASSERT_TRUE(pairing.hasConsensus);
    EXPECT_EQ(pairing.consensus[0], 0.0f);
    EXPECT_EQ(pairing.consensus[1], 0.0f);
    EXPECT_EQ(pairing.consensus[2], 40.0f);
    EXPECT_EQ(pairing.consensusFollowers, 200u);
    EXPECT_EQ(pairing.heldStation, 0u);
    // The later frame's screen positions are its own points rounded: half a pixel at most
    // on each axis, so the floor lies below 0.71.
    EXPECT_GE(pairing.knowledgeCount, 8u);
    EXPECT_GT(pairing.knowledgeMedian, 0.0f);
    EXPECT_LT(pairing.knowledgeMedian, 0.71f);
    EXPECT_GT(pairing.pixelMotion, 1.0f);
    EXPECT_GT(pairing.sz3Paired, 0u);
    EXPECT_EQ(pairing.sz3Unpaired, 0u);
}

TEST(FramePairingTest, FramesThatCannotBePaired)
{
    const auto world = PoseScene::points(200);
    std::array<CaptureFrame, 4> frames;
    frames[0] = PoseScene::frame(PoseScene::points(7), {});
    frames[1] = PoseScene::frame(PoseScene::points(7), {0, 0, 10});
    frames[2] = PoseScene::frame(world, {});
    frames[2].transforms.resize(2);
    frames[3] = PoseScene::frame(PoseScene::points(8), {});
    const struct {
        int64_t depth;
        int32_t apart;
        const char* reason;
    } cases[] = {
        {2, 3, "no such frame pair"},
        {1, 0, "no such frame pair"},
        {-1, 1, "no such frame pair"},
        {1, -2, "no such frame pair"},
        {1, 1, "neither frame has a plurality rotation to work in"},
        {0, 1, "too few vertex blocks are re-sent between the two frames"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pairFrames(frames, c.depth, c.apart).reason, c.reason) << c.depth << " " << c.apart;

    frames[0] = PoseScene::frame(PoseScene::points(8), {0, 0, 10});
    EXPECT_TRUE(pairFrames(frames, 0, 3).ok) << "eight pairs are enough";
    frames[0].vertices.clear();
    EXPECT_EQ(pairFrames(frames, 0, 3).reason, "a frame has no records");
}

TEST(FramePairingTest, InstancesOfOneBlockPairByPosition)
{
    std::array<CaptureFrame, 4> frames;
    // Block 1 is drawn once now, twice before at 3 and 5 units from it: too alike. Block
    // 2 pairs, block 3 was not drawn before.
    frames[0] = frameOf({{1, 0}, {2, 50}, {3, 90}});
    frames[1] = frameOf({{1, 3}, {1, -5}, {2, 50}});
    FramePairing pairing = pairFrames(frames, 0, 1);
    EXPECT_EQ(pairing.blocks, 3u);
    EXPECT_EQ(pairing.unmatchedInstances, 1);
    EXPECT_EQ(pairing.notResent, 1);
    EXPECT_EQ(pairing.pairedInstances, 1u);
    EXPECT_EQ(pairing.covered, 8);
    EXPECT_TRUE(pairing.ok);

    // Two earlier drawings a squared unit away each: not too alike, and the first is taken.
    frames[1] = frameOf({{1, 1}, {1, -1}, {2, 50}});
    pairing = pairFrames(frames, 0, 1);
    EXPECT_EQ(pairing.unmatchedInstances, 0);
    EXPECT_EQ(pairing.pairedInstances, 2u);
    ASSERT_EQ(pairing.pairs.size(), 16u);
    EXPECT_EQ(pairing.pairs[0].earlierIndex, 0u);

    // A transform turned by one step of its fixed point is not the pose's: its block is left out.
    frames[0].transforms[1].rotation[1] = 1;
    pairing = pairFrames(frames, 0, 1);
    EXPECT_EQ(pairing.blocks, 2u);
    EXPECT_EQ(pairing.pairedInstances, 1u);
}

TEST(FramePairingTest, NearPairsLieFromSz3OneTo7999)
{
    std::array<CaptureFrame, 4> frames;
    frames[0] = frameOf({{1, 0}, {2, 50}, {3, 90}});
    frames[1] = frames[0];
    const uint16_t depths[8] = {0, 1, 7999, 8000, 65535, 4000, 0, 0};
    for (int i = 0; i < 8; ++i)
        frames[0].vertices[std::size_t(i)].sz = depths[i];
    const FramePairing pairing = pairFrames(frames, 0, 1);
    ASSERT_TRUE(pairing.ok);
    const bool near[8] = {false, true, true, false, false, true, false, false};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(pairing.pairs[std::size_t(i)].near, near[i]) << depths[i];
    EXPECT_EQ(pairing.nearPairs, 3u + 16u);
    EXPECT_EQ(pairing.heldStation, 24u);
    EXPECT_FALSE(pairing.hasConsensus) << "nothing moved";
}

// Pairs whose points moved by `offset`, each `count` units further out along x.
void addPairs(FramePairing& pairing, uint32_t count, CameraPoint offset, float x = 0)
{
    for (uint32_t i = 0; i < count; ++i) {
        FramePairing::Pair pair;
        pair.earlierPoint = {x + float(i), 0, 100};
        for (int a = 0; a < 3; ++a)
            pair.laterPoint[size_t(a)] = pair.earlierPoint[size_t(a)] + offset[size_t(a)];
        pairing.pairs.push_back(pair);
    }
}

TEST(FramePairingTest, TheConsensusNeedsEightFollowers)
{
    FramePairing seven;
    addPairs(seven, 7, {16, 0, 0});
    addPairs(seven, 3, {0, 0, 0});
    seven.findConsensus();
    EXPECT_FALSE(seven.hasConsensus);
    EXPECT_EQ(seven.heldStation, 3u);

    FramePairing eight;
    addPairs(eight, 8, {16, 0, -8});
    addPairs(eight, 4, {-80, 0, 0});
    eight.findConsensus();
    ASSERT_TRUE(eight.hasConsensus);
    EXPECT_EQ(eight.consensus[0], -16.0f);
    EXPECT_EQ(eight.consensus[2], 8.0f);
    EXPECT_EQ(eight.consensusFollowers, 8u);

    // Eight 19 units along: their bin says 16, which only the first pass's slack reaches;
    // the second pass, on their mean, has them exactly.
    FramePairing offCentre;
    addPairs(offCentre, 8, {19, 0, 0});
    offCentre.findConsensus();
    ASSERT_TRUE(offCentre.hasConsensus);
    EXPECT_EQ(offCentre.consensus[0], -19.0f);

    // Eight in the bin, but one strays past the second pass's tolerance.
    FramePairing strayed;
    addPairs(strayed, 7, {16, 0, 0});
    addPairs(strayed, 1, {19.9f, 3.9f, 3.9f});
    strayed.findConsensus();
    EXPECT_FALSE(strayed.hasConsensus);
}

TEST(FramePairingTest, DefaultDepthLeavesAnEarlierFrameWithRecords)
{
    const auto some = PoseScene::frame(PoseScene::points(4), {});
    const struct {
        std::array<bool, 4> filled;
        uint64_t depth;
    } cases[] = {
        {{true, true, false, false}, 0},  {{false, true, false, true}, 1},  {{false, true, false, false}, 1},
        {{false, false, true, false}, 2}, {{false, false, false, true}, 1}, {{false, false, false, false}, 1},
    };
    for (const auto& c : cases) {
        std::array<CaptureFrame, 4> frames;
        for (std::size_t d = 0; d < 4; ++d) {
            if (c.filled[d])
                frames[d] = some;
        }
        EXPECT_EQ(defaultPairDepth(frames), c.depth);
    }
}

// A later frame whose pose projects the point (0, 0, 1000) to the screen's middle, and a
// pairing of its records with that point.
struct ProjectionScene {
    explicit ProjectionScene(uint32_t count)
    {
        frames[0] = frameOf({{1, 0}, {2, 0}, {3, 0}});
        frames[0].vertices.resize(count, frames[0].vertices[0]);
        for (CaptureTransform& t : frames[0].transforms) {
            t.ofx = 160 << 16;
            t.ofy = 120 << 16;
        }
        for (uint32_t i = 0; i < count; ++i) {
            frames[0].vertices[i].sx = 160;
            frames[0].vertices[i].sy = 120;
            FramePairing::Pair pair;
            pair.laterIndex = i;
            pair.earlierPoint = pair.laterPoint = {0, 0, 1000};
            pair.near = true;
            pairing.pairs.push_back(pair);
        }
        pairing.nearPairs = count;
        pairing.ok = true;
    }

    ProjectionCheck check(const float* d = zero) const { return checkProjection(frames, 0, pairing, d, identity); }

    static constexpr float zero[3] = {};
    static constexpr float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::array<CaptureFrame, 4> frames;
    FramePairing pairing;
};

TEST(ProjectionCheckTest, ErrorsAreRankedAtTheirQuantiles)
{
    ProjectionScene scene(10);
    for (int16_t i = 0; i < 10; ++i)
        scene.frames[0].vertices[std::size_t(i)].sx = int16_t(160 + i + 1);
    const ProjectionCheck check = scene.check();
    ASSERT_TRUE(check.ok) << check.reason;
    EXPECT_EQ(check.pairs, 10u);
    EXPECT_EQ(check.scored, 10u);
    EXPECT_EQ(check.median, 5.0f);
    EXPECT_EQ(check.p90, 9.0f);
    EXPECT_EQ(check.p99, 9.0f);
    EXPECT_EQ(check.worst, 10.0f);
    EXPECT_FLOAT_EQ(check.biasX, -5.5f);
    EXPECT_EQ(check.biasY, 0.0f);
    EXPECT_EQ(check.staticCount, 0u) << "no consensus";
    EXPECT_EQ(check.nearCount, 0u) << "ten near errors are too few";
    EXPECT_EQ(check.nearPairs, 10u);
    EXPECT_EQ(check.sz3Limit, 8000u);
}

TEST(ProjectionCheckTest, PairsBehindTheCameraOrAtTheClampAreNotScored)
{
    ProjectionScene scene(20);
    // Moved by 999, the first pair's point lies at z = 1 exactly: behind, neither scored
    // nor dropped. The others lie at z = 1000.
    const float d[3] = {0, 0, 999};
    for (std::size_t i = 1; i < 20; ++i)
        scene.pairing.pairs[i].earlierPoint[2] = 1999;
    scene.frames[0].vertices[1].sx = -1024;
    scene.frames[0].vertices[2].sx = -1023;
    scene.pairing.pairs[3].earlierPoint[0] = 6000; // projected past the clamp
    const ProjectionCheck check = scene.check(d);
    ASSERT_TRUE(check.ok) << check.reason;
    EXPECT_EQ(check.scored, 1u + 16u);
    EXPECT_EQ(check.dropped, 2u);
    EXPECT_EQ(check.worst, 1183.0f);
    EXPECT_EQ(check.nearCount, 17u);
    EXPECT_EQ(check.nearMedian, 0.0f);
}

TEST(ProjectionCheckTest, StaticPairsFollowTheConsensus)
{
    ProjectionScene scene(16);
    scene.pairing.hasConsensus = true;
    scene.pairing.consensus[0] = 30;
    for (std::size_t i = 0; i < 9; ++i)
        scene.pairing.pairs[i].earlierPoint[0] = 30;
    const ProjectionCheck check = scene.check();
    EXPECT_EQ(check.staticCount, 9u);
    EXPECT_EQ(check.staticMedian, 6.0f);
    EXPECT_EQ(check.nearCount, 16u);
    EXPECT_EQ(check.nearMedian, 6.0f) << "index 7 of seven 0s and nine 6s";
    EXPECT_EQ(check.nearP90, 6.0f);
}

TEST(ProjectionCheckTest, ReasonsWhenNothingCanBeScored)
{
    ProjectionScene scene(7);
    EXPECT_EQ(scene.check().reason, "too few pairs are in front of the camera");
    EXPECT_EQ(scene.check().scored, 7u);
    EXPECT_EQ(scene.check().median, 0.0f);
    EXPECT_EQ(checkProjection(scene.frames, 4, scene.pairing, ProjectionScene::zero, ProjectionScene::identity).reason,
              "no such frame");
    scene.frames[0].transforms.resize(2);
    EXPECT_EQ(scene.check().reason, "no pass to project through");
    scene.pairing.ok = false;
    scene.pairing.reason = "a frame has no records";
    EXPECT_EQ(scene.check().reason, "a frame has no records");
    EXPECT_EQ(scene.check().pairs, 0u);
}

} // namespace
} // namespace qv::test
