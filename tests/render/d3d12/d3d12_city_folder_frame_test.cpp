// The generated coast with a city of its own, built as the ground build builds it and drawn
// by this backend's frame on lavapipe: the city's parts follow the ground's onto the device,
// the stage's city becomes ready, and its buildings, structures and cars stand in the
// picture where the ground alone is drawn without them.
#include "d3d12_renderer_rig.h"

#include "platform/gfx/d3d12_device.h"
#include "render/d3d12/device/d3d12_readbacks.h"
#include "render/d3d12/device/d3d12_target_clears.h"
#include "render/frame/console_batch.h"
#include "render/pass_prep/kept_title_cell.h"
#include "world/city/structures/city_struct_result.h"
#include "world/ground/ground_folder_frame.h"
#include "world/ground/terrain_stage.h"
#include "world/render_settings/renderer_options.h"
#include "world/stage_build/city_ground_fixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qv::test {
namespace {

class D3D12CityFolderFrameTest : public D3D12RendererRig {
protected:
    // The renderer in the advanced mode with the city, and the folder's city built, put into
    // its stage and uploaded with its forest.
    void putCity(const CityFolder& folder)
    {
        renderer = make();
        start(*renderer);
        impl = &renderer->impl();
        RendererOptions options = D3D12HubProbe::planes(*impl).options();
        options.terrainMode = TerrainMode::advanced;
        options.depth = true;
        options.terrainCity = true;
        options.terrainFoliage = 0.05f;
        options.terrainPatchPrograms = false;
        // The advanced sun's bloom has the frame collect the layer plane.
        options.sunMode = SunMode::advanced;
        D3D12HubProbe::planes(*impl).setOptions(options);
        TerrainStage& stage = *D3D12HubProbe::resolve(*impl).terrain;
        ASSERT_TRUE(folder.ready);
        GroundBuild build = buildWithCity(folder.root, 4);
        ASSERT_EQ(build.error, "");
        ASSERT_TRUE(build.city) << build.cityNote;
        // The city build sorts its structures into chunks, as the frame's structure lists are
        // cut from.
        ASSERT_FALSE(build.structures.chunks.empty());
        putBuiltGround(build, stage);

        impl->checkStageReady();
        ASSERT_TRUE(D3D12HubProbe::terrain(*impl).deviceObjectsMade()) << D3D12HubProbe::terrainReason(*impl);
        EXPECT_FALSE(stage.cityReady);
        EXPECT_EQ(stage.cityNotReadyReason, "the ground is not uploaded yet");
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!D3D12HubProbe::terrain(*impl).forest() && D3D12HubProbe::forestReason(*impl).empty() &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            impl->checkStageReady();
        }
        ASSERT_TRUE(D3D12HubProbe::terrain(*impl).forest()) << D3D12HubProbe::forestReason(*impl);
        impl->uploadGround();
        ASSERT_TRUE(D3D12HubProbe::terrain(*impl).onDevice()) << D3D12HubProbe::groundUploadError(*impl);
        ASSERT_TRUE(D3D12HubProbe::terrain(*impl).city().holdsCity()) << D3D12HubProbe::terrain(*impl).city().reason;
        impl->checkStageReady();
        ASSERT_TRUE(stage.backendReady) << stage.notReadyReason;
        EXPECT_TRUE(stage.cityReady) << stage.cityNotReadyReason;
        D3D12HubProbe::display(*impl).x = D3D12HubProbe::display(*impl).y = 0;
        D3D12HubProbe::display(*impl).width = int32_t(kFolderPictureWidth);
        D3D12HubProbe::display(*impl).height = int32_t(kFolderPictureHeight);
        ConsoleBatch ground;
        ground.batchKind = BatchKind::ground;
        ground.sequence = 1;
        D3D12HubProbe::builder(*impl).batches = {ground};
        D3D12HubProbe::builder(*impl).mainView.count = 1;
    }

    // The frame drawn into the mirror plane and read back, a word a pixel.
    std::vector<uint32_t> drawn()
    {
        const float black[4] = {0, 0, 0, 1};
        D3D12HubProbe::gpu(*impl).openCommandList();
        clearColourTarget(D3D12HubProbe::gpu(*impl), D3D12HubProbe::planes(*impl).vramMirror, black);
        impl->drawFrame();
        D3D12HubProbe::gpu(*impl).finish();
        std::vector<uint8_t> bytes;
        uint32_t pitch = 0;
        EXPECT_TRUE(D3D12HubProbe::gpu(*impl).readPlaneRect(D3D12HubProbe::planes(*impl).vramMirror, 0, 0,
                                                            kFolderPictureWidth, kFolderPictureHeight, bytes, pitch));
        std::vector<uint32_t> words(size_t(kFolderPictureWidth) * kFolderPictureHeight);
        for (uint32_t y = 0; y < kFolderPictureHeight && !bytes.empty(); ++y)
            std::memcpy(&words[size_t(y) * kFolderPictureWidth], &bytes[size_t(y) * pitch], kFolderPictureWidth * 4);
        return words;
    }

