#include "render/capture/camera_fit.h"

#include "render/capture/capture_records.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace qv {
namespace {

constexpr int16_t turnA = 4096, turnB = 2048, turnC = 1024;

CaptureTransform transformWith(int16_t diagonal, uint16_t h = 200, uint8_t state = 0)
{
    CaptureTransform t;
    t.rotation[0] = t.rotation[4] = t.rotation[8] = diagonal;
    t.h = h;
    t.state = state;
    t.ofx = 160 << 16;
    t.ofy = 120 << 16;
    return t;
}

void giveTitlePose(CaptureTransform& t, const std::array<float, 9>& rotation, std::array<float, 3> position, bool mark)
{
    std::copy(rotation.begin(), rotation.end(), t.titleRotation);
    t.hasTitleRotation = 1;
    std::copy(position.begin(), position.end(), t.titlePosition);
    t.hasTitlePosition = 1;
    t.titleUsable = mark ? 1 : 0;
}

// A frame of the transforms with `uses[i]` vertex records drawn through transform i.
CaptureFrame frameOf(std::vector<CaptureTransform> transforms, std::vector<uint32_t> uses)
{
    CaptureFrame f;
    f.transforms = std::move(transforms);
    for (uint32_t i = 0; i < uses.size(); ++i)
        for (uint32_t n = 0; n < uses[i]; ++n) {
            CaptureVertex v;
            v.transform = i;
            f.vertices.push_back(v);
        }
    return f;
}

constexpr std::array<float, 9> identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
constexpr std::array<float, 9> halfTurn{0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f};
constexpr std::array<float, 9> quarterTurnZ{0, 1, 0, -1, 0, 0, 0, 0, 1};

TEST(CameraFitTest, PassCamerasByPlurality)
{
    struct Expected {
        float first;
        uint32_t votes, runnerUp, transforms, distinct, uses;
    };
    const struct {
        const char* name;
        CaptureFrame frame;
        std::vector<Expected> cameras;
    } cases[] = {
        {"two transforms, neither the title's camera",
         frameOf({transformWith(turnA), transformWith(turnA)}, {5, 5}),
         {}},
        {"two transforms, one exact and marked with a vertex drawn",
         [] {
             CaptureFrame f = frameOf({transformWith(turnA), transformWith(turnB)}, {5, 1});
             giveTitlePose(f.transforms[1], quarterTurnZ, {1, 2, 3}, true);
             return f;
         }(),
         {{0.0f, 1, 1, 2, 2, 6}}},
        {"a marked pass with no vertex drawn through it",
         [] {
             CaptureFrame f = frameOf({transformWith(turnA), transformWith(turnB, 300)}, {5, 0});
             giveTitlePose(f.transforms[1], quarterTurnZ, {1, 2, 3}, true);
             return f;
         }(),
         {}},
        {"a pass of two sharing a rotation beside a pass of one",
         frameOf({transformWith(turnA), transformWith(turnA), transformWith(turnA, 300)}, {4, 4, 1}),
         {}},
        {"A A B",
         frameOf({transformWith(turnA), transformWith(turnA), transformWith(turnB)}, {1, 1, 1}),
         {{1.0f, 2, 1, 3, 2, 3}}},
        {"A B C: the first in capture order",
         frameOf({transformWith(turnB), transformWith(turnA), transformWith(turnC)}, {1, 1, 1}),
         {{0.5f, 1, 1, 3, 3, 3}}},
        {"an agreeing title rotation beats more votes",
         [] {
             CaptureFrame f = frameOf({transformWith(turnA), transformWith(turnA), transformWith(turnB)}, {1, 1, 1});
             giveTitlePose(f.transforms[2], halfTurn, {0, 0, 0}, false);
             return f;
         }(),
         {{0.5f, 1, 2, 3, 2, 3}}},
        {"two passes apart only in shift, the one with more vertices first",
         frameOf({transformWith(turnA), transformWith(turnA), transformWith(turnA), transformWith(turnB, 200, 1),
                  transformWith(turnB, 200, 1), transformWith(turnB, 200, 1)},
                 {1, 1, 1, 2, 2, 2}),
         {{0.5f, 3, 0, 3, 1, 6}, {1.0f, 3, 0, 3, 1, 3}}},
        {"a pass with no vertex uses sorts last and is still fitted",
         frameOf({transformWith(turnB, 300), transformWith(turnB, 300), transformWith(turnB, 300), transformWith(turnA),
                  transformWith(turnA), transformWith(turnA)},
                 {0, 0, 0, 1, 0, 0}),
         {{1.0f, 3, 0, 3, 1, 1}, {0.5f, 3, 0, 3, 1, 0}}},
    };
    for (const auto& c : cases) {
        std::vector<PassCamera> cameras(1);
        const uint32_t count = CameraFit::passCameras(c.frame, cameras);
        ASSERT_EQ(count, c.cameras.size()) << c.name;
        ASSERT_EQ(cameras.size(), c.cameras.size()) << c.name;
        for (size_t i = 0; i < cameras.size(); ++i) {
            const PassCamera& got = cameras[i];
            const Expected& want = c.cameras[i];
            EXPECT_TRUE(got.valid) << c.name;
            EXPECT_STREQ(got.reason, "") << c.name;
            EXPECT_EQ(got.rotation[0], want.first) << c.name << " camera " << i;
            EXPECT_EQ(got.votes, want.votes) << c.name << " camera " << i;
            EXPECT_EQ(got.runnerUp, want.runnerUp) << c.name << " camera " << i;
            EXPECT_EQ(got.transforms, want.transforms) << c.name << " camera " << i;
            EXPECT_EQ(got.distinctRotations, want.distinct) << c.name << " camera " << i;
            EXPECT_EQ(got.vertexUses, want.uses) << c.name << " camera " << i;
        }
    }
}

TEST(CameraFitTest, AFailedPassSaysWhy)
{
    const CaptureFrame f = frameOf({transformWith(turnA), transformWith(turnA), transformWith(turnA, 300)}, {1, 1, 1});
    PassCamera camera;
    EXPECT_STREQ(camera.reason, "not attempted");
    EXPECT_FALSE(CameraFit::pluralityTransform(f, {200, 160 << 16, 120 << 16, 0}, 2, 2, camera));
    EXPECT_STREQ(camera.reason, "this pass has too few transforms to have a plurality");
    EXPECT_EQ(camera.transforms, 2u);
    EXPECT_EQ(camera.passCount, 2u);
}

TEST(CameraFitTest, TheMarkedTransformGivesItsExactRotationAndPose)
{
    CaptureFrame f = frameOf({transformWith(turnA), transformWith(turnA), transformWith(turnA)}, {1, 1, 1});
    f.transforms[1].rotationPc = 0x80010200;
    giveTitlePose(f.transforms[1], quarterTurnZ, {7, 8, 9}, true);
    std::vector<PassCamera> cameras;
    ASSERT_EQ(CameraFit::passCameras(f, cameras), 1u);
    const PassCamera& camera = cameras[0];
    EXPECT_EQ(camera.rotation[1], 1.0f);
    EXPECT_EQ(camera.rotation[3], -1.0f);
    EXPECT_EQ(camera.rotationPc, 0x80010200u);
    EXPECT_TRUE(camera.cameraMark);
    EXPECT_EQ(camera.determinant, 1.0f);
    EXPECT_EQ(camera.orthonormalityError, 0.0f);
    EXPECT_EQ(camera.votes, 3u);
}

TEST(CameraFitTest, MeasureOfARotation)
{
    PassCamera camera;
    const float stretched[9] = {2, 0, 0, 0, 1, 0, 0, 0.5f, 1};
    std::copy(std::begin(stretched), std::end(stretched), camera.rotation);
    camera.checkRotation();
    EXPECT_FLOAT_EQ(camera.orthonormalityError, 3.0f); // |c0 . c0 - 1|
    EXPECT_FLOAT_EQ(camera.determinant, 2.0f);
}

TEST(CameraFitTest, TitlePositionOnlyWhenItsRotationAgrees)
{
    const struct {
        const char* name;
        std::array<float, 9> titleRotation;
        bool positioned;
    } cases[] = {
        {"the same rotation", identity, true},
        {"within sin 15 degrees", {1, 0.25f, 0, 0, 1, 0, 0, 0, 1}, true},
        {"beyond it in one element", {1, 0.26f, 0, 0, 1, 0, 0, 0, 1}, false},
    };
    for (const auto& c : cases) {
        CaptureFrame f = frameOf({transformWith(turnA), transformWith(turnA), transformWith(turnA)}, {1, 1, 1});
        giveTitlePose(f.transforms[0], c.titleRotation, {10, 20, 30}, false);
        std::vector<PassCamera> cameras;
        ASSERT_EQ(CameraFit::passCameras(f, cameras), 1u) << c.name;
        CameraFit::takeTitlePositions(cameras);
        EXPECT_EQ(cameras[0].hasPosition, c.positioned) << c.name;
        if (c.positioned) {
            EXPECT_EQ(cameras[0].position[2], 30.0f) << c.name;
            EXPECT_EQ(firstPositionedCamera(cameras), &cameras[0]) << c.name;
        } else {
            EXPECT_EQ(firstPositionedCamera(cameras), nullptr) << c.name;
        }
    }
}

TEST(CameraFitTest, MedianAndTheFarEstimate)
{
    std::vector<uint16_t> depths{5, 9, 1, 7};
    EXPECT_EQ(CameraFit::medianOf(depths), 7);
    EXPECT_TRUE(depths.empty());
    std::vector<uint16_t> none;
    EXPECT_EQ(CameraFit::medianOf(none), 0);

    const struct {
        const char* name;
        uint32_t near, far;
        bool made;
    } cases[] = {
        {"20 near, 20 far: too few far", 20, 20, false},
        {"24 near, 24 far", 24, 24, true},
        {"23 usable in all", 0, 23, false},
    };
    for (const auto& c : cases) {
        CaptureFrame f;
        f.transforms.push_back(transformWith(turnA));
        for (uint32_t i = 0; i < c.near + c.far; ++i) {
            CaptureVertex v;
            const bool far = i >= c.near;
            v.z = int16_t(far ? 200 + i : 100);
            v.sz = uint16_t(far ? 200 : 100);
            f.vertices.push_back(v);
        }
        PassCamera camera;
        CameraFit::solve(f, camera);
        EXPECT_EQ(camera.estimate.made, c.made) << c.name;
        if (c.made) {
            EXPECT_EQ(camera.estimate.count, c.far) << c.name;
            EXPECT_EQ(camera.estimate.z, float(200 + c.near + c.far / 2)) << c.name;
        }
        EXPECT_FALSE(camera.hasPosition) << c.name;
    }
}

} // namespace
} // namespace qv
