// `renderer info` over what a frame of a generated world drew through the executor on
// lavapipe: the air check and the table dump read the advanced sky's tables that frame
// rendered, the canopy responses read the forest's capture it took, and the report tells
// that capture and the atmosphere as they are.
#include "base/format_text.h"
#include "d3d11_ground_probe.h"
#include "dump_listing.h"
#include "formats/bmp_reader.h"
#include "platform/gfx/vk/vulkan_executor.h"
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/d3d11_info.h"
#include "render/d3d11/model/world_read_back.h"
#include "temp_folder.h"
#include "world/atmosphere/air_table.h"
#include "world/atmosphere/atmo_model_block.h"
#include "world/ground/ground_folder_frame.h"
#include "world/ground/terrain_stage.h"
#include "world/ground/tree_cull_counts.h"
#include "world/terrain/terrain_set.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace qv {
namespace {

namespace gfx = plat::gfx;

std::vector<float> floatsOf(const std::vector<uint8_t>& bytes)
{
    std::vector<float> floats(bytes.size() / 4);
    std::memcpy(floats.data(), bytes.data(), floats.size() * 4);
    return floats;
}

// A half float's bits for zero or a normal value that one holds exactly.
uint16_t halfOf(float value)
{
    if (value == 0.0f)
        return 0;
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return uint16_t((bits >> 16 & 0x8000u) | ((((bits >> 23) & 0xFFu) - 112u) << 10) | (bits >> 13 & 0x3FFu));
}

class D3D11InfoWorldTest : public D3D11GroundFixture {
protected:
    // The generated folder's ground on the device and the coast's frame prepared; the sky
    // advanced with the host's model; two forest stands, the second with trees; the frame's
    // one batch the world's.
    void SetUp() override
    {
        D3D11GroundFixture::SetUp();
        TerrainStage& stage = *D3D11HubProbe::scene(*impl).terrain;
        std::string error;
        ASSERT_TRUE(test::putGeneratedGround(folder / "ground", stage, error)) << error;
        D3D11HubProbe::options(*impl).depth = true;
        D3D11HubProbe::options(*impl).terrainFoliage = 0.05f;
        impl->uploadGround();
        ASSERT_TRUE(test::groundState(D3D11HubProbe::ground(*impl)).groundUploaded)
            << test::groundState(D3D11HubProbe::ground(*impl)).error;
        ASSERT_TRUE(waitForWorldPrograms()) << test::groundState(D3D11HubProbe::ground(*impl)).error;
        ++D3D11HubProbe::frameCounter(*impl);
        test::prepareCoastFrame(stage);
        ASSERT_STREQ(stage.whyNotDrawn(), "");

        D3D11HubProbe::options(*impl).skyMode = SkyMode::physical;
        AtmoStage& sky = D3D11HubProbe::scene(*impl).atmosphere;
        sky.model.params.sunElevation = 25.0f;
        sky.model.derive();
        sky.model.buildTransmittance();
        sky.switches = {true, true, true, true};
        sky.fitsAdopted = 1;
        sky.constants = test::atmoBlockOf(sky.model, 300.0f, 0.2f);
        sky.correction.rows = 4;
        sky.correction.table.assign(size_t(4) * AtmoCorrection::columns * 3, 0.5f);
        sky.sampleSets = 1;

        StandGround& stands = test::groundState(D3D11HubProbe::ground(*impl)).standGround;
        const size_t cells = size_t(stage.set->grid_width) * stage.set->grid_height;
        stands.count = 2;
        stands.map.assign(cells, 1);
        std::fill(stands.map.begin(), stands.map.begin() + long(cells / 2), uint16_t(2));
        stands.trees = {{0, 0}, {0, 2}};

        impl->setupTargets();
        ConsoleBatch world;
        world.batchKind = BatchKind::ground;
        world.sequence = 1;
        D3D11HubProbe::builder(*impl).batches = {world};
        impl->drawFrame();
        ASSERT_TRUE(D3D11HubProbe::atmosphereOn(*impl)) << D3D11HubProbe::skyTables(*impl).status();
        ASSERT_TRUE(test::groundState(D3D11HubProbe::ground(*impl)).stand.captured)
            << test::groundState(D3D11HubProbe::ground(*impl)).stand.status;
        EXPECT_EQ(D3D11HubProbe::executor(*impl)->skipped(), 0u);
    }

