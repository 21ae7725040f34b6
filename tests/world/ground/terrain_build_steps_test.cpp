#include "world/ground/terrain_build_steps.h"

#include "base/fnv64.h"
#include "formats/png_writer.h"
#include "temp_folder.h"
#include "world/ground/build_step.h"
#include "world/ground/generated_ground_params.h"
#include "world/ground/ground_build.h"
#include "world/terrain/ground_folder.h"
#include "world/terrain/terrain_data.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace qv {
namespace {

// Every kind of line landuse.txt takes, over the generated ground (8 x 6 cells of 1024
// units from cell (10, -4), 0.25 m a unit; its land lies in the middle four rows), and one
// bad line.
constexpr const char* kLandUse = R"(# the generated coast, with an airfield
source authored
road 6 12000 -2000 16000 -2000
town 13000 -1000 14000 -1000 14000 0 13000 0
water 15000 -1500 15400 -1500 15400 -1100 15000 -1100
site 30 12800 -1536 ground meadow core 20
site 40 16000 0 core 25
track gravel 8 12500 -2500 13500 -2500 14000 -2000 fade 50
ring gravel 6 15500 -500 80
plan apron.png 12300 -2300 12700 -1900 wear wear.png lawn infield concrete 1.2 dust
runway 40 12000 -2100 13000 -2100 shoulder 10 pad 60 hold 90
taxiway 3 12200 -2000 12600 -2000 leadoff
street 7 12300 -2200 12300 -1950 plain
turn 10 12500 -2100 40 0 90 street
tower 1 2
)";

// The plan's picture: concrete on the left, asphalt on the right, lawn in the bottom rows;
// its wear a ramp of red.
void writePictures(const test::TempFolder& folder)
{
    constexpr uint32_t side = 16;
    std::vector<uint8_t> plan, wear;
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
            const std::array<uint8_t, 4> p = y >= 12 ? std::array<uint8_t, 4>{70, 140, 50, 255}
                                             : x < 8 ? std::array<uint8_t, 4>{200, 200, 200, 255}
                                                     : std::array<uint8_t, 4>{50, 50, 50, 255};
            plan.insert(plan.end(), p.begin(), p.end());
            wear.insert(wear.end(), {uint8_t(x * 16), 0, 0, 255});
        }
    std::string png;
    ASSERT_TRUE(encodePng(plan.data(), side, side, 4, true, png));
    folder.write("ground/apron.png", png);
    ASSERT_TRUE(encodePng(wear.data(), side, side, 4, true, png));
    folder.write("ground/wear.png", png);
}

// Hears every step and sets the cancel flag when the chosen one starts.
class StepLog : public BuildStep {
public:
    explicit StepLog(std::atomic<bool>* cancel = nullptr, std::string cancelAt = "")
        : cancel_(cancel), cancelAt_(std::move(cancelAt))
    {}
    void started(const char* name) override
    {
        names.emplace_back(name);
        if (cancel_ && cancelAt_ == name)
            cancel_->store(true);
        BuildStep::started(name);
    }
    std::vector<std::string> names;

private:
    std::atomic<bool>* cancel_;
    std::string cancelAt_;
};

template <class T>
void hashList(Fnv64& h, const std::vector<T>& list)
{
    h.bytes(reinterpret_cast<const uint8_t*>(list.data()), list.size() * sizeof(T));
    h.byte(0xA5);
}

void hashWords(Fnv64& h, std::initializer_list<double> values)
{
    for (double v : values)
        h.bytes(reinterpret_cast<const uint8_t*>(&v), sizeof v);
}

