// The demo's race on its own world, drawn by the Direct3D 12 backend through the Vulkan
// executor as the program draws it: the capture asks the demo title for its camera, the host
// world steps the title's world, the renderer reads the stage folder the title names, builds
// (or reads back) its ground, city and forest and puts them on the device itself, and draws
// them frame by frame, still and on the move.
#include "demo_world_rig.h"
#include "driver_compiles.h"

#include "app/startup/model_package_files.h"
#include "app/startup/registry_catalogue.h"
#include "app/startup/structure_models.h"
#include "app/startup/title_catalogue.h"
#include "app/startup/world_output_adapter.h"
#include "app/startup/world_packages.h"

#include "console/demo_intro.h"
#include "console/gpu.h"
#include "console/guest_console.h"
#include "core/demo_sun.h"
#include "core/demo_title.h"
#include "platform/gfx/d3d12_device.h"
#include "platform/gfx/d3d12_executor.h"
#include "platform/gfx/vk/vulkan_d3d12_executor.h"
#include "render/capture/scene_capture.h"
#include "render/d3d12/device/d3d12_readbacks.h"
#include "render/d3d12/ground/d3d12_forest_objects.h"
#include "render/d3d12/ground/d3d12_wave_cascades.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/frame_input.h"
#include "render/model_pass/model_frame.h"
#include "render/model_pass/model_frame_views.h"
#include "render/pictures/vram_texels.h"
#include "test_paths.h"
#include "world/ground/terrain_stage.h"
#include "world/host/host_world.h"
#include "world/stage/stage_folders.h"
#include "world/stage/stage_frame.h"
#include "world/terrain/ground_look.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"
#include "world/terrain/title_map_follow.h"
#include "world/trees/tree_buckets.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace qv::test {
namespace {

// The race's lap counter ("LAP 1", white, at 8,8 of the console's picture, five glyphs 12 by
// 16 each) in the picture shown, against the console's own picture of the frame on display
// and the recreated HUD drawn alone: the readout's pixels are those the HUD alone lights in
// the counter's box; what is round them, the others where the console drew no letter. (At
// the console's resolution the readout covers the race's letters.)
struct LapText {
    uint64_t lit = 0, litWhite = 0, around = 0, aroundWhite = 0;
};

// The console's own picture of the frame on display against the picture shown, below the
// HUD's top rows and above the picture's middle: the console's backdrop pixels (its clear
// colour, the race's 16,12,32), those of them the picture shows in the backdrop's colour (as
// its five bits a channel give it back), those it shows as a sky (blue over red, neither dark
// nor white), and those it shows neither black nor in the backdrop's colour (the sky or what
// the world puts before it).
struct SkyShare {
    uint64_t backdrop = 0, consoleColour = 0, sky = 0, world = 0;
};

SkyShare skyShare(const Gpu& console, const std::vector<uint32_t>& picture, uint32_t width, uint32_t height)
{
    SkyShare found;
    const GpuDisplayState& shown = console.publishedDisplay;
    constexpr uint16_t kBackdrop = 16 >> 3 | (12 >> 3) << 5 | (32 >> 3) << 10;
    // The sun the race paints over its backdrop is its sky too: the boxes of its squares, in
    // video memory.
    std::vector<std::array<int, 4>> sunBoxes;
    for (const DrawCmd& command : console.publishedDraws) {
        if (!isDemoSunDraw(command))
            continue;
        std::array<int, 4> box{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
        for (int i = 0; i < 4; ++i) {
            box[0] = std::min(box[0], command.vertices[i].x + command.offsetX);
            box[1] = std::min(box[1], command.vertices[i].y + command.offsetY);
            box[2] = std::max(box[2], command.vertices[i].x + command.offsetX);
            box[3] = std::max(box[3], command.vertices[i].y + command.offsetY);
        }
        sunBoxes.push_back(box);
    }
    const auto inSun = [&sunBoxes](int x, int y) {
        for (const std::array<int, 4>& box : sunBoxes)
            if (x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3])
                return true;
        return false;
    };
    for (uint32_t y = 32; y < shown.height / 2; ++y)
        for (uint32_t x = 0; x < shown.width; ++x) {
            const int vx = int(shown.startX + x), vy = int(shown.startY + y);
            if ((console.vram.at(uint32_t(vx), uint32_t(vy)) & 0x7FFF) != kBackdrop && !inSun(vx, vy))
                continue;
            ++found.backdrop;
            const uint32_t p = picture[size_t(y * height / shown.height) * width + x * width / shown.width];
            const int r = int(p >> 16 & 255), g = int(p >> 8 & 255), b = int(p & 255);
            const bool backdrop = std::abs(r - 16) < 6 && std::abs(g - 12) < 6 && std::abs(b - 32) < 6;
            found.consoleColour += backdrop ? 1 : 0;
            found.sky += b > r + 4 && std::max({r, g, b}) > 48 && std::min({r, g, b}) < 240 ? 1 : 0;
            found.world += !backdrop && std::max({r, g, b}) > 8 ? 1 : 0;
        }
    return found;
}

// The race's sun in the picture shown, where the console's frame on display painted it: the
// mean level (of the three channels) over the middle half of its disc's square, and over a
// band as wide as half the halo's square round the halo; shown is false when the frame drew
// no sun.
struct SunGlow {
    bool shown = false;
    double disc = 0, around = 0;
    std::string where; // the boxes and pixel counts, for a failure's message
};

SunGlow sunGlow(const Gpu& console, const std::vector<uint32_t>& picture, uint32_t width, uint32_t height)
{
    const GpuDisplayState& shown = console.publishedDisplay;
    // The squares in the display's pixels (video memory's addresses wrap round the display),
    // the disc the brighter of the two.
    std::array<int, 4> disc{}, halo{};
    int discLevel = -1, haloLevel = 256;
    for (const DrawCmd& command : console.publishedDraws) {
        if (!isDemoSunDraw(command))
            continue;
        std::array<int, 4> box{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
        for (int i = 0; i < 4; ++i) {
            const int x = ((command.vertices[i].x + command.offsetX - int(shown.startX) + 512) & 1023) - 512;
            const int y = ((command.vertices[i].y + command.offsetY - int(shown.startY) + 256) & 511) - 256;
            box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
        }
        const int level = command.vertices[0].r;
        if (level > discLevel) {
            discLevel = level;
            disc = box;
        }
        if (level < haloLevel) {
            haloLevel = level;
            halo = box;
        }
    }
    SunGlow glow;
    if (discLevel < 0 || shown.width == 0 || shown.height == 0)
        return glow;
    glow.shown = true;
    const auto inside = [](const std::array<int, 4>& box, int x, int y) {
        return x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3];
    };
    const int quarterX = (disc[2] - disc[0]) / 4, quarterY = (disc[3] - disc[1]) / 4;
    const std::array<int, 4> middle{disc[0] + quarterX, disc[1] + quarterY, disc[2] - quarterX, disc[3] - quarterY};
    const int bandX = (halo[2] - halo[0]) / 2, bandY = (halo[3] - halo[1]) / 2;
    const std::array<int, 4> outer{halo[0] - bandX, halo[1] - bandY, halo[2] + bandX, halo[3] + bandY};
    double discSum = 0, aroundSum = 0;
    uint64_t discPixels = 0, aroundPixels = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const int dx = int(x * shown.width / width), dy = int(y * shown.height / height);
            const bool inMiddle = inside(middle, dx, dy);
            if (!inMiddle && (inside(halo, dx, dy) || !inside(outer, dx, dy)))
                continue;
            const uint32_t p = picture[size_t(y) * width + x];
            const double level = double((p >> 16 & 255) + (p >> 8 & 255) + (p & 255)) / 3.0;
            (inMiddle ? discSum : aroundSum) += level;
            ++(inMiddle ? discPixels : aroundPixels);
        }
    // The disc's middle may lie off the picture on the frame the drive ended at.
    glow.shown = discPixels > 0 && aroundPixels > 0;
    glow.disc = discSum / double(std::max<uint64_t>(discPixels, 1));
    glow.around = aroundSum / double(std::max<uint64_t>(aroundPixels, 1));
    glow.where = "disc " + std::to_string(disc[0]) + "," + std::to_string(disc[1]) + ".." + std::to_string(disc[2]) +
                 "," + std::to_string(disc[3]) + " (" + std::to_string(discPixels) + " pixels), halo " +
                 std::to_string(halo[0]) + "," + std::to_string(halo[1]) + ".." + std::to_string(halo[2]) + "," +
                 std::to_string(halo[3]) + " (" + std::to_string(aroundPixels) + " pixels round it), display " +
                 std::to_string(shown.width) + "x" + std::to_string(shown.height) + ", picture " +
                 std::to_string(width) + "x" + std::to_string(height);
    return glow;
}

