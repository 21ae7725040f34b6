// The built ground's upload on the Direct3D 11 device: its resources in order with each one's
// message when the device refuses it, the palette's bytes, a ground with no optional parts,
// what the tile-set mode leaves alone, and the designed city's upload and readiness.
#include "d3d11_ground_probe.h"
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/model/world_read_back.h"
#include "render/d3d11/renderer_fixture.h"
#include "world/city/plan/city_set.h"
#include "world/ground/terrain_stage.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

namespace gfx = plat::gfx;

class D3D11GroundUploadTest : public D3D11RendererFixture {
protected:
    void SetUp() override
    {
        D3D11RendererFixture::SetUp();
        renderer = make();
        start(*renderer);
        impl = &renderer->impl();
        D3D11HubProbe::options(*impl).terrainMode = TerrainMode::advanced;
    }

    // A small ground with every optional part: canopy tiles, a forest map, water, buildings
    // and placements.
    void stageGround(bool everything)
    {
        TerrainStage& stage = *D3D11HubProbe::scene(*impl).terrain;
        auto set = std::make_unique<TerrainSet>();
        set->grid_width = 4;
        set->grid_height = 4;
        set->pages = {{0, 0}, {1, 0}};
        set->page_texels.assign(2 * 65536, 3);
        set->palettes = {0x8000, 0x7FFF, 0x001F, 0x03E0, 0x7C00};
        set->palettes.resize(32, 0x4210);
        auto ground = std::make_unique<TerrainGround>();
        ground->heightsAcross = ground->heightsDown = 5;
        ground->heights.assign(25, 1000);
        ground->texelsAcross = ground->texelsDown = 8;
        ground->cover.assign(64, 1);
        ground->colour.assign(64, 0xFF204060u);
        ground->cellKinds.assign(16, 2);
        if (everything) {
            ground->canopyKinds = 2;
            ground->canopyShape.assign(2 * 262144, 0x80);
            ground->canopyColour.assign(2 * 262144, 0x40);
            ground->forestAcross = ground->forestDown = 4;
            ground->forestMap.assign(64, 0x10);
            ground->kindTriangles.assign(40, 0.5f);
            ground->kindSummary = {{0, 2, 1, 0}};
            ground->buildingVertices.assign(36, 1.0f);
            ground->buildingKinds = {{1, 2, 3, 4}};
            ground->placements = {{1, 0, 1, 0.5f}, {2, 1, 2, 0.25f}};
            ground->placementKinds = {{0, 2, 0, 0}};
            stage.water.nodesAcross = stage.water.nodesDown = 5;
            stage.water.fields.assign(100, 7);
            stage.water.waterNodes = 3;
        }
        ground->built = true;
        stage.set = std::move(set);
        stage.ground = std::move(ground);
    }

    std::unique_ptr<D3D11Renderer> renderer;
    D3D11Renderer::Impl* impl = nullptr;
};