    std::unique_ptr<D3D12Renderer> renderer;
    D3D12Renderer::Impl* impl = nullptr;
};

TEST_F(D3D12CityFolderFrameTest, TheFoldersCityStandsInTheGroundsPicture)
{
    CityFolder folder;
    putCity(folder);
    if (HasFatalFailure())
        return;
    D3D12Renderer::Impl& impl = *this->impl;
    TerrainStage& stage = *D3D12HubProbe::resolve(impl).terrain;
    const D3D12City& city = D3D12HubProbe::terrain(impl).city();
    EXPECT_GT(city.structureCount, 0u);

    ++D3D12HubProbe::framesHooked(impl);
    prepareCoastFrame(stage);
    ASSERT_TRUE(stage.cityDrawable());
    // The sun's passes the frame needs, known before it is drawn: its bloom's layer.
    impl.decideSunStages();
    const std::vector<uint32_t> withCity = drawn();
    EXPECT_EQ(D3D12HubProbe::groundFrames(impl), 1u);
    // No draw of this frame marks the layer plane it collects: the ground and the city write
    // no mark, and the city's depth pass, which has no pixel program, no colour at all.
    ASSERT_TRUE(D3D12HubProbe::sunPost(impl).collected) << D3D12HubProbe::sunPost(impl).collection;
    EXPECT_GT(D3D12HubProbe::terrain(impl).counts().frame.cityDepthDraws, 0u);
    std::vector<uint8_t> layer;
    ASSERT_EQ(readRect(D3D12HubProbe::gpu(impl), D3D12HubProbe::sunPost(impl).planes.layer, 0, 0, kFolderPictureWidth,
                       kFolderPictureHeight, 1, layer),
              "");
    EXPECT_EQ(size_t(std::count(layer.begin(), layer.end(), uint8_t(0))), layer.size());
    EXPECT_EQ(D3D12HubProbe::terrain(impl).counts().frame.failedDraws, 0u) << D3D12HubProbe::drawState(impl).failure;
    EXPECT_EQ(city.refusedDraws, 0u) << D3D12HubProbe::drawState(impl).failure;
    EXPECT_GT(city.colourDraws, 0u) << "the city's buildings in view";
    EXPECT_GT(city.structureDraws, 0u) << "the structures in view";
    EXPECT_GT(city.carsDrawn, 0u);
    for (const std::string& m : static_cast<gfx::D3d12Device*>(D3D12HubProbe::gpu(impl).device())->messages())
        ADD_FAILURE() << m;
    const std::string report = renderer->info("");
    char drawsLine[160];
    std::snprintf(drawsLine, sizeof drawsLine, "last frame %u building draws, %u structure draws, %u vehicles",
                  unsigned(city.colourDraws), unsigned(city.structureDraws), city.carsDrawn);
    EXPECT_NE(report.find(std::string("    the city on d3d12: uploaded; uploaded 1 times; ") + drawsLine),
              std::string::npos)
        << report;

    // The streets topic lists the design's road net, the pieces the ground paints its
    // streets from, with their ends in metres.
    const std::vector<float>& pieces = stage.design.roadNet.pieces;
    const size_t streets = pieces.size() / 12;
    ASSERT_GT(streets, 0u);
    const std::string listed = renderer->info("streets");
    const std::string all = std::to_string(streets);
    EXPECT_EQ(listed.rfind("designed streets: " + all + " segments in all, " + all + " matching, " +
                               std::to_string(std::min<size_t>(streets, 400)) + " shown\n",
                           0),
              0u)
        << listed;
    char first[160];
    const float units = stage.city->units;
    std::snprintf(first, sizeof first, "\n  0 type %d half %.1f m: %.0f %.0f -> %.0f %.0f\n", int(pieces[5]),
                  double(pieces[4]), double(pieces[0] * units), double(pieces[1] * units), double(pieces[2] * units),
                  double(pieces[3] * units));
    EXPECT_NE(listed.find(first), std::string::npos) << listed;
    size_t designLines = 0; // the design lines' pieces, of type 5
    for (size_t i = 0; i < streets; ++i)
        designLines += pieces[i * 12 + 5] == 5.0f ? 1 : 0;
    EXPECT_NE(renderer->info("streets 5").find(", " + std::to_string(designLines) + " matching, "), std::string::npos);

    // The same frame with the city's draws switched off, the ground and its city fields as
    // they were: the city's pixels (the motorway, its bridge and the stadium) are the ones
    // that differ, on the land and the sea below the horizon, none in the sky.
    D3D12HubProbe::terrain(impl).city().deviceObjectsMade = false;
    ++D3D12HubProbe::framesHooked(impl);
    const std::vector<uint32_t> without = drawn();
    D3D12HubProbe::terrain(impl).city().deviceObjectsMade = true;
    EXPECT_EQ(city.colourDraws + city.structureDraws, 0u);
    uint32_t differ = 0, sky = 0;
    for (size_t i = 0; i < withCity.size(); ++i)
        if (withCity[i] != without[i]) {
            ++differ;
            sky += i / kFolderPictureWidth < 80;
        }
    EXPECT_GT(differ, 1000u) << "the city's pixels where it stands";

    // The ground its city paints, against the same ground with the city's block off, its
    // buildings and structures drawn in neither: the paint lies on the city's own cells and
    // is the city's greys or the ground's own grass (a ring, streets and yards, lawns), so
    // no pixel it changes is more colourful than the plain ground under it.
    D3D12HubProbe::terrain(impl).city().deviceObjectsMade = false;
    ++D3D12HubProbe::framesHooked(impl);
    const std::vector<uint32_t> painted = drawn();
    stage.cityConstants.cCtl[0] = 0;
    ++D3D12HubProbe::framesHooked(impl);
    const std::vector<uint32_t> plain = drawn();
    stage.cityConstants.cCtl[0] = 1;
    D3D12HubProbe::terrain(impl).city().deviceObjectsMade = true;
    uint32_t paintedPixels = 0, groundPixels = 0, moreColourful = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        groundPixels += i / kFolderPictureWidth >= 80 ? 1 : 0;
        if (painted[i] == plain[i])
            continue;
        ++paintedPixels;
        moreColourful += pictureChroma(painted[i]) > pictureChroma(plain[i]) + 6 ? 1 : 0;
    }
    EXPECT_GT(paintedPixels, 100u) << "the city's ground in view";
    EXPECT_LT(paintedPixels, groundPixels / 4) << "the ground beyond the city's cells left as it is";
    EXPECT_EQ(moreColourful, 0u) << "of " << paintedPixels << " pixels the city's ground paints";
    ++D3D12HubProbe::framesHooked(impl);
    EXPECT_EQ(drawn(), withCity) << "the city drawn again the same";
}

