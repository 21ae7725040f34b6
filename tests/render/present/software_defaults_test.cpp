// The defaults a device that draws on the CPU takes for the settings left to the program.
#include "render/present/software_defaults.h"

#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qv {
namespace {

const std::string kSelfShadowLine = "the models' self-shadow slices 1024 texels a side on a device that draws on the "
                                    "CPU, in place of 4096: a slice fitted around its models still holds several "
                                    "texels for each pixel they cover, and one drawn again rasterises a sixteenth of "
                                    "the texels";

const std::string kWaveSideLine = "the waves' spectrum 128 texels a side on a device that draws on the CPU, in place "
                                  "of 256: the same sea's longer waves, the shortest left to the water's roughness, "
                                  "transformed every frame at a quarter of the work";

const std::string kTapsLine = "the models' self-shadow filtered through 16 taps a pixel on a device that draws on the "
                              "CPU, in place of 64: each tap is a read of its map at every shadowed pixel";

const std::string kGroundLine = "the ground's sun-shadow cascades 1024 texels a side on a device that draws on the "
                                "CPU, in place of 2048: a cascade drawn again rasterises a quarter of the texels";

const std::string kKeptLine =
    "the ground's two near sun-shadow cascades kept on a device that draws on the CPU while the view's slices stay "
    "within 8 of their texels of what they were drawn for, with the same sun, ground and city, for at most 30 "
    "frames: the ground, the city and the trees stand still, so a kept map holds the depths a new one snapped to the "
    "same texels would (but for trees at the view's edges); the cars and the moving models cast no shadow into the "
    "cascades";

const std::string kDepthLine = "the near ground, the city and the near trees lay their depth in their colour passes "
                               "on a device that draws on the CPU, with no depth pass of their own: the picture is "
                               "the same, and their triangles are transformed and set up once a frame in place of "
                               "twice";

const std::string kReachLine = "modern.terrain_tree_reach 0.25 on a device that draws on the CPU, in place of 1: no "
                               "tree stands beyond a quarter of the far trees' reach, and those, nearly all cards "
                               "under two pixels high, are no longer placed, culled and tested against one another "
                               "every frame (set the key to keep its own)";

const std::string kMeshFloorLine =
    "a near tree drawn as its whole mesh on a device that draws on the CPU only while it stands 64 pixels high in the "
    "world's picture, as its card below: a near tree's mesh is some two thousand triangles, each set up on the "
    "device's one command thread, and one under 64 pixels high shows a few hundred pixels";

TEST(SoftwareDefaultsTest, ACpuDeviceDrawsOneSmallerWaveCascadeUnlessTheSettingsNameTheCountAndSmallerSelfShadows)
{
    const auto taken = [](int32_t from) {
        return "modern.water_cascades 1 on a device that draws on the CPU, in place of " + std::to_string(from) +
               ": each cascade transforms its waves and makes their mip chains every frame (set the key to keep its "
               "own)";
    };
    struct Case {
        bool cpu;
        bool asked;
        int32_t cascades;
        int32_t drawn;
        uint32_t side;
        uint32_t waveSide;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {true,
         false,
         3,
         1,
         1024,
         128,
         {taken(3), kWaveSideLine, kSelfShadowLine, kGroundLine, kKeptLine, kDepthLine, kReachLine, kMeshFloorLine}},
        {true,
         false,
         2,
         1,
         1024,
         128,
         {taken(2), kWaveSideLine, kSelfShadowLine, kGroundLine, kKeptLine, kDepthLine, kReachLine, kMeshFloorLine}},
        {true,
         false,
         1,
         1,
         1024,
         128,
         {kWaveSideLine, kSelfShadowLine, kGroundLine, kKeptLine, kDepthLine, kReachLine, kMeshFloorLine}},
        {true,
         true,
         3,
         3,
         1024,
         128,
         {kWaveSideLine, kSelfShadowLine, kGroundLine, kKeptLine, kDepthLine, kReachLine, kMeshFloorLine}},
        {false, false, 3, 3, 4096, 256, {}},
    };
    for (const Case& c : cases) {
        SoftwareDefaults defaults;
        RendererOptions options;
        options.cascades = c.cascades;
        options.cascadesAsked = c.asked;
        options.shadowTaps = SoftwareDefaults::kShadowTaps;
        defaults.apply(options, c.cpu);
        EXPECT_EQ(options.cascades, c.drawn) << c.cpu << c.asked << c.cascades;
        EXPECT_EQ(options.selfShadowSide, c.side) << c.cpu << c.asked << c.cascades;
        EXPECT_EQ(options.waveSide, c.waveSide) << c.cpu << c.asked << c.cascades;
        EXPECT_EQ(defaults.lines(), c.lines) << c.cpu << c.asked << c.cascades;
    }
}

TEST(SoftwareDefaultsTest, ACpuDeviceFiltersTheModelsSelfShadowThroughAQuarterOfItsTaps)
{
    const std::string& taken = kTapsLine;
    struct Case {
        bool cpu;
        int32_t taps;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {true,
         64,
         {kWaveSideLine, kSelfShadowLine, taken, kGroundLine, kKeptLine, kDepthLine, kReachLine, kMeshFloorLine}},
        {true, 16, {kWaveSideLine, kSelfShadowLine, kGroundLine, kKeptLine, kDepthLine, kReachLine, kMeshFloorLine}},
        {false, 64, {}},
    };
    for (const Case& c : cases) {
        SoftwareDefaults defaults;
        RendererOptions options;
        options.cascades = 1;
        options.shadowTaps = c.taps;
        defaults.apply(options, c.cpu);
        EXPECT_EQ(options.shadowTaps, c.cpu ? SoftwareDefaults::kShadowTaps : c.taps) << c.cpu << c.taps;
        EXPECT_EQ(defaults.lines(), c.lines) << c.cpu << c.taps;
    }
}

TEST(SoftwareDefaultsTest, TheLogIsToldOfTheChoicesOnceAndOfTheirEnd)
{
    SoftwareDefaults defaults;
    RendererOptions options;
    defaults.apply(options, true);
    const std::string note = defaults.takeNote();
    EXPECT_EQ(note.substr(0, 46), "modern.water_cascades 1 on a device that draws");
    EXPECT_NE(note.find("; " + kWaveSideLine + "; " + kSelfShadowLine), std::string::npos) << note;
    // Each frame's options are read afresh from the settings.
    options = RendererOptions{};
    defaults.apply(options, true);
    EXPECT_EQ(defaults.takeNote(), "") << "the same choices again";
    options = RendererOptions{};
    defaults.apply(options, false);
    EXPECT_EQ(defaults.takeNote(), "the settings' own defaults in force");
    EXPECT_TRUE(defaults.lines().empty());
    EXPECT_EQ(options.cascades, 3);
    EXPECT_EQ(options.selfShadowSide, 4096u);
    EXPECT_EQ(options.waveSide, 256u);
    EXPECT_EQ(options.treeReach, 1.0f);
}

TEST(SoftwareDefaultsTest, ABackendThatTransformsNoWavesKeepsTheCascadesCountAndTheSpectrumsSide)
{
    SoftwareDefaults defaults({.transformsWaves = false});
    RendererOptions options;
    defaults.apply(options, true);
    EXPECT_EQ(options.cascades, 3);
    EXPECT_EQ(options.waveSide, 256u);
    EXPECT_EQ(defaults.lines(), (std::vector<std::string>{kSelfShadowLine, kTapsLine, kGroundLine, kKeptLine,
                                                          kDepthLine, kReachLine, kMeshFloorLine}));
}

// Direct3D 11 draws no folder ground passes of its own: it keeps its ground cascades' side and
// has no city's or trees' depth passes to leave out.
TEST(SoftwareDefaultsTest, ABackendThatDrawsNoFolderGroundIsNotToldOfItsCascadesOrDepthPasses)
{
    struct Case {
        bool cpu;
        bool ground;
        uint32_t side;
        uint32_t drawn;
    };
    const Case cases[] = {{true, true, 2048, 1024},
                          {true, true, 4096, 1024},
                          {true, true, 512, 512},
                          {true, false, 2048, 2048},
                          {false, true, 2048, 2048}};
    for (const Case& c : cases) {
        SoftwareDefaults defaults({.transformsWaves = c.ground, .drawsFolderGround = c.ground});
        RendererOptions options;
        options.groundCascadeSide = c.side;
        defaults.apply(options, c.cpu);
        EXPECT_EQ(options.groundCascadeSide, c.drawn) << c.cpu << c.ground << c.side;
        const std::vector<std::string>& lines = defaults.lines();
        const bool said = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("the ground's sun-shadow cascades 1024 texels a side", 0) == 0;
        });
        EXPECT_EQ(said, c.drawn != c.side) << c.cpu << c.ground << c.side;
        const bool inColour = c.cpu && c.ground;
        EXPECT_EQ(options.worldDepthInColour, inColour) << c.cpu << c.ground << c.side;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), kDepthLine), inColour ? 1 : 0) << c.cpu << c.ground;
        EXPECT_EQ(options.nearCascadesKept, inColour) << c.cpu << c.ground << c.side;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), kKeptLine), inColour ? 1 : 0) << c.cpu << c.ground;
    }
}

