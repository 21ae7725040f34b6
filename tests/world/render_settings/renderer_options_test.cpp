#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

using qv::RendererOptions;
using qv::SkyMode;
using qv::SunMode;
using qv::TerrainMode;

TEST(RendererOptionsTest, AFreshRecordHoldsEverySkyPartAndDrawsNoPhysicalSky)
{
    const RendererOptions options;
    EXPECT_EQ(options.skyParts, 240u);
    EXPECT_FALSE(options.drawsPhysicalSky());
    EXPECT_EQ(options.border.seed, 2654435769u);
    EXPECT_EQ(options.shore.seed, 1587879397u);
    EXPECT_EQ(options.shoal.turbidity(), 0.0f);
    EXPECT_EQ(options.forestDensity.seed, 137);
}

TEST(RendererOptionsTest, ThePhysicalSkyGivesWayToEveryDebugView)
{
    RendererOptions options;
    options.skyMode = SkyMode::physical;
    EXPECT_TRUE(options.drawsPhysicalSky());
    for (int32_t RendererOptions::*view :
         {&RendererOptions::skyShow, &RendererOptions::terrainShow, &RendererOptions::waterShow}) {
        RendererOptions shown = options;
        shown.*view = 1;
        EXPECT_FALSE(shown.drawsPhysicalSky());
    }
}

TEST(RendererOptionsTest, AWidePictureIsDrawableByThePhysicalSkyOrTheModernTerrainWithNoDebugView)
{
    struct Case {
        SkyMode sky;
        TerrainMode terrain;
        int32_t RendererOptions::*view;
        bool wide;
    };
    const Case cases[] = {
        {SkyMode::game, TerrainMode::game, nullptr, false},
        {SkyMode::physical, TerrainMode::game, nullptr, true},
        {SkyMode::game, TerrainMode::modern, nullptr, true},
        {SkyMode::physical, TerrainMode::modern, nullptr, true},
        {SkyMode::physical, TerrainMode::modern, &RendererOptions::skyShow, false},
        {SkyMode::game, TerrainMode::modern, &RendererOptions::terrainShow, false},
        {SkyMode::physical, TerrainMode::game, &RendererOptions::waterShow, false},
    };
    for (const Case& c : cases) {
        RendererOptions options;
        options.skyMode = c.sky;
        options.terrainMode = c.terrain;
        if (c.view)
            options.*c.view = 2;
        EXPECT_EQ(options.wideDrawable(), c.wide) << int(c.sky) << " " << int(c.terrain) << " " << (c.view != nullptr);
    }
}

TEST(RendererOptionsTest, SceneTargetsAreEstimatedFromScaleSamplesSkyDepthUpscalerAndWidth)
{
    constexpr uint64_t P = 524288; // the video memory's pixels at scale 1
    struct Case {
        const char* what;
        void (*change)(RendererOptions&);
        uint64_t bytes;
    };
    const Case cases[] = {
        {"fresh", [](RendererOptions&) {}, 12 * P},
        {"scale 4, four samples",
         [](RendererOptions& o) {
             o.internalScale = 4;
             o.msaa = 4;
         },
         436207616},
        {"depth", [](RendererOptions& o) { o.depth = true; }, 8388608},
        {"physical sky", [](RendererOptions& o) { o.skyMode = SkyMode::physical; }, 11010048},
        {"advanced sun alone", [](RendererOptions& o) { o.sunMode = SunMode::advanced; }, 13 * P},
        {"physical sky at two samples",
         [](RendererOptions& o) {
             o.skyMode = SkyMode::physical;
             o.msaa = 2;
         },
         (12 * 2 + 4) * P + 9 * 3 * P},
        {"4:3 output adds no widened targets",
         [](RendererOptions& o) {
             o.skyMode = SkyMode::physical;
             o.aspectWide = true;
             o.outputWidth = 1440;
             o.outputHeight = 1080;
         },
         11010048},
        {"16:9 output with the physical sky widens",
         [](RendererOptions& o) {
             o.skyMode = SkyMode::physical;
             o.aspectWide = true;
             o.outputWidth = 1920;
             o.outputHeight = 1080;
         },
         11010048 + 34ull * 1920 * 1080},
        {"16:9 modern ground without the physical sky",
         [](RendererOptions& o) {
             o.terrainMode = TerrainMode::modern;
             o.aspectWide = true;
             o.msaa = 2;
             o.outputWidth = 1920;
             o.outputHeight = 1080;
         },
         28 * P + (10 + 2 * 5 + 16) * 1920ull * 1080},
        {"a debug view drops the widened targets",
         [](RendererOptions& o) {
             o.skyMode = SkyMode::physical;
             o.aspectWide = true;
             o.skyShow = 2;
             o.outputWidth = 1920;
             o.outputHeight = 1080;
         },
         11010048},
        {"plain upscaler at half scale under the physical sky",
         [](RendererOptions& o) {
             o.skyMode = SkyMode::physical;
             o.upscaler = qv::Upscaler::plain;
             o.renderScale = 0.5f;
         },
         11010048 + P + 512ull * 256 * 26},
        {"DLSS with depth takes one output",
         [](RendererOptions& o) {
             o.skyMode = SkyMode::physical;
             o.upscaler = qv::Upscaler::dlss;
             o.depth = true;
             o.msaa = 4;
         },
         52 * P + 9 * 5 * P + 4 * P + P + 1024ull * 512 * 26},
        {"upscaler on a 16:9 output",
         [](RendererOptions& o) {
             o.skyMode = SkyMode::physical;
             o.upscaler = qv::Upscaler::plain;
             o.aspectWide = true;
             o.outputWidth = 1920;
             o.outputHeight = 1080;
         },
         11010048 + P + 1024ull * 512 * 26 + 1920ull * 1080 * 26 + 34ull * 1920 * 1080},
        {"upscaler without the physical sky counts nothing",
         [](RendererOptions& o) { o.upscaler = qv::Upscaler::dlss; }, 12 * P},
    };
    for (const Case& c : cases) {
        RendererOptions options;
        c.change(options);
        EXPECT_EQ(options.sceneTargetBytes(), c.bytes) << c.what;
    }
}
