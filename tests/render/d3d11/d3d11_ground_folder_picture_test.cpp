// The advanced world of a generated ground folder through the executor on lavapipe: the
// folder built as the ground build builds it, uploaded, its frame prepared by the stage from
// the title's camera, and drawn by the world passes after the sun's shadow cascades; the
// picture holds ground, forest and water, stays within a small tolerance of the golden
// picture beside this test and comes back the same on a second draw. QV_UPDATE_GOLDEN=1
// writes the golden picture again.
#include "d3d11_ground_probe.h"
#include "platform/gfx/vk/vulkan_executor.h"
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/model/world_read_back.h"
#include "render/pass_prep/kept_title_cell.h"
#include "temp_folder.h"
#include "test_paths.h"
#include "world/ground/ground_folder_frame.h"
#include "world/ground/terrain_stage.h"
#include "world/stage_build/city_ground_fixture.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

namespace qv {
namespace {

namespace gfx = plat::gfx;

using test::kFolderPictureHeight;
using test::kFolderPictureWidth;
const std::string kGolden = std::string(QV_SOURCE_DIR) + "/tests/render/d3d11/golden/ground_folder_world.png";

class D3D11GroundFolderPictureTest : public D3D11GroundFixture {
protected:
    // A picture target of the folder picture's size with its depth, and the world drawn
    // into it after the sun's shadow cascades, read back as RGBA bytes.
    void makeTargets()
    {
        gfx::D3d11Texture2DDesc depthDesc;
        depthDesc.width = kFolderPictureWidth;
        depthDesc.height = kFolderPictureHeight;
        depthDesc.format = DXGI_FORMAT_D24_UNORM_S8_UINT;
        depthDesc.bindFlags = gfx::kBindDepthStencil;
        ASSERT_TRUE(gfx::succeeded(D3D11HubProbe::device(*impl)->createTexture2D(depthDesc, nullptr, depth)));
        ASSERT_TRUE(gfx::succeeded(D3D11HubProbe::device(*impl)->createDepthStencilView(*depth, nullptr, depthView)));
        ASSERT_TRUE(makeTargetTexture(D3D11HubProbe::device(*impl).get(), kFolderPictureWidth, kFolderPictureHeight,
                                      DXGI_FORMAT_R8G8B8A8_UNORM, colour, colourView, nullptr, 1));
        DisplayMap& map = D3D11HubProbe::frameMap(*impl);
        map = DisplayMap{};
        map.width = float(kFolderPictureWidth);
        map.height = float(kFolderPictureHeight);
        map.targetWidth = kFolderPictureWidth;
        map.targetHeight = kFolderPictureHeight;
        test::groundState(D3D11HubProbe::ground(*impl)).passes.worldDrawable = true;
    }

    std::vector<uint8_t> drawn()
    {
        gfx::D3d11Context& context = *D3D11HubProbe::context(*impl);
        D3D11HubProbe::ground(*impl).drawShadowCascades(impl->groundFace());
        const float clear[4] = {0, 0, 0, 1};
        context.clearRenderTargetView(*colourView, clear);
        context.clearDepthStencilView(*depthView, gfx::kClearDepth | gfx::kClearStencil, 0.0f, 0);
        gfx::D3d11RenderTargetView* targets[] = {colourView.get()};
        context.setRenderTargets(1, targets, depthView.get());
        EXPECT_TRUE(D3D11HubProbe::ground(*impl).drawWorld(impl->groundFace()));
        return test::readBackLevel0(*D3D11HubProbe::device(*impl), context, *colour, 4);
    }