// Everything the build yields but its timings.
uint64_t buildDigest(const GroundBuild& b)
{
    Fnv64 h;
    const TerrainGround& g = *b.ground;
    hashList(h, g.heights);
    hashList(h, g.colour);
    hashList(h, g.cover);
    hashList(h, g.placements);
    hashList(h, g.forestMap);
    hashList(h, g.bareMap);
    hashList(h, g.reliefBricks);
    const ForestBorder& f = b.border;
    hashList(h, f.meadow);
    hashList(h, f.townDistance);
    hashWords(h, {double(f.seaNodes), double(f.riverNodes), double(f.townNodes), double(f.roadNodes),
                  double(f.clearedNodes), double(f.bufferNodes), double(f.fullForestNodes), f.landCleared,
                  double(f.siteNodes), double(f.meadowTexels)});
    const LandUseLayers& l = b.layers;
    hashList(h, l.zoneIndex);
    hashList(h, l.zoneBricks);
    hashList(h, l.cellMarks);
    hashList(h, l.trackBricks);
    hashList(h, l.planBricks);
    hashList(h, l.planTones);
    hashList(h, l.ways);
    hashList(h, l.wayLists);
    hashWords(h, {b.density.coverBefore, b.density.coverAfter});
    const GroundWater& w = b.water;
    hashList(h, w.fields);
    hashList(h, w.bodies);
    hashWords(h, {w.surfaceLevel, w.depthMean, w.exposureMean, w.shallowShare, w.deepestStatedBottom,
                  double(w.rockShoreNodes), double(w.sandShoreNodes)});
    hashList(h, b.meadow.colour);
    for (const auto& level : b.meadow.mips)
        hashList(h, level);
    return h.value;
}

class TerrainBuildStepsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::copyGroundFolder(folder_ / "ground"));
        folder_.write("ground/landuse.txt", kLandUse);
        writePictures(folder_);
        params_ = test::generatedGroundParams(folder_ / "ground");
    }

    GroundBuild build(BuildStep* status, const std::atomic<bool>* cancel = nullptr)
    {
        GroundBuild out;
        terrainBuildSteps(out, params_, cancel, nullptr, status);
        return out;
    }

    test::TempFolder folder_;
    GroundBuildParams params_;
};

const std::vector<std::string> kSteps = {
    "the tile set",         "the ground and its canopy",         "the forest's border",
    "the forest's density", "the bare ground and its tree line", "the water",
    "the sites' meadows"};

