// The demo's race as the scene capture sees its GTE work: the car lit by the GTE's colour
// operations in its own three shades, the course faded toward the sky with its distance, and
// in the far view the car drawn from its farther record with the places of its paint.
#include "core/demo_sun.h"
#include "core/demo_title.h"
#include "render/capture/scene_capture.h"
#include "render/frame/demo_race.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace qv {
namespace {

uint32_t colourOf(const DrawCmd& command)
{
    const DrawVertex& v = command.vertices[0];
    return uint32_t(v.r) | uint32_t(v.g) << 8 | uint32_t(v.b) << 16;
}

// The car's untextured faces are red, the course's grey or faded toward the sky's blue.
bool isCarFace(const DrawCmd& command)
{
    const DrawVertex& v = command.vertices[0];
    return command.kind == DrawCmd::quad && command.depth == 0 && v.r > 2 * v.g;
}

// The start gantry's timing board, in its own shades as the program paints them near the
// eye (the gantry's posts and beam are the course's greys).
bool isBoardFace(const DrawCmd& command)
{
    const uint32_t c = colourOf(command);
    return command.kind == DrawCmd::quad && command.depth == 0 && (c == 0xC08000 || c == 0x906000 || c == 0xE0A000);
}

// The race with the demo's title module asked about its objects.
class DemoSceneLightTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        race.capture->title = &title;
        std::string reason;
        ASSERT_TRUE(race.boot(reason)) << reason;
    }

    DemoTitle title;
    test::DemoRace race;
};

TEST_F(DemoSceneLightTest, TheCarIsLitInItsOwnShadesAndTheCourseFadesWithItsDistance)
{
    std::set<uint32_t> carShades;
    uint32_t nearGround = 0, fadedGround = 0;
    // Steered left at speed, so that a side of the car shows.
    for (int frame = 0; frame < 40; ++frame) {
        ASSERT_TRUE(race.run(1 << 14 | 1 << 7));
        const CaptureFrame& kept = race.capture->frames[1];
        uint32_t lit = 0;
        for (const CaptureTransform& t : kept.transforms) {
            if (!t.lighting.set)
                continue;
            ++lit;
            EXPECT_EQ(t.lighting.command[0], 0x1B) << "NCCS";
            EXPECT_GE(t.object, 0) << "the car's own transform";
            EXPECT_EQ(t.lighting.back[0], 5120);
        }
        EXPECT_EQ(lit, 1u) << "frame " << frame;
        for (const DrawCmd& command : race.console.sys.gpu.publishedDraws) {
            if (isCarFace(command)) {
                carShades.insert(colourOf(command));
                continue;
            }
            if (command.kind != DrawCmd::quad || command.depth != 0 || isBoardFace(command))
                continue;
            const uint32_t c = colourOf(command);
            if (c == 0x505050 || c == 0x606060 || c == 0xE0E0E0) {
                ++nearGround;
            } else {
                ++fadedGround;
                const DrawVertex& v = command.vertices[0];
                EXPECT_TRUE(v.b >= v.r && v.r >= v.g) << std::hex << c << ": toward the sky's 0x200C10";
            }
        }
    }
    // The colours the car always had: the ends, the sides and the top.
    EXPECT_EQ(carShades, (std::set<uint32_t>{0x2020E0, 0x1010A0, 0x4040FF}));
    EXPECT_GT(nearGround, 0u) << "the course near the car as it was";
    EXPECT_GT(fadedGround, 0u) << "and faded farther off";
}

TEST_F(DemoSceneLightTest, TheFarViewDrawsTheCarFromItsFartherRecord)
{
    ASSERT_TRUE(race.run(0));
    ASSERT_TRUE(race.run(1 << 12)) << "triangle: the far view";
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(race.run(0));
        const CaptureFrame& kept = race.capture->frames[1];
        ASSERT_EQ(kept.objects.size(), 2u) << "the car and the start gantry, frame " << frame;
        const auto found = std::find_if(kept.objects.begin(), kept.objects.end(),
                                        [](const TitleObject& object) { return object.id == 0; });
        ASSERT_NE(found, kept.objects.end()) << "the car, object 0";
        const TitleObject& car = *found;
        EXPECT_EQ(car.fromFartherRecord, 1);
        ASSERT_EQ(car.fartherFaces.size(), 5u);
        for (const TextureSample& place : car.fartherFaces) {
            EXPECT_EQ(place.page, 768u);
            EXPECT_EQ(place.depth, 15);
            EXPECT_EQ(place.box[1], 32);
            EXPECT_EQ(place.box[3], 35);
        }
        uint32_t painted = 0, flatRed = 0;
        for (const DrawCmd& command : race.console.sys.gpu.publishedDraws) {
            if (command.depth == 3 && command.pageX == 768 && command.vertices[0].v >= 32 &&
                command.vertices[0].v <= 35 && !isDemoSunDraw(command))
                ++painted;
            flatRed += isCarFace(command) ? 1 : 0;
        }
        EXPECT_EQ(painted, 2u) << "its top and its back, from the paint";
        EXPECT_EQ(flatRed, 0u) << "the nearer record's faces are not drawn";
        for (const CaptureTransform& t : kept.transforms)
            EXPECT_FALSE(t.lighting.set) << "the farther record is not lit";
    }
    // The paint in video memory: the top's colour, then the ends', then the sides'.
    const uint16_t* vram = race.console.sys.gpu.vram.data();
    EXPECT_EQ(vram[32 * 1024 + 768], uint16_t(31 | 8 << 5 | 8 << 10));
    EXPECT_EQ(vram[35 * 1024 + 772], uint16_t(28 | 4 << 5 | 4 << 10));
    EXPECT_EQ(vram[33 * 1024 + 779], uint16_t(20 | 2 << 5 | 2 << 10));
}

} // namespace
} // namespace qv
