#include "world/ground/tile_stage.h"

#include "temp_folder.h"
#include "world/terrain/tile_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace qv {
namespace {

using Clock = std::chrono::steady_clock;

// Polls until a result is taken; true when it published a tile set.
bool pollLanded(TileStage& stage)
{
    stage.wait();
    return stage.poll();
}

// A load that gives a built tile set of `vertices` vertices, or fails with `error`.
TileLoadFunction fakeLoad(uint32_t vertices, std::string error = {})
{
    return [vertices, error](const std::string&, const std::string& bakeName, const TileBuildParams&,
                             TileGround& ground, const std::atomic<bool>*, std::string& note, std::string& why) {
        if (!error.empty()) {
            why = error;
            return false;
        }
        ground.vertices.resize(vertices);
        ground.indices.resize(3 * vertices);
        ground.built = true;
        note = "read from " + bakeName;
        return true;
    };
}

// A load that runs until it is cancelled (at most ten seconds), and says whether it was.
TileLoadFunction loadUntilCancelled(std::atomic<int>& cancelled)
{
    return [&cancelled](const std::string&, const std::string&, const TileBuildParams&, TileGround&,
                        const std::atomic<bool>* cancel, std::string&, std::string& why) {
        const auto until = Clock::now() + std::chrono::seconds(10);
        while (!cancel->load() && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (cancel->load())
            ++cancelled;
        why = "abandoned";
        return false;
    };
}

TEST(TileStageTest, PublishesWhatTheLoadGives)
{
    TileStage stage(fakeLoad(5));
    uint64_t generation = 9;
    uint32_t vertices = 9, indices = 9;
    stage.uploadStamp(generation, vertices, indices);
    EXPECT_EQ(generation, 0u);
    EXPECT_EQ(vertices, 0u);
    EXPECT_FALSE(stage.poll());

    stage.start("ground", "coast", TileBuildParams{});
    EXPECT_TRUE(stage.running);
    EXPECT_EQ(stage.starts, 1u);
    EXPECT_EQ(stage.folder, "ground");
    ASSERT_TRUE(pollLanded(stage));
    EXPECT_FALSE(stage.running);
    EXPECT_FALSE(stage.poll()); // taken once
    EXPECT_EQ(stage.generation, 1u);
    EXPECT_EQ(stage.note, "read from coast");
    EXPECT_GE(stage.seconds, 0.0);
    stage.uploadStamp(generation, vertices, indices);
    EXPECT_EQ(generation, 1u);
    EXPECT_EQ(vertices, 5u);
    EXPECT_EQ(indices, 15u);
}

TEST(TileStageTest, AFailedBuildKeepsTheTileSetInForce)
{
    struct Case {
        const char* name;
        TileLoadFunction load;
        const char* status;
    };
    const Case cases[] = {
        {"its reason", fakeLoad(0, "the tile bake is broken"), "the tile bake is broken"},
        {"no reason",
         [](const std::string&, const std::string&, const TileBuildParams&, TileGround&, const std::atomic<bool>*,
            std::string&, std::string&) { return false; },
         "the tile set could not be loaded"},
        {"thrown",
         [](const std::string&, const std::string&, const TileBuildParams&, TileGround&, const std::atomic<bool>*,
            std::string&, std::string&) -> bool { throw std::runtime_error("out of memory"); },
         "the tile set's build failed: out of memory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool failing = false;
        TileLoadFunction good = fakeLoad(3);
        TileStage stage([&](const std::string& f, const std::string& b, const TileBuildParams& p, TileGround& g,
                            const std::atomic<bool>* x, std::string& n, std::string& e) {
            return failing ? c.load(f, b, p, g, x, n, e) : good(f, b, p, g, x, n, e);
        });
        stage.start("ground", "coast", TileBuildParams{});
        ASSERT_TRUE(pollLanded(stage));
        const std::shared_ptr<TileGround> first = stage.tileGround;
        failing = true;
        stage.start("ground", "coast", TileBuildParams{});
        EXPECT_EQ(stage.tileGround, first); // still drawn while the new one builds
        EXPECT_FALSE(pollLanded(stage));
        EXPECT_EQ(stage.tileGround, first);
        EXPECT_EQ(stage.generation, 1u);
        EXPECT_EQ(stage.status, c.status);
    }
}

// What the title-map follower learnt of one tile set must not be taken for the next: a
// published tile set starts it afresh, a failed build leaves it as it was.
TEST(TileStageTest, APublishedTileSetStartsTheTitleMapFollowAfresh)
{
    bool failing = false;
    TileLoadFunction good = fakeLoad(3);
    TileStage stage([&](const std::string& f, const std::string& b, const TileBuildParams& p, TileGround& g,
                        const std::atomic<bool>* x, std::string& n, std::string& e) {
        return failing ? fakeLoad(0, "broken")(f, b, p, g, x, n, e) : good(f, b, p, g, x, n, e);
    });
    const auto dirty = [&] {
        stage.comparedGeneration = stage.followGeneration;
        stage.lastTitleMap = {1, 2};
        stage.overrides = {{4, 2}};
        stage.builtSaved = true;
        stage.savedVertices = 7;
        stage.savedIndices = 9;
        stage.savedChunks.resize(2);
        stage.regionNumbers[11] = 0;
        stage.chunksRemade = 1;
        stage.quadsLaid = 2;
        stage.cellsDiffering = 3;
        stage.reason = "the title's map is another size";
    };
    for (uint64_t round = 1; round <= 2; ++round) {
        dirty();
        stage.start("ground", "coast", TileBuildParams{});
        ASSERT_TRUE(pollLanded(stage));
        EXPECT_EQ(stage.followGeneration, round);
        EXPECT_EQ(stage.comparedGeneration, ~0ull);
        EXPECT_TRUE(stage.lastTitleMap.empty());
        EXPECT_TRUE(stage.overrides.empty());
        EXPECT_FALSE(stage.builtSaved);
        EXPECT_EQ(stage.savedVertices + stage.savedIndices, 0u);
        EXPECT_TRUE(stage.savedChunks.empty());
        EXPECT_TRUE(stage.regionNumbers.empty());
        EXPECT_EQ(stage.chunksRemade + stage.quadsLaid + stage.cellsDiffering, 0u);
        EXPECT_EQ(stage.reason, "");
    }
    dirty();
    failing = true;
    stage.start("ground", "coast", TileBuildParams{});
    EXPECT_FALSE(pollLanded(stage));
    EXPECT_EQ(stage.comparedGeneration, 2u);
    EXPECT_EQ(stage.overrides.size(), 1u);
    EXPECT_EQ(stage.reason, "the title's map is another size");
}

TEST(TileStageTest, ANewStartAndTheStagesEndCancelTheRunningBuild)
{
    std::atomic<int> cancelled{0};
    const auto begun = Clock::now();
    {
        TileStage stage(loadUntilCancelled(cancelled));
        stage.start("one", "one", TileBuildParams{});
        stage.start("two", "two", TileBuildParams{});
        EXPECT_EQ(cancelled.load(), 1);
        EXPECT_EQ(stage.starts, 2u);
        EXPECT_EQ(stage.folder, "two");
    }
    EXPECT_EQ(cancelled.load(), 2);
    EXPECT_LT(Clock::now() - begun, std::chrono::seconds(5));
}

TEST(TileStageTest, BuildsAGeneratedFolderWithoutABake)
{
    test::TempFolder folder;
    test::writeTileFolder(folder / "ground", 4);
    const TileBuildParams params = test::tileFolderParams();
    TileStage stage;
    stage.start(folder / "ground", "coast", params);
    ASSERT_TRUE(pollLanded(stage)) << stage.status;
    EXPECT_TRUE(stage.tileGround->built);
    EXPECT_EQ(stage.tileGround->cells, 90u);
    EXPECT_EQ(stage.note, "built, no bake kept");

    stage.start(folder / "nowhere", "coast", params);
    EXPECT_FALSE(pollLanded(stage));
    EXPECT_NE(stage.status.find("terrain.txt"), std::string::npos) << stage.status;
}

} // namespace
} // namespace qv