// The passes a "passes: NAME N draws[ in K runs], ...; ..." line names, in its order, each
// with its draws.
std::vector<std::pair<std::string, uint64_t>> passesOf(const std::string& line)
{
    std::vector<std::pair<std::string, uint64_t>> passes;
    const size_t start = line.find(": ") + 2, end = line.find("; ");
    std::string rest = line.substr(start, end - start);
    size_t from = 0;
    while (from < rest.size()) {
        size_t comma = rest.find(", ", from);
        if (comma == std::string::npos)
            comma = rest.size();
        const std::string item = rest.substr(from, comma - from);
        const size_t word = item.find(" draw");
        const size_t number = item.rfind(' ', word - 1);
        passes.emplace_back(item.substr(0, number), std::stoull(item.substr(number + 1, word - number - 1)));
        from = comma + 2;
    }
    return passes;
}

LapText lapText(const Gpu& console, const std::vector<uint32_t>& picture, const std::vector<uint32_t>& alone,
                uint32_t width, uint32_t height)
{
    LapText found;
    const GpuDisplayState& shown = console.publishedDisplay;
    const uint32_t x0 = 8 * width / shown.width, x1 = 68 * width / shown.width;
    const uint32_t y0 = 8 * height / shown.height, y1 = 24 * height / shown.height;
    const auto white = [](uint32_t p) { return std::min({p >> 16 & 255, p >> 8 & 255, p & 255}) > 200; };
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x) {
            const uint16_t word = console.vram.at(shown.startX + x * shown.width / width,
                                                  shown.startY + y * shown.height / height);
            const bool text = (word & 31) >= 28 && (word >> 5 & 31) >= 28 && (word >> 10 & 31) >= 28;
            const size_t at = size_t(y) * width + x;
            const bool shownWhite = white(picture[at]);
            if (white(alone[at])) {
                ++found.lit;
                found.litWhite += shownWhite ? 1 : 0;
            } else if (!text) {
                ++found.around;
                found.aroundWhite += shownWhite ? 1 : 0;
            }
        }
    return found;
}

bool greenest(int r, int g, int b)
{
    return g > r + 24 && g > b + 24;
}

// The mean of the ground's meadow texels (its colour map's green ones) as the picture shows
// a level surface of it: the albedo taken to light with the stage's gamma, lit by the sun
// from above and the sky's first band at the ground's gain (the ground's block), exposed at
// the frame's exposure, rolled off above the display curve's knee and encoded for display.
std::array<double, 3> meadowTone(const TerrainGround& ground, const TerrainConstants& block, double exposure)
{
    std::array<double, 3> sum{};
    uint64_t n = 0;
    for (uint32_t texel : ground.colour) {
        const int r = int(texel & 255), g = int(texel >> 8 & 255), b = int(texel >> 16 & 255);
        if (texel >> 24 != 255 || !greenest(r, g, b))
            continue;
        sum[0] += r, sum[1] += g, sum[2] += b;
        ++n;
    }
    const double gamma = block.tAtmo[1] > 0 ? block.tAtmo[1] : 2.2;
    constexpr double kKnee = 0.8;
    std::array<double, 3> shown{};
    for (size_t c = 0; c < 3; ++c) {
        const double light = std::max(-double(block.tSun[1]), 0.0) + double(block.tSH[0][c]) * 0.2820948;
        const double albedo = n ? sum[c] / double(n) / 255.0 : 0.0;
        const double x = std::pow(albedo, gamma) * light * double(block.tLight[0]) * exposure;
        const double rolled = x <= kKnee ? x : kKnee + (1.0 - kKnee) * (1.0 - std::exp(-(x - kKnee) / (1.0 - kKnee)));
        shown[c] = 255.0 * std::pow(rolled, 1.0 / 2.2);
    }
    return shown;
}

// The mean of the meadow's pixels in the lowest quarter of a picture.
std::array<double, 3> meadowShown(const std::vector<uint32_t>& picture, uint32_t width, uint32_t height)
{
    std::array<double, 3> sum{};
    uint64_t n = 0;
    for (uint32_t y = height * 3 / 4; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t p = picture[size_t(y) * width + x];
            const int r = int(p >> 16 & 255), g = int(p >> 8 & 255), b = int(p & 255);
            if (!greenest(r, g, b))
                continue;
            sum[0] += r, sum[1] += g, sum[2] += b;
            ++n;
        }
    for (double& c : sum)
        c = n ? c / double(n) : 0.0;
    return sum;
}