// The far trees' reach is the device's only while the settings leave the key to the program;
// a reach the player names, longer or shorter, holds, and so does the settings' own on a
// device that draws on a GPU or on a backend that places no far trees.
TEST(SoftwareDefaultsTest, ACpuDevicesFarTreesReachAQuarterAsFarUnlessTheSettingsNameTheReach)
{
    struct Case {
        bool cpu;
        bool trees;
        bool asked;
        float reach;
        float drawn;
    };
    const Case cases[] = {
        {true, true, false, 1.0f, 0.25f}, {true, true, false, 3.0f, 0.25f}, {true, true, false, 0.25f, 0.25f},
        {true, true, true, 1.0f, 1.0f},   {true, true, true, 2.0f, 2.0f},   {true, true, true, 0.5f, 0.5f},
        {false, true, false, 1.0f, 1.0f}, {true, false, false, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        // Without the folder ground's passes of its own, as Direct3D 11 places the folder's trees.
        SoftwareDefaults defaults({.drawsFolderGround = false, .placesFolderTrees = c.trees});
        RendererOptions options;
        options.treeReach = c.reach;
        options.treeReachAsked = c.asked;
        defaults.apply(options, c.cpu);
        EXPECT_EQ(options.treeReach, c.drawn) << c.cpu << c.trees << c.asked << c.reach;
        const std::vector<std::string>& lines = defaults.lines();
        const auto said = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("modern.terrain_tree_reach", 0) == 0;
        });
        EXPECT_EQ(said != lines.end(), c.drawn != c.reach) << c.cpu << c.trees << c.asked << c.reach;
        if (said != lines.end() && c.reach == 1.0f)
            EXPECT_EQ(*said, kReachLine);
    }
}