TEST_F(D3D11GroundUploadTest, EachRefusalStopsTheUploadWithItsOwnWordsInTheTablesOrder)
{
    stageGround(true);
    D3D11GroundState& w = test::groundState(D3D11HubProbe::ground(*impl));
    gfx::FailureScript& script = D3D11HubProbe::device(*impl)->script();
    std::vector<std::string> seen;
    bool succeeded = false;
    uint32_t soundInARow = 0;
    ::testing::internal::CaptureStdout();
    // Past the last object an upload makes, every upload is sound.
    for (uint64_t call = 1; call <= 400 && soundInARow < 40; ++call) {
        script.clear();
        script.refuseCallNumber(call);
        D3D11HubProbe::ground(*impl).uploadGroundResources(impl->groundFace());
        if (w.groundUploaded) {
            EXPECT_TRUE(w.error.empty());
            succeeded = true;
            ++soundInARow;
            continue;
        }
        soundInARow = 0;
        ASSERT_FALSE(w.error.empty()) << "call " << call;
        if (seen.empty() || seen.back() != w.error)
            seen.push_back(w.error);
    }
    ::testing::internal::GetCapturedStdout();
    script.clear();
    EXPECT_TRUE(succeeded);
    const std::vector<std::string> order = {
        "the height texture was refused",      "the cover texture was refused",
        "the colour texture was refused",      "the page textures were refused",
        "the palette texture was refused",     "the kind map was refused",
        "the canopy tiles were refused",       "the canopy tiles' view was refused",
        "the canopy albedo was refused",       "the canopy albedo's view was refused",
        "the forest map was refused",          "the water's fields were refused",
        "the tile triangles were refused",     "the building geometry was refused",
        "the forest's placements were refused"};
    EXPECT_EQ(seen, order);

    // A refusal keeps what was made before it until the next upload.
    script.refuseFormat(DXGI_FORMAT_R16_UINT);
    D3D11HubProbe::ground(*impl).uploadGroundResources(impl->groundFace());
    EXPECT_EQ(w.error, "the kind map was refused");
    EXPECT_NE(w.palette.view, nullptr);
    EXPECT_EQ(w.kinds.texture, nullptr);
    EXPECT_FALSE(w.groundUploaded);
    script.clear();
    const uint64_t uploads = w.groundUploads;
    impl->uploadGround();
    EXPECT_TRUE(w.groundUploaded);
    EXPECT_TRUE(w.error.empty()) << "a sound upload clears an earlier refusal";
    EXPECT_EQ(w.groundUploads, uploads + 1);
    EXPECT_EQ(w.buildingCount, 3u);
    EXPECT_EQ(w.secondBuildingCount, 1u);
    EXPECT_EQ(w.pageCount, 2u);
    EXPECT_EQ(w.pages.texture->desc().arraySize, 2u);
    EXPECT_EQ(w.heights.texture->desc().mipLevels, 3u) << "a full chain for 5 x 5";
}

TEST_F(D3D11GroundUploadTest, PaletteColoursBecomeTheirBytes)
{
    EXPECT_EQ(
        paletteBytes({0x8000, 0x7FFF, 0x001F, 0x03E0, 0x7C00, 0x8421}),
        (std::vector<uint8_t>{0, 0, 0, 255, 248, 248, 248, 0, 248, 0, 0, 0, 0, 248, 0, 0, 0, 0, 248, 0, 8, 8, 8, 255}));
    stageGround(false);
    D3D11HubProbe::ground(*impl).uploadGroundResources(impl->groundFace());
    ASSERT_TRUE(test::groundState(D3D11HubProbe::ground(*impl)).groundUploaded)
        << test::groundState(D3D11HubProbe::ground(*impl)).error;
    const gfx::D3d11Texture2D& palette = *test::groundState(D3D11HubProbe::ground(*impl)).palette.texture;
    EXPECT_EQ(palette.desc().width, 16u);
    EXPECT_EQ(palette.desc().height, 2u);
    const std::vector<uint8_t> bytes = test::readBackLevel0(
        *D3D11HubProbe::device(*impl), *D3D11HubProbe::context(*impl),
        *test::groundState(D3D11HubProbe::ground(*impl)).palette.texture, 4);
    ASSERT_EQ(bytes.size(), 128u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8),
              (std::vector<uint8_t>{0, 0, 0, 255, 248, 248, 248, 0}));
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), (std::vector<uint8_t>{128, 128, 128, 0}));
}

TEST_F(D3D11GroundUploadTest, AGroundWithoutItsOptionalPartsUploadsWhole)
{
    stageGround(false);
    impl->uploadGround();
    const D3D11GroundState& w = test::groundState(D3D11HubProbe::ground(*impl));
    ASSERT_TRUE(w.groundUploaded) << w.error;
    EXPECT_EQ(w.canopyTiles.texture, nullptr);
    EXPECT_EQ(w.forestMap.texture, nullptr);
    EXPECT_EQ(w.waterFields.texture, nullptr);
    EXPECT_EQ(w.buildings[0].buffer, nullptr);
    EXPECT_EQ(w.placements[0].buffer, nullptr);
    for (const auto& list : w.tileTriangles) {
        ASSERT_NE(list.buffer, nullptr);
        EXPECT_EQ(list.buffer->desc().byteWidth, 16u) << "one zero element";
    }
}

