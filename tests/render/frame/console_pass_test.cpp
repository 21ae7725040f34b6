// Where a batch's picture source sits against the picture it reads, and which texture passes a
// texture's texels reach.
#include "render/frame/console_pass.h"

#include "render/display/display_map.h"
#include "render/frame/console_frame_backend.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

TEST(ConsolePassTest, APictureSourceOfOnePixelIsReadAsThatTexel)
{
    struct Case {
        PictureSource source;
        bool single;
        float scaleX; // of the transform into a map at twice the scale
    };
    const Case cases[] = {
        {{1, 100, 50, 140, 70, 60, 20}, false, 2.0f},
        {{1, 125, 65, 126, 66, -75, -135}, true, -1.0f},
        {{1, 125, 65, 126, 67, 0, 0}, false, 2.0f}, // a column of two
    };
    DisplayMap wide;
    wide.scaleX = wide.scaleY = 2.0f;
    for (const Case& c : cases) {
        const PicturePlacement placement = picturePlacement(c.source);
        EXPECT_EQ(placement.dx, c.source.dx);
        EXPECT_EQ(placement.dy, c.source.dy);
        EXPECT_EQ(placement.singleTexel, c.single) << c.source.x1 - c.source.x0 << "x" << c.source.y1 - c.source.y0;
        EXPECT_EQ(placement.px, c.source.x0);
        EXPECT_EQ(placement.py, c.source.y0);
        EXPECT_FLOAT_EQ(displayMapTransform(placement, DisplayMap(), wide).scaleX, c.scaleX);
    }
}

// Which texture passes a texture's texels reach, by the alpha the batch program reads: under a
// quarter transparent, over three quarters with the semi-transparency bit; a pass of another
// kind, or over no texture, is always drawn.
TEST(ConsolePassTest, ATexturePassIsDrawnOnlyOverATextureHoldingTexelsOfItsKind)
{
    struct Case {
        std::vector<uint32_t> alphas;
        bool plain, semi;
    };
    const Case cases[] = {
        {{0, 63}, false, false}, {{64}, true, false},         {{191}, true, false}, {{192, 0}, false, true},
        {{255}, false, true},    {{0, 128, 255}, true, true}, {{}, false, false},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> pixels;
        for (const uint32_t alpha : c.alphas)
            pixels.push_back(alpha << 24 | 0x00808080u);
        const TexelKinds kinds = texelKinds(pixels.data(), pixels.size());
        EXPECT_EQ(kinds.plain, c.plain) << c.alphas.size() << " texels";
        EXPECT_EQ(kinds.semi, c.semi) << c.alphas.size() << " texels";

        BackendTexture texture;
        int view = 0;
        texture.view = &view;
        texture.plainTexels = kinds.plain ? 1 : 0;
        texture.semiTexels = kinds.semi ? 1 : 0;
        ConsoleBatch batch;
        batch.texture = &texture;
        const BatchDrawState state = batchDrawState(batch, true, false);
        ASSERT_EQ(state.passCount, 2u);
        EXPECT_EQ(passDrawsTexels(batch, state.passes[0]), c.plain);
        EXPECT_EQ(passDrawsTexels(batch, state.passes[1]), c.semi);
        BatchPass colour;
        EXPECT_TRUE(passDrawsTexels(batch, colour));
        batch.texture = nullptr;
        EXPECT_TRUE(passDrawsTexels(batch, state.passes[0]));
    }
}

} // namespace
} // namespace qv
