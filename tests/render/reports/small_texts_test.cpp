// The short texts the reports embed.
#include "render/frame/frame_passes.h"
#include "render/reports/small_texts.h"
#include "world/ground/live_palettes.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(SmallTextsTest, LivePalettes)
{
    EXPECT_EQ(livePalettesStatus({1, 3, 40, 600}),
              "1 word of the kept palettes changed by the game (3 written the last frame), 40 changes over 600 frames");
    EXPECT_EQ(livePalettesStatus({}),
              "0 words of the kept palettes changed by the game (0 written the last frame), 0 changes over 0 frames");
}

TEST(SmallTextsTest, TextureFilterNames)
{
    const struct {
        bool linear;
        uint32_t anisotropy;
        const char* name;
    } cases[] = {{false, 16, "nearest"},
                 {true, 0, "bilinear"},
                 {true, 1, "bilinear"},
                 {true, 2, "anisotropic2"},
                 {true, 16, "anisotropic16"}};
    for (const auto& c : cases) {
        RendererOptions options;
        options.textureLinear = c.linear;
        options.anisotropy = c.anisotropy;
        EXPECT_EQ(textureFilterName(options), c.name);
    }
}

TEST(SmallTextsTest, RegistryAxes)
{
    EXPECT_EQ(registryAxesText({}), "not stated");
    EXPECT_EQ(registryAxesText({true, {0, 2, 1}, {1.0f, -1.0f, 1.0f}}), "+x -z +y");
    EXPECT_EQ(registryAxesText({true, {1, 1, 1}, {0.0f, 0.0f, 0.0f}}), "+y +y +y");
    EXPECT_EQ(registryAxesText({true, {3, -1, 2}, {-0.5f, 1.0f, 1.0f}}), "-? +? +z");
}

TEST(SmallTextsTest, TextureSource)
{
    EXPECT_EQ(textureSourceText({640, 256, 0, 480, 16, 32, 64, 48}), "page 640,256 clut 0,480 uv 16,32 64x48");
}

TEST(SmallTextsTest, AcrossEdges)
{
    EdgeRecord record;
    EXPECT_EQ(acrossEdgesText(record), "");
    record.sides[2] = {1, 7, {-3, 0}, 0};
    EXPECT_EQ(acrossEdgesText(record), " across top 7 -> -3,+0");
    record.sides[0] = {1, -2, {16, -1}, 0};
    record.sides[3] = {1, 0, {0, 32767}, 0};
    EXPECT_EQ(acrossEdgesText(record), " across left -2 -> +16,-1, top 7 -> -3,+0, bottom 0 -> +0,+32767");
}

} // namespace
} // namespace qv