    std::string ask(const std::string& words) { return impl->rendererInfoCommand(words); }

    test::TempFolder folder{"info_world"};
};

TEST_F(D3D11InfoWorldTest, TheAirCheckAndTheTableDumpReadTheTablesTheFrameRendered)
{
    // The check reads both air tables back: their texels are finite, the air dims what it
    // lets through and adds light, and each slice compared holds what the host's model
    // gives out to the slice's distance.
    const std::string air = ask("air");
    EXPECT_TRUE(air.starts_with("air validation: PASS; RGB finite/positive yes, zero-distance identity yes; T "))
        << air;
    EXPECT_NE(air.find(" (135 channels)\n"), std::string::npos) << air;
    float lowest = 0, highest = 0, brightest = 0;
    ASSERT_EQ(std::sscanf(air.c_str() + air.find("; T ") + 4, "%f..%f, L max %f", &lowest, &highest, &brightest), 3)
        << air;
    EXPECT_LT(lowest, 0.9f) << air;
    EXPECT_LE(highest, 1.00001f) << air;
    EXPECT_GT(brightest, 0.0f) << air;

    // The seven tables in their order, each of its own size, four floats a texel, its
    // listing line's hash that of the file written.
    const std::vector<test::DumpEntry> dump = test::readDumpListing(ask("dumplinear " + folder.root().string()),
                                                                    folder.root());
    const struct {
        const char* name;
        uint32_t width, height;
    } tables[] = {{"atmoT", 256, 128},    {"atmoSky", 256, 256},  {"atmoSkySurf", 256, 256}, {"atmoMulti", 32, 32},
                  {"atmoAirL", 32, 4096}, {"atmoAirT", 32, 4096}, {"atmoCorr", 32, 4}};
    ASSERT_EQ(dump.size(), std::size(tables));
    for (size_t i = 0; i < dump.size(); ++i) {
        EXPECT_EQ(dump[i].name, tables[i].name);
        EXPECT_EQ(dump[i].width, tables[i].width) << tables[i].name;
        EXPECT_EQ(dump[i].height, tables[i].height) << tables[i].name;
        EXPECT_EQ(dump[i].bytesPerTexel, 16u) << tables[i].name;
    }

    // The files hold the tables themselves: the transmittance the host's model gives, and
    // the air's transmittance as the device holds it.
    const std::vector<float> transmittance = floatsOf(dump[0].bytes);
    const std::vector<float> model = test::transmittanceTexels(D3D11HubProbe::scene(*impl).atmosphere.model);
    ASSERT_EQ(transmittance.size(), model.size());
    for (size_t i = 0; i < model.size(); i += 4 * 37)
        for (size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(transmittance[i + c], model[i + c], 0.01f + 0.02f * model[i + c]) << i / 4 << " " << c;
    gfx::D3d11Texture2D& airT = *D3D11HubProbe::skyTables(*impl).tables().tables[AtmoTables::airTransmittance].texture;
    EXPECT_EQ(dump[5].bytes,
              test::readBackLevel0(*D3D11HubProbe::device(*impl), *D3D11HubProbe::context(*impl), airT, 16));
}

TEST_F(D3D11InfoWorldTest, TheAirCheckFailsTheRenderedTablesWithTwoSlicesExchanged)
{
    std::array<gfx::D3d11Texture2D*, 2> air{
        D3D11HubProbe::skyTables(*impl).tables().tables[AtmoTables::airLight].texture.get(),
        D3D11HubProbe::skyTables(*impl).tables().tables[AtmoTables::airTransmittance].texture.get()};
    std::array<std::vector<uint8_t>, 2> rendered;
    for (size_t i = 0; i < air.size(); ++i)
        rendered[i] = test::readBackLevel0(*D3D11HubProbe::device(*impl), *D3D11HubProbe::context(*impl), *air[i], 16);
    const size_t slice = size_t(kAirRows) * kAirColumns * 16;
    ASSERT_EQ(rendered[0].size(), kAirSlices * slice);
    const struct {
        int first, second;
        const char* answer;
    } cases[] = {
        // The eye's slice and the next one exchanged: the nearest air is off.
        {0, 1, "air validation: FAIL; RGB finite/positive yes, zero-distance identity no; T "},
        // Two compared slices exchanged, the nearest in its place.
        {10, 31, "air validation: FAIL; RGB finite/positive yes, zero-distance identity yes; T "},
    };
    for (const auto& c : cases) {
        for (size_t i = 0; i < air.size(); ++i) {
            std::vector<uint8_t> texels = rendered[i];
            std::swap_ranges(texels.begin() + long(c.first * slice), texels.begin() + long((c.first + 1) * slice),
                             texels.begin() + long(c.second * slice));
            D3D11HubProbe::context(*impl)->updateSubresource(*air[i], 0, nullptr, texels.data(), kAirColumns * 16, 0);
        }
        const std::string answer = ask("air");
        EXPECT_TRUE(answer.starts_with(c.answer)) << c.first << " with " << c.second << ": " << answer;
    }
}

TEST_F(D3D11InfoWorldTest, TheCanopyResponsesAreTheCapturedViewsOfTheKindAsked)
{
    // The capture holds two kinds of four 64-texel views; a third kind is not there.
    gfx::D3d11Texture2D& views = *test::groundState(D3D11HubProbe::ground(*impl)).stand.pictures[0].texture;
    ASSERT_EQ(views.desc().arraySize, 8u);
    ASSERT_EQ(views.desc().width, 64u);
    EXPECT_EQ(ask("canopy 2 " + (folder / "c.bmp")), "canopy kind out of range\n");

    // The second kind's views laid over with light that tells them apart: view i's red
    // i + 1, green 1 at its top row and 0 below, blue 4, and a sun share of i / 4 (the
    // half floats of 0, 0.25, 0.5 and 0.75 are exact).
    for (uint32_t view = 0; view < 4; ++view) {
        std::vector<uint16_t> texels(64 * 64 * 4);
        for (uint32_t y = 0; y < 64; ++y)
            for (uint32_t x = 0; x < 64; ++x) {
                uint16_t* texel = &texels[(size_t(y) * 64 + x) * 4];
                texel[0] = halfOf(float(view + 1));
                texel[1] = halfOf(y == 0 ? 1.0f : 0.0f);
                texel[2] = halfOf(4.0f);
                texel[3] = halfOf(float(view) / 4.0f);
            }
        D3D11HubProbe::context(*impl)->updateSubresource(views, (4 + view) * views.desc().mipLevels, nullptr,
                                                         texels.data(), 64 * 8, 0);
    }
    const std::string path = folder / "kind1.bmp";
    ASSERT_EQ(ask("canopy 1 " + path), "canopy responses written\n");
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(readBmp(path, pixels, width, height));
    ASSERT_EQ(width, 256u);
    ASSERT_EQ(height, 128u);
    // A quarter of the light through the display curve: 1 to 136, 2 to 186, 3 to 224, 4 to
    // 255; the share as grey: 0, 64, 128, 191.
    const uint32_t reds[] = {136, 186, 224, 255};
    const uint32_t greys[] = {0, 64, 128, 191};
    for (uint32_t view = 0; view < 4; ++view) {
        const auto rgb = [&](uint32_t x, uint32_t y) { return pixels[size_t(y) * 256 + view * 64 + x] & 0xFFFFFFu; };
        EXPECT_EQ(rgb(5, 0), reds[view] << 16 | 136u << 8 | 255u) << view;
        EXPECT_EQ(rgb(63, 63), reds[view] << 16 | 255u) << view;
        EXPECT_EQ(rgb(0, 64), greys[view] * 0x010101u) << view;
        EXPECT_EQ(rgb(40, 127), greys[view] * 0x010101u) << view;
    }
    // The kind the capture alone made is written too.
    EXPECT_EQ(ask("canopy 0 " + (folder / "kind0.bmp")), "canopy responses written\n");
    EXPECT_EQ(ask("canopy 0 " + (folder / "no/such/folder/kind0.bmp")), "canopy write failed\n");
}

TEST_F(D3D11InfoWorldTest, TheReportTellsWhatTheFrameDrewCapturedAndBaked)
{
    // Two frames more: the first frame's cull counts come back through the read-back ring.
    for (int frame = 0; frame < 2; ++frame) {
        ++D3D11HubProbe::frameCounter(*impl);
        impl->drawFrame();
    }
    ASSERT_TRUE(test::groundState(D3D11HubProbe::ground(*impl)).foliageCountsValid);
    const std::string report = ask("");
    const std::string line = "      captured canopy: ready, 64x64, 4 views/kind, radiance + sun share, 1 bakes, ";
    const size_t at = report.find(line);
    ASSERT_NE(at, std::string::npos) << report;
    double seconds = 0;
    ASSERT_EQ(std::sscanf(report.c_str() + at + line.size(), "%lf s submission\n", &seconds), 1);
    EXPECT_NEAR(seconds, test::groundState(D3D11HubProbe::ground(*impl)).stand.seconds, 0.0005);
    EXPECT_GT(seconds, 0.0);
    EXPECT_EQ(report.find("capture fallback"), std::string::npos) << report;
    // The backend captures the canopy, so the terrain section does not say it cannot.
    EXPECT_EQ(report.find("captured canopy: unavailable"), std::string::npos) << report;

    // The world's draws of the frame as its passes counted them, over the forest's cells.
    const D3D11Ground::Counts& passes = D3D11HubProbe::ground(*impl).counts();
    ASSERT_GT(passes.patchDraws, 0u);
    const std::string drawn =
        "last frame " + std::to_string(passes.patchDraws) + " patch draws, " + std::to_string(passes.buildingDraws) +
        " building draws, " + std::to_string(passes.forestDraws) + " foliage draws indirect (" +
        std::to_string(test::groundState(D3D11HubProbe::ground(*impl)).forestCells.count) + " cells, " +
        std::to_string(
            TreeCullCounts::fromWords(test::groundState(D3D11HubProbe::ground(*impl)).foliageCounts.data()).placed()) +
        " trees kept, " +
        std::to_string(
            TreeCullCounts::fromWords(test::groundState(D3D11HubProbe::ground(*impl)).foliageCounts.data()).culled()) +
        " candidates culled, arena by arrival), " + std::to_string(passes.maskedDraws) +
        " mask-bit draws; 3 frames drawn";
    EXPECT_NE(report.find(drawn), std::string::npos) << drawn << "\n in:\n" << report;
    EXPECT_GT(test::groundState(D3D11HubProbe::ground(*impl)).forestCells.count, 0u);
    // The trees the cull kept in its four buckets, and its gates, as they came back.
    const std::array<uint32_t, 17>& counts = test::groundState(D3D11HubProbe::ground(*impl)).foliageCounts;
    EXPECT_GT(counts[0] + counts[1] + counts[2] + counts[3], 0u);
    EXPECT_NE(report.find("      trees: " + std::to_string(counts[0] + counts[1] + counts[2] + counts[3]) +
                          " placed by the cull - " + std::to_string(counts[0]) + " near to "),
              std::string::npos)
        << report;
    EXPECT_NE(report.find(strprintf("      the cull's gates: %u candidates reached their placement, %u were one "
                                    "their kind has, %u passed the forest map, %u were still alive\n",
                                    counts[12], counts[13], counts[14], counts[15])),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find("this backend does not read the cull's counts back"), std::string::npos);
    // The sky's tables: the frame's first bakes (the transmittance, the sky, the air and the
    // surface's sky), and the correction's rows.
    EXPECT_NE(report.find("      tables: 4 bakes, 0 read back; correction texture 4 rows; 0 backdrop batches this "
                          "backend could not draw with the medium after the resolve layer had routed them to it\n"),
              std::string::npos)
        << report;
}

// The frame that drew the world resolved its depth after it over the display, so the depth
// topic reads the frame's own resolve and the main report counts it.
TEST_F(D3D11InfoWorldTest, TheFramesDepthIsResolvedAfterItsWorldForTheDepthTopic)
{
    ASSERT_EQ(D3D11HubProbe::depthResolves(*impl).resolves(), 1u);
    const std::string probe = ask("depth 100 50");
    EXPECT_EQ(probe.rfind("depth at 100.0,50.0 (target ", 0), 0u) << probe;
    EXPECT_EQ(probe.find("no resolved"), std::string::npos) << probe;
    // The fixture's frame places no camera, and the depth line says so.
    EXPECT_NE(ask("").find("; resolved 1 times, the camera not known (" +
                           D3D11HubProbe::sceneDepth(*impl).camera.label + ")"),
              std::string::npos)
        << ask("");
    ++D3D11HubProbe::frameCounter(*impl);
    impl->drawFrame();
    EXPECT_EQ(D3D11HubProbe::depthResolves(*impl).resolves(), 2u) << "once a frame";
}

} // namespace
} // namespace qv
