#include "render/d3d12/model/d3d12_model_lines.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::test {
namespace {

TEST(D3D12ModelLinesTest, TheScreenLineNamesWhatWasMade)
{
    struct Case {
        ModelScreenLine line;
        const char* text;
    };
    const Case cases[] = {
        {{}, "off"},
        {{.wanted = true}, "wanted, not made"},
        {{.pathLights = true, .wanted = true}, "none: the path tracer lights the opaque surfaces"},
        {{.occlusionMade = true, .occlusionBits = 1, .width = 640, .height = 480}, "occlusion (GTAO)  over 640x480"},
        {{.occlusionMade = true, .occlusionBits = 1, .gtaoHalf = true, .lightDrawn = true, .width = 64, .height = 32},
         "occlusion (GTAO, at half the size) , the light at each pixel by ray over 64x32"},
        {{.occlusionMade = true, .occlusionBits = 3, .occlusionByRay = true, .width = 8, .height = 8},
         "occlusion (by ray) and contact shadows over 8x8"},
        {{.occlusionMade = true,
          .occlusionBits = 1,
          .occlusionByRay = true,
          .softTriangles = 36,
          .width = 8,
          .height = 8},
         "occlusion (by ray, traced in software through the placed models' 36 triangles)  over 8x8"},
        {{.occlusionMade = true,
          .occlusionBits = 3,
          .occlusionByRay = true,
          .softTriangles = 36,
          .softWorldTriangles = 1200,
          .softGround = true,
          .width = 8,
          .height = 8},
         "occlusion (by ray, traced in software through the placed models' 36 triangles and the world's 1200 "
         "triangles and the ground by its maps) and contact shadows over 8x8"},
        {{.occlusionMade = true, .occlusionBits = 2, .width = 8, .height = 8}, "contact shadows over 8x8"},
        {{.lightDrawn = true, .pathLights = true, .width = 8, .height = 8}, "the light at each pixel by ray over 8x8"},
        {{.occlusionMade = true,
          .occlusionBits = 3,
          .gtaoHalf = true,
          .width = 320,
          .height = 240,
          .cutToModels = true,
          .modelsLeft = 100,
          .modelsTop = 140,
          .modelsWidth = 64,
          .modelsHeight = 40},
         "occlusion (GTAO, at half the size) and contact shadows over 320x240, the occlusion drawn over the models' "
         "64x40 at 100,140"},
        {{.lightDrawn = true, .width = 8, .height = 8, .cutToModels = true, .modelsWidth = 4, .modelsHeight = 4},
         "the light at each pixel by ray over 8x8"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(screenLineText(c.line), c.text);
}

TEST(D3D12ModelLinesTest, PhotographAndLensLines)
{
    EXPECT_EQ(photographLineText("dock.png", 1.0f, false), "dock.png behind");
    EXPECT_EQ(photographLineText("dock.png", 1.5f, true), "dock.png behind, edges drawn");
    EXPECT_EQ(photographLineText("dock.png", 0.75f, true), "dock.png behind, over the model at 0.250000, edges drawn");
    EXPECT_EQ(lensLineText(2.8f, 10.0f, 0.5f, 12.4f), "f/2.8 focused at 5.00 m, circles to 12 pixels");
    EXPECT_EQ(lensLineText(8.0f, 3.0f, 0.0f, 2.6f), "f/8.0 focused at 3.00 m, circles to 3 pixels");
}

TEST(D3D12ModelLinesTest, TheStudioKeyStartsAtZero)
{
    EXPECT_EQ(studioKey({}), 0u);
    const std::vector<uint8_t> one = {1};
    EXPECT_EQ(studioKey(one), 1099511628211ull);
    const std::vector<uint8_t> two = {1, 2};
    EXPECT_EQ(studioKey(two), (1099511628211ull ^ 2) * 1099511628211ull);
}

} // namespace
} // namespace qv::test