TEST_F(TerrainBuildStepsTest, BuildsTheFolderStepByStep)
{
    StepLog log;
    const GroundBuild b = build(&log);
    ASSERT_TRUE(b.error.empty()) << b.error;
    EXPECT_EQ(log.names, kSteps);
    EXPECT_STREQ(log.current(), "the sites' meadows");
    // Every step keeps its time, the last one too, and the ground's is the longest.
    std::vector<std::string> timed;
    for (const auto& [name, seconds] : b.stepSeconds) {
        timed.emplace_back(name);
        EXPECT_GE(seconds, 0.0) << name;
    }
    EXPECT_EQ(timed, kSteps);
    ASSERT_EQ(b.stepSeconds.size(), kSteps.size());
    EXPECT_GT(b.stepSeconds[1].second, 0.0);
    EXPECT_GT(b.stepSeconds.back().second, 0.0) << "the last step is closed when the build ends";
    ASSERT_TRUE(b.set && b.ground);
    EXPECT_TRUE(b.ground->built);
    EXPECT_TRUE(b.cityNote.empty());

    const ForestBorder& f = b.border;
    EXPECT_TRUE(f.built);
    EXPECT_EQ(f.nodesAcross, 64u);
    EXPECT_EQ(f.nodesDown, 48u);
    EXPECT_EQ(f.nodes, 3072u);
    EXPECT_EQ(f.nodeMetres, 32.0f);
    EXPECT_FALSE(f.unitsGuessed);
    EXPECT_TRUE(f.overlayRead && f.overlayRoads && f.overlayTowns && f.overlayWater && f.overlaySites);
    EXPECT_FALSE(f.overlayTraced);
    EXPECT_EQ(f.features, 12u);
    EXPECT_EQ(f.badLines, 1u);
    EXPECT_EQ(f.overlayNote,
              "line 15: not one of road, town, water, site, track, ring, plan, runway, taxiway, street, turn, source");
    EXPECT_EQ(f.siteCount, 2u);
    EXPECT_TRUE(f.cover.empty()); // released once the forest map took it
    EXPECT_EQ(f.seaNodes, 1792u); // the 28 cells of water round the land
    EXPECT_EQ(f.riverNodes, 9u);  // the authored pond
    EXPECT_EQ(f.townNodes, 56u);  // the authored town
    EXPECT_EQ(f.roadNodes, 32u);  // the road, a node wide
    EXPECT_EQ(f.clearedNodes + f.bufferNodes + f.fullForestNodes, f.nodes);
    EXPECT_EQ(f.clearedNodes, 2068u);
    EXPECT_EQ(f.siteNodes, 112u);
    EXPECT_EQ(f.meadowTexels, 14u);

    const LandUseLayers& l = b.layers;
    EXPECT_EQ(l.siteCount, 2u);
    EXPECT_EQ(l.zoneBrickCount, 3u);
    EXPECT_EQ(l.tracks, 2u);
    EXPECT_EQ(l.trackBrickCount, 5u);
    EXPECT_EQ(l.meadowGroundSites, 1u);
    EXPECT_EQ(l.artHiddenCells, 9u); // the meadow site's 3 x 3 cells
    EXPECT_EQ(l.plans, 1u);
    EXPECT_EQ(l.planBrickCount, 2u); // the plan's two cells
    EXPECT_TRUE(l.note.empty()) << l.note;
    EXPECT_EQ(l.planTones.size(), 4u);
    EXPECT_EQ(l.ways.size(), 48u);

    EXPECT_TRUE(b.density.built);
    // The texels the road reaches hold no forest.
    EXPECT_EQ(b.density.coverBefore, 4336);
    EXPECT_EQ(b.density.coverAfter, 2006);

    const GroundWater& w = b.water;
    EXPECT_TRUE(w.built);
    EXPECT_EQ(w.waterNodes, 1792u);
    ASSERT_EQ(w.bodies.size(), 1u);
    EXPECT_TRUE(w.bodies[0].touchesEdge);
    EXPECT_NEAR(w.surfaceLevel, 10, 0.003);
    EXPECT_EQ(w.seaBodies, 1u);
    EXPECT_EQ(w.rockShoreNodes, 0u);
    EXPECT_EQ(w.sandShoreNodes, 152u); // the land rises 2.5 m from the sea: no cliff

    EXPECT_EQ(b.meadow.colourAcross, 7u * 48);
}

TEST_F(TerrainBuildStepsTest, OneTaskAndSixteenBuildTheSameGround)
{
    params_.tasks = 1;
    const GroundBuild one = build(nullptr);
    params_.tasks = 16;
    const GroundBuild sixteen = build(nullptr);
    ASSERT_TRUE(one.ground && sixteen.ground);
    EXPECT_EQ(buildDigest(one), buildDigest(sixteen));
}

TEST_F(TerrainBuildStepsTest, ACancelAtEachStepAbandonsTheBuild)
{
    for (const std::string& step : kSteps) {
        std::atomic<bool> cancel{false};
        StepLog log(&cancel, step);
        const GroundBuild b = build(&log, &cancel);
        EXPECT_EQ(b.error, "the build was abandoned") << step;
        EXPECT_FALSE(b.ground) << step;
        EXPECT_FALSE(b.set) << step;
        // The steps after the ground stop early by themselves, and the build ends at its next check.
        const bool layered = step == kSteps[0] || step == kSteps[1];
        EXPECT_EQ(log.names.back(), layered ? kSteps[1] : step == kSteps[6] ? kSteps[6] : kSteps[5]) << step;
        const size_t at = size_t(std::find(kSteps.begin(), kSteps.end(), step) - kSteps.begin());
        // The step cancelled and every later one stop early and stay unbuilt.
        EXPECT_EQ(b.border.built, at > 2) << step;
        EXPECT_EQ(b.density.built, at > 3) << step;
        EXPECT_EQ(b.water.built, at > 5) << step;
    }
}

