#include "world/ground/patch_groups.h"

#include "world/ground/ground_patch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qv {
namespace {

// A patch of `quads` a side, its nearest view depth and its needs (c city, m made, b bare,
// w water), in the near ring unless `far`.
GroundPatch patchOf(uint32_t quads, float nearDepth, const char* needs, bool far = false)
{
    GroundPatch p;
    p.quads = quads;
    p.nearDepth = nearDepth;
    p.far = far;
    const std::string n = needs;
    p.buildings = n.find('c') != std::string::npos;
    p.marks = n.find('m') != std::string::npos;
    p.bare = n.find('b') != std::string::npos;
    p.water = n.find('w') != std::string::npos;
    return p;
}

// A group as level, first, count and its flags in the order beyond, city, made, bare,
// water, holes ('.' for a flag not set).
std::string text(const PatchGroup& g)
{
    std::string flags;
    for (const auto& [set, letter] : {std::pair{g.beyond, 'B'}, std::pair{g.city, 'c'}, std::pair{g.made, 'm'},
                                      std::pair{g.bare, 'b'}, std::pair{g.water, 'w'}, std::pair{g.holes, 'h'}})
        flags += set ? letter : '.';
    return std::to_string(g.level) + " " + std::to_string(g.first) + "+" + std::to_string(g.count) + " " + flags;
}

std::vector<std::string> texts(const std::vector<PatchGroup>& groups)
{
    std::vector<std::string> out;
    for (const PatchGroup& g : groups)
        out.push_back(text(g));
    return out;
}

using Lines = std::vector<std::string>;

TEST(PatchGroupsTest, RunsSplitByLevelRingAndTheShadingTheirPatchesNeed)
{
    std::vector<GroundPatch> patches = {
        patchOf(64, 100, "cmbw"),    patchOf(64, 200, "cmbw"),    patchOf(64, 300, "w"),
        patchOf(16, 900, "w"),       patchOf(16, 1100, "w"),      patchOf(16, 1200, "w"),
        patchOf(64, 1e5f, "", true), patchOf(1, 2e5f, "b", true), patchOf(1, 3e5f, "b", true)};
    patches[1].refined = true;
    const std::vector<uint8_t> casters = {1, 1, 3, 2, 6, 4, 5, 4, 0};
    struct Case {
        const char* what;
        bool far;
        int cascade;
        float t;
        bool flagsMatter;
        Lines groups;
    };
    const Case cases[] = {
        {"flags that do not matter read as set: runs by level alone",
         false,
         -1,
         1000,
         false,
         {"6 0+3 Bcmbwh", "4 3+3 Bcmbwh"}},
        {"the needs split a level's run; past t a patch is beyond",
         false,
         -1,
         1000,
         true,
         {"6 0+2 .cmbw.", "6 2+1 ....w.", "4 3+1 ....w.", "4 4+2 B...w."}},
        {"a shading distance of 0 leaves every patch this side of it",
         false,
         -1,
         0,
         true,
         {"6 0+2 .cmbw.", "6 2+1 ....w.", "4 3+3 ....w."}},
        {"the far ring", true, -1, 1000, true, {"6 6+1 B.....", "0 7+2 B..b.."}},
        {"cascade 0 draws both rings at 32 quads at most, 64 for a patch refined near water",
         false,
         0,
         0,
         false,
         {"5 0+1 Bcmbwh", "6 1+1 Bcmbwh", "5 2+1 Bcmbwh", "5 6+1 Bcmbwh"}},
        {"cascade 1 caps every patch at 16 quads, refined or not", false, 1, 0, false, {"4 2+3 Bcmbwh"}},
        {"cascade 2 caps every patch at 8 quads; a run stays in one ring",
         false,
         2,
         0,
         false,
         {"3 4+2 Bcmbwh", "3 6+1 Bcmbwh", "0 7+1 Bcmbwh"}},
        {"a later cascade takes the third's casters and cap",
         true,
         5,
         0,
         false,
         {"3 4+2 Bcmbwh", "3 6+1 Bcmbwh", "0 7+1 Bcmbwh"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(texts(patchRuns(patches, casters, c.far, c.cascade >= 0, std::max(c.cascade, 0), c.t, c.flagsMatter)),
                  c.groups)
            << c.what;
    EXPECT_TRUE(patchRuns({}, {}, false, false, 0, 1000, true).empty());
    EXPECT_TRUE(patchRuns(patches, {}, false, true, 0, 0, false).empty()) << "no caster bits, no casters";
    EXPECT_EQ(texts(patchRuns({patchOf(48, 10, "")}, {}, false, false, 0, 0, false)), Lines{"6 0+1 Bcmbwh"})
        << "a side of 48 quads takes the level of 64";
}

// A ring's runs, with their skirts apart, split where the patches start or stop hanging a
// skirt, so that a run hanging none is drawn as its grid alone; a cascade hangs every skirt.
TEST(PatchGroupsTest, ARingsRunsSplitWhereTheirPatchesSkirtsStartOrStopHanging)
{
    std::vector<GroundPatch> patches(5, patchOf(16, 100, "w"));
    for (GroundPatch& p : patches)
        p.skirts = {};
    patches[2].skirts[3] = 1; // the shortest skirt on one side
    patches[3].skirts[0] = GroundPatch::kLongestSkirt;
    const std::vector<uint8_t> casters(patches.size(), 1);
    const auto runs = [&](bool restricted, bool apart) {
        std::vector<std::pair<uint32_t, bool>> out; // (count, skirted) a run
        for (const PatchGroup& g : patchRuns(patches, casters, false, restricted, 0, 0, true, apart))
            out.emplace_back(g.count, g.skirted);
        return out;
    };
    using Runs = std::vector<std::pair<uint32_t, bool>>;
    EXPECT_EQ(runs(false, true), (Runs{{2, false}, {2, true}, {1, false}})) << "the picture's passes";
    EXPECT_EQ(runs(false, false), (Runs{{5, true}})) << "skirts not apart: every run hangs them";
    EXPECT_EQ(runs(true, true), (Runs{{5, true}})) << "a cascade";
    patches[4].skirts = {GroundPatch::kFullSkirt, 0, 0, 0};
    EXPECT_EQ(runs(false, true), (Runs{{2, false}, {3, true}})) << "a patch not yet judged hangs its skirts";
}

// A cascade draws a patch at no more quads than give each quad two of its map's texels a side;
// the picture's passes take the patch's own quads whatever the texel.
TEST(PatchGroupsTest, ACascadeDrawsAPatchNoFinerThanTwoOfItsTexelsAQuad)
{
    struct Case {
        const char* what;
        float size, texel;
        bool restricted;
        uint32_t level;
    };
    const Case cases[] = {
        {"no texel given: the pass's cap alone", 512, 0, true, 5},
        {"two texels a quad at 16 quads", 512, 16, true, 4},
        {"just under two texels a quad at 16: 8 quads", 511, 16, true, 3},
        {"a patch under two texels across: one quad", 24, 16, true, 0},
        {"a texel far finer than the patch's quads: the cap", 512, 0.5f, true, 5},
        {"the picture's passes", 512, 16, false, 6},
    };
    for (const Case& c : cases) {
        GroundPatch p = patchOf(64, 100, "w");
        p.size = c.size;
        const std::vector<PatchGroup> runs = patchRuns({p}, {1}, false, c.restricted, 0, 0, false, true, c.texel);
        ASSERT_EQ(runs.size(), 1u) << c.what;
        EXPECT_EQ(runs[0].level, c.level) << c.what;
    }
}

// A cascade's runs take the mesh joining the quads that take one node's height, by the
// doublings from a node to a quad at the quads the pass draws; the picture's passes never do,
// and a patch off the nodes takes none.
TEST(PatchGroupsTest, ACascadesRunsSplitByHowMuchFinerThanTheNodesTheirQuadsAre)
{
    std::vector<GroundPatch> patches = {patchOf(64, 100, "w"), patchOf(64, 200, "w"), patchOf(64, 300, "w"),
                                        patchOf(64, 400, "w")};
    for (GroundPatch& p : patches)
        p.nodes = 16;
    patches[1].refined = true;
    patches[2].nodes = 32;
    patches[3].nodes = 0;
    const std::vector<uint8_t> casters(patches.size(), 7);
    const auto shifts = [&](bool restricted, int kind) {
        std::vector<std::pair<uint32_t, uint32_t>> out; // (level, shift) a run
        for (const PatchGroup& g : patchRuns(patches, casters, false, restricted, kind, 0, false))
            for (uint32_t n = 0; n < g.count; ++n)
                out.emplace_back(g.level, g.nodeShift);
        return out;
    };
    using Shifts = std::vector<std::pair<uint32_t, uint32_t>>;
    EXPECT_EQ(shifts(false, 0), (Shifts{{6, 0}, {6, 0}, {6, 0}, {6, 0}})) << "the picture's passes";
    EXPECT_EQ(shifts(true, 0), (Shifts{{5, 1}, {6, 2}, {5, 0}, {5, 0}})) << "the first cascade";
    EXPECT_EQ(shifts(true, 1), (Shifts{{4, 0}, {5, 1}, {4, 0}, {4, 0}})) << "the second";
    EXPECT_EQ(patchRuns(patches, casters, false, true, 0, 0, false).size(), 3u) << "a run a shift";
    EXPECT_EQ(patchNodeShift(64, 16), 2u);
    EXPECT_EQ(patchNodeShift(16, 16), 0u);
    EXPECT_EQ(patchNodeShift(8, 16), 0u);
    EXPECT_EQ(patchNodeShift(64, 1), 6u);
}

} // namespace
} // namespace qv
