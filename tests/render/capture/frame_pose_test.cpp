#include "render/capture/frame_pose.h"

#include <cmath>

#include "pose_frames.h"
#include "render/capture/camera_fit.h"
#include "render/capture/pack_cell.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

CaptureTransform transformWith(int16_t a, int16_t b = 0)
{
    CaptureTransform t;
    t.rotation[0] = t.rotation[4] = t.rotation[8] = a;
    t.rotation[1] = b;
    t.h = 200;
    return t;
}

void giveTitleCamera(CaptureTransform& t, const float* rotation, std::array<float, 3> position)
{
    std::copy(rotation, rotation + 9, t.titleRotation);
    t.hasTitleRotation = 1;
    std::copy(position.begin(), position.end(), t.titlePosition);
    t.hasTitlePosition = 1;
    t.titleUsable = 1;
}

const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

TEST(FramePoseTest, CameraRelativePointsLeaveOutMissingTransformsAndFarPoints)
{
    CaptureFrame f;
    CaptureTransform t = transformWith(4096);
    t.translation[2] = 500;
    f.transforms.push_back(t);
    t.translation[0] = 10000000;
    f.transforms.push_back(t);
    t.translation[0] = 9999999;
    f.transforms.push_back(t);
    const struct {
        uint32_t transform;
        bool kept;
        CameraPoint point;
    } cases[] = {
        {0, true, {1, 2, 503}},
        {1, false, {}},
        {2, true, {9999999, 2, 503}},
        {3, false, {}},
    };
    for (const auto& c : cases) {
        CaptureVertex v;
        v.x = c.transform == 0 ? 1 : 0;
        v.y = 2;
        v.z = 3;
        v.transform = c.transform;
        CameraPoint p{};
        EXPECT_EQ(f.cameraPoint(v, p), c.kept) << c.transform;
        if (c.kept) {
            EXPECT_EQ(p, c.point) << c.transform;
        }
    }

    f.vertices.resize(4);
    for (uint32_t i = 0; i < 4; ++i) {
        f.vertices[i].transform = i;
        f.vertices[i].sz = uint16_t(10 + i);
    }
    std::vector<CameraPoint> points;
    std::vector<uint16_t> depths;
    f.cameraPoints(points, depths);
    EXPECT_EQ(depths, (std::vector<uint16_t>{10, 12}));
    EXPECT_EQ(points.size(), 2u);
}

