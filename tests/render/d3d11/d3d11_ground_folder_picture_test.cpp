// The advanced world of a generated ground folder through the executor on lavapipe: the
// folder built as the ground build builds it, uploaded, its frame prepared by the stage from
// the title's camera, and drawn by the world passes; the picture holds ground, forest and
// water, stays within a small tolerance of the golden picture beside this test and comes
// back the same on a second draw. QV_UPDATE_GOLDEN=1 writes the golden picture again.
#include "formats/png_reader.h"
#include "formats/png_writer.h"
#include "platform/gfx/vk/vulkan_executor.h"
#include "render/ground_build/generated_ground_params.h"
#include "render/ground_build/terrain_build_steps.h"
#include "render/terrain/ground_folder.h"
#include "render/terrain/terrain_ground.h"
#include "render/terrain/terrain_set.h"
#include "temp_folder.h"
#include "test_paths.h"
#include "world_fixture.h"
#include "world_read_back.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace qv {
namespace {

namespace gfx = plat::gfx;

constexpr uint32_t kFolderPictureWidth = 320, kFolderPictureHeight = 240;
constexpr const char* kGolden = QV_SOURCE_DIR "/tests/render/d3d11/golden/ground_folder_world.png";

using D3D11GroundFolderPictureTest = D3D11WorldFixture;

TEST_F(D3D11GroundFolderPictureTest, AGeneratedFolderIsDrawnWithItsGroundForestAndWater)
{
    // The generated coast: 8 x 6 cells of 1024 units from cell (10, -4).
    test::TempFolder folder;
    ASSERT_TRUE(test::copyGroundFolder(folder / "ground"));
    GroundBuild build;
    terrainBuildSteps(build, test::generatedGroundParams(folder / "ground"), nullptr, nullptr, nullptr);
    ASSERT_TRUE(build.error.empty()) << build.error;
    ASSERT_TRUE(build.ground && build.ground->built);

    TerrainStage& stage = *impl->scene.terrain;
    stage.set = std::move(build.set);
    stage.ground = std::move(build.ground);
    stage.water = std::move(build.water);
    stage.border = std::move(build.border);
    stage.layers = std::move(build.layers);
    stage.density = std::move(build.density);
    stage.meadow = std::move(build.meadow);
    ++stage.groundGeneration;
    impl->options.depth = true;
    impl->options.terrainFoliage = 0.05f; // a thin forest, quick to draw
    impl->uploadGround();
    ASSERT_TRUE(impl->world.groundUploaded) << impl->world.error;
    ASSERT_TRUE(waitForWorldPrograms()) << impl->world.error;
    ASSERT_TRUE(stage.backendReady) << stage.notReadyReason;

    // The title's camera over the southern water, 300 units up, looking north and down
    // across the coast; the sun at 40 degrees from the east.
    stage.asked = true;
    stage.depthAvailable = true;
    stage.cameraTaken = true;
    GroundCamera& camera = stage.camera;
    const float pitch = 0.12f;
    camera.position[0] = 14336;
    camera.position[1] = -300;
    camera.position[2] = -4600;
    const float forward[3] = {0, std::sin(pitch), std::cos(pitch)};
    const float down[3] = {0, std::cos(pitch), -std::sin(pitch)};
    for (int i = 0; i < 3; ++i) {
        camera.rotation[i] = i == 0 ? 1.0f : 0.0f;
        camera.rotation[3 + i] = down[i];
        camera.rotation[6 + i] = forward[i];
    }
    camera.h = 200;
    // The title's ground shaded at 0.8 of its colour, as its primitives would say.
    stage.level = 0.8f;
    stage.levelSum = 0.8;
    stage.levelCount = 1;
    GroundFrameSky sky;
    sky.hasFallbackSun = true;
    sky.fallbackSun[0] = std::cos(0.698f);
    sky.fallbackSun[1] = -std::sin(0.698f);
    ++impl->frameCounter;
    stage.prepareFrame(sky);
    ASSERT_STREQ(stage.whyNotDrawn(), "");
    ASSERT_FALSE(stage.patches.empty());
    ASSERT_GT(stage.forest.count, 0u) << "forest cells in view";

    DisplayMap& map = impl->frameMap;
    map = DisplayMap{};
    map.width = float(kFolderPictureWidth);
    map.height = float(kFolderPictureHeight);
    map.targetWidth = kFolderPictureWidth;
    map.targetHeight = kFolderPictureHeight;
    gfx::D3d11Context& context = *impl->context;
    gfx::Ref<gfx::D3d11Texture2D> colour, depth;
    gfx::Ref<gfx::D3d11RenderTargetView> colourView;
    gfx::Ref<gfx::D3d11DepthStencilView> depthView;
    gfx::D3d11Texture2DDesc depthDesc;
    depthDesc.width = kFolderPictureWidth;
    depthDesc.height = kFolderPictureHeight;
    depthDesc.format = DXGI_FORMAT_D24_UNORM_S8_UINT;
    depthDesc.bindFlags = gfx::kBindDepthStencil;
    ASSERT_TRUE(gfx::succeeded(impl->device->createTexture2D(depthDesc, nullptr, depth)));
    ASSERT_TRUE(gfx::succeeded(impl->device->createDepthStencilView(*depth, nullptr, depthView)));
    ASSERT_TRUE(impl->makeTexture(kFolderPictureWidth, kFolderPictureHeight, DXGI_FORMAT_R8G8B8A8_UNORM, colour,
                                  colourView, nullptr, 1));
    impl->world.passes.worldDrawable = true;
    const auto drawn = [&] {
        const float clear[4] = {0, 0, 0, 1};
        context.clearRenderTargetView(*colourView, clear);
        context.clearDepthStencilView(*depthView, gfx::kClearDepth | gfx::kClearStencil, 0.0f, 0);
        gfx::D3d11RenderTargetView* targets[] = {colourView.get()};
        context.setRenderTargets(1, targets, depthView.get());
        EXPECT_TRUE(impl->drawWorld());
        return test::readBackLevel0(*impl->device, context, *colour, 4);
    };
    const std::vector<uint8_t> picture = drawn();
    EXPECT_EQ(impl->executor->skipped(), 0u);
    for (const std::string& message : impl->device->messages())
        EXPECT_EQ(message.find("draw"), std::string::npos) << message;
    const std::vector<uint8_t> counts = test::readBackBuffer(*impl->device, context, *impl->world.counts);
    uint32_t kept[4];
    std::memcpy(kept, counts.data(), sizeof kept);
    EXPECT_GT(kept[0] + kept[1] + kept[2] + kept[3], 0u) << "the cull kept trees";
    EXPECT_GT(impl->world.passes.forestDraws, 0u);
    EXPECT_GT(impl->world.passes.patchDraws, 0u);

    // What the picture shows: nothing above the horizon (the sky is not the world's), the
    // water before the coast (blue over green over red), the land's meadow green along the
    // coast and the trees standing on the land, olive and grey where the meadow is green.
    const auto at = [&](uint32_t x, uint32_t y) { return &picture[(size_t(y) * kFolderPictureWidth + x) * 4]; };
    const uint32_t all = kFolderPictureWidth * kFolderPictureHeight;
    uint32_t water = 0, meadow = 0, trees = 0, band = 0;
    for (uint32_t x = 0; x < kFolderPictureWidth; ++x) {
        for (uint32_t y = 0; y < 90; ++y)
            EXPECT_EQ(at(x, y)[0] + at(x, y)[1] + at(x, y)[2], 0) << x << ", " << y;
        for (uint32_t y = 180; y < kFolderPictureHeight; ++y) {
            const uint8_t* p = at(x, y);
            water += p[2] > p[1] && p[1] > p[0] && p[2] > 50;
        }
        const uint8_t* coast = at(x, 130);
        meadow += coast[1] > 2 * coast[0] && coast[1] > coast[2];
        for (uint32_t y = 100; y < 124; ++y, ++band) {
            const uint8_t* p = at(x, y);
            trees += p[0] > 40 && p[1] < p[0] + 30 && p[2] < p[1];
        }
    }
    EXPECT_EQ(water, kFolderPictureWidth * (kFolderPictureHeight - 180)) << "the water before the coast";
    EXPECT_EQ(meadow, kFolderPictureWidth) << "the coast's meadow";
    EXPECT_GT(trees, band / 20) << "trees on the land: " << trees << " of " << band;

    // The golden picture, within three levels a channel on all but a few pixels.
    if (std::getenv("QV_UPDATE_GOLDEN")) {
        std::string png;
        ASSERT_TRUE(encodePng(picture.data(), kFolderPictureWidth, kFolderPictureHeight, 4, true, png));
        std::ofstream(kGolden, std::ios::binary).write(png.data(), std::streamsize(png.size()));
    }
    std::vector<uint8_t> golden;
    uint32_t width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(readPngFile(kGolden, golden, width, height, &error)) << error;
    ASSERT_EQ(width, kFolderPictureWidth);
    ASSERT_EQ(height, kFolderPictureHeight);
    uint32_t off = 0;
    for (size_t i = 0; i < picture.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(picture[i + c]) - int(golden[i + c])) > 3) {
                ++off;
                break;
            }
    EXPECT_LT(off, all / 200) << off << " pixels differ from the golden picture";

    // The same frame drawn again gives the very same pixels.
    EXPECT_EQ(drawn(), picture);
}

} // namespace
} // namespace qv
