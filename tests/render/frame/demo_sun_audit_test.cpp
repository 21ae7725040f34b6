// The sun the demo's race paints, through the frame builder as the program builds its
// frames: classed by the demo's title module as the sun's body, measured through the lens it
// was projected with, turned into the world's direction and audited against the demo's sky
// record, which says where the race paints it; the law of its sun built from the title's record.
#include "core/demo_sun.h"
#include "core/demo_title.h"
#include "render/frame/console_frame_builder.h"
#include "render/frame/demo_race.h"
#include "render/frame/recording_backend.h"
#include "render/frame/scene_resolve.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace qv {
namespace {

constexpr uint16_t crossHeld = 1 << 14;

TEST(DemoSunAuditTest, TheRacesSunBecomesTheFramesSunAndItsAuditFindsItWhereTheRecordSaysItIs)
{
    DemoTitle title;
    test::DemoRace race;
    race.capture->title = &title;
    std::string reason;
    ASSERT_TRUE(race.boot(reason)) << reason;

    RendererOptions options;
    options.sunMode = SunMode::advanced;
    options.skyMode = SkyMode::modern;
    options.engineSky = true;
    auto scene = std::make_unique<SceneResolve>();
    scene->options = &options;
    scene->title = &title;
    scene->caps.engineSky = 1; // a backend that draws the engine's sky
    test::RecordingBackend backend;
    ConsoleFrameBuilder builder;

    const float a = demoSunAzimuth / 57.2957795f, e = demoSunElevation / 57.2957795f;
    const float recordSun[3] = {std::sin(a) * std::cos(e), -std::sin(e), std::cos(a) * std::cos(e)};
    uint32_t framesWithSun = 0, framesWithoutSun = 0;
    for (uint64_t frame = 1; frame <= 240; ++frame) {
        ASSERT_TRUE(race.run(crossHeld));
        uint32_t sunDraws = 0;
        for (const DrawCmd& command : race.console.sys.gpu.publishedDraws)
            sunDraws += isDemoSunDraw(command) ? 1 : 0;
        backend.forget();
        builder.build(race.input(frame), {0, 0, 320, 240, 0}, frame, *scene, options, nullptr, backend);
        const SunLight& sun = scene->stage.sun;
        if (sunDraws == 0) {
            ++framesWithoutSun;
            EXPECT_FALSE(sun.drawn) << "frame " << frame;
            continue;
        }
        ++framesWithSun;
        ASSERT_EQ(sunDraws, 2u) << "its halo and its disc, frame " << frame;
        ASSERT_TRUE(sun.drawn) << "frame " << frame;
        EXPECT_EQ(sun.primitives, 2u);
        ASSERT_TRUE(sun.lensKnown) << "frame " << frame;
        EXPECT_EQ(sun.h, 256.0f) << "the race's projection";
        EXPECT_EQ(sun.lensOffset[0], 160.0f);
        EXPECT_EQ(sun.lensOffset[1], 120.0f);
        ASSERT_TRUE(sun.worldGiven) << "frame " << frame;
        const float dot = sun.world[0] * recordSun[0] + sun.world[1] * recordSun[1] + sun.world[2] * recordSun[2];
        EXPECT_GT(dot, std::cos(1.0f / 57.2957795f)) << "within a degree of the record's sun, frame " << frame;
        EXPECT_TRUE(scene->stage.hasSunLight);

        const std::string& audit = scene->sunTally.auditText;
        EXPECT_EQ(scene->sunTally.auditFrame, frame);
        const std::string lead = "    sun audit (4b): the record's sun (30.0, +8.0 deg) lands ";
        ASSERT_EQ(audit.compare(0, lead.size(), lead), 0) << audit;
        float dx = 99.0f, dy = 99.0f, apart = 99.0f;
        ASSERT_EQ(std::sscanf(audit.c_str() + lead.size(),
                              "%f, %f of the game's pixels from its body's centre; the body's own direction %f deg "
                              "from it",
                              &dx, &dy, &apart),
                  3)
            << audit;
        // The GTE's fixed-point turn and whole screen pixels put it a few pixels off, but on
        // the disc the race painted.
        EXPECT_GT(sun.size[0], 3.0f) << "the disc's radius";
        EXPECT_LT(std::hypot(dx, dy), sun.size[0]) << audit;
        EXPECT_LT(apart, 1.0f) << audit;
    }
    EXPECT_GT(framesWithSun, 10u) << "the sun is ahead for part of the lap";
    EXPECT_GT(framesWithoutSun, 10u) << "and behind the camera for another";

    // The law of the title's sun is built from the record the title gives, on the camera of the
    // transform that turned its disc, in every frame that drew the sun: its disc is the race's
    // own to the pixel and the level; its halo, the chain's one square on the screen, is paired
    // with the race's square in the world at its shade, a few pixels apart at the screen's edge.
    const std::string& law = scene->sunLaw.status;
    EXPECT_NE(law.find("from the race's sun as it paints it, on the camera of the transform that turned its disc (H "
                       "256)"),
              std::string::npos)
        << law;
    EXPECT_NE(law.find("frames drew a sun, 0 identical to the law, 0 not built; " + std::to_string(framesWithSun) +
                       " of " + std::to_string(2 * framesWithSun) + " primitives identical"),
              std::string::npos)
        << law;
    EXPECT_NE(law.find("2 paired, 1 identical; 0 the law's alone, 0 the game's"), std::string::npos) << law;
    EXPECT_NE(law.find("px and 0 levels apart"), std::string::npos) << law;
    EXPECT_EQ(law.find("not built"), law.find("not built;")) << "no frame unbuilt: " << law;
    EXPECT_TRUE(scene->stage.hasSunRecord) << "handed to the frame's stage record";
}

} // namespace
} // namespace qv
