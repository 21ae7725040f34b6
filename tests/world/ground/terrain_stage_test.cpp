#include "world/ground/terrain_stage.h"

#include "platform/clock_backend.h"
#include "platform/fake_clock.h"
#include "temp_folder.h"
#include "world/ground/terrain_build_steps.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace qv {
namespace {

using RealClock = std::chrono::steady_clock;
constexpr int64_t kMs = 1'000'000;

// Waits on the real clock (at most ten seconds) until `done` holds; false when it never did.
template <typename Done>
bool waitFor(Done done)
{
    const auto until = RealClock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (RealClock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A 4 x 4 map of kind 1 whose building kind has one wall at the centre of each cell; the
// building cell (1, 1) is the one a structure stands on.
void fillGround(GroundBuild& build, float base)
{
    build.set = std::make_unique<TerrainSet>();
    TerrainSet& set = *build.set;
    set.grid_width = set.grid_height = 4;
    set.cell = 64;
    set.units = 0.25f;
    set.kinds.resize(1);
    set.map.assign(16, 1);
    build.ground = std::make_unique<TerrainGround>();
    TerrainGround& ground = *build.ground;
    const uint32_t colour = 0x00112233;
    for (int i = 0; i < 6; ++i) {
        float v[12] = {i % 2 ? 1.0f : -1.0f, -20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        std::memcpy(&v[7], &colour, sizeof colour);
        ground.buildingVertices.insert(ground.buildingVertices.end(), v, v + 12);
    }
    ground.buildingRanges = {{0, 6}};
    ground.buildingCells = {{96, 96, 1, 0}};
    ground.kindSummary = {{0, 6, 0, 1}}; // flags: buildings
    ground.altitudeMin = base;
    ground.altitudeMax = base + 100;
    ground.built = true;
}

// The ground bake's load function, steered by the test: it answers `quick`, holds its build
// while `hold` is set (until cancelled), and gives a ground or fails.
struct FakeGroundLoads {
    std::atomic<int> calls{0};
    std::atomic<int> cancelled{0};
    std::atomic<bool> hold{false};
    std::atomic<bool> quick{true};
    std::atomic<bool> fail{false};
    std::atomic<bool> running{false};
    // When set, a cancelled build also waits for this to hold before it returns.
    std::function<bool()> alsoCancelled;
    std::atomic<bool> sawBothCancelled{false};
    std::function<void(GroundBuild&)> shape; // amends the ground given, set before a load
    GroundLoadParams last;
    std::mutex lastLock;

    GroundLoadFunction function()
    {
        return [this](const GroundLoadParams& params, const std::atomic<bool>* cancel, GroundLoadAnswer& answer) {
            ++calls;
            {
                std::lock_guard held(lastLock);
                last = params;
            }
            answerGroundLoad(answer, quick.load());
            running = true;
            GroundBuild build;
            waitFor([&] { return !hold.load() || cancel->load(); });
            running = false;
            if (cancel->load()) {
                ++cancelled;
                if (alsoCancelled)
                    sawBothCancelled = waitFor(alsoCancelled);
                build.error = kBuildAbandoned;
                return build;
            }
            if (fail.load()) {
                build.error = "terrain.txt names no map";
                return build;
            }
            fillGround(build, float(calls.load()));
            if (shape)
                shape(build);
            build.bakeNote = quick.load() ? "read from its bake" : "built";
            return build;
        };
    }
};

// The structures read: one model standing on cell (1, 1), read while `hold` is not set.
struct FakeStructures {
    std::atomic<int> reads{0};
    std::atomic<bool> hold{false};
    std::vector<std::string> folders;
    // Changes the set read, when given.
    std::function<void(StructureSet&)> shape;

    StructureReadFunction function()
    {
        return [this](const std::string& folder, StructureSet& set) {
            waitFor([&] { return !hold.load(); });
            folders.push_back(folder);
            ++reads;
            set.loaded = true;
            set.status = "read";
            set.meshes.resize(1);
            set.meshes[0].levels = {{StructureMeshVertex(), StructureMeshVertex(), StructureMeshVertex()}};
            StructurePlacement placement;
            placement.box[0] = 86, placement.box[1] = 86, placement.box[2] = 106, placement.box[3] = 106;
            placement.cells = {{1, 1, 1, 0}};
            set.placements = {placement};
            if (shape)
                shape(set);
        };
    }
};

// The tile bake's load function: a built tile set of three vertices, or held until cancelled.
struct FakeTileLoads {
    std::atomic<int> calls{0};
    std::atomic<bool> hold{false};
    std::atomic<bool> sawCancel{false};

    TileLoadFunction function()
    {
        return [this](const std::string&, const std::string&, const TileBuildParams&, TileGround& ground,
                      const std::atomic<bool>* cancel, std::string& note, std::string& error) {
            ++calls;
            waitFor([&] { return !hold.load() || cancel->load(); });
            if (cancel->load()) {
                sawCancel = true;
                error = "abandoned";
                return false;
            }
            ground.vertices.resize(3);
            ground.indices.resize(3);
            ground.built = true;
            note = "built";
            return true;
        };
    }
};

struct StageRig {
    plat::FakeClock clock{1'000 * kMs};
    plat::ScopedClock installed{clock};
    test::TempFolder folder{"terrain_stage"};
    RendererOptions options;
    FakeGroundLoads loads;
    FakeStructures reads;
    FakeTileLoads tileLoads;
    std::unique_ptr<TerrainStage> stage;
    GroundAsk ask;

    StageRig()
    {
        options.terrainMode = TerrainMode::advanced;
        stage = std::make_unique<TerrainStage>(
            TerrainStageTasks{loads.function(), tileLoads.function(), reads.function()});
        stage->options = &options;
        stage->drawsBuiltGround = stage->drawsTileGround = true;
        stage->sideLimit = 16384;
        stage->backendReady = true;
        stage->cityAllowed = true;
        folder.write("ground/terrain.txt", "map\n");
        ask = {folder.path("ground"), "ground", 1, true};
    }

    // One frame as the scene resolve and the ground follow run it.
    void frame(const GroundAsk* frameAsk)
    {
        stage->beginFrame(frameAsk, true, false);
        stage->pollStructures();
        stage->cameraTaken = true;
    }
    void frame() { frame(&ask); }
    // Frames until the running load and structures read have landed.
    bool settle()
    {
        return waitFor([&] {
            frame();
            return !stage->loadRunning && !stage->structuresRunning;
        });
    }
};

TEST(TerrainStageTest, FrameLoopPublishesOnceAndRestartsOnlyForANewAskOrKey)
{
    StageRig rig;
    TerrainStage& stage = *rig.stage;
    rig.frame();
    // The bake was found: the frame waited for it, and published it at once.
    EXPECT_EQ(rig.loads.calls, 1);
    EXPECT_TRUE(stage.loadWaited);
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(stage.groundsPublished, 1u);
    EXPECT_EQ(stage.groundGeneration, 1u);
    EXPECT_TRUE(stage.groundChanged);
    EXPECT_EQ(stage.bakeNote, "read from its bake");
    EXPECT_EQ(stage.lookError, "the folder names none (terrain.txt `ground_look`)");
    EXPECT_EQ(rig.loads.last.build.folder, rig.ask.folder);
    EXPECT_EQ(rig.loads.last.bakeName, "ground");
    EXPECT_EQ(rig.loads.last.build.heightsPerCell, 16u);
    EXPECT_EQ(rig.loads.last.step, &stage.loadStep);

    // The same ask and key start nothing, frame after frame, and a frame without an ask holds it.
    stage.groundChanged = false;
    for (int i = 0; i < 5; ++i)
        rig.frame(i % 2 ? &rig.ask : nullptr);
    EXPECT_EQ(rig.loads.calls, 1);
    EXPECT_EQ(stage.groundsPublished, 1u);
    EXPECT_FALSE(stage.groundChanged);
    EXPECT_TRUE(stage.asked);

    // A ground that must be built goes on behind the frames; the old ground stays drawn.
    rig.loads.quick = false;
    rig.loads.hold = true;
    rig.ask.id = 2;
    rig.frame();
    EXPECT_EQ(rig.loads.calls, 2);
    EXPECT_TRUE(stage.loadRunning);
    EXPECT_FALSE(stage.loadWaited);
    EXPECT_EQ(stage.ground->altitudeMin, 1.0f);
    EXPECT_STREQ(stage.whyNotDrawn(), "");
    rig.loads.hold = false;
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(stage.groundsPublished, 2u);
    EXPECT_EQ(stage.ground->altitudeMin, 2.0f);

    // A failed load keeps the ground, says why, and is not tried again for the same ask.
    rig.loads.fail = true;
    rig.ask.id = 3;
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(stage.groundError, "terrain.txt names no map");
    EXPECT_EQ(stage.ground->altitudeMin, 2.0f);
    for (int i = 0; i < 3; ++i)
        rig.frame();
    EXPECT_EQ(rig.loads.calls, 3);
    // A setting in the key starts it again.
    rig.loads.fail = false;
    rig.options.forestDensity.seed = 5;
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(rig.loads.calls, 4);
    EXPECT_TRUE(stage.groundError.empty());
    EXPECT_EQ(stage.groundsPublished, 3u);
}

// The number of times `line` stands whole among the lines of `text`.
// Settles the rig and runs three frames more; what the log was given meanwhile.
std::string logOfSettling(StageRig& rig, bool& settled)
{
    testing::internal::CaptureStdout();
    settled = rig.settle();
    for (int i = 0; i < 3; ++i)
        rig.frame();
    return testing::internal::GetCapturedStdout();
}

int linesOf(const std::string& text, const std::string& line)
{
    int count = 0;
    for (size_t at = 0; (at = text.find(line + "\n", at)) != std::string::npos; at += line.size())
        if (at == 0 || text[at - 1] == '\n')
            ++count;
    return count;
}

TEST(TerrainStageTest, TheLogSaysOnceALoadWhereItsGroundCameFromOrWhyItFailed)
{
    StageRig rig;
    testing::internal::CaptureStdout();
    rig.frame();
    const bool settled = rig.settle();
    for (int i = 0; i < 3; ++i)
        rig.frame();
    rig.loads.fail = true;
    rig.ask.id = 2;
    const bool failed = rig.settle();
    for (int i = 0; i < 3; ++i)
        rig.frame();
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(settled && failed);
    EXPECT_EQ(linesOf(log, "[ground] " + rig.ask.folder + ": read from its bake"), 1) << log;
    EXPECT_EQ(linesOf(log, "[ground] " + rig.ask.folder + ": terrain.txt names no map"), 1) << log;
}

TEST(TerrainStageTest, TheLogSaysOnceALoadWhatItsGroundWasMadeWithout)
{
    StageRig rig;
    // A land use with bad lines, a look folder with a folder in place of its look.txt, a
    // city.txt that could not be read and a city whose plan could not.
    rig.folder.write("ground/look/look.txt/x", "");
    rig.loads.shape = [](GroundBuild& build) {
        build.border.overlayNote = "line 2: not one of road, town";
        build.border.badLines = 3;
        build.set->ground_look = "look";
        build.cityNote = "cannot read city.txt (not a file)";
        build.city = std::make_unique<CitySet>();
        build.city->planNotes = "not read: cannot read city_plan.txt (not a file); ";
    };
    bool settled = false;
    const std::string log = logOfSettling(rig, settled);
    ASSERT_TRUE(settled);
    const std::string said = "[ground] " + rig.ask.folder + ": ";
    EXPECT_EQ(linesOf(log, said + "its ground look not read - " + rig.ask.folder + "/look/look.txt cannot be read"), 1)
        << log;
    EXPECT_EQ(linesOf(log, said + "landuse.txt: line 2: not one of road, town (3 lines not read)"), 1) << log;
    EXPECT_EQ(linesOf(log, said + "its city not built: cannot read city.txt (not a file)"), 1) << log;
    EXPECT_EQ(linesOf(log, said + "city_plan.txt: not read: cannot read city_plan.txt (not a file)"), 1) << log;
}

TEST(TerrainStageTest, TheLogSaysOnceAReadWhatKeptItsStructuresOut)
{
    struct Case {
        const char* status;
        bool loaded;
        std::vector<std::string> notes;
        std::string line; // after "[ground] FOLDER: ", or none
    };
    const Case cases[] = {
        {"none: structures.txt line 3: no library",
         false,
         {},
         "its structures not drawn - none: structures.txt line 3: no library"},
        {"none (the folder has no structures/structures.txt)", false, {}, ""},
        {"read", true, {"model bridge: cannot read model.gltf"}, "structures: model bridge: cannot read model.gltf"},
        {"read", true, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        StageRig rig;
        rig.reads.shape = [&c](StructureSet& set) {
            set.status = c.status;
            set.loaded = c.loaded;
            set.notes = c.notes;
            if (!c.loaded)
                set.placements.clear();
        };
        bool settled = false;
        const std::string log = logOfSettling(rig, settled);
        ASSERT_TRUE(settled);
        const std::string said = "[ground] " + rig.ask.folder + ": ";
        const bool told = log.find(said + "its structures") != std::string::npos ||
                          log.find(said + "structures: ") != std::string::npos;
        EXPECT_EQ(told, !c.line.empty()) << log;
        if (!c.line.empty())
            EXPECT_EQ(linesOf(log, said + c.line), 1) << log;
    }
}

TEST(TerrainStageTest, ANewAskWhileLoadingCancelsAndDropsTheOldLoadUnseen)
{
    StageRig rig;
    TerrainStage& stage = *rig.stage;
    rig.loads.quick = false;
    rig.loads.hold = true;
    rig.frame();
    ASSERT_TRUE(stage.loadRunning);
    rig.ask.id = 2;
    rig.frame();
    EXPECT_EQ(rig.loads.cancelled, 1);
    EXPECT_EQ(rig.loads.calls, 2);
    EXPECT_EQ(stage.loadsStarted, 2u);
    EXPECT_EQ(stage.startedGround.id, 2u);
    EXPECT_STREQ(stage.whyNotDrawn(), "the ground is still being built");
    rig.loads.hold = false;
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(stage.groundsPublished, 1u);
    EXPECT_TRUE(stage.groundError.empty());
    EXPECT_EQ(stage.ground->altitudeMin, 2.0f); // the second load's ground
}

TEST(TerrainStageTest, ALandUseEditRestartsTheLoadOnceTheWatchTimeHasPassed)
{
    StageRig rig;
    TerrainStage& stage = *rig.stage;
    rig.folder.write("ground/landuse.txt", "zone a\n");
    ASSERT_TRUE(rig.settle());
    const uint64_t firstStamp = stage.landUseStamp;
    EXPECT_NE(firstStamp, 0u);
    EXPECT_EQ(rig.loads.calls, 1);

    rig.folder.write("ground/landuse.txt", "zone a\nzone b\n");
    rig.clock.advance(300 * kMs);
    rig.frame();
    EXPECT_EQ(stage.landUseStamp, firstStamp); // not looked at again yet
    EXPECT_EQ(rig.loads.calls, 1);
    rig.clock.advance(100 * kMs);
    ASSERT_TRUE(rig.settle());
    EXPECT_NE(stage.landUseStamp, firstStamp);
    EXPECT_EQ(rig.loads.calls, 2);
    EXPECT_EQ(stage.groundsPublished, 2u);

    // Deleting it changes the key too.
    std::filesystem::remove(rig.folder.path("ground/landuse.txt"));
    rig.clock.advance(400 * kMs);
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(stage.landUseStamp, 0u);
    EXPECT_EQ(rig.loads.calls, 3);

    // Without the border overlay the file is not watched.
    rig.options.border.overlay = false;
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(rig.loads.calls, 4); // the overlay setting is in the key
    rig.folder.write("ground/landuse.txt", "zone c\n");
    rig.clock.advance(1000 * kMs);
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(rig.loads.calls, 4);
}

TEST(TerrainStageTest, SwitchingModesBuildsTheTileSetAndLoadsTheGroundAgainOnReturn)
{
    StageRig rig;
    TerrainStage& stage = *rig.stage;
    ASSERT_TRUE(rig.settle());
    const uint64_t generation = stage.groundGeneration;

    // A load still building when the mode switches is cancelled.
    rig.loads.quick = false;
    rig.loads.hold = true;
    rig.ask.id = 2;
    rig.frame();
    ASSERT_TRUE(stage.loadRunning);
    rig.options.terrainMode = TerrainMode::modern;
    rig.frame();
    EXPECT_FALSE(stage.loadRunning);
    EXPECT_EQ(rig.loads.cancelled, 1);
    EXPECT_EQ(stage.startedGround.key, ~0ull);
    // The tile build was waited for and published in the same frame.
    EXPECT_EQ(rig.tileLoads.calls, 1);
    ASSERT_TRUE(stage.tiles.tileGround);
    EXPECT_TRUE(stage.tiles.tileGround->built);
    EXPECT_EQ(stage.groundGeneration, generation + 1);
    EXPECT_TRUE(stage.ground); // the advanced ground stays held
    rig.frame();
    EXPECT_EQ(rig.tileLoads.calls, 1);

    rig.loads.hold = false;
    rig.options.terrainMode = TerrainMode::advanced;
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(rig.loads.calls, 3);
    EXPECT_EQ(stage.groundGeneration, generation + 2);
    EXPECT_EQ(rig.tileLoads.calls, 1); // the tile set is left as it is
}

TEST(TerrainStageTest, StructuresAreCutAndStoodOnEachPublishedGround)
{
    StageRig rig;
    TerrainStage& stage = *rig.stage;
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(rig.reads.reads, 1);
    EXPECT_TRUE(stage.structures.cut);
    EXPECT_TRUE(stage.structuresStood);
    EXPECT_TRUE(stage.structuresDrawn);
    EXPECT_TRUE(stage.structures.placements[0].standing);
    EXPECT_EQ(stage.ground->buildingCells[0].mask, 1u);
    const uint64_t reads = stage.structuresGeneration;
    const uint64_t stands = stage.standGeneration;

    // Turning the structures off only stands them again.
    rig.options.terrainStructures = false;
    rig.frame();
    EXPECT_EQ(stage.structuresGeneration, reads);
    EXPECT_EQ(stage.standGeneration, stands + 1);
    EXPECT_FALSE(stage.structures.placements[0].standing);
    EXPECT_EQ(stage.ground->buildingCells[0].mask, 0u);
    rig.options.terrainStructures = true;
    rig.frame();
    EXPECT_EQ(stage.standGeneration, stands + 2);

    // A new ground in the same folder keeps the read set and cuts it into the new ground.
    rig.ask.id = 2;
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(rig.reads.reads, 1);
    EXPECT_EQ(stage.structuresGeneration, reads + 1);
    EXPECT_EQ(stage.ground->buildingCells[0].mask, 1u);

    // A read still running when the ask moves to another folder is dropped, and the new
    // folder is read at that poll.
    rig.folder.write("other/terrain.txt", "map\n");
    rig.folder.write("third/terrain.txt", "map\n");
    rig.reads.hold = true;
    GroundAsk other{rig.folder.path("other"), "other", 3, true};
    rig.frame(&other);
    ASSERT_TRUE(stage.structuresRunning);
    GroundAsk third{rig.folder.path("third"), "third", 4, true};
    rig.frame(&third);
    rig.reads.hold = false;
    rig.ask = third;
    ASSERT_TRUE(rig.settle());
    ASSERT_EQ(rig.reads.folders.size(), 3u);
    EXPECT_EQ(rig.reads.folders[1], other.folder);
    EXPECT_EQ(rig.reads.folders[2], third.folder);
    EXPECT_EQ(stage.structuresFolder, third.folder);
    EXPECT_TRUE(stage.structuresStood);

    // A backend that does not draw them keeps none.
    GroundAsk fourth{rig.folder.path("fourth"), "fourth", 5, false};
    rig.ask = fourth;
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(stage.structures.status, "none: this backend does not draw them (the title's own stand)");
    EXPECT_FALSE(stage.structures.loaded);
    EXPECT_EQ(rig.reads.reads, 3);
}

TEST(TerrainStageTest, BusyReasonSaysWhatTheGroundWaitsFor)
{
    StageRig rig;
    TerrainStage& stage = *rig.stage;
    std::string reason = "stale";
    auto busy = [&](const std::string& text) {
        reason = "stale";
        const bool answer = stage.busyReason(&reason);
        EXPECT_EQ(reason, text);
        return answer;
    };

    stage.levelSteady = 8; // the exposure has settled until said otherwise
    rig.loads.quick = false;
    rig.loads.hold = true;
    rig.reads.hold = true;
    rig.frame();
    EXPECT_TRUE(busy("the ground is being built on a worker thread"));
    rig.loads.hold = false;
    ASSERT_TRUE(waitFor([&] {
        rig.frame();
        return !stage.loadRunning;
    }));
    EXPECT_TRUE(busy("the folder's structures are being read on a worker thread"));
    rig.reads.hold = false;
    ASSERT_TRUE(rig.settle());
    EXPECT_FALSE(busy("stale"));
    // A new ground (its bake read at once) must have the structures cut into it again: until
    // the ground follow's structure step runs, they are not.
    rig.loads.quick = true;
    rig.ask.id = 2;
    stage.beginFrame(&rig.ask, true, false);
    ASSERT_FALSE(stage.loadRunning);
    EXPECT_TRUE(busy("the folder's structures are being stood on the ground"));
    stage.pollStructures();
    EXPECT_FALSE(busy("stale"));

    stage.cameraTaken = false;
    EXPECT_TRUE(busy("the ground is not being drawn: the frame had no camera with a position"));
    stage.cameraTaken = true;
    stage.level = 0.5f;
    stage.levelChange = 0.0125f;
    stage.levelSteady = 7;
    stage.levelFrames = 1;
    EXPECT_TRUE(busy("the ground's exposure is still converging (0.500000; its last step 0.0125000 of itself, 1 "
                     "frame ago)"));
    stage.levelFrames = 3;
    EXPECT_TRUE(busy("the ground's exposure is still converging (0.500000; its last step 0.0125000 of itself, 3 "
                     "frames ago)"));
    stage.levelSteady = 8;
    EXPECT_FALSE(busy("stale"));

    // A frame whose world has no ground drops the ask.
    stage.beginFrame(nullptr, true, true);
    EXPECT_FALSE(busy(""));
    EXPECT_STREQ(stage.whyNotDrawn(), "the title has named no ground");

    rig.options.terrainMode = TerrainMode::modern;
    rig.tileLoads.hold = true;
    TileBuildParams params;
    stage.tileBuildParams(params);
    stage.tiles.start(rig.ask.folder, rig.ask.bakeName, params);
    EXPECT_TRUE(busy("the tile set is being built on a worker thread"));
    rig.tileLoads.hold = false;
    stage.tiles.wait();
    EXPECT_TRUE(stage.tiles.poll());
    EXPECT_FALSE(busy(""));

    rig.options.terrainMode = TerrainMode::none;
    EXPECT_FALSE(busy(""));
}

TEST(TerrainStageTest, WhyNotDrawnNamesTheFirstThingInTheWay)
{
    struct Case {
        const char* name;
        std::function<void(StageRig&)> change;
        const char* why;
    };
    const Case cases[] = {
        {"drawn", [](StageRig&) {}, ""},
        {"off", [](StageRig& r) { r.options.terrainMode = TerrainMode::none; }, "not asked"},
        {"no ground in this world", [](StageRig& r) { r.stage->worldHasNoGround = true; },
         "this world holds no ground"},
        {"no terrain stage", [](StageRig& r) { r.stage->drawsBuiltGround = false; },
         "this backend has no terrain stage"},
        {"no tile ground",
         [](StageRig& r) {
             r.options.terrainMode = TerrainMode::modern;
             r.stage->drawsTileGround = false;
         },
         "this backend has no tile ground"},
        {"not ready", [](StageRig& r) { r.stage->backendReady = false; },
         "the backend is not ready to draw the ground"},
        {"not ready, said why",
         [](StageRig& r) {
             r.stage->backendReady = false;
             r.stage->notReadyReason = "its programs are compiling";
         },
         "its programs are compiling"},
        {"no depth", [](StageRig& r) { r.stage->depthAvailable = false; },
         "modern.depth is off, and the ground needs a depth buffer to sort under the game's objects"},
        {"no camera", [](StageRig& r) { r.stage->cameraTaken = false; }, "the frame had no camera with a position"},
        {"no tile set yet", [](StageRig& r) { r.options.terrainMode = TerrainMode::modern; }, "no tile set built yet"},
        {"tile set failed",
         [](StageRig& r) {
             r.options.terrainMode = TerrainMode::modern;
             r.stage->tiles.status = "the atlas is full";
         },
         "the atlas is full"},
        {"no ground yet", [](StageRig& r) { r.stage->ground.reset(); }, "no ground built yet"},
        {"ground failed",
         [](StageRig& r) {
             r.stage->ground.reset();
             r.stage->groundError = "terrain.txt names no map";
         },
         "terrain.txt names no map"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StageRig rig;
        ASSERT_TRUE(rig.settle());
        c.change(rig);
        EXPECT_STREQ(rig.stage->whyNotDrawn(), c.why);
        EXPECT_EQ(rig.stage->groundDrawable(), *c.why == '\0');
    }
}

TEST(TerrainStageTest, DestroyingTheStageCancelsBothBuildsBeforeWaiting)
{
    StageRig rig;
    rig.loads.quick = false;
    rig.loads.hold = true;
    rig.tileLoads.hold = true;
    // The ground build, once cancelled, returns only when the tile build has been cancelled too.
    rig.loads.alsoCancelled = [&] { return rig.tileLoads.sawCancel.load(); };
    TileBuildParams params;
    rig.stage->tileBuildParams(params);
    rig.stage->tiles.start(rig.ask.folder, rig.ask.bakeName, params);
    rig.frame();
    ASSERT_TRUE(rig.stage->loadRunning);
    ASSERT_TRUE(waitFor([&] { return rig.loads.running.load(); }));
    rig.stage.reset();
    EXPECT_EQ(rig.loads.cancelled, 1);
    EXPECT_TRUE(rig.loads.sawBothCancelled);
    EXPECT_TRUE(rig.tileLoads.sawCancel);
}

TEST(TerrainStageTest, TheKeyFollowsEverySettingTheGroundOrTileSetDependsOn)
{
    StageRig rig;
    TerrainStage& stage = *rig.stage;
    TileBuildParams params;
    stage.tileBuildParams(params);
    EXPECT_EQ(params.ring, 16);
    EXPECT_EQ(params.side, 16384u);
    EXPECT_TRUE(params.weld && params.pack);
    rig.options.drawDistanceExtended = true;
    stage.tileBuildParams(params);
    EXPECT_EQ(params.ring, 28); // 175 per cent
    rig.options.extendedDrawDistance = 100;
    stage.tileBuildParams(params);
    EXPECT_EQ(params.ring, 16);

    using Change = std::function<void(StageRig&)>;
    const std::vector<std::pair<const char*, Change>> advancedChanges = {
        {"border", [](StageRig& r) { r.options.border.coast += 1; }},
        {"density", [](StageRig& r) { r.options.forestDensity.edge += 0.5f; }},
        {"water", [](StageRig& r) { r.options.shore.deep += 1; }},
        {"samples", [](StageRig& r) { r.options.terrainSamples = 8; }},
        {"city", [](StageRig& r) { r.options.terrainCity = true; }},
        {"traffic", [](StageRig& r) { r.options.cityTraffic = 2; }},
        {"land use", [](StageRig& r) { r.stage->landUseStamp = 77; }},
    };
    const std::vector<std::pair<const char*, Change>> modernChanges = {
        {"clean-up", [](StageRig& r) { r.options.terrainCleanup = false; }},
        {"textures", [](StageRig& r) { r.options.terrainPackTextures = false; }},
        {"side", [](StageRig& r) { r.stage->sideLimit = 8192; }},
        {"reach", [](StageRig& r) { r.options.drawDistanceExtended = true; }},
        {"pack", [](StageRig& r) { r.stage->packStamp = 77; }},
        // Ground settings do not touch the tile set.
        {"border (same)", [](StageRig& r) { r.options.border.coast += 1; }},
    };
    for (TerrainMode mode : {TerrainMode::advanced, TerrainMode::modern})
        for (const auto& [name, change] : mode == TerrainMode::advanced ? advancedChanges : modernChanges) {
            SCOPED_TRACE(name);
            StageRig plain, changed;
            plain.options.terrainMode = changed.options.terrainMode = mode;
            change(changed);
            EXPECT_EQ(plain.stage->groundKey() != changed.stage->groundKey(),
                      std::string(name).find("same") == std::string::npos);
        }

    // A city given up is retried after a frame with the city off: the key's city term changes.
    rig.options.terrainCity = true;
    stage.cityGivenUp = true;
    ASSERT_TRUE(rig.settle());
    EXPECT_FALSE(rig.loads.last.city);
    rig.options.terrainCity = false;
    ASSERT_TRUE(rig.settle());
    EXPECT_FALSE(stage.cityGivenUp);
    rig.options.terrainCity = true;
    ASSERT_TRUE(rig.settle());
    EXPECT_TRUE(rig.loads.last.city);
    EXPECT_EQ(rig.loads.calls, 2);
}

TEST(TerrainStageTest, APackTextureEditRebuildsTheTileSet)
{
    StageRig rig;
    rig.options.terrainMode = TerrainMode::modern;
    rig.folder.write("ground/pack.texture", "one");
    rig.frame();
    EXPECT_EQ(rig.tileLoads.calls, 1);
    EXPECT_EQ(rig.stage->tiles.generation, 1u);
    rig.folder.write("ground/pack.texture", "two, longer");
    rig.frame();
    EXPECT_EQ(rig.tileLoads.calls, 1);
    rig.clock.advance(400 * kMs);
    rig.frame();
    EXPECT_EQ(rig.tileLoads.calls, 2);
    // With the original textures the pack is not looked at.
    rig.options.terrainPackTextures = false;
    rig.frame();
    EXPECT_EQ(rig.stage->packStamp, 0u);
    EXPECT_EQ(rig.tileLoads.calls, 3);
    rig.folder.write("ground/pack.texture", "three");
    rig.clock.advance(1000 * kMs);
    rig.frame();
    EXPECT_EQ(rig.tileLoads.calls, 3);
}

TEST(TerrainStageTest, CoverageSumsCountTheLandedGroundsLayers)
{
    StageRig rig;
    rig.loads.shape = [](GroundBuild& build) {
        // Marks on two cells; kinds: 1 buildings, 2 buildings but flagged off (bit 4), 3 none.
        build.layers.cellMarks.assign(16, 0);
        build.layers.cellMarks[5] = 3;
        build.layers.cellMarks[15] = 1u << 31;
        build.set->kinds.resize(3);
        build.set->map = {1, 2, 3, 0, 1, 1, 0x0201, 9, 3, 3, 3, 3, 2, 2, 2, 1};
        build.ground->kindSummary = {{0, 0, 0, 1}, {0, 0, 0, 17}, {0, 0, 0, 0}};
        // A forest map of 2 x 2 texels: bare on one, tree line on another.
        build.ground->forestAcross = build.ground->forestDown = 2;
        build.ground->bareMap = {0, 0, 5, 0, 1, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0};
        // A cover layer of 3 x 1 texels: one water.
        build.ground->texelsAcross = 3;
        build.ground->texelsDown = 1;
        build.ground->cover = {0, 1, 2};
    };
    ASSERT_TRUE(rig.settle());
    TerrainStage& stage = *rig.stage;
    EXPECT_EQ(stage.marksSum.count(0, 0, 4, 4), 2u);
    EXPECT_EQ(stage.marksSum.count(0, 0, 2, 2), 1u);
    // Map words 1 at cells 0, 4, 5 and 15, and 0x0201 (kind 1 in its low nine bits) at 6.
    EXPECT_EQ(stage.buildingCellSum.count(0, 0, 4, 4), 5u);
    EXPECT_EQ(stage.buildingCellSum.count(0, 3, 4, 4), 1u);
    EXPECT_EQ(stage.bareSum.count(0, 0, 2, 2), 2u);
    EXPECT_EQ(stage.bareSum.count(0, 0, 1, 1), 0u); // the land byte alone does not count
    EXPECT_EQ(stage.waterSum.count(0, 0, 3, 1), 1u);

    // A layer whose size does not fit its grid leaves its sum empty.
    rig.loads.shape = [](GroundBuild& build) {
        build.layers.cellMarks.assign(15, 1);
        build.ground->forestAcross = build.ground->forestDown = 2;
        build.ground->bareMap.assign(15, 1);
        build.ground->texelsAcross = 2;
        build.ground->texelsDown = 2;
        build.ground->cover.assign(5, 1);
        build.set->map.resize(15);
    };
    rig.ask.id = 2;
    ASSERT_TRUE(rig.settle());
    for (const CoverageSum* sum : {&stage.marksSum, &stage.buildingCellSum, &stage.bareSum, &stage.waterSum}) {
        EXPECT_EQ(sum->width, 0u);
        EXPECT_TRUE(sum->table.empty());
    }
}

TEST(TerrainStageTest, HeightRangeWalksTheSquareOnTheMapAndAddsTheMargins)
{
    StageRig rig;
    rig.loads.shape = [](GroundBuild& build) {
        build.set->origin_x = 10;
        build.set->origin_z = 20;
        build.ground->cellLow.resize(16);
        build.ground->cellHigh.resize(16);
        for (int i = 0; i < 16; ++i) {
            build.ground->cellLow[i] = float(i);
            build.ground->cellHigh[i] = float(100 + i);
        }
        build.ground->altitudeMin = -5;
        build.ground->altitudeMax = 500;
    };
    ASSERT_TRUE(rig.settle());
    TerrainStage& stage = *rig.stage;
    stage.constants.tDetail[0] = 2;
    stage.constants.tFoliage[0] = 3;
    struct Case {
        int32_t column, row, cells;
        float low, high; // before the margins
    };
    const Case cases[] = {
        {10, 20, 1, 0, 100},  // the first cell
        {11, 21, 2, 5, 110},  // cells 5, 6, 9, 10
        {0, 0, 1, 0, 100},    // far before the map: its edge cell
        {50, 50, 1, 15, 115}, // far past it
        {10, 20, 0, -5, 500}, // no cells: the whole ground
        {10, 20, 16, 0, 115}, // a step of 2 over a square past the map
        {12, 20, 17, 2, 115}, // a step of 2 from column 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << "," << c.row << " x " << c.cells);
        float low = 0, high = 0, raw = 0;
        stage.heightRange(c.column, c.row, c.cells, low, high, &raw);
        EXPECT_EQ(low, c.low - 64 - 2);
        EXPECT_EQ(high, c.high + 64 + 2 + 3);
        EXPECT_EQ(raw, c.high);
    }
}

TEST(TerrainStageTest, TheGroundLookIsReadOnceAndSharedUntilItsFolderChanges)
{
    StageRig rig;
    rig.folder.write("ground/look/look.txt", "colour meadow.scrub 0.1 0.2 0.3\n");
    std::string lookName = "look";
    rig.loads.shape = [&lookName](GroundBuild& build) { build.set->ground_look = lookName; };
    ASSERT_TRUE(rig.settle());
    TerrainStage& stage = *rig.stage;
    ASSERT_TRUE(stage.look) << stage.lookError;
    EXPECT_EQ(stage.look->folder, rig.ask.folder + "/look");
    EXPECT_TRUE(stage.lookError.empty());
    const GroundLook* first = stage.look.get();

    rig.ask.id = 2;
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(stage.look.get(), first);

    const std::string text = rig.folder.write("ground/look/look.txt", "colour meadow.scrub 0.5 0.2 0.3\n");
    std::filesystem::last_write_time(text, std::filesystem::last_write_time(text) + std::chrono::seconds(10));
    rig.ask.id = 3;
    ASSERT_TRUE(rig.settle());
    ASSERT_TRUE(stage.look);
    EXPECT_NE(stage.look.get(), first);
    EXPECT_EQ(stage.look->colours[18][0], 0.5f);

    lookName = "nowhere";
    rig.ask.id = 4;
    ASSERT_TRUE(rig.settle());
    EXPECT_FALSE(stage.look);
    EXPECT_EQ(stage.lookError.rfind("not read - ", 0), 0u) << stage.lookError;
    EXPECT_EQ(stage.groundsPublished, 4u); // the ground is published without a look
}

TEST(TerrainStageTest, AStructuresReadThatThrowsLeavesNoneAndSaysWhy)
{
    plat::FakeClock clock;
    plat::ScopedClock installed(clock);
    FakeGroundLoads loads;
    TerrainStage stage(
        TerrainStageTasks{loads.function(), buildTilesWithoutBake, [](const std::string&, StructureSet&) {
                              throw std::runtime_error("the model file vanished");
                          }});
    RendererOptions options;
    options.terrainMode = TerrainMode::advanced;
    stage.options = &options;
    const GroundAsk ask{"ground", "ground", 1, true};
    ASSERT_TRUE(waitFor([&] {
        stage.beginFrame(&ask, true, false);
        stage.pollStructures();
        return !stage.loadRunning && !stage.structuresRunning;
    }));
    EXPECT_FALSE(stage.structures.loaded);
    EXPECT_EQ(stage.structures.status, "none (reading them failed: the model file vanished)");
    EXPECT_EQ(stage.groundsPublished, 1u);
}

// A published ground brings its city, design and city structures, the least shadow top of the
// structures' boxes and a fresh title-map follower; a failed load after it takes none away.
TEST(TerrainStageTest, APublishedGroundBringsItsCityAndAFreshTitleMapFollower)
{
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> boxYs; // y0, y1 of each draw box
        float shadowTop;
    };
    const Case cases[] = {
        {"no boxes", {}, 1e30f},
        {"one box", {{-50, 30}}, 370},
        {"the top is the larger y", {{90, -10}}, 310},
        {"the least over the boxes", {{0, 10}, {-300, 120}, {5, 6}}, 280},
        {"a box above 400", {{0, 450}}, -50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StageRig rig;
        TerrainStage& stage = *rig.stage;
        rig.loads.shape = [&c](GroundBuild& build) {
            build.city = std::make_unique<CitySet>();
            build.city->built = true;
            build.cityNote = "the city was built";
            build.design.designed = true;
            for (const auto& [y0, y1] : c.boxYs) {
                StructChunk box;
                box.minY = y0;
                box.maxY = y1;
                build.structures.chunks.push_back(box);
            }
        };
        stage.titleMapFollow.reason = "the title's map is another size";
        stage.titleMapFollow.overrides[3] = 2;
        stage.titleMapFollow.remakes = 4;
        ASSERT_TRUE(rig.settle());
        ASSERT_TRUE(stage.city);
        EXPECT_TRUE(stage.city->built);
        EXPECT_EQ(stage.cityNote, "the city was built");
        EXPECT_TRUE(stage.design.designed);
        EXPECT_EQ(stage.cityStructures.chunks.size(), c.boxYs.size());
        EXPECT_EQ(stage.cityShadowTop, c.shadowTop);
        EXPECT_EQ(stage.titleMapFollow.reason, "");
        EXPECT_TRUE(stage.titleMapFollow.overrides.empty());
        EXPECT_EQ(stage.titleMapFollow.remakes, 0u);

        rig.loads.fail = true;
        rig.ask.id = 2;
        stage.titleMapFollow.remakes = 1;
        ASSERT_TRUE(rig.settle());
        EXPECT_FALSE(stage.groundError.empty());
        EXPECT_TRUE(stage.city);
        EXPECT_EQ(stage.cityShadowTop, c.shadowTop);
        EXPECT_EQ(stage.titleMapFollow.remakes, 1u);
    }
}

TEST(TerrainStageTest, TheCityIsDrawableOnlyWhenEveryConditionHolds)
{
    struct Case {
        const char* name;
        void (*change)(TerrainStage&, RendererOptions&);
    };
    const Case cases[] = {
        {"no options", [](TerrainStage& s, RendererOptions&) { s.options = nullptr; }},
        {"modern.terrain_city off", [](TerrainStage&, RendererOptions& o) { o.terrainCity = false; }},
        {"the backend draws no city", [](TerrainStage& s, RendererOptions&) { s.cityAllowed = false; }},
        {"given up", [](TerrainStage& s, RendererOptions&) { s.cityGivenUp = true; }},
        {"no city held", [](TerrainStage& s, RendererOptions&) { s.city.reset(); }},
        {"the city is not built", [](TerrainStage& s, RendererOptions&) { s.city->built = false; }},
        {"not ready", [](TerrainStage& s, RendererOptions&) { s.cityReady = false; }},
    };
    const auto drawable = [](TerrainStage& stage, RendererOptions& options) {
        options = RendererOptions();
        options.terrainMode = TerrainMode::advanced;
        options.terrainCity = true;
        stage.options = &options;
        stage.cityAllowed = true;
        stage.cityGivenUp = false;
        stage.city = std::make_unique<CitySet>();
        stage.city->built = true;
        stage.cityReady = true;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerrainStage stage(TerrainStageTasks{});
        RendererOptions options;
        drawable(stage, options);
        EXPECT_TRUE(stage.cityDrawable());
        c.change(stage, options);
        EXPECT_FALSE(stage.cityDrawable());
    }
}

// The frame start clears what the ground follow counts each frame, and counts the frames
// since the level was smoothed unless they are not counted.
TEST(TerrainStageTest, TheFrameStartClearsTheGroundFollowsFrameCounters)
{
    StageRig rig;
    TerrainStage& stage = *rig.stage;
    stage.projectionStated = true;
    stage.groundPrimitives = stage.flaggedPrimitives = stage.levelCount = 3;
    stage.nodesVisited = stage.nodesCulled = 5;
    stage.levelSum = 2;
    stage.levelFrames = 4;
    rig.options.terrainMode = TerrainMode::game;
    stage.beginFrame(nullptr, true, false);
    EXPECT_FALSE(stage.projectionStated);
    EXPECT_EQ(stage.groundPrimitives + stage.flaggedPrimitives + stage.levelCount, 0u);
    EXPECT_EQ(stage.nodesVisited + stage.nodesCulled, 0u);
    EXPECT_EQ(stage.levelSum, 0);
    EXPECT_EQ(stage.levelFrames, 4); // nothing counted outside the two grounds
    rig.options.terrainMode = TerrainMode::advanced;
    stage.beginFrame(nullptr, true, false);
    EXPECT_EQ(stage.levelFrames, 5);
    stage.levelFrames = -1;
    stage.beginFrame(nullptr, true, false);
    EXPECT_EQ(stage.levelFrames, -1);
}

} // namespace
} // namespace qv