    gfx::Ref<gfx::D3d11Texture2D> colour, depth;
    gfx::Ref<gfx::D3d11RenderTargetView> colourView;
    gfx::Ref<gfx::D3d11DepthStencilView> depthView;
};

std::vector<uint32_t> pictureWords(const std::vector<uint8_t>& rgba)
{
    std::vector<uint32_t> words(rgba.size() / 4);
    std::memcpy(words.data(), rgba.data(), words.size() * 4);
    return words;
}

TEST_F(D3D11GroundFolderPictureTest, AGeneratedFolderIsDrawnWithItsGroundForestAndWater)
{
    test::TempFolder folder;
    TerrainStage& stage = *D3D11HubProbe::scene(*impl).terrain;
    std::string error;
    ASSERT_TRUE(test::putGeneratedGround(folder / "ground", stage, error)) << error;
    D3D11HubProbe::options(*impl).depth = true;
    D3D11HubProbe::options(*impl).terrainFoliage = 0.05f; // a thin forest, quick to draw
    impl->uploadGround();
    ASSERT_TRUE(test::groundState(D3D11HubProbe::ground(*impl)).groundUploaded)
        << test::groundState(D3D11HubProbe::ground(*impl)).error;
    ASSERT_TRUE(waitForWorldPrograms()) << test::groundState(D3D11HubProbe::ground(*impl)).error;
    ASSERT_TRUE(stage.backendReady) << stage.notReadyReason;

    ++D3D11HubProbe::frameCounter(*impl);
    test::prepareCoastFrame(stage);
    ASSERT_STREQ(stage.whyNotDrawn(), "");
    ASSERT_FALSE(stage.patches.empty());
    ASSERT_GT(stage.forest.count, 0u) << "forest cells in view";

    makeTargets();
    ASSERT_FALSE(HasFatalFailure());
    // The stage's sun casts shadows: the world layer draws the cascades before the world,
    // whose programs read them.
    ASSERT_EQ(stage.constants.tSun[3], 1.0f);
    const std::vector<uint8_t> picture = drawn();
    EXPECT_EQ(D3D11HubProbe::executor(*impl)->skipped(), 0u);
    for (const std::string& message : D3D11HubProbe::device(*impl)->messages())
        EXPECT_EQ(message.find("draw"), std::string::npos) << message;
    const std::vector<uint8_t> counts = test::readBackBuffer(
        *D3D11HubProbe::device(*impl), *D3D11HubProbe::context(*impl),
        *test::groundState(D3D11HubProbe::ground(*impl)).cullCounts);
    uint32_t kept[4];
    std::memcpy(kept, counts.data(), sizeof kept);
    EXPECT_GT(kept[0] + kept[1] + kept[2] + kept[3], 0u) << "the cull kept trees";
    EXPECT_GT(D3D11HubProbe::ground(*impl).counts().forestDraws, 0u);
    EXPECT_GT(D3D11HubProbe::ground(*impl).counts().patchDraws, 0u);

    // What the picture shows: nothing above the horizon (the sky is not the world's), the
    // water before the coast (blue over green over red), the land's meadow green along the
    // coast and the trees standing on the land, olive and grey where the meadow is green.
    const test::CoastPicture coast = test::readCoastPicture(picture);
    EXPECT_EQ(coast.skyLit, 0u) << "above the horizon";
    EXPECT_EQ(coast.water, kFolderPictureWidth * (kFolderPictureHeight - 180)) << "the water before the coast";
    EXPECT_EQ(coast.meadow, kFolderPictureWidth) << "the coast's meadow";
    EXPECT_GT(coast.trees, coast.band / 20) << "trees on the land: " << coast.trees << " of " << coast.band;

    // The golden picture, within three levels a channel on all but a few pixels.
    test::writeGoldenWhenAsked(kGolden, picture);
    uint32_t off = 0;
    ASSERT_TRUE(test::countOffGolden(kGolden, picture, 3, 0, off, error)) << error;
    EXPECT_LT(off, kFolderPictureWidth * kFolderPictureHeight / 200) << off << " pixels differ from the golden picture";

    // The same frame drawn again gives the very same pixels.
    EXPECT_EQ(drawn(), picture);
}

// A meadow cell the design leaves to its title's city kind (no kind of its own, or one that
// draws as the title's) takes that kind's ground slice: seen straight down a quarter cell off
// its centre, the slice's asphalt greys the meadow's green where the city's ground is on and
// leaves it green off.
TEST_F(D3D11GroundFolderPictureTest, ACellThatKeepsItsTitlesKindDrawsThatKindsGround)
{
    test::CityFolder folder(true);
    ASSERT_TRUE(folder.ready);
    GroundBuild build = test::buildWithCity(folder.root, 4);
    ASSERT_EQ(build.error, "");
    ASSERT_TRUE(build.city) << build.cityNote;
    TerrainStage& stage = *D3D11HubProbe::scene(*impl).terrain;
    test::putBuiltGround(build, stage);
    D3D11HubProbe::options(*impl).depth = true;
    D3D11HubProbe::options(*impl).terrainCity = true;
    D3D11HubProbe::options(*impl).terrainFoliage = 0.05f;
    impl->uploadGround();
    ASSERT_TRUE(test::groundState(D3D11HubProbe::ground(*impl)).groundUploaded)
        << test::groundState(D3D11HubProbe::ground(*impl)).error;
    ASSERT_TRUE(test::groundState(D3D11HubProbe::ground(*impl)).cityUploaded)
        << test::groundState(D3D11HubProbe::ground(*impl)).cityUploadError;
    ASSERT_TRUE(waitForWorldPrograms()) << test::groundState(D3D11HubProbe::ground(*impl)).error;
    ASSERT_TRUE(stage.backendReady) << stage.notReadyReason;
    makeTargets();
    ASSERT_FALSE(HasFatalFailure());
    for (const bool ownKind : {false, true}) {
        const std::optional<test::KeptTitleCell> cell = test::keptTitleCell(stage, 0, ownKind);
        ASSERT_TRUE(cell) << "a meadow cell that keeps its title's city kind, own kind " << ownKind;
        ++D3D11HubProbe::frameCounter(*impl);
        test::prepareOverheadFrame(stage, cell->x, cell->z, 400);
        ASSERT_STREQ(stage.whyNotDrawn(), "");
        ASSERT_EQ(stage.cityConstants.cCtl[0], 1.0f) << "the city's ground on";
        const std::vector<uint32_t> paved = pictureWords(drawn());
        ++D3D11HubProbe::frameCounter(*impl);
        stage.cityConstants.cCtl[0] = 0;
        const std::vector<uint32_t> plain = pictureWords(drawn());
        EXPECT_EQ(D3D11HubProbe::executor(*impl)->skipped(), 0u);
        const test::KeptCellPicture seen = test::readKeptCell(paved, plain, kFolderPictureWidth, kFolderPictureHeight);
        EXPECT_GT(seen.grey, seen.judged * 9 / 10)
            << "the title kind's asphalt at cell " << cell->column << ", " << cell->row << ", own kind " << ownKind;
        EXPECT_GT(seen.green, seen.judged * 9 / 10) << "the meadow without the city's ground";
    }
}

} // namespace
} // namespace qv
