#include "render/capture/depth_law.h"
#include "render/sky/fog.h"
#include "render/sky/haze_text.h"
#include "world/atmosphere/blend_below_black.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(HazeTextTest, LinesForEachSourceOfTheBand)
{
    const float orange[3] = {1.0f, 0.5f, 0.0f};
    struct Case {
        const char* name;
        void (*set)(FogBand&, RendererOptions&);
        bool withOptions;
        bool backdrop;
        const char* line;
    };
    const Case cases[] = {
        {"the console's ramp", [](FogBand&, RendererOptions&) {}, false, false,
         "the console's own ramp per pixel: clear to 500, complete at 1000, measured along the view axis (the "
         "console's own metric), at the standard draw distance, into FF8000 (the depth cue's own far colour)"},
        {"the settings' band, composited",
         [](FogBand& b, RendererOptions& o) {
             o.fogStart = 0.2f;
             o.fogEnd = 0.9f;
             o.fogFar = 2000.0f;
             o.fogCurve = 1.5f;
             o.fogShapeGiven = true;
             o.fogColour = 0x102030;
             o.fogColourBlend = true;
             o.depth = true;
             b.canComposite = true;
         },
         true, true,
         "a band, 400 (file) to 1800 (file) of 2000 from the file, curve 1.50 (file), measured from the camera, at "
         "the standard draw distance, composited into the background, no colour of its own"},
        {"the title's band, mixing",
         [](FogBand& b, RendererOptions& o) {
             b.titleBand = true;
             b.titleStart = 300.0f;
             b.titleEnd = -1.0f;
             b.titleCurve = -1.0f;
             b.hazePresent = true;
             o.fogColourBlend = true;
             o.drawDistanceExtended = true;
             o.extendedDrawDistance = 150.0f;
         },
         true, false,
         "a band, 450 (title) to 1500 (hardware) of 1000, curve 1.00 (hardware), measured along the view axis (the "
         "console's own metric), at the extended draw distance, 150% of the standard, into FF8000 (the colour the "
         "title hazes toward this frame); this backend cannot composite, so it is mixing; the modern ground mixed "
         "too: this backend cannot composite"},
        {"extended, composite backend, backdrop",
         [](FogBand& b, RendererOptions& o) {
             o.drawDistanceExtended = true;
             o.depth = true;
             b.canComposite = true;
         },
         true, true,
         "the console's own ramp per pixel: clear to 875, complete at 1750, measured along the view axis (the "
         "console's own metric), at the extended draw distance, 175% of the standard, into FF8000 (the depth cue's "
         "own far colour); the modern ground composited into the backdrop behind it, depth first"},
        {"extended, no backdrop",
         [](FogBand& b, RendererOptions& o) {
             o.drawDistanceExtended = true;
             o.depth = true;
             b.canComposite = true;
         },
         true, false, nullptr},
        {"extended, no depth plane",
         [](FogBand& b, RendererOptions& o) {
             o.drawDistanceExtended = true;
             b.canComposite = true;
         },
         true, true, nullptr},
    };
    const char* endings[] = {"; the modern ground mixed too: the frame drew no backdrop before it",
                             "; the modern ground mixed too: no depth plane to composite it over (modern.depth)"};
    size_t ending = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RendererOptions options;
        FogBand band;
        band.cue = farLaw();
        c.set(band, options);
        if (c.withOptions)
            band.options = &options;
        const std::string line = describeHaze(band, orange, c.backdrop);
        if (c.line) {
            EXPECT_EQ(line, c.line);
        } else {
            const std::string wanted = endings[ending++];
            ASSERT_GE(line.size(), wanted.size());
            EXPECT_EQ(line.substr(line.size() - wanted.size()), wanted);
        }
    }
}

TEST(HazeTextTest, BlendBelowBlackListsTheFirstAndTheLatestEight)
{
    BlendBelowBlack stats;
    EXPECT_EQ(describeBlendBelowBlack(stats), "");
    stats.any = true;
    stats.lastShare = 0.00125f;
    stats.largestShare = 0.05f;
    stats.largestFrame = 77;
    EXPECT_EQ(describeBlendBelowBlack(stats),
              "      below zero (a subtractive blend past black): 0.125% of the frame (the most in any reading 5.000%, "
              "frame 77); over 1% in 0 readings\n");
    stats.first = {{10, 0.02f}, {11, 0.05f}};
    for (uint32_t i = 0; i < 10; ++i)
        stats.ring[(stats.ringCount++) % BlendBelowBlack::ringSize] = {100 + i, 0.011f + 0.001f * float(i)};
    EXPECT_EQ(describeBlendBelowBlack(stats),
              "      below zero (a subtractive blend past black): 0.125% of the frame (the most in any reading 5.000%, "
              "frame 77); over 1% in 12 readings 10:2.0% 11:5.0% ... latest 102:1.3% 103:1.4% 104:1.5% 105:1.6% "
              "106:1.7% 107:1.8% 108:1.9% 109:2.0%\n");
}

} // namespace
} // namespace qv