TEST_F(TerrainBuildStepsTest, AHandedOverSetSkipsTheTileSet)
{
    auto set = std::make_unique<TerrainSet>();
    std::string reason;
    ASSERT_TRUE(readTerrainTxt(*set, params_.folder, &reason)) << reason;
    StepLog log;
    GroundBuild out;
    terrainBuildSteps(out, params_, nullptr, std::move(set), &log);
    ASSERT_TRUE(out.ground);
    EXPECT_EQ(log.names.front(), "the ground and its canopy");
}

TEST_F(TerrainBuildStepsTest, AFolderWithACityTakesTheCityStep)
{
    folder_.write("ground/city.txt", "end\n");
    StepLog log;
    const GroundBuild b = build(&log);
    ASSERT_TRUE(b.ground);
    EXPECT_EQ(log.names.back(), "the city");
    EXPECT_EQ(b.cityNote, "no city");
    EXPECT_EQ(b.meadow.colourAcross, 0u); // the city lays the sites' meadows itself
}

// A city step that makes a city whose structures left the given water texels under the
// motorway's bridges, forgets the water laid before it, and can set the cancel flag.
class CityStub : public GroundCityStep {
public:
    CityStub(uint32_t waterTexels, std::atomic<bool>* cancel = nullptr) : waterTexels_(waterTexels), cancel_(cancel) {}
    void run(GroundBuild& build, const std::string&, const std::atomic<bool>*) const override
    {
        build.city = std::make_unique<CitySet>();
        build.structures.waterTexels = waterTexels_;
        build.water = GroundWater();
        if (cancel_)
            cancel_->store(true);
    }

private:
    uint32_t waterTexels_;
    std::atomic<bool>* cancel_;
};

TEST_F(TerrainBuildStepsTest, WaterUnderTheBridgesIsLaidAgainAndACancelDropsTheCity)
{
    folder_.write("ground/city.txt", "end\n");
    struct Case {
        const char* what;
        uint32_t waterTexels;
        bool cancelled;
        std::vector<std::string> lastSteps;
    };
    const Case cases[] = {
        {"water under the bridges", 12, false, {"the city", "the water under the motorway's bridges"}},
        {"none under them", 0, false, {"the water", "the city"}},
        {"cancelled in the city step", 12, true, {"the water", "the city"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<bool> cancel{false};
        const CityStub city(c.waterTexels, c.cancelled ? &cancel : nullptr);
        StepLog log;
        GroundBuild b;
        terrainBuildSteps(b, params_, &cancel, nullptr, &log, &city);
        ASSERT_GE(log.names.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(log.names.end() - 2, log.names.end()), c.lastSteps);
        EXPECT_EQ(bool(b.ground), !c.cancelled);
        EXPECT_EQ(bool(b.city), !c.cancelled) << "an abandoned build keeps no city";
        EXPECT_EQ(b.water.built, c.waterTexels > 0 && !c.cancelled) << "the stub forgot the first water";
    }
}

TEST_F(TerrainBuildStepsTest, AnUnreadableTerrainEndsTheBuild)
{
    std::filesystem::remove(folder_ / "ground/terrain.txt");
    StepLog log;
    const GroundBuild b = build(&log);
    EXPECT_FALSE(b.set);
    EXPECT_FALSE(b.ground);
    EXPECT_FALSE(b.error.empty());
    EXPECT_EQ(b.error.find("terrain.txt") != std::string::npos, true) << b.error;
    EXPECT_EQ(log.names, std::vector<std::string>{"the tile set"});
}

} // namespace
} // namespace qv