TEST_F(D3D11GroundUploadTest, NothingIsUploadedBeforeTheGroundIsBuilt)
{
    stageGround(true);
    D3D11HubProbe::scene(*impl).terrain->ground->built = false;
    impl->uploadGround();
    EXPECT_FALSE(test::groundState(D3D11HubProbe::ground(*impl)).groundUploaded);
    EXPECT_TRUE(test::groundState(D3D11HubProbe::ground(*impl)).error.empty());
    EXPECT_EQ(test::groundState(D3D11HubProbe::ground(*impl)).heights.texture, nullptr);
}

TEST_F(D3D11GroundUploadTest, TheTileSetModeLeavesTheBuiltGroundAlone)
{
    stageGround(true);
    D3D11HubProbe::options(*impl).terrainMode = TerrainMode::modern;
    impl->refreshGround({});
    impl->uploadGround();
    EXPECT_EQ(test::groundState(D3D11HubProbe::ground(*impl)).groundUploads, 0u);
    impl->checkStageReady();
    EXPECT_FALSE(D3D11HubProbe::scene(*impl).terrain->backendReady);
    EXPECT_EQ(D3D11HubProbe::scene(*impl).terrain->notReadyReason, "the tile set is not uploaded yet");
    EXPECT_FALSE(test::groundState(D3D11HubProbe::ground(*impl)).batch.started())
        << "the world's programs are not asked for";
}

TEST_F(D3D11GroundUploadTest, AStoppedRendererLetsTheWorldGoAndMakesItAgain)
{
    stageGround(false);
    impl->uploadGround();
    ASSERT_TRUE(test::groundState(D3D11HubProbe::ground(*impl)).groundUploaded);
    renderer->stop();
    EXPECT_FALSE(test::groundState(D3D11HubProbe::ground(*impl)).groundUploaded);
    EXPECT_EQ(test::groundState(D3D11HubProbe::ground(*impl)).heights.texture, nullptr);
    start(*renderer);
    impl->uploadGround();
    EXPECT_TRUE(test::groundState(D3D11HubProbe::ground(*impl)).groundUploaded);
    EXPECT_EQ(test::groundState(D3D11HubProbe::ground(*impl)).groundUploads, 1u);
}

// A city with every part: traffic, roads, structures, cuts, buildings, the edge field and the
// meadow picture.
void stageCity(TerrainStage& stage)
{
    auto city = std::make_unique<CitySet>();
    city->loaded = true;
    city->ground_res = 2;
    city->kinds.resize(1);
    city->kinds[0].buildingCount = 1;
    city->buildings.resize(1);
    city->vehicles.resize(2);
    city->roads.resize(1);
    city->kindMap = {-1, 0};
    city->cellKind.assign(16, 0);
    stage.city = std::move(city);
    stage.cityStructures.mesh.vertices.assign(24, 1.0f);
    stage.cityStructures.trench.assign(3, {});
    stage.meadow.zoneAcross = stage.meadow.zoneDown = 2;
    stage.meadow.urban.assign(8, 1);
    stage.meadow.colourAcross = stage.meadow.colourDown = 2;
    stage.meadow.colour.assign(16, 2);
    stage.meadow.mips = {std::vector<uint8_t>(4, 3)};
}

