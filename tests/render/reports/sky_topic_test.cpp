#include "render/reports/sky_topic.h"

#include "core/scene_parts.h"
#include "render/frame/scene_resolve.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

struct SkyTopicTest : ::testing::Test {
    void SetUp() override
    {
        options.skyMode = SkyMode::modern;
        options.skyParts = partMaskOfGroup(PartGroup::sky);
        scene.options = &options;
    }
    uint8_t id(const char* name)
    {
        uint8_t part = 0;
        EXPECT_TRUE(partFromName(name, PartGroup::sky, part)) << name;
        return part;
    }
    void set(PartTally which, const char* name, uint64_t count) { scene.tallies[size_t(which)][id(name)] = count; }
    std::string firstLine() const
    {
        const std::string text = skyTopic(scene);
        return text.substr(0, text.find('\n') + 1);
    }

    RendererOptions options;
    SceneResolve scene;
};

TEST_F(SkyTopicTest, WithoutOptionsNothingIsAsked)
{
    SceneResolve bare;
    EXPECT_EQ(skyTopic(bare), "  sky: console (not asked, no title module)\n");
    EXPECT_STREQ(partGroupName(1), "sky");
    EXPECT_STREQ(partGroupName(4), "object");
    EXPECT_STREQ(partGroupName(5), "");
}

TEST_F(SkyTopicTest, EachPartSaysWhatBecameOfIt)
{
    set(PartTally::handled, "sky_gradient", 12);
    set(PartTally::byAtmosphere, "sky_gradient", 10);
    set(PartTally::bySkyStage, "sky_gradient", 2);
    set(PartTally::handled, "sky_stars", 5);
    set(PartTally::bySkyStage, "sky_stars", 5);
    set(PartTally::handled, "sky_clouds", 3);
    set(PartTally::uploadKept, "sky_clouds", 3);
    EXPECT_EQ(firstLine(), "  sky: modern (sky_gradient 12 drawn by the atmosphere, 2 by the sky stage before it was "
                           "fitted, sky_stars 5 drawn by the sky stage, sky_clouds 3 left to the console, because "
                           "they are VRAM transfers and not shapes, no title module, counted since modern.sky was last "
                           "moved)\n");
    // Under the advanced sky a gradient the sky stage drew says why the atmosphere did not.
    options.skyMode = SkyMode::physical;
    scene.atmosphere.options = &options;
    set(PartTally::byAtmosphere, "sky_gradient", 0);
    EXPECT_NE(firstLine().find("sky_gradient 12 drawn by the sky stage, not the atmosphere: this backend has no "
                               "atmosphere pass"),
              std::string::npos);
}

TEST_F(SkyTopicTest, AskedPartsAndTheBackdropWhenTheSkyIsOff)
{
    options.skyParts = 0;
    EXPECT_EQ(firstLine(), "  sky: modern (nothing matched; asked about nothing, no title module)\n");
    options.skyParts = 1u << id("sky_stars");
    EXPECT_NE(firstLine().find("; asked about sky_stars,"), std::string::npos);

    options.skyMode = SkyMode::none;
    options.skyParts = partMaskOfGroup(PartGroup::sky);
    options.skyColour = -1;
    scene.skyFillColour = 0xFF000000u;
    EXPECT_EQ(firstLine(), "  sky: off (nothing matched; the backdrop is 000000, because this title named no haze for "
                           "this frame, no title module, so the sky is not gone: its backdrop is still the "
                           "console's)\n");
    scene.skyFillColour = 0xFF332211u;
    scene.skyFillFromTitle = true;
    scene.caps.skyRecolour = 1;
    EXPECT_EQ(firstLine(), "  sky: off (nothing matched; the backdrop is 112233, the haze this title reaches on this "
                           "frame, no title module)\n");
    scene.skyFillFromTitle = false;
    options.skyColourUnderstood = false;
    options.skyWordKnown = false;
    options.skyPartsUnmatched = "rainbow";
    EXPECT_EQ(firstLine(), "  sky: off (nothing matched; the backdrop is 112233, because sky_colour was not a value "
                           "this build can read, no title module, the setting was not a value this build knows, and "
                           "sky_parts named rainbow which this build does not know)\n");
}

TEST_F(SkyTopicTest, SkyStageLayersAndTheAdvancedSections)
{
    SkyStageStats& stats = scene.skyStage;
    const uint8_t bank = id("sky_ribbon");
    stats.layers[bank].primitives = 6;
    stats.layers[bank].nearDepth = 100.0f;
    stats.layers[bank].farDepth = 350.0f;
    stats.layers[bank].primitiveDepth = 180.0f;
    const uint8_t clouds = id("sky_clouds");
    stats.layers[clouds].primitives = 2;
    stats.layers[clouds].nearDepth = 400.0f;
    stats.layers[clouds].farDepth = 900.0f;
    stats.layers[clouds].fadedDepth = 120.0f;
    EXPECT_EQ(stats.describe(), "no points this frame; sky_ribbon 6 over 100..350, no fade: the layer is 250 deep and "
                                "one of its own primitives is 180, so it has no outer edge in the picture; sky_clouds "
                                "2 over 400..900, its outer 120 faded in");
    stats.points = 40;
    stats.pointLight = 1.5f;
    EXPECT_EQ(stats.describe().find("40 points at 1.50x the light one console pixel carried; sky_ribbon"), 0u);

    std::string text = skyTopic(scene);
    EXPECT_NE(text.find("\n    sky stage: 40 points"), std::string::npos);
    EXPECT_EQ(text.find("atmosphere:"), std::string::npos);

    options.skyMode = SkyMode::physical;
    scene.atmosphere.options = &options;
    scene.sunTally.auditText = "    sun audit (4b): the disc where the law puts it";
    scene.sunTally.auditFrame = 77;
    scene.folderLookup.reason = "no stage.txt";
    text = skyTopic(scene);
    EXPECT_NE(text.find("\n    sun audit (4b): the disc where the law puts it (frame 77)\n"
                        "    prepared world: could not be read (no stage.txt); retrying while selected\n"
                        "    atmosphere: no sky record from the title this frame\n"),
              std::string::npos)
        << text;
    scene.titleWorld = true;
    EXPECT_NE(skyTopic(scene).find("    prepared world: validated title state -> Vada R; physical altitude, authored "
                                   "sun, no legacy fog curve\n"),
              std::string::npos);
}

} // namespace
} // namespace qv