// The box in the picture a placed model's body covers: the corners of its primitives' box
// taken to the world by its place and projected by the frame block the model pass drew with
// (its camera rows, projection and viewport, in the pixels of the picture it drew into, which
// is the picture read at internal scale 1). Empty (x1 <= x0) when a corner is behind the eye.
std::array<int, 4> projectedBody(const PlacedModelView& placed, const std::array<double, 3>& eye,
                                 const ModelFrame& block, uint32_t width, uint32_t height)
{
    std::array<float, 6> box{1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
    for (const ModelPrimitiveView& primitive : placed.asset->primitives)
        for (int k = 0; k < 3; ++k) {
            box[k] = std::min(box[k], primitive.box[k]);
            box[k + 3] = std::max(box[k + 3], primitive.box[k + 3]);
        }
    std::array<double, 4> area{1e30, 1e30, -1e30, -1e30};
    for (int corner = 0; corner < 8; ++corner) {
        const double local[3] = {box[corner & 1 ? 3 : 0], box[corner & 2 ? 4 : 1], box[corner & 4 ? 5 : 2]};
        double p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = placed.position[k] - eye[k] +
                   placed.scale *
                       (placed.basis[k] * local[0] + placed.basis[3 + k] * local[1] + placed.basis[6 + k] * local[2]);
        const auto dot = [&p](const Float4& row) { return row[0] * p[0] + row[1] * p[1] + row[2] * p[2]; };
        const double vx = dot(block.mfR0), vy = dot(block.mfR1), vz = dot(block.mfR2);
        if (vz <= 0.0)
            return {0, 0, 0, 0};
        const double ndcX = (block.mfProj[0] * vx + block.mfProj[2] * vz) / vz;
        const double ndcY = (block.mfProj[3] * vz - block.mfProj[1] * vy) / vz;
        const double x = block.mfViewport[0] + (ndcX + 1.0) * 0.5 * block.mfViewport[2];
        const double y = block.mfViewport[1] + (1.0 - ndcY) * 0.5 * block.mfViewport[3];
        area = {std::min(area[0], x), std::min(area[1], y), std::max(area[2], x), std::max(area[3], y)};
    }
    return {int(std::max(area[0], 0.0)), int(std::max(area[1], 0.0)), int(std::min(area[2], double(width))),
            int(std::min(area[3], double(height)))};
}

class DemoWorldFrameTest : public DemoWorldRig {
protected:
    // The world report's counts of the car's rests on the stage's ground of 96 triangles.
    struct RestCounts {
        bool read = false;
        unsigned long long rested = 0, unrested = 0;
    };
    static RestCounts restCounts(const std::string& worldText)
    {
        RestCounts counts;
        const char* const line = "spring 3.0 Hz; 96 triangles): %llu rested, 0 measured and not rested, %llu as the "
                                 "title placed them";
        const size_t at = worldText.find("spring 3.0 Hz; 96 triangles): ");
        counts.read = at != std::string::npos &&
                      std::sscanf(worldText.c_str() + at, line, &counts.rested, &counts.unrested) == 2;
        return counts;
    }

    // The footbridge on the town's first cell stands in for the title's wall across it: the
    // wall's quads are tagged with its cut's slot and that cell alone, of the town's cells,
    // carries the slot's bit in its mask, which the buildings' program reads to leave them out.
    static void expectTownWallCut(const TerrainStage& stage)
    {
        ASSERT_TRUE(stage.set && stage.ground);
        EXPECT_GT(stage.structures.taggedQuads, 0u) << stage.structures.status;
        uint32_t cut = 0, kept = 0;
        for (const TerrainGround::BuildingCell& cell : stage.ground->buildingCells)
            if (cell.kind == 3)
                ++(cell.mask != 0 ? cut : kept);
        EXPECT_EQ(cut, 1u);
        EXPECT_GT(kept, 0u);
    }

    // The structures before the car: the city's motorway and suspension bridge across the lake
    // drawn in the frame's near and far colour passes, one draw a range of its lists, as many as
    // the report says; the ground folder's footbridge over the course standing, and while it is
    // in view (until the camera passes under it) its level drawn as one of the buildings, where
    // its placement stands.
    void expectStructuresDrawn(const TerrainStage& stage, bool footbridgeInView)
    {
        const D3D12Renderer::Impl& impl = renderer->impl();
        const D3D12City& city = D3D12HubProbe::terrain(impl).city();
        const uint64_t ranges = stage.structureRanges[kStructuresNear].size() +
                                stage.structureRanges[kStructuresFar].size();
        EXPECT_GT(ranges, 0u) << "the city's structures in view";
        EXPECT_EQ(city.structureDraws, ranges);
        const std::string report = renderer->info("");
        EXPECT_NE(report.find(" building draws, " + std::to_string(ranges) + " structure draws, "), std::string::npos)
            << report;
        EXPECT_EQ(stage.structures.stoodCount, 2u) << stage.structures.status;
        expectTownWallCut(stage);
        if (footbridgeInView)
            EXPECT_FALSE(stage.structureLods.empty()) << "the footbridge before the car at the start";
        EXPECT_NE(D3D12HubProbe::terrain(impl).buildings().structureKindsFrom, 0u)
            << D3D12HubProbe::terrain(impl).buildings().structuresReason;
        EXPECT_EQ(D3D12HubProbe::terrain(impl).buildings().instances,
                  stage.buildingCellsInView.size() + stage.structureLods.size());
        EXPECT_EQ(D3D12HubProbe::terrain(impl).counts().frame.failedDraws, 0u)
            << D3D12HubProbe::drawState(impl).failure;
    }
};

TEST_F(DemoWorldFrameTest, TheRaceDrawsTheStageFoldersWorldThroughTheProgramsOwnPath)
{
    // The far rows' cards are checked below at the far trees' own reach, named as a player's
    // settings name it: left to this device (lavapipe draws on the CPU), the reach is a quarter
    // of it, and the race's far bucket holds no cards.
    raceOptions.treeReachAsked = true;
    ASSERT_NO_FATAL_FAILURE(startRace());
    D3D12Renderer::Impl& impl = renderer->impl();
    const TerrainStage& stage = *D3D12HubProbe::resolve(impl).terrain;
    std::string reason;
    // The folder's viewpoint is the race's camera at the start, as the ground follows it.
    StageFrame folder;
    ASSERT_TRUE(StageFrame::readStageTxt(std::string(QV_DEMO_TITLE) + "/stage", folder, &reason, nullptr)) << reason;
    ASSERT_EQ(folder.cameras.size(), 1u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(folder.cameras[0].position[i], stage.camera.position[i], 1.0f) << i;
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(folder.cameras[0].rotation[i], stage.camera.rotation[i], 1e-3f) << i;
    EXPECT_TRUE(world.worldDrawn()) << world.stepError();
    // The stage folder holds the packages of the start gantry and its timing board: the host
    // fetched both as the race began.
    const std::string worldText = world.report(worldHost());
    EXPECT_NE(worldText.find("; packages fetched ahead 2\n"), std::string::npos) << worldText;
    // The car's package's two headlamps light the stage, the player's car's as the advanced
    // mode's objects take them, each measured by the package's beam table.
    EXPECT_NE(worldText.find("    lamps as lights: the player's (renderer.body_lamps player); 2 lit on 1 bodies "
                             "through 1 measured tables\n"),
              std::string::npos)
        << worldText;
    const std::string lamps = world.command("lamps", worldHost());
    for (const char* side : {"left", "right"}) {
        const size_t at = lamps.find(std::string("lamp body 0 headlamp_") + side + " at ");
        ASSERT_NE(at, std::string::npos) << lamps;
        EXPECT_EQ(lamps.substr(lamps.find(" size ", at), lamps.find('\n', at) + 1 - lamps.find(" size ", at)),
                  " size 0.2000 0.1000 cd 200.00 colour 1.0000 0.9500 0.8500 reach 40.0 table "
                  "title/QVDM-00001/models/car/headlamp.txt\n")
            << lamps;
    }
    // The title's map of its ground reaches the ground's follower and agrees with the folder's.
    EXPECT_TRUE(stage.titleMapHanded);
    EXPECT_EQ(stage.titleMapFollow.lastTitleMap.size(), 96u * 96);
    EXPECT_EQ(stage.titleMapFollow.cellsDiffering, 0u);
    EXPECT_EQ(stage.titleMapFollow.reason, "");
    EXPECT_NE(renderer->info("frame").find("      the title's map: as the folder's (0 cells differ in kind)\n"),
              std::string::npos);
    EXPECT_TRUE(stage.cityReady) << stage.cityNotReadyReason;
    const D3D12City& city = D3D12HubProbe::terrain(impl).city();
    EXPECT_GT(city.colourDraws, 0u) << "the city's buildings in view";
    EXPECT_GT(city.carsDrawn, 0u) << "the city's traffic";
    EXPECT_EQ(city.refusedDraws, 0u) << D3D12HubProbe::drawState(impl).failure;
    EXPECT_EQ(D3D12HubProbe::terrain(impl).counts().frame.failedDraws, 0u) << D3D12HubProbe::drawState(impl).failure;
    EXPECT_EQ(D3D12HubProbe::drawFailures(impl), 0u) << D3D12HubProbe::drawState(impl).failure;
    expectStructuresDrawn(stage, true);
    // The meadow's colour, which the city's ground is drawn with, is the device's alone once
    // the ground's whole upload took it: the host keeps its size and its count of mips.
    const D3D12Texture& meadowPicture = city.slots[6];
    EXPECT_TRUE(meadowPicture.resource);
    EXPECT_TRUE(stage.meadow.coloured());
    EXPECT_EQ(meadowPicture.width, stage.meadow.colourAcross);
    EXPECT_EQ(meadowPicture.height, stage.meadow.colourDown);
    EXPECT_TRUE(stage.meadow.colour.empty());
    EXPECT_TRUE(stage.meadow.mips.empty());
    EXPECT_GT(stage.meadow.mipCount(), 0u);

    // On the throttle the camera moves with the car, and the ground is drawn frame by frame.
    const uint64_t standing = D3D12HubProbe::groundFrames(impl);
    std::vector<uint32_t> still;
    uint32_t stillWidth = 0, stillHeight = 0;
    ASSERT_TRUE(renderer->readPicture(still, stillWidth, stillHeight)) << D3D12HubProbe::pictureReads(impl).error();
    const SkyShare stillSky = skyShare(console.sys.gpu, still, stillWidth, stillHeight);
    std::vector<uint32_t> stillAlone;
    ASSERT_NO_FATAL_FAILURE(hudAlone(stillAlone, stillWidth, stillHeight));
    const LapText stillLap = lapText(console.sys.gpu, still, stillAlone, stillWidth, stillHeight);
    // What the executor holds for its recordings stays as the busiest frame needs it: the
    // descriptor pools of frame 20 are those of frame 60. And the driver has built the code
    // of the frame's work once it drew it: frame 40 compiled nothing frame 20 had not,
    // though the camera and the frame's constants move. The car's surroundings, which the
    // world's models and the smoke after them are lit by, are captured again only when the
    // world's sky changes, which it does not while the car drives.
    size_t poolsAt20 = 0;
    uint64_t compilesAt20 = 0, compilesAt40 = 0, capturesAt20 = 0;
    RestCounts restsAt40;
    for (int i = 0; i < 60; ++i) {
        frame(kThrottle);
        if (i == 19) {
            poolsAt20 = executor->descriptorPools();
            compilesAt20 = driverCompiles();
            capturesAt20 = D3D12HubProbe::models(impl)->state().environmentBuilds;
        }
        if (i == 39) {
            compilesAt40 = driverCompiles();
            restsAt40 = restCounts(world.report(worldHost()));
        }
    }
    EXPECT_GT(poolsAt20, 0u);
    EXPECT_EQ(executor->descriptorPools(), poolsAt20) << "descriptor pools made every frame and kept";
    EXPECT_GT(compilesAt20, 0u);
    EXPECT_EQ(compilesAt40, compilesAt20) << "the driver compiled code for the same work again";
    EXPECT_GT(capturesAt20, 0u);
    EXPECT_EQ(D3D12HubProbe::models(impl)->state().environmentBuilds, capturesAt20)
        << "the surroundings captured frame by frame";
    // The models stand under the sky's light the atmosphere projected from its table, the
    // light the ground is given: its light arriving on the ground fills the frame's ground
    // row, bluer than it is red.
    const SceneResolve& resolve = D3D12HubProbe::resolve(impl);
    ASSERT_TRUE(resolve.world.irradiance.valid);
    EXPECT_EQ(resolve.world.irradiance.coefficients, resolve.atmosphere.ambientSh);
    const Float4 ground = D3D12HubProbe::models(impl)->state().frameBlock.mfGround;
    for (size_t c = 0; c < 3; ++c) {
        const std::array<float, 27>& sh = resolve.atmosphere.ambientSh;
        const double up = 0.282095 * sh[c] + 0.488603 * sh[3 + c] - 0.315392 * sh[18 + c] - 0.546274 * sh[24 + c];
        EXPECT_NEAR(ground[c], up, 1e-4 * up) << c;
    }
    EXPECT_GT(ground[2], ground[0]);
    EXPECT_GE(D3D12HubProbe::groundFrames(impl), standing + 60);
    EXPECT_EQ(city.refusedDraws, 0u) << D3D12HubProbe::drawState(impl).failure;
    expectStructuresDrawn(stage, false);
    // The race opened its gate as the car moved off: the one cell it rewrites, meadow on the
    // folder's map, is the gravel yard (the folder's last kind, no cell's on its map) on the
    // ground the frame draws, made again for it.
    const TitleMapFollow& follow = stage.titleMapFollow;
    EXPECT_EQ(follow.reason, "");
    EXPECT_EQ(follow.cellsDiffering, 1u);
    ASSERT_EQ(follow.overrides.size(), 1u);
    const auto [gateCell, gateKind] = *follow.overrides.begin();
    ASSERT_LT(gateCell, follow.folderMap.size());
    EXPECT_EQ(follow.folderMap[gateCell] & 0x1FF, 1u) << "the meadow";
    EXPECT_EQ(gateKind, stage.set->kinds.size()) << "the gravel yard";
    EXPECT_EQ(stage.set->map[gateCell] & 0x1FF, gateKind);
    ASSERT_LT(gateCell, stage.ground->cellKinds.size());
    EXPECT_EQ(stage.ground->cellKinds[gateCell], gateKind);
    EXPECT_EQ(follow.remakes, 1u);
    EXPECT_NE(renderer->info("frame").find("      the title's map: 1 cells drawn with the kind the title gave them, "
                                           "not the folder's; the ground made again 1 times\n"),
              std::string::npos);
    // and put up into the ground's maps, once.
    EXPECT_NE(renderer->info("").find("    the title's rewritten cells put up 1 times (the last in "),
              std::string::npos);
    // The stage's own ground under the course stands in for the title's: once its package is
    // in, the host rests the car on it by its wheels (the rear one, across the car's middle,
    // a contact each side) at every step, each wheel on it where the title placed it.
    ASSERT_EQ(world.bodyReports().size(), 1u);
    EXPECT_TRUE(world.bodyReports()[0].ground.starts_with(
        "rests on the drawn ground: contacts WheelFrontLeft WheelFrontRight WheelRear- WheelRear+; gaps cm, as "
        "placed +0.0 +0.0 +0.0 +0.0, rested +0.0 +0.0 +0.0 +0.0; lift 0.0 cm, 0.00 deg from the title's own attitude"))
        << world.bodyReports()[0].ground;
    const RestCounts rests = restCounts(world.report(worldHost()));
    ASSERT_TRUE(restsAt40.read && rests.read) << "the course's 48 stretches, two triangles each\n"
                                              << world.report(worldHost());
    EXPECT_GT(rests.rested, restsAt40.rested);
    EXPECT_EQ(rests.unrested, restsAt40.unrested) << "steps the car was not rested in, its ground's package in";

    // The frame's sky and sun are the world folder's: the race's sky record, and its sun 40
    // degrees up on the course's right, half a degree across, which the demo does not draw,
    // fitted as the folder holds it and placed by the fitted atmosphere (behind the race's
    // camera, so held); the record of the title's sun the law of the sun the race paints, its
    // disc and its halo the one element of its chain.
    const std::string report = renderer->info("frame");
    EXPECT_NE(report.find("  sky record: yes\n"), std::string::npos) << report;
    // Every pose the host's world drew between building a refresh and presenting it took the
    // world's stage, its sun placed by the stage's medium behind the camera too, and was drawn
    // from what the frame built last held: the title's own world as it drew it, the course's
    // walls and road placed in 3D among it, and the extras that draw the stage folder's world
    // (the checks of the world's pixels above and below).
    const std::string poses = std::to_string(posesDrawn);
    EXPECT_GT(posesDrawn, 40u);
    EXPECT_NE(report.find("  stage take: " + poses + " stage frames taken, the last (frame "), std::string::npos)
        << report;
    EXPECT_NE(report.find(") the host world's stage of the title: the sun out of the stage camera's view; "),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("; no dome projected; no sky fit; " + poses + " poses drawn, " + poses +
                          " from what the frame built last held: the title's own world carried as it drew it ("),
              std::string::npos)
        << report;
    const FrameDraws& held = D3D12HubProbe::resolve(impl).heldDraws;
    EXPECT_GT(held.carried3D, 20u) << "the course's walls and road";
    EXPECT_GT(held.carriedExtras, 0u) << "the stage folder's world";
    // Its haze and fog band are the race's own, read from the fog the race loads the GTE
    // from: the folder's, which the build wrote from the same race.
    ASSERT_TRUE(folder.hasHaze && folder.hasFogBand);
    EXPECT_NE(report.find("  haze colour: " + std::to_string(folder.haze[0]) + "," + std::to_string(folder.haze[1]) +
                          "," + std::to_string(folder.haze[2]) + "\n"),
              std::string::npos)
        << report;
    char band[160];
    std::snprintf(band, sizeof band,
                  "  fog band: %.3f to %.3f, curve %.2f, along the view axis, toward the hardware's far colour\n",
                  double(folder.fogBand.start), double(folder.fogBand.end), double(folder.fogBand.curve));
    EXPECT_NE(report.find(band), std::string::npos) << report;
    EXPECT_NE(report.find("  sun: held, world 0.720,-0.643,-0.262, power 0.0001, from 0 primitives\n"
                          "    subtends 0.5330 x 2.1318 deg (core x corona)\n"),
              std::string::npos)
        << report;
    EXPECT_NE(
        report.find("  sun record: rules, a light; the vector 11883,-3340,20582 with a disc, measured at H 256; 1 "
                    "chain elements; 0 sprite profiles; no glare\n"),
        std::string::npos)
        << report;
    // The ground's water holds the stretch of sea west of the course, the one body that
    // reaches the map's edge, and the sea's waves are built once from their spectrum.
    ASSERT_TRUE(stage.water.built);
    EXPECT_EQ(stage.water.seaBodies, 1u);
    EXPECT_NE(report.find(" water (" + std::to_string(stage.water.seaNodes) + " sea, "), std::string::npos) << report;
    EXPECT_GT(stage.water.seaNodes, 0u);
    EXPECT_EQ(D3D12HubProbe::terrain(impl).waves().builds(), 1u) << D3D12HubProbe::terrain(impl).waves().reason();
    for (const std::string& m : static_cast<gfx::D3d12Device*>(D3D12HubProbe::gpu(impl).device())->messages())
        ADD_FAILURE() << m;

    // The main report names the passes the last frame ran, in their order, with the draws
    // each recorded: the world's (its sky, ground, city, water and forest, the car's model,
    // the world's depth and the tone onto the picture), the title's HUD over it and the
    // output; none refused. The ground's parts agree with the ground's own tallies.
    const std::string main = renderer->info("");
    const size_t at = main.find("\n  passes: ");
    ASSERT_NE(at, std::string::npos) << main;
    const std::string list = main.substr(at + 3, main.find('\n', at + 1) - at - 3);
    EXPECT_NE(list.find("; none refused"), std::string::npos) << list;
    // The spectrum as the device that draws on the CPU built it: one cascade of 128.
    EXPECT_NE(main.find("\n    the sea's waves: a spectrum, one cascade of 128\n"), std::string::npos) << main;
    // The device's work on that spectrum as its cascades count it; the folder's look names
    // colours and no picture, so no look's pictures are on the device to tell.
    const D3D12WaveSpectrum& waves = D3D12HubProbe::terrain(impl).waves();
    EXPECT_GT(waves.frames(), 0u);
    EXPECT_NE(main.find("\n      d3d12: 1 builds, " + std::to_string(waves.frames()) + " frames evolved, " +
                        std::to_string(waves.cascadesTransformed()) +
                        " band transforms (two dispatches and three chains each), 0 failures\n"),
              std::string::npos)
        << main;
    ASSERT_TRUE(stage.look);
    EXPECT_EQ(stage.look->roleCount(), 0u);
    EXPECT_EQ(main.find("the folder's look's pictures"), std::string::npos) << main;
    std::vector<std::string> order;
    std::map<std::string, uint64_t> draws;
    for (const auto& [name, count] : passesOf(list)) {
        order.push_back(name);
        draws[name] += count;
    }
    const std::vector<std::string> world{"sky",    "ground",      "city", "water",  "forest",
                                         "models", "world depth", "tone", "output", "HUD"};
    ASSERT_TRUE(D3D12HubProbe::models(impl) && D3D12HubProbe::models(impl)->state().world.drew)
        << renderer->info("models");
    // The timing board's package paints its face with a picture of its own: the load made it a
    // block texture (or took the one an earlier run left in the cache) and the model pass holds
    // it on the device; the other packages name no picture. The package is shipped as its
    // archive alone, so the model and its picture were read from the archive's members.
    const std::filesystem::path stageFolder = std::filesystem::path(QV_DEMO_TITLE) / "stage";
    EXPECT_TRUE(std::filesystem::is_regular_file(stageFolder / "board.model"));
    EXPECT_FALSE(std::filesystem::exists(stageFolder / "board"));
    EXPECT_NE(renderer->info("models").find(" textures 0.0 MB (1 BC7, 0 BC5, 0 RGBA8); "), std::string::npos)
        << renderer->info("models");
    auto next = order.begin();
    for (const std::string& name : world) {
        next = std::find(next, order.end(), name);
        ASSERT_NE(next, order.end()) << name << " in order in " << list;
    }
    EXPECT_EQ(draws.at("city"), city.colourDraws + city.structureDraws) << list;
    EXPECT_EQ(draws.at("forest"), D3D12HubProbe::terrain(impl).counts().frame.foliageColour) << list;
    // The last cull's draws: a bucket none of whose kept trees shows its twigs draws its wood
    // without them, one whose tree shows them and every other part its whole index count.
    // The race's near trees stand tens of metres off, their crowns a few pixels wide.
    {
        D3D12ForestObjects& forest = *D3D12HubProbe::terrain(impl).forest();
        std::vector<uint8_t> argumentBytes, countBytes;
        std::string failure;
        ASSERT_TRUE(readBuffer(D3D12HubProbe::gpu(impl), forest.arguments, 0, 20 * D3D12ForestObjects::kArgumentRows,
                               argumentBytes, failure))
            << failure;
        ASSERT_TRUE(readBuffer(D3D12HubProbe::gpu(impl), forest.counters, 0, 128, countBytes, failure)) << failure;
        std::array<uint32_t, 5 * D3D12ForestObjects::kArgumentRows> drawsMade{};
        std::array<uint32_t, 32> culled{};
        std::memcpy(drawsMade.data(), argumentBytes.data(), sizeof drawsMade);
        std::memcpy(culled.data(), countBytes.data(), sizeof culled);
        uint32_t bare = 0;
        for (size_t row = 0; row < forest.slots.size(); ++row) {
            const std::array<uint32_t, 8>& slot = forest.slots[row];
            const bool flat = slot[3] != 0;
            const uint32_t trees = std::min(culled[slot[0]], kBucketCap[slot[0]]);
            const uint32_t indices = flat ? slot[1] * trees : culled[4 + slot[0]] != 0 ? slot[1] : slot[4];
            EXPECT_EQ(drawsMade[row * 5], indices) << "row " << row;
            EXPECT_EQ(drawsMade[row * 5 + 1], flat ? 1u : trees) << "row " << row;
            bare += !flat && slot[4] < slot[1] && drawsMade[row * 5] == slot[4] ? 1 : 0;
        }
        EXPECT_LT(forest.slots[0][4], forest.slots[0][1]) << "the near wood has twigs";
        // The race's near trees stand under the mesh's floor this device takes: their cards.
        EXPECT_EQ(culled[0], 0u) << "a near tree drawn as its mesh";
        EXPECT_GT(culled[1], 0u) << "near trees kept";
        EXPECT_EQ(culled[4], 0u) << "no near tree of the race is wide enough to show its twigs";
        EXPECT_EQ(bare, 2u) << "the near wood of both mesh levels drawn without its twigs";
        // The far rows' cards were tested against one another as the ground's draw began: the
        // race's far forest hides some of its cards behind nearer ones, and the main colour
        // pass drew the far rows from the list of the rest (rows 16 and 17: rows 12 and 13
        // with the listed cards).
        const D3D12Terrain& ground = D3D12HubProbe::terrain(impl);
        EXPECT_TRUE(ground.forestCull().farCardsTested) << ground.forestCull().farCardsReason;
        const uint32_t far = std::min(culled[3], kBucketCap[3]);
        EXPECT_EQ(culled[25], far) << "the far rows' cards tested";
        EXPECT_GT(culled[24], 0u);
        EXPECT_LT(culled[24], far) << "no far card of the race hidden behind a nearer one";
        EXPECT_GT(ground.counts().frame.farListedRows, 0u);
        for (uint32_t row = 12; row < 14; ++row) {
            const bool flat = forest.slots[row][3] != 0;
            EXPECT_EQ(drawsMade[(row + 4) * 5], flat ? forest.slots[row][1] * culled[24] : drawsMade[row * 5])
                << "row " << row;
            EXPECT_EQ(drawsMade[(row + 4) * 5 + 1], flat ? 1u : culled[24]) << "row " << row;
            EXPECT_EQ(drawsMade[(row + 4) * 5 + 2], drawsMade[row * 5 + 2]) << "row " << row;
        }
    }
    EXPECT_GT(draws.at("ground") + draws.at("water"), 0u) << list;
    EXPECT_GT(draws.at("models"), 0u) << list;
    EXPECT_GT(draws.at("HUD"), 0u) << list;
    // The cameras the frame's passes found: the race's one projection, the course and the car
    // drawn through it, and the light standing where the race paints its sun when the race
    // has shown it (30 degrees round from z and 8 up), none before.
    const std::string named = "\n    cameras: 1, one per projection, from capture depth 1 - the one this frame's own "
                              "links name";
    const size_t listed = main.find(named);
    ASSERT_NE(listed, std::string::npos) << main;
    const std::string cameras = "\n      lens H 256  offset 160  ,120 ";
    const size_t lens = main.find(cameras, listed);
    ASSERT_NE(lens, std::string::npos) << main;
    const std::string noLight = "  (no sun seen yet, so no standing light)";
    const bool unseen = main.compare(listed + named.size(), noLight.size(), noLight) == 0;
    const size_t stands = main.find("\n      the light stands at ", lens);
    EXPECT_NE(unseen, stands != std::string::npos) << main;
    if (stands != std::string::npos) {
        float at[3] = {};
        ASSERT_EQ(std::sscanf(main.c_str() + stands, "\n      the light stands at %f,%f,%f", &at[0], &at[1], &at[2]), 3)
            << main;
        const float sun[3] = {0.4955f, -0.1392f, 0.8582f};
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(at[i], sun[i], 0.02f) << main;
    }
    unsigned vertices = 0;
    ASSERT_EQ(std::sscanf(main.c_str() + lens + cameras.size(), "%u vertices", &vertices), 1) << main;
    EXPECT_GT(vertices, 100u) << "the course and the car drawn through the race's camera";

    // The picture shown is the world: drawn in linear light and mapped for display, neither
    // black nor washed out to white, the meadow green before the car, and what the title
    // draws over the world once its light is in the picture (its HUD's lap counter) in it.
    std::vector<uint32_t> picture;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(renderer->readPicture(picture, width, height)) << D3D12HubProbe::pictureReads(impl).error();
    ASSERT_EQ(width * height, picture.size());
    uint64_t meadow = 0, lower = 0, dark = 0, white = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t p = picture[size_t(y) * width + x];
            const int r = int(p >> 16 & 255), g = int(p >> 8 & 255), b = int(p & 255);
            dark += std::max({r, g, b}) < 16 ? 1 : 0;
            white += std::min({r, g, b}) > 247 ? 1 : 0;
            if (y >= height / 2 && consoleBackdrop(x, y, width, height)) {
                ++lower;
                meadow += greenest(r, g, b) ? 1 : 0;
            }
        }
    EXPECT_LT(dark, picture.size() / 10) << "a black picture";
    EXPECT_LT(white, picture.size() / 4) << "a picture washed out to white";
    EXPECT_GT(lower, picture.size() / 100) << "the ground the title leaves bare in the picture's lower half";
    EXPECT_GT(meadow, lower / 4) << "the meadow where the title leaves the picture's lower half bare: " << meadow
                                 << " of " << lower;
    // The meadow in its own tone: its pixels there average what the ground's green texels
    // give lit on level ground by the frame's sun and sky and shown at the frame's exposure;
    // a colour written as it is shown into the picture drawn in light is encoded twice and
    // pales toward white.
    const std::array<double, 3> tone = meadowTone(
        *stage.ground, stage.constants, double(D3D12HubProbe::resolve(impl).atmosphere.constants.atmoGrade[3]));
    const std::array<double, 3> shown = meadowShown(picture, width, height);
    for (size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(shown[c], tone[c], 24.0)
            << "the meadow's channel " << c << ": shown " << shown[0] << "," << shown[1] << "," << shown[2]
            << ", its tone lit " << tone[0] << "," << tone[1] << "," << tone[2];
    // The sun the race paints low ahead of it, which the stage's own sun (a light it holds,
    // drawn from no primitives) does not stand in for: its glow over the engine's sky where
    // the console's frame painted it.
    const SunGlow sun = sunGlow(console.sys.gpu, picture, width, height);
    // Where the frames a slow machine drew left the race's sun off the picture at the drive's
    // last frame, its glow cannot be asked for; the report's fate of its draws still is.
    if (sun.shown)
        EXPECT_GT(sun.disc, sun.around + 40.0)
            << "the sun's glow: its disc " << sun.disc << ", the sky round it " << sun.around << "; " << sun.where;
    const size_t sunParts = report.find("  sun: advanced (sun_body ");
    ASSERT_NE(sunParts, std::string::npos) << report;
    const std::string fate = report.substr(sunParts, report.find(';', sunParts) - sunParts);
    EXPECT_TRUE(fate.ends_with(" left to the console")) << fate;
    // The HUD's lap counter, which the title draws over its world at the top left: white
    // where the console's own picture has its text, its world round it.
    // That HUD is the recreated one: the engine draws the race's world, so the demo's title
    // reads the lap, its time and the speed from the race, and marks the race's words, which
    // the frame leaves out; the overlay draws its readout where they stood, one HUD.
    const std::string hud = renderer->info("hud");
    EXPECT_TRUE(hud.starts_with("hud state read at vsync ")) << hud;
    EXPECT_NE(hud.find("\nlap 1, its time 0:"), std::string::npos) << hud;
    // The race's words, the title's 2D over its finished world, would be a pass of the HUD's
    // before the output; the recreated HUD's is after it.
    EXPECT_EQ(std::count(order.begin(), order.end(), "HUD"), 1) << list;
    EXPECT_GT(draws.at("HUD"), 0u) << "the recreated HUD's draws";
    std::vector<uint32_t> alone;
    ASSERT_NO_FATAL_FAILURE(hudAlone(alone, width, height));
    for (const LapText& lap : {stillLap, lapText(console.sys.gpu, picture, alone, width, height)}) {
        EXPECT_GT(lap.lit, 150u) << "the readout drawn alone";
        EXPECT_GT(lap.litWhite * 10, lap.lit * 9) << "the readout over the picture";
        EXPECT_LT(lap.aroundWhite * 2, lap.around) << "the world round the lap counter, not white";
    }

    // Where the console leaves its own backdrop (its sky) the picture shows the world: the
    // atmosphere's sky or what the ground puts before it, never the console's backdrop. The
    // city's buildings stand before most of it, in their own greys; the sky shows between them.
    const SkyShare sky = skyShare(console.sys.gpu, picture, width, height);
    for (const SkyShare& seen : {stillSky, sky}) {
        EXPECT_GT(seen.backdrop, 0u) << "the console leaves some of its picture to its backdrop";
        // A dark wall in shade can come within a few levels of the backdrop's blue-black at
        // a few dozen pixels of a frame; a backdrop left showing is a patch of it.
        EXPECT_LT(seen.consoleColour * 100, seen.backdrop)
            << "the console's backdrop colour in the picture: " << seen.consoleColour << " of " << seen.backdrop
            << " backdrop pixels";
        EXPECT_GT(seen.world * 10, seen.backdrop * 9) << "the world where the console's backdrop was";
        EXPECT_GT(seen.sky * 16, seen.backdrop) << "the atmosphere's sky between the city's buildings";
    }
    // The frame moved on: the camera went with the car, and the world in the picture with it,
    // while the HUD stands where the title draws it.
    ASSERT_EQ(still.size(), picture.size());
    uint64_t changed = 0;
    for (size_t i = 0; i < picture.size(); ++i) {
        const uint32_t a = still[i], b = picture[i];
        int most = 0;
        for (int shift : {0, 8, 16})
            most = std::max(most, std::abs(int(a >> shift & 255) - int(b >> shift & 255)));
        changed += most > 24 ? 1 : 0;
    }
    EXPECT_GT(changed, picture.size() / 10) << "the moved camera's world in the picture";

    // The car's model is lit by the stage's sky where the high sun does not reach it: the
    // nine light coefficients the pass took from its surroundings hold the sky's light, and
    // where its body stands in the picture (its box projected as the pass drew it) the faces
    // seen from behind and above are neither black nor the meadow.
    const D3D12ModelPass& pass = *D3D12HubProbe::models(impl);
    std::vector<uint8_t> coefficients;
    uint32_t shWidth = 0, shRows = 0;
    ASSERT_TRUE(readSubresource(D3D12HubProbe::gpu(impl), const_cast<D3D12Texture&>(pass.sky().coefficients), 0, 16,
                                coefficients, shWidth, shRows, reason))
        << reason;
    ASSERT_GE(coefficients.size(), 16u);
    std::array<float, 4> first{};
    std::memcpy(first.data(), coefficients.data(), sizeof first);
    for (int c = 0; c < 3; ++c)
        EXPECT_GT(first[c], 0.05f) << "the sky's light in its first coefficient, channel " << c;
    const std::array<double, 3> eye{D3D12HubProbe::modelCamera(impl).position[0],
                                    D3D12HubProbe::modelCamera(impl).position[1],
                                    D3D12HubProbe::modelCamera(impl).position[2]};
    // The title's car among the placed models (the folder's grandstand is the other).
    const std::vector<PlacedModelView>& placed = D3D12HubProbe::objectModels(impl).viewsFrom(eye);
    const auto car = std::find_if(placed.begin(), placed.end(), [](const PlacedModelView& v) {
        return v.asset && v.asset->name.find("car") != std::string::npos;
    });
    ASSERT_NE(car, placed.end()) << "the car's model placed";
    const std::array<int, 4> body = projectedBody(*car, eye, pass.state().frameBlock, width, height);
    const int x0 = body[0], y0 = body[1], x1 = body[2], y1 = body[3];
    ASSERT_GT(x1 - x0, 8) << "the car's body in the picture";
    ASSERT_GT(y1 - y0, 8) << "the car's body in the picture";
    // Its inner half, clear of what shows round the body's outline: the top, which the sun
    // lights from high up, projects to its upper part, and the back, which it reaches only
    // at a slant, to its lower part.
    const int ix0 = x0 + (x1 - x0) / 4, ix1 = x1 - (x1 - x0) / 4, iy0 = y0 + (y1 - y0) / 4, iy1 = y1 - (y1 - y0) / 4;
    struct Face {
        uint64_t pixels = 0, black = 0, meadow = 0;
        std::array<double, 3> mean{};
    };
    std::array<Face, 2> faces; // the upper part, the lower
    for (int y = iy0; y < iy1; ++y)
        for (int x = ix0; x < ix1; ++x) {
            const uint32_t p = picture[size_t(y) * width + size_t(x)];
            const int rgb[3] = {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)};
            Face& face = faces[2 * (y - iy0) < iy1 - iy0 ? 0 : 1];
            ++face.pixels;
            face.black += std::max({rgb[0], rgb[1], rgb[2]}) < 24 ? 1 : 0;
            bool meadowTone = true;
            for (int c = 0; c < 3; ++c) {
                face.mean[c] += rgb[c];
                meadowTone = meadowTone && std::abs(rgb[c] - int(tone[c])) < 16;
            }
            face.meadow += meadowTone ? 1 : 0;
        }
    for (Face& face : faces)
        for (double& c : face.mean)
            c /= double(std::max<uint64_t>(face.pixels, 1));
    const auto describe = [&](const Face& face) {
        return "the car's box " + std::to_string(x0) + "," + std::to_string(y0) + ".." + std::to_string(x1) + "," +
               std::to_string(y1) + ": " + std::to_string(face.black) + " black and " + std::to_string(face.meadow) +
               " meadow of " + std::to_string(face.pixels) + " pixels, mean " + std::to_string(face.mean[0]) + "," +
               std::to_string(face.mean[1]) + "," + std::to_string(face.mean[2]);
    };
    const Face& top = faces[0];
    const Face& back = faces[1];
    for (const Face& face : faces) {
        ASSERT_GT(face.pixels, 40u) << describe(face);
        EXPECT_LT(face.meadow * 4, face.pixels) << "the car where its body is, not the meadow; " << describe(face);
    }
    EXPECT_LT(back.black * 20, back.pixels) << "the back, lit at a slant, black; " << describe(back);
    EXPECT_GT(std::max({back.mean[0], back.mean[1], back.mean[2]}), 96.0)
        << "the back lit by the sky and the ground; " << describe(back);
    EXPECT_GT(top.mean[0] + top.mean[1] + top.mean[2], back.mean[0] + back.mean[1] + back.mean[2] + 60.0)
        << "the top in the sun over the back; top: " << describe(top) << "; back: " << describe(back);

    // The player turns the occlusion by ray on: the world's and the near forest's trees are
    // walked in software, and their depth checks compare only the pixels the ground's step and
    // its near trees' meshes laid depth in, from the depth they left; rays meet most of the
    // trees' pixels, the forest's tree holding the tree models' meshes where the near forest
    // stands them. Over the world's pixels most
    // agree: the ground's, which the picture lays deeper than it lies, as the rays meet it
    // scaled by the same share, and the title's road and walls drawn after the ground's step
    // are not compared (they once were, as the plane nearer over a third of the view).
    optionsSource->options.rtAo = true;
    const std::regex counts("([0-9]+) pixels of ([0-9]+)x([0-9]+): ([0-9]+) agree within 1e-0[24] of the depth .*, "
                            "([0-9]+) with the plane nearer, ([0-9]+) with the plane FARTHER .*, ([0-9]+) missed, "
                            ".*; ([0-9]+) structures \\(([0-9]+) draws in");
    std::string worldCheck, forestCheck;
    std::smatch w, f;
    // Each ask is traced by the next frame that draws the models and read back once the device
    // has passed it, so a few frames are drawn between asks.
    for (int i = 0; i < 12; ++i) {
        worldCheck = renderer->info("rtdepth world");
        forestCheck = renderer->info("rtdepth forest");
        if (std::regex_search(worldCheck, w, counts) && std::regex_search(forestCheck, f, counts) && w[8] == "2" &&
            f[8] == "1")
            break;
        for (int k = 0; k < 4; ++k)
            frame(0);
    }
    ASSERT_TRUE(std::regex_search(worldCheck, w, counts)) << worldCheck;
    ASSERT_TRUE(std::regex_search(forestCheck, f, counts)) << forestCheck;
    const auto number = [](const std::smatch& m, size_t i) { return std::stoul(m[i].str()); };
    EXPECT_EQ(w[8], "2") << "the world's tree and the ground's maps: " << worldCheck;
    EXPECT_EQ(f[8], "1") << "the near forest's tree: " << forestCheck;
    const unsigned long view = number(w, 2) * number(w, 3);
    for (const std::smatch* m : {&w, &f})
        EXPECT_EQ(number(*m, 1), number(*m, 4) + number(*m, 5) + number(*m, 6) + number(*m, 7)) << m->str();
    EXPECT_GT(number(w, 1), view / 4) << "the ground's step lays most of the view: " << worldCheck;
    EXPECT_LT(number(w, 1), view) << "the title's own draws are not the ground's: " << worldCheck;
    EXPECT_GT(number(w, 4) * 2, number(w, 1)) << "the ground as the picture lays it: " << worldCheck;
    EXPECT_LT(number(w, 5) * 8, number(w, 1)) << worldCheck;
    // The ground's passes draw the console's way, half a pixel right and down of the models'
    // view: each pixel's ray is aimed where they put it, or the ground and the trees' slanted
    // leaves and bark are met a little off the point their pixel shows (the check once found
    // 10 of 811 trees' pixels agreeing, and a sixth of the world's with the plane farther).
    EXPECT_LT(number(w, 6) * 50, number(w, 1)) << "the plane farther than the world's rays: " << worldCheck;
    EXPECT_GT(number(f, 1), 0u) << "the near trees in view: " << forestCheck;
    EXPECT_LT(number(f, 7) * 2, number(f, 1))
        << "rays meet the trees' meshes where the near forest draws them: " << forestCheck;
    // Where a ray meets a tree the near forest drew, it meets it at the depth the forest laid:
    // the same model, level and place, its leaves cut out by their atlas's alpha as the
    // forest's sampler reads it on this device. The trees the near forest draws beyond the
    // cells the forest by ray takes about the models are the missed.
    const unsigned long met = number(f, 4) + number(f, 5) + number(f, 6);
    EXPECT_GT(number(f, 4) * 10, met * 9) << "the trees met where the near forest laid them: " << forestCheck;
    EXPECT_LT(number(f, 1) * 4, view) << "the near trees' pixels alone: " << forestCheck;
    EXPECT_LT(number(f, 1), number(w, 1)) << forestCheck;
    // The models' by-ray line tells the walk's own structures: the models' tree packed each
    // frame, the world's and the near forest's beside it, the world's the second's instance.
    const std::string models = renderer->info("models");
    EXPECT_TRUE(std::regex_search(
        models, std::regex("\n  by ray \\(phase 6\\): this frame, .*, and 1 of the world's with them in a second "
                           "\\(less the eye [-0-9. ]+\\), 3 structures \\(made in \\d+ ms on the CPU in all, the "
                           "last asset's \\d+\\); [1-9]\\d* structures built, 0 of them over one in place\n")))
        << models;
}

// The ground is drawn once it is on the device, while the forest's trees are still made on
// their worker: the race the engine draws stands on it from the start, not on black beside
// the track, and the trees join it once they land.
TEST_F(DemoWorldFrameTest, TheGroundIsDrawnWhileTheForestsTreesAreStillMade)
{
    treesHeld.store(true);
    ASSERT_NO_FATAL_FAILURE(startRace());
    D3D12Renderer::Impl& impl = renderer->impl();
    EXPECT_TRUE(impl.forestAssetsLoading());
    EXPECT_FALSE(D3D12HubProbe::terrain(impl).forest());
    EXPECT_TRUE(D3D12HubProbe::resolve(impl).terrain->groundDrawable())
        << D3D12HubProbe::resolve(impl).terrain->whyNotDrawn();

    // The picture's lower corners, beside the track, hold the ground.
    std::vector<uint32_t> picture;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(renderer->readPicture(picture, width, height)) << D3D12HubProbe::pictureReads(impl).error();
    uint64_t corner = 0, black = 0;
    for (uint32_t y = height * 4 / 5; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            if (x >= width / 5 && x < width * 4 / 5)
                continue;
            ++corner;
            black += (picture[size_t(y) * width + x] & 0xFFFFFF) == 0 ? 1 : 0;
        }
    ASSERT_GT(corner, 0u);
    EXPECT_LT(black * 20, corner) << black << " of " << corner << " pixels black in the lower corners";

    letTreesLand();
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!D3D12HubProbe::terrain(impl).forest() && D3D12HubProbe::forestReason(impl).empty() &&
           std::chrono::steady_clock::now() < until)
        frame(0);
    EXPECT_TRUE(D3D12HubProbe::terrain(impl).forest()) << D3D12HubProbe::forestReason(impl);
    EXPECT_FALSE(impl.forestAssetsLoading());
}

