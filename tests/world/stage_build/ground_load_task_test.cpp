#include "world/stage_build/ground_load_task.h"

#include "city_ground_fixture.h"
#include "world/city/plan/city_set.h"
#include "world/terrain/terrain_ground.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>

namespace qv {
namespace {

namespace fs = std::filesystem;

struct LoadResult {
    GroundBuild build;
    bool answer = false;
};

struct CityLoads {
    test::CityFolder folder;
    fs::path cache;
    GroundLoadParams params;

    CityLoads()
    {
        cache = folder.temp.root() / "cache";
        params.build.folder = folder.root;
        params.build.heightsPerCell = params.build.texelsPerCell = 8;
        params.build.tasks = 2;
        params.bakeName = "coast";
        params.city = true;
        params.city2 = false;
    }

    LoadResult load(const std::atomic<bool>* cancel = nullptr) const
    {
        GroundLoadAnswer answer;
        std::future<bool> early = answer.promise.get_future();
        LoadResult result;
        result.build = groundLoadTaskRunIn(cache, params, cancel, answer);
        result.answer = early.get();
        return result;
    }

    std::vector<fs::path> bakes() const
    {
        std::vector<fs::path> files;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(cache, error))
            files.push_back(entry.path());
        return files;
    }
};

bool startsWith(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

TEST(GroundLoadTask, BuiltWrittenThenReadBack)
{
    CityLoads loads;
    ASSERT_TRUE(loads.folder.ready);
    const LoadResult first = loads.load();
    ASSERT_TRUE(first.build.ground) << first.build.error;
    EXPECT_FALSE(first.answer);
    EXPECT_FALSE(first.build.fromBake);
    EXPECT_TRUE(startsWith(first.build.bakeNote, "built (no bake of this ground), and written to "))
        << first.build.bakeNote;
    ASSERT_EQ(loads.bakes().size(), 1u);

    const LoadResult second = loads.load();
    ASSERT_TRUE(second.build.ground) << second.build.error;
    EXPECT_TRUE(second.answer);
    EXPECT_TRUE(second.build.fromBake);
    EXPECT_TRUE(startsWith(second.build.bakeNote, "read from ")) << second.build.bakeNote;
    ASSERT_TRUE(second.build.set && second.build.city);
    EXPECT_EQ(second.build.city->folder, loads.folder.root);
    EXPECT_TRUE(*second.build.city == *first.build.city);
    EXPECT_EQ(second.build.ground->heights, first.build.ground->heights);
    EXPECT_EQ(second.build.ground->placementCellRanges, first.build.ground->placementCellRanges);
    EXPECT_EQ(second.build.structures.mesh.vertices, first.build.structures.mesh.vertices);

    // A changed input is another key: built again, the miss names what changed.
    std::ofstream(loads.folder.root + "/city_plan.txt", std::ios::app) << "# a note\n";
    const LoadResult changed = loads.load();
    EXPECT_FALSE(changed.answer);
    EXPECT_NE(changed.build.bakeNote.find("is stale: "), std::string::npos) << changed.build.bakeNote;
    EXPECT_NE(changed.build.bakeNote.find("city_plan.txt"), std::string::npos) << changed.build.bakeNote;
}

TEST(GroundLoadTask, ADamagedBakeIsRemovedAndRebuilt)
{
    CityLoads loads;
    ASSERT_TRUE(loads.folder.ready);
    ASSERT_TRUE(loads.load().build.ground);
    const std::vector<fs::path> bakes = loads.bakes();
    ASSERT_EQ(bakes.size(), 1u);
    {
        std::fstream file(bakes[0], std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(std::streamoff(fs::file_size(bakes[0]) / 2));
        file.put('\x5A');
        file.put('\xA5');
    }
    const LoadResult damaged = loads.load();
    EXPECT_TRUE(damaged.answer) << "a bake of the key was there";
    ASSERT_TRUE(damaged.build.ground);
    EXPECT_FALSE(damaged.build.fromBake);
    EXPECT_TRUE(startsWith(damaged.build.bakeNote,
                           "built (the bake there could not be read (it is damaged) and was removed), and written to "))
        << damaged.build.bakeNote;
    EXPECT_TRUE(loads.load().build.fromBake) << "the new bake is sound";
}

TEST(GroundLoadTask, TwoLoadsAtOnceEndWithOneSoundBake)
{
    CityLoads loads;
    ASSERT_TRUE(loads.folder.ready);
    auto a = std::async(std::launch::async, [&] { return loads.load(); });
    auto b = std::async(std::launch::async, [&] { return loads.load(); });
    EXPECT_TRUE(a.get().build.ground);
    EXPECT_TRUE(b.get().build.ground);
    const std::vector<fs::path> bakes = loads.bakes();
    ASSERT_EQ(bakes.size(), 1u) << "no temporary left, one bake of the key";
    EXPECT_EQ(bakes[0].extension(), ".bin");
    EXPECT_TRUE(loads.load().build.fromBake);
}

TEST(GroundLoadTask, ABakeThatCannotBeWrittenLeavesTheBuiltGround)
{
    CityLoads loads;
    ASSERT_TRUE(loads.folder.ready);
    std::ofstream(loads.cache, std::ios::binary) << "a file where the cache folder should be";
    const LoadResult load = loads.load();
    ASSERT_TRUE(load.build.ground) << load.build.error;
    EXPECT_TRUE(load.build.city);
    EXPECT_TRUE(startsWith(load.build.bakeNote, "built (no bake of this ground); not written: "))
        << load.build.bakeNote;
}

// A step watcher that throws when a given step starts.
class ThrowingStep : public BuildStep {
public:
    explicit ThrowingStep(std::string at) : at_(std::move(at)) {}
    void started(const char* name) override
    {
        BuildStep::started(name);
        if (at_ == name)
            throw std::runtime_error("the step broke");
    }

private:
    std::string at_;
};

TEST(GroundLoadTask, ThrowsInTheBakePartAndInTheBuild)
{
    CityLoads loads;
    ASSERT_TRUE(loads.folder.ready);
    ThrowingStep atKey("the folder's files, for the bake's key");
    loads.params.step = &atKey;
    const LoadResult bakeFailed = loads.load();
    EXPECT_FALSE(bakeFailed.answer);
    ASSERT_TRUE(bakeFailed.build.ground);
    EXPECT_EQ(bakeFailed.build.bakeNote, "built without the bake, which failed: the step broke");
    EXPECT_TRUE(loads.bakes().empty()) << "no bake is written";

    ThrowingStep atGround("the ground and its canopy");
    loads.params.step = &atGround;
    GroundLoadAnswer answer;
    std::future<bool> early = answer.promise.get_future();
    EXPECT_THROW((void)groundLoadTaskRunIn(loads.cache, loads.params, nullptr, answer), std::runtime_error);
    ASSERT_EQ(early.wait_for(std::chrono::seconds(0)), std::future_status::ready) << "answered before the throw";
    EXPECT_FALSE(early.get());
}

TEST(GroundLoadTask, FailuresAndCancels)
{
    CityLoads loads;
    ASSERT_TRUE(loads.folder.ready);
    GroundLoadParams missing = loads.params;
    missing.build.folder = (loads.folder.temp.root() / "nowhere").string();
    GroundLoadAnswer answer;
    std::future<bool> early = answer.promise.get_future();
    const GroundBuild none = groundLoadTaskRunIn(loads.cache, missing, nullptr, answer);
    EXPECT_FALSE(early.get());
    EXPECT_FALSE(none.ground);
    EXPECT_FALSE(none.error.empty());
    EXPECT_TRUE(loads.bakes().empty());

    std::atomic<bool> cancel{true};
    const LoadResult building = loads.load(&cancel);
    EXPECT_FALSE(building.answer);
    EXPECT_FALSE(building.build.ground);
    EXPECT_EQ(building.build.error, "the build was abandoned");
    EXPECT_TRUE(loads.bakes().empty()) << "nothing written";

    ASSERT_TRUE(loads.load().build.ground);
    const LoadResult reading = loads.load(&cancel);
    EXPECT_TRUE(reading.answer);
    EXPECT_FALSE(reading.build.ground);
    EXPECT_EQ(reading.build.error, "the build was abandoned");
    EXPECT_EQ(loads.bakes().size(), 1u) << "a read abandoned leaves the bake";
    EXPECT_TRUE(loads.load().build.fromBake);
}

} // namespace
} // namespace qv
