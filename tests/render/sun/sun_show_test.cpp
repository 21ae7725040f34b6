#include "render/sun/sun_show.h"

#include "world/atmosphere/atmo_constants.h"
#include "world/atmosphere/lens_ghosts.h"
#include "world/render_settings/renderer_options.h"
#include "world/stage/sun_light.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace qv {
namespace {

SunLight sunAt(float x, float y)
{
    SunLight sun;
    sun.drawn = true;
    sun.centre[0] = x;
    sun.centre[1] = y;
    sun.size[0] = 8.0f;
    sun.size[1] = 32.0f;
    sun.colour[0] = 1.0f, sun.colour[1] = 0.9f, sun.colour[2] = 0.5f;
    sun.power = 0.002f;
    return sun;
}

std::array<float, 32> floatsOf(const PostConstants& block)
{
    std::array<float, 32> out;
    std::memcpy(out.data(), &block, sizeof block);
    return out;
}

TEST(SunShowTest, ThePostBlockRowByRow)
{
    RendererOptions options;
    options.sunSize = 1.5f;
    options.bloomThreshold = 0.8f;
    options.bloomStrength = 0.2f;
    options.sunBloom = 0.75f;
    options.sunShafts = 0.4f;
    options.sunFlare = 1.25f;
    const SunLight sun = sunAt(100.0f, 60.0f);
    PostConstants block;
    block.texel = {9, 9, 9, 9}; // each pass's own
    block.origin = {3, 4, 7, 7};
    GhostNormCache cache;
    fillSunShowConstants(block, cache, {&sun, 0.01f}, &options, 20.0f, 10.0f, 320.0f, 200.0f, 2, true);
    const float ghosts = lensFlareGhosts(0.25f, 0.25f, 1.6f, 1.5f);
    const std::array<float, 32> expected = {
        20,     10,    320,
        200, // disp
        9,      9,     9,
        9, // texel, untouched
        0.25f,  0.25f, 1.5f * 32 / 320,
        1, // u, v, size, in view
        1,      0.9f,  0.5f,
        0.002f, // colour, power
        0.8f,   0.2f,  0.75f,
        0.4f, // tune
        1.25f,  1.5f,  8.0f / 320,
        1, // tune2
        2,      0.01f, 0.8f * 0.7f,
        ghosts, // dbg
        3,      4,     1,
        7, // origin: only z is the show's
    };
    EXPECT_EQ(floatsOf(block), expected);
    EXPECT_GT(ghosts, 0.0f);
    EXPECT_TRUE(cache.valid);

    // The same place, aspect and size take the cached value; a new size works it out again.
    cache.value = 123.0f;
    fillSunShowConstants(block, cache, {&sun, 0.01f}, &options, 20.0f, 10.0f, 320.0f, 200.0f, 0, false);
    EXPECT_EQ(block.dbg[3], 123.0f);
    EXPECT_EQ(block.origin[2], 0.0f);
    options.sunSize = 1.0f;
    fillSunShowConstants(block, cache, {&sun, 0.01f}, &options, 20.0f, 10.0f, 320.0f, 200.0f, 0, false);
    EXPECT_EQ(block.dbg[3], lensFlareGhosts(0.25f, 0.25f, 1.6f, 1.0f));

    // No ghosts of the title's, or no sun in view: no normaliser.
    fillSunShowConstants(block, cache, {&sun, 1e-7f}, &options, 20.0f, 10.0f, 320.0f, 200.0f, 0, false);
    EXPECT_EQ(block.dbg[3], 0.0f);
}

TEST(SunShowTest, EdgesOfTheShownRectangle)
{
    RendererOptions options;
    PostConstants block;
    GhostNormCache cache;
    // A sun at u = 2.5 is out of view; at 2.49 it is in.
    SunLight sun = sunAt(250.0f, 50.0f);
    fillSunShowConstants(block, cache, {&sun, 0.0f}, &options, 0.0f, 0.0f, 100.0f, 100.0f, 0, false);
    EXPECT_EQ(block.sun[0], 2.5f);
    EXPECT_EQ(block.sun[3], 0.0f);
    sun.centre[0] = 249.0f;
    fillSunShowConstants(block, cache, {&sun, 0.0f}, &options, 0.0f, 0.0f, 100.0f, 100.0f, 0, false);
    EXPECT_EQ(block.sun[3], 1.0f);

    // A rectangle of no width: u, the size and the radius terms are 0.
    fillSunShowConstants(block, cache, {&sun, 0.0f}, &options, 0.0f, 0.0f, 0.0f, 100.0f, 0, false);
    EXPECT_EQ(block.sun[0], 0.0f);
    EXPECT_EQ(block.sun[2], 0.0f);
    EXPECT_EQ(block.tune2[2], 0.0f);

    // No sun drawn: never in view; no settings: the defaults.
    sun.drawn = false;
    fillSunShowConstants(block, cache, {&sun, 0.0f}, nullptr, 0.0f, 0.0f, 100.0f, 100.0f, 0, false);
    EXPECT_EQ(block.sun[3], 0.0f);
    EXPECT_EQ(block.tune[0], RendererOptions{}.bloomThreshold);
    EXPECT_FALSE(sunShowInView(true, -1.5f, 0.0f));
    EXPECT_TRUE(sunShowInView(true, -1.49f, 2.49f));
}

TEST(SunShowTest, ShowModes)
{
    const struct {
        const char* value;
        int mode;
    } cases[] = {{"layer", 1}, {"bloom", 2}, {"shafts", 3}, {"visible", 4}, {"Bloom", 0}, {"", 0}, {"bloom ", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(sunShowMode(c.value), c.mode) << c.value;
}

TEST(SunShowTest, StagesFollowTheOptionsAndTheShownSun)
{
    struct Case {
        const char* name;
        SunMode sunMode;
        bool bloom;
        float sunBloom, sunShafts, sunFlare;
        bool marked, inView;
        float weight;
        SunShowStages stages; // layer, chain, shafts, ghosts
    };
    const Case cases[] = {
        {"not the advanced sun", SunMode::modern, true, 1.0f, 1.0f, 1.0f, true, true, 1.0f, {}},
        {"sun out of view", SunMode::advanced, true, 1.0f, 1.0f, 1.0f, false, false, 1.0f, {}},
        {"marked frame", SunMode::advanced, true, 0.0f, 0.0f, 0.0f, true, false, 1.0f, {true, true, false, false}},
        {"marked frame, bloom off", SunMode::advanced, false, 0.0f, 0.0f, 0.0f, true, false, 1.0f, {}},
        {"sun in view", SunMode::advanced, false, 1.0f, 0.4f, 1.0f, false, true, 1.0f, {true, true, true, true}},
        {"sun in view, no sun bloom",
         SunMode::advanced,
         false,
         0.0f,
         0.4f,
         1.0f,
         false,
         true,
         1.0f,
         {true, false, true, true}},
        {"flare alone", SunMode::advanced, false, 0.0f, 0.0f, 1.0f, false, true, 1.0f, {false, false, false, true}},
        {"flare at its least", SunMode::advanced, false, 0.0f, 0.0f, 0.001f, false, true, 1.0f, {}},
        {"sun of no weight", SunMode::advanced, false, 0.0f, 0.0f, 1.0f, false, true, 0.0000001f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RendererOptions options;
        options.sunMode = c.sunMode;
        options.bloom = c.bloom;
        options.sunBloom = c.sunBloom;
        options.sunShafts = c.sunShafts;
        options.sunFlare = c.sunFlare;
        EXPECT_EQ(sunShowStages(options, c.inView, c.marked, c.weight), c.stages);
    }
}

// The composite's program for the frame's blocks, at the edges of the tests the composite
// itself makes of them: a view asks for the one that shows it, the ghosts shine with a flare
// above 0.001, the sun near (0.5 or more) and seen (above 1e-7), the transport is on above
// 0.5 and the shoulder is the curve numbered 0.
TEST(SunShowTest, TheCompositeProgramTakesTheFramesChoices)
{
    struct Case {
        float view, flare, near, seen, transport, curve;
        const char* expected;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, "psFinalScreen"},
        {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, "psFinal"},
        {4.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, "psFinal"},
        {0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, "psFinalScreenGhosts"},
        {0.0f, 0.001f, 1.0f, 1.0f, 0.0f, 0.0f, "psFinalScreen"},
        {0.0f, 1.0f, 0.5f, 1.0f, 0.0f, 0.0f, "psFinalScreenGhosts"},
        {0.0f, 1.0f, 0.4f, 1.0f, 0.0f, 0.0f, "psFinalScreen"},
        {0.0f, 1.0f, 1.0f, 1e-7f, 0.0f, 0.0f, "psFinalScreen"},
        {0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, "psFinalScreen"},
        {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "psFinalLight"},
        {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.4f, "psFinalLight"},
        {0.0f, 1.0f, 1.0f, 0.5f, 1.0f, 0.0f, "psFinalLightGhosts"},
        {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, "psFinalFilm"},
        {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 3.0f, "psFinalFilm"},
        {0.0f, 1.0f, 1.0f, 0.5f, 1.0f, 2.0f, "psFinalFilmGhosts"},
    };
    for (const Case& c : cases) {
        PostConstants post;
        post.dbg[0] = c.view;
        post.tune2[0] = c.flare;
        post.sun[3] = c.near;
        post.dbg[1] = c.seen;
        AtmoConstants atmosphere;
        atmosphere.atmoTransport[3] = c.transport;
        atmosphere.atmoCamera[0] = c.curve;
        EXPECT_STREQ(compositeProgram(post, atmosphere), c.expected)
            << "view " << c.view << ", flare " << c.flare << ", near " << c.near << ", seen " << c.seen
            << ", transport " << c.transport << ", curve " << c.curve;
    }
    // Each program named in psFinal's place is one the backends make from the list.
    for (const Case& c : cases)
        if (std::string(c.expected) != "psFinal")
            EXPECT_NE(std::find_if(kFixedComposites.begin(), kFixedComposites.end(),
                                   [&](const char* name) { return std::string(name) == c.expected; }),
                      kFixedComposites.end())
                << c.expected;
}

} // namespace
} // namespace qv
