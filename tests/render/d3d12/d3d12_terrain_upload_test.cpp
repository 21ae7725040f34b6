#include "d3d12_renderer_rig.h"

#include "temp_folder.h"
#include "world/ground/terrain_build_steps.h"
#include "world/ground/terrain_stage.h"
#include "world/terrain/ground_folder.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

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
    D3D12Terrain& terrain = D3D12HubProbe::terrain(impl);
    ASSERT_TRUE(terrain.deviceObjectsMade()) << D3D12HubProbe::terrainReason(impl);
    EXPECT_FALSE(terrain.onDevice());
    TempFolder dumped("d3d12_ground_dump");
    const std::string into = dumped.root().string();
    EXPECT_EQ(terrain.dumpResources(D3D12HubProbe::gpu(impl), into, false),
              "the advanced ground is not on the device\n");
    EXPECT_TRUE(std::filesystem::is_empty(dumped.root())) << "not even the haze";
    std::string error;
    ASSERT_TRUE(terrain.uploadParts(D3D12HubProbe::gpu(impl), D3D12HubProbe::pipelines(impl),
                                    D3D12HubProbe::drawState(impl), D3D12HubProbe::mipChain(impl), stage, error))
        << error;
    EXPECT_TRUE(terrain.onDevice());
    EXPECT_EQ(terrain.uploads(), 1u);
    const TerrainGround& ground = *stage.ground;
    const D3D12Texture& heights = terrain.slots()[size_t(GroundSlot::Height)];
    EXPECT_EQ(heights.width, ground.heightsAcross);
    EXPECT_EQ(heights.height, ground.heightsDown);
    EXPECT_EQ(heights.format, DXGI_FORMAT_R16_UNORM);
    EXPECT_GT(heights.mipLevels, 1u) << "the heights take their chain";
    const D3D12Texture& colour = terrain.slots()[size_t(GroundSlot::Colour)];
    EXPECT_EQ(colour.width, ground.texelsAcross);
    EXPECT_EQ(terrain.slots()[size_t(GroundSlot::Pages)].slices, uint32_t(stage.set->pages.size()));
    EXPECT_EQ(terrain.slots()[size_t(GroundSlot::Palette)].height, uint32_t(stage.set->palettes.size() / 16));
    EXPECT_EQ(terrain.slots()[size_t(GroundSlot::Kinds)].width, stage.set->grid_width);
    EXPECT_EQ(terrain.slots()[size_t(GroundSlot::Water)].resource != nullptr, stage.water.waterNodes > 0);
    EXPECT_GT(stage.water.waterNodes, 0u) << "the generated coast has water";
    EXPECT_TRUE(terrain.slots()[size_t(GroundSlot::Triangles)].resource);
    EXPECT_EQ(terrain.buildings().count, ground.buildingVertices.size() / 12) << "48-byte records";
    EXPECT_EQ(terrain.city().reason, "") << "no city: nothing to refuse";

    // The dump: no haze grid before the first frame; every resource in its order, a file each.
    EXPECT_EQ(terrain.dumpResources(D3D12HubProbe::gpu(impl), into, true), "the haze grid has not been made\n");
    const std::string listing = terrain.dumpResources(D3D12HubProbe::gpu(impl), into, false);
    std::vector<std::string> names;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string name;
        words >> name;
        names.push_back(name);
    }
    std::vector<std::string> expected;
    const auto levels = [&](const char* name, GroundSlot slot) {
        for (uint32_t l = 0; l < terrain.slots()[size_t(slot)].mipLevels; ++l)
            expected.push_back(std::string(name) + "_l" + std::to_string(l));
    };
    const auto layers = [&](const char* name, const D3D12Texture& texture) {
        if (!texture.resource)
            return;
        for (uint32_t s = 0; s < texture.slices; ++s)
            expected.push_back(texture.slices > 1 ? std::string(name) + "_s" + std::to_string(s) : name);
    };
    levels("height", GroundSlot::Height);
    levels("colour", GroundSlot::Colour);
    expected.push_back("cover");
    layers("pages", terrain.slots()[size_t(GroundSlot::Pages)]);
    expected.insert(expected.end(), {"pal", "kind"});
    layers("canopy", terrain.slots()[size_t(GroundSlot::Canopy)]);
    layers("canopyAlb", terrain.slots()[size_t(GroundSlot::CanopyAlbedo)]);
    if (terrain.slots()[size_t(GroundSlot::Density)].resource)
        expected.push_back("density");
    levels("water", GroundSlot::Water);
    layers("shadow", terrain.cascades());
    for (const GroundSlot slot : {GroundSlot::Triangles, GroundSlot::KindTriangles, GroundSlot::BuildingVertices,
                                  GroundSlot::BuildingKinds, GroundSlot::ForestClusters, GroundSlot::ForestKinds})
        if (terrain.slots()[size_t(slot)].resource)
            expected.push_back(groundSlot(slot).name);
    expected.insert(expected.end(), {"patchInst", "bInst", "fInst", "cb_frame", "cb_terrain", "cb_water", "cb_city"});
    ASSERT_FALSE(terrain.forest()) << "the forest's assets are not asked for here";
    EXPECT_EQ(names, expected) << listing;
    const auto bytes = [&](const char* name) {
        std::ifstream in(dumped.root() / (std::string(name) + ".bin"), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(bytes("cover"), std::vector<uint8_t>(ground.cover.begin(), ground.cover.end()));
    EXPECT_EQ(bytes("cb_terrain").size(), sizeof(TerrainConstants));
    EXPECT_EQ(bytes("cb_city").size(), 368u);
    EXPECT_EQ(bytes("shadow_s2").size(), size_t(2048) * 2048 * 4);

    // Once the stand capture has captured, its packed array follows the near forest, a file a layer.
    D3D12TextureDesc packed;
    packed.width = packed.height = 4;
    packed.slices = 2;
    packed.format = DXGI_FORMAT_R16G16B16A16_FLOAT;
    packed.shaderView = true;
    ASSERT_TRUE(D3D12HubProbe::gpu(impl).createCommittedTexture(packed, terrain.stands().result, nullptr));
    terrain.stands().done = true;
    const std::string captured = terrain.dumpResources(D3D12HubProbe::gpu(impl), into, false);
    const size_t first = captured.find("\n  captured_s0 ");
    EXPECT_LT(captured.find("\n  fInst "), first) << captured;
    EXPECT_LT(first, captured.find("\n  captured_s1 "));
    EXPECT_LT(captured.find("\n  captured_s1 "), captured.find("\n  cb_frame ")) << captured;
    EXPECT_EQ(bytes("captured_s1").size(), 4u * 4 * 8);
    EXPECT_EQ(bytes("bInst").size(), 0u) << "no ground points staged";
    terrain.stands().done = false;
    terrain.stands().result.reset();

    // A device that refuses every texture: the first part's message, and the ground is off.
    D3D12HubProbe::gpu(impl).setRefusalThreshold(1);
    EXPECT_FALSE(terrain.uploadParts(D3D12HubProbe::gpu(impl), D3D12HubProbe::pipelines(impl),
                                     D3D12HubProbe::drawState(impl), D3D12HubProbe::mipChain(impl), stage, error));
    EXPECT_EQ(error.rfind("the height texture was refused: ", 0), 0u) << error;
    EXPECT_FALSE(terrain.onDevice());

    // No built ground: nothing to upload.
    TerrainStage empty{TerrainStageTasks{}};
    EXPECT_FALSE(terrain.uploadParts(D3D12HubProbe::gpu(impl), D3D12HubProbe::pipelines(impl),
                                     D3D12HubProbe::drawState(impl), D3D12HubProbe::mipChain(impl), empty, error));
    EXPECT_EQ(error, "no built ground to upload");
}

} // namespace
} // namespace qv::test