// A near tree is its mesh only from a height in the picture on a CPU device whose backend draws
// the folder's ground and trees of its own passes; a floor already as high holds, and a
// device that draws on a GPU, a backend that draws no folder ground, or a picture whose rays
// walk the trees draws every near tree as its mesh.
TEST(SoftwareDefaultsTest, ACpuDevicesNearTreeIsItsMeshOnlyFromItsFloorUpOnABackendThatDrawsTheFolderGround)
{
    struct Case {
        bool cpu, ground, trees, rays;
        float floor, drawn;
    };
    const Case cases[] = {
        {true, true, true, false, 0.0f, 64.0f},  {true, true, true, false, 20.0f, 64.0f},
        {true, true, true, false, 64.0f, 64.0f}, {true, true, true, false, 100.0f, 100.0f},
        {false, true, true, false, 0.0f, 0.0f},  {true, false, true, false, 0.0f, 0.0f},
        {true, true, false, false, 0.0f, 0.0f},  {true, true, true, true, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SoftwareDefaults defaults({.drawsFolderGround = c.ground, .placesFolderTrees = c.trees});
        RendererOptions options;
        options.nearTreeMeshFloor = c.floor;
        options.rtAo = c.rays;
        defaults.apply(options, c.cpu);
        EXPECT_EQ(options.nearTreeMeshFloor, c.drawn) << c.cpu << c.ground << c.trees << c.rays << c.floor;
        const std::vector<std::string>& lines = defaults.lines();
        const auto said = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("a near tree drawn as its whole mesh", 0) == 0;
        });
        EXPECT_EQ(said != lines.end(), c.drawn != c.floor) << c.cpu << c.ground << c.trees << c.rays << c.floor;
        if (said != lines.end())
            EXPECT_EQ(*said, kMeshFloorLine);
    }
}

// The HUD's samples are the device's only on a backend that says so, while the settings leave
// the key to the program; a count named, one already at or under the device's, and the
// settings' own on a device that draws on a GPU hold.
TEST(SoftwareDefaultsTest, ACpuDevicesHudTakesOneSampleOnABackendThatSparesThemUnlessTheSettingsNameThem)
{
    const std::string kHudLine = "modern.hud_samples 1 on a device that draws on the CPU, in place of 8: the HUD's "
                                 "planes are drawn, cleared and composed at each of their samples every frame, and "
                                 "such a device holds four or one: its edges stepped (set the key to keep its own)";
    struct Case {
        bool cpu;
        bool keeps;
        bool asked;
        uint32_t samples;
        uint32_t drawn;
    };
    const Case cases[] = {
        {true, false, false, 8, 1}, {true, false, false, 4, 1}, {true, false, false, 2, 1},  {true, false, false, 1, 1},
        {true, false, true, 8, 8},  {true, false, true, 4, 4},  {false, false, false, 8, 8}, {true, true, false, 8, 8},
    };
    for (const Case& c : cases) {
        SoftwareDefaults defaults({.keepsHudSamples = c.keeps});
        RendererOptions options;
        options.hudSamples = c.samples;
        options.hudSamplesAsked = c.asked;
        defaults.apply(options, c.cpu);
        EXPECT_EQ(options.hudSamples, c.drawn) << c.cpu << c.keeps << c.asked << c.samples;
        const std::vector<std::string>& lines = defaults.lines();
        const auto said = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("modern.hud_samples", 0) == 0;
        });
        EXPECT_EQ(said != lines.end(), c.drawn != c.samples) << c.cpu << c.keeps << c.asked << c.samples;
        if (said != lines.end() && c.samples == 8)
            EXPECT_EQ(*said, kHudLine);
    }
}

} // namespace
} // namespace qv
