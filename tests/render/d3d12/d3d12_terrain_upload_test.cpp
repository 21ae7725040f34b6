#include "d3d12_renderer_rig.h"

#include "render/ground_build/terrain_build_steps.h"
#include "render/ground_build/terrain_stage.h"
#include "render/terrain/ground_folder.h"
#include "render/terrain/terrain_ground.h"
#include "render/terrain/terrain_set.h"
#include "temp_folder.h"

#include <string>

namespace qv::test {
namespace {

class D3D12TerrainUploadTest : public D3D12RendererRig {};

TEST_F(D3D12TerrainUploadTest, AGeneratedGroundFolderGoesIntoTheSlots)
{
    // The generated ground folder built as the stage's load task builds it.
    TempFolder folder("d3d12_terrain_upload");
    ASSERT_TRUE(copyGroundFolder(folder / "ground"));
    GroundBuildParams params;
    params.folder = folder / "ground";
    params.heightsPerCell = 8;
    params.texelsPerCell = 8;
    GroundBuild build;
    terrainBuildSteps(build, params, nullptr, nullptr, nullptr);
    ASSERT_TRUE(build.error.empty()) << build.error;
    TerrainStage stage{TerrainStageTasks{}};
    stage.set = std::move(build.set);
    stage.ground = std::move(build.ground);
    stage.water = build.water;
    ASSERT_TRUE(stage.ground->built);

    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    impl.checkStageReady();
    D3D12Terrain& terrain = impl.terrain;
    ASSERT_TRUE(terrain.deviceObjectsMade) << impl.terrainReason;
    EXPECT_FALSE(terrain.onDevice);
    std::string error;
    ASSERT_TRUE(terrain.uploadParts(impl.gpu, impl.pipelines, impl.drawState, impl.mipChain, stage, error)) << error;
    EXPECT_TRUE(terrain.onDevice);
    EXPECT_EQ(terrain.uploads, 1u);
    const TerrainGround& ground = *stage.ground;
    const D3D12Texture& heights = terrain.slots[size_t(GroundSlot::Height)];
    EXPECT_EQ(heights.width, ground.heightsAcross);
    EXPECT_EQ(heights.height, ground.heightsDown);
    EXPECT_EQ(heights.format, DXGI_FORMAT_R16_UNORM);
    EXPECT_GT(heights.mipLevels, 1u) << "the heights take their chain";
    const D3D12Texture& colour = terrain.slots[size_t(GroundSlot::Colour)];
    EXPECT_EQ(colour.width, ground.texelsAcross);
    EXPECT_EQ(terrain.slots[size_t(GroundSlot::Pages)].slices, uint32_t(stage.set->pages.size()));
    EXPECT_EQ(terrain.slots[size_t(GroundSlot::Palette)].height, uint32_t(stage.set->palettes.size() / 16));
    EXPECT_EQ(terrain.slots[size_t(GroundSlot::Kinds)].width, stage.set->grid_width);
    EXPECT_EQ(terrain.slots[size_t(GroundSlot::Water)].resource != nullptr, stage.water.waterNodes > 0);
    EXPECT_GT(stage.water.waterNodes, 0u) << "the generated coast has water";
    EXPECT_TRUE(terrain.slots[size_t(GroundSlot::Triangles)].resource);

    // A device that refuses every texture: the first part's message, and the ground is off.
    impl.gpu.setRefusalThreshold(1);
    EXPECT_FALSE(terrain.uploadParts(impl.gpu, impl.pipelines, impl.drawState, impl.mipChain, stage, error));
    EXPECT_EQ(error.rfind("the height texture was refused: ", 0), 0u) << error;
    EXPECT_FALSE(terrain.onDevice);

    // No built ground: nothing to upload.
    TerrainStage empty{TerrainStageTasks{}};
    EXPECT_FALSE(terrain.uploadParts(impl.gpu, impl.pipelines, impl.drawState, impl.mipChain, empty, error));
    EXPECT_EQ(error, "no built ground to upload");
}

} // namespace
} // namespace qv::test