TEST(FramePoseTest, PluralityOfThePassRotation)
{
    const int16_t a = 4096, b = 2048, c = 1024;
    const float bScaled[9] = {0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f};
    const struct {
        const char* name;
        std::vector<CaptureTransform> transforms;
        bool valid;
        const char* reason;
        float first;
        uint32_t support, runnerUp, distinct;
    } cases[] = {
        {"two transforms",
         {transformWith(a), transformWith(a)},
         false,
         "fewer than three transforms in the frame",
         0,
         0,
         0,
         0},
        {"three passes of one",
         [] {
             std::vector<CaptureTransform> t{transformWith(a), transformWith(a), transformWith(a)};
             t[1].h = 201;
             t[2].state = 1; // the shift makes a pass of its own
             return t;
         }(),
         false, "this pass has too few transforms to have a plurality", 0, 0, 0, 0},
        {"A A B",
         {transformWith(a), transformWith(b), transformWith(b), transformWith(a), transformWith(a)},
         true,
         "",
         1.0f,
         3,
         2,
         2},
        {"A B C", {transformWith(a), transformWith(b), transformWith(c)}, true, "", 1.0f, 1, 1, 3},
        {"a title copy that agrees beats more votes",
         [&] {
             std::vector<CaptureTransform> t{transformWith(a), transformWith(a), transformWith(b)};
             std::copy(bScaled, bScaled + 9, t[2].titleRotation);
             t[2].hasTitleRotation = 1;
             return t;
         }(),
         true, "", 0.5f, 1, 2, 2},
    };
    for (const auto& k : cases) {
        CaptureFrame f;
        f.transforms = k.transforms;
        for (uint32_t i = 0; i < f.transforms.size(); ++i) {
            CaptureVertex v;
            v.transform = i;
            f.vertices.push_back(v);
        }
        FramePose pose;
        EXPECT_EQ(f.estimatePose(pose), k.valid) << k.name;
        EXPECT_EQ(pose.reason, k.reason) << k.name;
        if (!k.valid)
            continue;
        EXPECT_EQ(pose.rotation[0], k.first) << k.name;
        EXPECT_EQ(pose.support, k.support) << k.name;
        EXPECT_EQ(pose.runnerUp, k.runnerUp) << k.name;
        EXPECT_EQ(pose.distinctRotations, k.distinct) << k.name;
        EXPECT_EQ(pose.passTransforms, f.transforms.size()) << k.name;
    }

    // Two transforms, one of them carrying the title's usable camera: the title's rotation.
    CaptureFrame f;
    f.transforms = {transformWith(a), transformWith(b)};
    const float turned[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    giveTitleCamera(f.transforms[1], turned, {1, 2, 3});
    f.vertices.resize(2);
    f.vertices[1].transform = 1;
    FramePose pose;
    ASSERT_TRUE(f.estimatePose(pose)) << pose.reason;
    EXPECT_EQ(pose.rotation[1], 1.0f);
    EXPECT_EQ(pose.determinant, 1.0f);
    EXPECT_EQ(pose.orthogonalityError, 0.0f);
    const TitleCamera title = f.titleCamera();
    EXPECT_TRUE(title.hasRotation && title.hasPosition);
    EXPECT_EQ(title.position[2], 3.0f);
}

TEST(FramePoseTest, DisplacementFromTheGeometry)
{
    const auto world = PoseScene::points(300);
    const struct {
        std::array<int32_t, 3> move;
        bool found;
    } cases[] = {{{3, -2, 5}, true}, {{-120, 40, 250}, true}, {{0, 0, 0}, true}};
    for (const auto& c : cases) {
        const CaptureFrame earlier = PoseScene::frame(world, {10, 20, -30});
        const CaptureFrame later = PoseScene::frame(world, {10 + c.move[0], 20 + c.move[1], -30 + c.move[2]});
        FramePose pose;
        later.displacementSince(earlier, pose);
        EXPECT_EQ(pose.hasDisplacement, c.found) << pose.reason;
        EXPECT_GE(pose.farCount, 150u);
        if (c.move == std::array<int32_t, 3>{}) {
            // Every far vertex holds still.
            EXPECT_EQ(pose.heldStill, pose.farCount);
            continue;
        }
        for (int a = 0; a < 3; ++a)
            EXPECT_EQ(pose.displacement[a], float(c.move[a])) << a;
        EXPECT_GT(pose.followers, 100u);
        EXPECT_FLOAT_EQ(pose.distance,
                        std::sqrt(float(c.move[0] * c.move[0] + c.move[1] * c.move[1] + c.move[2] * c.move[2])));
    }

    // Too few vertices, and no pair within reach.
    FramePose pose;
    PoseScene::frame(PoseScene::points(23), {}).displacementSince(PoseScene::frame(world, {}), pose);
    EXPECT_EQ(pose.reason, "too few vertices to match between frames");
    PoseScene::frame(world, {5000, 0, 0}).displacementSince(PoseScene::frame(world, {}), pose);
    EXPECT_EQ(pose.reason, "no two vertices near enough to pair");
}

TEST(FramePoseTest, PoseAtDepthFromGeometryAndFromTheTitle)
{
    const auto world = PoseScene::points(200);
    std::array<CaptureFrame, 4> frames;
    frames[1] = PoseScene::frame(world, {0, 0, 40});
    frames[2] = PoseScene::frame(PoseScene::points(23), {});
    frames[3] = PoseScene::frame(world, {0, 0, 0});

    EXPECT_EQ(poseAtDepth(frames, 4, true).reason, "no such depth");
    FramePose pose = poseAtDepth(frames, 1, true);
    ASSERT_TRUE(pose.valid);
    EXPECT_FALSE(pose.fromTitle);
    EXPECT_EQ(pose.framesBack, 2u); // depth 2 has 23 records
    EXPECT_EQ(pose.displacement[2], 40.0f);
    EXPECT_TRUE(pose.hasFarMedian);
    pose = poseAtDepth(frames, 3, true);
    EXPECT_EQ(pose.reason, "no earlier frame in the capture has records to compare against");

    // The title's own camera: its positions difference, the geometry audits.
    for (uint32_t d : {1u, 3u})
        giveTitleCamera(frames[d].transforms[0], identity, {100, 50, d == 1 ? 40.0f : 0.0f});
    pose = poseAtDepth(frames, 1, true);
    ASSERT_TRUE(pose.valid && pose.fromTitle && pose.audited);
    EXPECT_TRUE(pose.hasWorldPosition);
    EXPECT_EQ(pose.framesBack, 2u);
    EXPECT_EQ(pose.displacement[2], 40.0f);
    EXPECT_TRUE(pose.hasGeometryShift);
    EXPECT_EQ(pose.auditPosition, 0.0f);
    EXPECT_EQ(pose.auditRotation, 0.0f);
    EXPECT_EQ(pose.auditReach, 0.0f);

    pose = poseAtDepth(frames, 1, false);
    EXPECT_FALSE(pose.hasGeometryShift);
    EXPECT_EQ(pose.auditPosition, -1.0f);
    EXPECT_EQ(pose.framesBack, 2u);

    frames[3].transforms[0].hasTitlePosition = 0;
    pose = poseAtDepth(frames, 1, true);
    EXPECT_EQ(pose.reason, "the earlier frame this one reaches back to carries no camera position");
}

TEST(FramePoseTest, AnglesBetweenRotations)
{
    const float quarter[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    const float half[9] = {-1, 0, 0, 0, -1, 0, 0, 0, 1};
    EXPECT_FLOAT_EQ(rotationAngle(identity, identity), 0.0f);
    EXPECT_FLOAT_EQ(rotationAngle(identity, quarter), 90.0f);
    EXPECT_FLOAT_EQ(rotationAngle(identity, half), 180.0f);
}

TEST(FramePoseTest, PackedCellsRoundHalvesToEvenAndSignExtend)
{
    EXPECT_EQ(unpackCell(packCell(2.5f, -3.5f, -0.4f)), (std::array<int32_t, 3>{2, -4, 0}));
    EXPECT_EQ(unpackCell(packCell(-1048576.0f, 1048575.0f, 400.0f)), (std::array<int32_t, 3>{-1048576, 1048575, 400}));
}

TEST(FramePoseTest, ThePoseReport)
{
    FramePose none;
    none.reason = "no such depth";
    EXPECT_EQ(describePose(none), "orientation unavailable (no such depth)");

    FramePose pose;
    pose.valid = true;
    std::copy(identity, identity + 9, pose.rotation);
    pose.determinant = 1;
    pose.h = 200;
    pose.offsetX = 160 << 16;
    pose.support = 3;
    pose.passTransforms = 4;
    pose.distinctRotations = 2;
    pose.runnerUp = 1;
    pose.hasDisplacement = true;
    pose.displacement[2] = 40;
    pose.distance = 40;
    pose.framesBack = 1;
    pose.followers = 90;
    pose.farCount = 100;
    pose.heldStill = 2;
    EXPECT_EQ(describePose(pose), R"(estimated from the geometry the GTE transformed
  R [1.0000 0.0000 0.0000 | 0.0000 1.0000 0.0000 | 0.0000 0.0000 1.0000]
  raw max|RtR-I| 0.00e+00  det 1.000000  H 200 offset 10485760,0
  support: 3 of 4 transforms share that rotation (2 distinct, runner-up 1)
  moved [0.00 0.00 40.00] (40.00 units) since 1 capture frame back - 90 of 100 far vertices follow it, 2 held still with the camera)");

    pose.fromTitle = true;
    pose.audited = true;
    pose.hasWorldPosition = true;
    pose.worldPosition[0] = 5;
    pose.framesBack = 2;
    pose.auditRotation = 0.5f;
    pose.auditReach = 1.25f;
    pose.auditPosition = 0.75f;
    EXPECT_EQ(describePose(pose), R"(read from the game's own state (the title knows where it is kept)
  R [1.0000 0.0000 0.0000 | 0.0000 1.0000 0.0000 | 0.0000 0.0000 1.0000]
  raw max|RtR-I| 0.00e+00  det 1.000000  H 200 offset 10485760,0
  at [5.00 0.00 0.00] in world coordinates
  audit: 3 of 4 transforms share that rotation (2 distinct, runner-up 1)
  moved [0.00 0.00 40.00] (40.00 units) since 2 capture frames back - 90 of 100 far vertices follow it, 2 held still with the camera
  audit: the title's own copy of the rotation is 0.500 degrees from the one that ran (1.250 against the frame reached back to)
  audit: its position disagrees with the geometry by 0.75 units, which 90 of 100 far vertices are behind)");
}

} // namespace
} // namespace qv::test