// The modern mode's ground, the title's own tiles put on the device and drawn at the game's
// ground, coloured by the folder's tile pack: green under the sky, as Direct3D 11 draws them,
// the road and the car over them.
// The title's grass: a middling green, well above its red and blue (the car's green is far
// brighter, the sky a dark blue).
bool grass(uint32_t pixel)
{
    const uint32_t r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
    return g >= 0x40 && g <= 0xB0 && r * 5 < g * 4 && b * 2 < g;
}

TEST_F(DemoWorldFrameTest, TheTitlesTilesAreDrawnGreenUnderTheRoadAndTheCar)
{
    RendererOptions modern;
    modern.sunMode = SunMode::modern;
    modern.skyMode = SkyMode::modern;
    modern.terrainMode = TerrainMode::modern;
    // The car drawn as its model, as the modern mode's own file has it.
    modern.objectsMode = LayerMode::modern;
    modern.depth = true;
    modern.fog = true;
    // The title's texture pack stands in for its textures, as the modern mode's file asks.
    modern.modernTextures = true;
    raceOptions = modern;
    ASSERT_NO_FATAL_FAILURE(startRace());
    for (int i = 0; i < 60; ++i)
        ASSERT_NO_FATAL_FAILURE(frame(kThrottle));

    D3D12Renderer::Impl& impl = renderer->impl();
    EXPECT_GT(D3D12HubProbe::modernGround(impl).triangles, 0u);
    // Their colour is the folder's tile pack, every region of it at twice the title's texels.
    const std::string report = renderer->info("frame");
    // The modern sun runs the folder's record of the race's sun on the race's camera: the
    // disc and the halo where the race paints them while the sun is in view, else outside
    // the window the race paints it in.
    const size_t sunAt = report.find("    sun record (4b): ");
    ASSERT_NE(sunAt, std::string::npos) << report;
    const std::string sun = report.substr(sunAt, report.find('\n', sunAt) - sunAt);
    EXPECT_TRUE(
        sun.ends_with("    sun record (4b): outside the window the title draws its sun in; no glare in the record") ||
        (sun.starts_with("    sun record (4b): the sun from the folder's record on this camera (H 256, "
                         "half-width 160; the record measured at H 256): at ") &&
         sun.ends_with(", 0 sprites, 2 with no profile in the folder (not drawn); the chain at the law's own 32 "
                       "(no random, no height); no glare in the record")))
        << sun;
    EXPECT_NE(report.find("      colour: the pack in title/QVDM-00001/stage/ground/pack.texture at 2x, 4 of 4 regions "
                          "(0 repeated up from a smaller multiple, 0 missing, 0 refused), atlas 4096x264, read in "),
              std::string::npos)
        << report;
    // The race's wall texture is the title's pack's, found by the key the capture gave its upload.
    const std::string textures = renderer->info("textures");
    EXPECT_NE(textures.find("  texture pack: title/QVDM-00001/textures (folder), 1 textures; this run 1 taken from it, "
                            "0 refused, 0 the device would not make, 0 images that would not load; cached now 1 of "),
              std::string::npos)
        << textures;
    // Its picture is the texture at twice its texels, each texel's colour kept on average over
    // the texture, with a grain inside each texel's block.
    ReplacementStore* pack = D3D12HubProbe::replacements(impl).openedStore();
    ASSERT_NE(pack, nullptr);
    ASSERT_EQ(pack->textures.size(), 1u);
    const ReplacementKey key = pack->textures.begin()->first;
    const ReplacementImage* walls = nullptr;
    for (int i = 0;
         i < 500 && pack->textureAsync(key.key, key.palette, key.depth, &walls) == ReplacementStore::Fetch::Decoding;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(walls, nullptr) << pack->lastLoadError;
    constexpr uint32_t wallTexels = 32, wallX = 768;
    ASSERT_EQ(walls->width, 2 * wallTexels);
    ASSERT_EQ(walls->height, 2 * wallTexels);
    double titleSum[3] = {}, packSum[3] = {};
    uint32_t varied = 0;
    for (uint32_t y = 0; y < wallTexels; ++y)
        for (uint32_t x = 0; x < wallTexels; ++x) {
            const uint32_t title = consolePixel(console.sys.gpu.vram.at(wallX + x, y));
            const size_t block = size_t(2 * y) * walls->width + 2 * x;
            const uint32_t first = walls->pixels[block];
            varied += first != walls->pixels[block + 1] ? 1 : 0;
            for (int c = 0; c < 3; ++c) {
                titleSum[c] += title >> (8 * c) & 0xFF;
                packSum[c] += first >> (8 * c) & 0xFF;
            }
        }
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(packSum[c] / (wallTexels * wallTexels), titleSum[c] / (wallTexels * wallTexels), 1.0) << c;
    EXPECT_GT(varied, wallTexels * wallTexels / 2) << "the pack's grain";
    std::vector<uint32_t> picture;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(renderer->readPicture(picture, width, height)) << D3D12HubProbe::pictureReads(impl).error();
    ASSERT_EQ(width, 320u);
    ASSERT_EQ(height, 240u);
    // Below the horizon: the grass beside the course where the title leaves it bare, the road
    // and the car drawn over it.
    uint32_t green = 0, bare = 0, road = 0;
    for (uint32_t y = 140; y < 240; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t pixel = picture[size_t(y) * width + x];
            if (consoleBackdrop(x, y, width, height)) {
                ++bare;
                green += grass(pixel) ? 1 : 0;
            }
            const uint32_t r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
            const bool grey = std::max({r, g, b}) - std::min({r, g, b}) < 12;
            road += grey && g >= 0x40 && g <= 0x90 ? 1 : 0;
        }
    const uint32_t band = 100 * width;
    EXPECT_GT(bare, band / 50) << "the title's picture bare below the horizon";
    EXPECT_GT(green, bare * 3 / 4) << "the ground's grass where the title leaves it bare: " << green << " of " << bare;
    EXPECT_GT(road, band / 20) << "the road over it";
    EXPECT_EQ(D3D12HubProbe::drawFailures(impl), 0u) << D3D12HubProbe::drawState(impl).failure;

    // The car's exhaust burns its package's flame at the car's back, added over the picture by
    // the effects' pass: yellow and orange on and just below the car's lower rows, where the
    // car's green (lit or in its shade, far greener than the grass), the road's grey and the
    // walls' red have none.
    const std::string models = renderer->info("models");
    EXPECT_NE(models.find("  smoke and flames: "), std::string::npos) << models;
    EXPECT_NE(models.find(", 1 flame, "), std::string::npos) << models;
    uint32_t top = height, bottom = 0, left = width, right = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t pixel = picture[size_t(y) * width + x];
            const uint32_t r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
            if (g >= 0x90 && r * 4 < g && b * 4 < g) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
        }
    ASSERT_LT(top, bottom) << "the car's green in the picture";
    uint32_t flame = 0;
    for (uint32_t y = (top + bottom) / 2; y < std::min(height, bottom + (bottom - top) / 2 + 1); ++y)
        for (uint32_t x = left; x <= right; ++x) {
            const uint32_t pixel = picture[size_t(y) * width + x];
            const uint32_t r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
            flame += r >= 0xB0 && g >= 0x80 && b * 2 < r ? 1 : 0;
        }
    EXPECT_GE(flame, 12u) << "the exhaust's flame at the back of the car in rows " << top << ".." << bottom
                          << ", columns " << left << ".." << right;
}

} // namespace
} // namespace qv::test