// A meadow cell the design leaves to its title's city kind (no kind of its own, or one that
// draws as the title's) takes that kind's ground slice: seen straight down a quarter cell off
// its centre, with the city's buildings and structures drawn in neither picture, the slice's
// asphalt greys the meadow's green where the city's ground is on and leaves it green off.
TEST_F(D3D12CityFolderFrameTest, ACellThatKeepsItsTitlesKindDrawsThatKindsGround)
{
    CityFolder folder(true);
    putCity(folder);
    if (HasFatalFailure())
        return;
    D3D12Renderer::Impl& impl = *this->impl;
    TerrainStage& stage = *D3D12HubProbe::resolve(impl).terrain;
    D3D12HubProbe::terrain(impl).city().deviceObjectsMade = false;
    for (const bool ownKind : {false, true}) {
        const std::optional<KeptTitleCell> cell = keptTitleCell(stage, 0, ownKind);
        ASSERT_TRUE(cell) << "a meadow cell that keeps its title's city kind, own kind " << ownKind;
        stage.cityConstants.cCtl[0] = 1;
        ++D3D12HubProbe::framesHooked(impl);
        prepareOverheadFrame(stage, cell->x, cell->z, 400);
        impl.decideSunStages();
        const std::vector<uint32_t> paved = drawn();
        stage.cityConstants.cCtl[0] = 0;
        ++D3D12HubProbe::framesHooked(impl);
        const std::vector<uint32_t> plain = drawn();
        EXPECT_EQ(D3D12HubProbe::terrain(impl).counts().frame.failedDraws, 0u)
            << D3D12HubProbe::drawState(impl).failure;
        const KeptCellPicture seen = readKeptCell(paved, plain, kFolderPictureWidth, kFolderPictureHeight);
        EXPECT_GT(seen.grey, seen.judged * 9 / 10)
            << "the title kind's asphalt at cell " << cell->column << ", " << cell->row << ", own kind " << ownKind;
        EXPECT_GT(seen.green, seen.judged * 9 / 10) << "the meadow without the city's ground";
    }
}

} // namespace
} // namespace qv::test
