#include "render/model_pass/model_studio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace qv {
namespace {

constexpr double kStudioPi = std::numbers::pi;

void expectStudioRow(const Float4& row, const Float4& want)
{
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(row[k], want[k], 1e-5) << "component " << k;
}

TEST(ModelStudioTest, TheNeutralStudio)
{
    const ModelStudio& studio = defaultStudio();
    EXPECT_EQ(&studio, &defaultStudio());
    EXPECT_EQ(studio.name, "neutral");
    ASSERT_EQ(studio.boxes.size(), 4u);
    struct Want {
        const char* name;
        float yaw, pitch, width, height, intensity;
        bool key;
    };
    const Want want[] = {{"key", 40, 50, 30, 20, 17, true},
                         {"fill", -70, 25, 40, 30, 1.2f, false},
                         {"rim", 175, 18, 90, 6, 5, false},
                         {"ceiling", 0, 85, 60, 60, 1.5f, false}};
    for (size_t i = 0; i < 4; ++i) {
        const ModelStudio::Box& box = studio.boxes[i];
        EXPECT_EQ(box.name, want[i].name);
        EXPECT_EQ(box.yaw, want[i].yaw);
        EXPECT_EQ(box.pitch, want[i].pitch);
        EXPECT_EQ(box.width, want[i].width);
        EXPECT_EQ(box.height, want[i].height);
        EXPECT_EQ(box.intensity, want[i].intensity);
        EXPECT_EQ(box.key, want[i].key);
        EXPECT_EQ(box.roll, 0.0f);
        EXPECT_EQ(box.colour, (std::array<float, 3>{1, 1, 1}));
    }
    EXPECT_EQ(studio.keyBox(), &studio.boxes[0]);
    EXPECT_EQ(studio.floorValue, 0.35f);
    EXPECT_TRUE(studio.firstFlag && studio.secondFlag);
}

TEST(ModelStudioTest, BoxDirectionAndSolidAngle)
{
    ModelStudio::Box box;
    box.yaw = 90.0f;
    box.pitch = 0.0f;
    const std::array<double, 3> side = box.direction();
    EXPECT_NEAR(side[0], 1.0, 1e-12);
    EXPECT_NEAR(side[1], 0.0, 1e-12);
    EXPECT_NEAR(side[2], 0.0, 1e-12);
    box.pitch = 30.0f; // above the model: world y points down
    EXPECT_NEAR(box.direction()[1], -0.5, 1e-12);

    // A 90 x 90 degree box covers a sixth of the sphere.
    box.width = 90.0f;
    box.height = 90.0f;
    EXPECT_NEAR(box.solidAngle(), 4.0 * kStudioPi / 6.0, 1e-12);
    // Boxes wider than 170 degrees are taken as 170.
    box.width = 170.0f;
    const double widest = box.solidAngle();
    EXPECT_NEAR(box.halfWidthTan(), std::tan(85.0 * kStudioPi / 180.0), 1e-9);
    for (float wider : {171.0f, 200.0f, 360.0f}) {
        box.width = wider;
        EXPECT_EQ(box.solidAngle(), widest) << wider;
        EXPECT_EQ(box.halfWidthTan(), std::tan(85.0 * kStudioPi / 180.0)) << wider;
    }
}

// One box straight above: its four rows, with and without roll, and the floor's light.
TEST(ModelStudioTest, BlockRowsAndTheFloorLight)
{
    struct Case {
        float roll;
        Float4 right;
        Float4 up;
    };
    const Case cases[] = {{0.0f, {1, 0, 0, 1}, {0, 0, 1, 1}}, {90.0f, {0, 0, 1, 1}, {-1, 0, 0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roll);
        ModelStudio studio;
        studio.wallSide = {0.1f, 0.2f, 0.3f};
        studio.wallDepth = {0.3f, 0.2f, 0.1f};
        studio.floor = {0.5f, 0.5f, 0.5f};
        studio.addBox("top", 0.0f, 90.0f, 90.0f, 90.0f, 3.0f, false);
        studio.boxes[0].colour = {1.0f, 0.5f, 0.0f};
        studio.boxes[0].roll = c.roll;
        ModelStudioBlock block;
        block.msBox[5] = {9, 9, 9, 9};
        studioConstants(studio, block);
        expectStudioRow(block.msHead, {1, -1, 0, 0});
        expectStudioRow(block.msWallH, {0.1f, 0.2f, 0.3f, 0});
        expectStudioRow(block.msWallZ, {0.3f, 0.2f, 0.1f, 0});
        expectStudioRow(block.msBox[0], {0, -1, 0, 3});
        expectStudioRow(block.msBox[1], c.right);
        expectStudioRow(block.msBox[2], c.up);
        expectStudioRow(block.msBox[3], {1, 0.5f, 0, 0});
        expectStudioRow(block.msBox[5], {0, 0, 0, 0});
        // Walls: (0.4 pi / 2) a channel; the box: 2 pi / 3 sr x 3 x colour; times 0.5 / pi.
        expectStudioRow(block.msFloorL, {1.1f, 0.6f, 0.1f, 0});
    }
}

// Only 16 boxes reach the block, and the key is looked for among them.
TEST(ModelStudioTest, AtMostSixteenBoxes)
{
    struct Case {
        int keyAt;
        float wantKey;
    };
    for (const Case c : {Case{3, 3.0f}, Case{15, 15.0f}, Case{16, -1.0f}, Case{19, -1.0f}}) {
        ModelStudio studio;
        for (int i = 0; i < 20; ++i)
            studio.addBox("box" + std::to_string(i), float(i * 10), 30.0f, 20.0f, 20.0f, 1.0f, i == c.keyAt);
        ModelStudioBlock block;
        studioConstants(studio, block);
        EXPECT_EQ(block.msHead[0], 16.0f);
        EXPECT_EQ(block.msHead[1], c.wantKey) << c.keyAt;
        EXPECT_EQ(studio.keyBox() != nullptr, c.wantKey >= 0.0f) << c.keyAt;
        EXPECT_EQ(block.msBox[63][0], 1.0f) << "the sixteenth box's colour row";
    }
}

TEST(ModelStudioTest, BoxAxesFollowYawPitchAndRoll)
{
    struct Case {
        float yaw, pitch, roll, spread;
        std::array<double, 3> forward, right, up;
        double tangent;
    };
    const double h = std::sqrt(0.5);
    const Case cases[] = {
        {0, 0, 0, 90, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 1.0},
        {90, 0, 0, 60, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, std::tan(kStudioPi / 6)},
        {0, 45, 0, 90, {0, -h, h}, {1, 0, 0}, {0, h, h}, 1.0},
        {0, 0, 90, 90, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, 1.0},
        // Spreads past 170 degrees are held at 170.
        {0, 0, 0, 200, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, std::tan(85 * kStudioPi / 180)},
    };
    for (const Case& c : cases) {
        ModelStudio::Box box;
        box.yaw = c.yaw;
        box.pitch = c.pitch;
        box.roll = c.roll;
        box.width = c.spread;
        box.height = c.spread;
        std::array<double, 3> forward{}, right{}, up{};
        double tx = 0.0, ty = 0.0;
        studioBoxAxes(box, forward, right, up, tx, ty);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(forward[k], c.forward[k], 1e-9) << c.yaw << " " << c.pitch << " " << c.roll;
            EXPECT_NEAR(right[k], c.right[k], 1e-9) << c.yaw << " " << c.pitch << " " << c.roll;
            EXPECT_NEAR(up[k], c.up[k], 1e-9) << c.yaw << " " << c.pitch << " " << c.roll;
        }
        EXPECT_NEAR(tx, c.tangent, 1e-9);
        EXPECT_NEAR(ty, c.tangent, 1e-9);
    }
}

} // namespace
} // namespace qv