TEST_F(D3D11GroundUploadTest, TheCitysRefusalsStopOnlyTheCityWithEachItemsWords)
{
    stageGround(false);
    TerrainStage& stage = *D3D11HubProbe::scene(*impl).terrain;
    stageCity(stage);
    D3D11GroundState& w = test::groundState(D3D11HubProbe::ground(*impl));
    D3D11HubProbe::ground(*impl).uploadGroundResources(impl->groundFace());
    ASSERT_TRUE(w.groundUploaded) << w.error;
    ASSERT_TRUE(w.cityUploaded) << w.cityUploadError;
    EXPECT_EQ(w.cityStructures, 2u);
    for (uint32_t slot : {0u, 1u, 2u, 7u, 8u, 10u, 11u, 12u, 13u, 14u, 15u})
        EXPECT_NE(w.cityBuffers[slot], nullptr) << slot;
    for (uint32_t slot : {4u, 6u, 9u})
        EXPECT_NE(w.cityViews[slot], nullptr) << slot;
    EXPECT_EQ(w.cityViews[3], nullptr) << "the cells are the frame's";
    EXPECT_EQ(w.cityViews[5], nullptr) << "the ground has no town field";
    EXPECT_EQ(w.cityBuffers[7]->desc().structureStride, 16u);
    EXPECT_EQ(w.cityBuffers[11]->desc().structureStride, 8u);
    const auto& meadow = static_cast<const gfx::D3d11Texture2D&>(w.cityViews[6]->resource());
    EXPECT_EQ(meadow.desc().mipLevels, 2u);
    EXPECT_EQ(meadow.desc().format, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(static_cast<const gfx::D3d11Texture2D&>(w.cityViews[9]->resource()).desc().format,
              DXGI_FORMAT_R8G8_UNORM);

    gfx::FailureScript& script = D3D11HubProbe::device(*impl)->script();
    std::vector<std::string> seen;
    for (uint64_t call = 1; call <= 40; ++call) {
        script.clear();
        script.refuseCallNumber(call);
        D3D11HubProbe::ground(*impl).uploadCityResources(impl->groundFace());
        if (w.cityUploaded)
            break;
        if (seen.empty() || seen.back() != w.cityUploadError)
            seen.push_back(w.cityUploadError);
    }
    script.clear();
    const std::vector<std::string> order = {"the traffic's buffer was refused",
                                            "the roads' buffer was refused",
                                            "the designed city's buffers were refused",
                                            "the structures' buffer was refused",
                                            "the cuts' buffer was refused",
                                            "the city's buffers were refused",
                                            "the structures' index list was refused",
                                            "the city's ground raster was refused (2 x 2)",
                                            "the city edge's field was refused",
                                            "the meadow was refused"};
    EXPECT_EQ(seen, order);

    // A refused city leaves the ground whole and the city unready with the item's words.
    script.refuseFormat(DXGI_FORMAT_R8G8_UNORM);
    D3D11HubProbe::ground(*impl).uploadGroundResources(impl->groundFace());
    EXPECT_TRUE(w.groundUploaded);
    EXPECT_FALSE(w.cityUploaded);
    EXPECT_EQ(w.cityUploadError, "the city's ground raster was refused (2 x 2)");
    EXPECT_EQ(w.cityStructures, 2u) << "the buffers before it were made";
    D3D11HubProbe::ground(*impl).checkCityReady(impl->groundFace());
    EXPECT_FALSE(stage.cityReady);
    EXPECT_EQ(stage.cityNotReadyReason, "the ground is not uploaded yet") << "while the programs are not made";
    w.programsMade = true; // as made, without the city's programs
    D3D11HubProbe::ground(*impl).checkCityReady(impl->groundFace());
    EXPECT_EQ(stage.cityNotReadyReason, "the city's shaders are missing");
    EXPECT_EQ(w.cityReadiness.saidProblem, "the city's shaders are missing");
    w.cityError = "the city's shaders did not compile: psCity";
    D3D11HubProbe::ground(*impl).checkCityReady(impl->groundFace());
    EXPECT_EQ(stage.cityNotReadyReason, "the city's shaders did not compile: psCity");
    EXPECT_EQ(w.cityReadiness.saidProblem, "the city's shaders are missing") << "said once";
    script.clear();
    // A city without buildings uploads nothing.
    stage.city->buildings.clear();
    D3D11HubProbe::ground(*impl).uploadCityResources(impl->groundFace());
    EXPECT_FALSE(w.cityUploaded);
    EXPECT_TRUE(w.cityUploadError.empty());
    EXPECT_EQ(w.cityBuffers[0], nullptr);
}

} // namespace
} // namespace qv
