#include "render/pass_prep/patch_runs.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Group, resolution, distance, feature A; the pass masks stop before the last two patches.
TerrainPatches terrain(bool fineDetail)
{
    TerrainPatches t;
    const struct {
        uint8_t group;
        uint32_t resolution;
        float distance;
        bool a;
    } rows[] = {{1, 64, 10, true}, {1, 64, 20, true},  {1, 64, 500, true}, {2, 32, 10, false},
                {1, 48, 10, true}, {1, 48, 10, false}, {1, 16, 10, true},  {1, 1, 10, true}};
    for (const auto& r : rows) {
        TerrainPatch p;
        p.group = r.group;
        p.resolution = r.resolution;
        p.distance = r.distance;
        p.featureA = r.a;
        t.patches.push_back(p);
    }
    t.passMasks = {0b001, 0b011, 0b011, 0b010, 0b100, 0b111};
    t.fineDetail = fineDetail;
    return t;
}

PatchRun run(uint32_t level, uint32_t first, uint32_t count, bool far, bool a, bool others)
{
    return {level, first, count, far, a, others, others, others};
}

TEST(PatchRunsTest, RunsByGroupResolutionDistanceAndFeatures)
{
    struct Case {
        const char* what;
        bool fineDetail;
        uint8_t group;
        bool restricted;
        uint32_t passKind;
        float limit;
        bool useFlags;
        std::vector<PatchRun> want;
    };
    const Case cases[] = {
        {"group 1 with a limit and the patches' features",
         false,
         1,
         false,
         0,
         100.0f,
         true,
         {run(6, 0, 2, false, true, false), run(6, 2, 1, true, true, false), run(6, 4, 1, false, true, false),
          run(6, 5, 1, false, false, false), run(4, 6, 1, false, true, false), run(0, 7, 1, false, true, false)}},
        {"group 1, no limit, every feature set",
         false,
         1,
         false,
         0,
         0.0f,
         false,
         {run(6, 0, 3, false, true, true), run(6, 4, 2, false, true, true), run(4, 6, 1, false, true, true),
          run(0, 7, 1, false, true, true)}},
        {"group 2", false, 2, false, 0, 0.0f, false, {run(5, 3, 1, false, true, true)}},
        {"the second pass, capped at 16",
         false,
         9,
         true,
         1,
         100.0f,
         true,
         {run(4, 1, 1, false, true, false), run(4, 2, 1, true, true, false), run(4, 3, 1, false, false, false),
          run(4, 5, 1, false, false, false)}},
        {"the second pass with fine detail, capped at 32",
         true,
         9,
         true,
         1,
         0.0f,
         false,
         {run(5, 1, 2, false, true, true), run(5, 3, 1, false, true, true), run(5, 5, 1, false, true, true)}},
        {"the main pass, capped at 32",
         false,
         9,
         true,
         0,
         0.0f,
         false,
         {run(5, 0, 3, false, true, true), run(5, 5, 1, false, true, true)}},
        {"further passes, capped at 8", false, 9, true, 5, 0.0f, false, {run(3, 4, 2, false, true, true)}},
        {"further passes keep features apart",
         false,
         9,
         true,
         2,
         0.0f,
         true,
         {run(3, 4, 1, false, true, false), run(3, 5, 1, false, false, false)}},
    };
    for (const Case& c : cases) {
        std::vector<PatchRun> out = {run(1, 1, 1, true, true, true)};
        patchRuns(terrain(c.fineDetail), c.group, c.restricted, c.passKind, out, c.limit, c.useFlags);
        EXPECT_EQ(out, c.want) << c.what;
    }
}

TEST(PatchRunsTest, NoPatchesNoRuns)
{
    std::vector<PatchRun> out = {run(1, 1, 1, true, true, true)};
    patchRuns(TerrainPatches{}, 0, true, 0, out, 0.0f, true);
    EXPECT_TRUE(out.empty());
}

} // namespace
} // namespace qv
