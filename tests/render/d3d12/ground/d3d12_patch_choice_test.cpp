#include "render/d3d12/ground/d3d12_patch_choice.h"

#include "world/ground/patch_groups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace qv {
namespace {

TEST(D3D12PatchChoiceTest, TheShadingDistanceGrowsWithTheDetailTheScaleAndTheViewsCorners)
{
    // The view block: width, height, the two scale words, the origin, then the rest.
    const std::array<float, 12> view = {320, 240, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0};
    struct Case {
        const char* what;
        float f, k;
        std::array<float, 12> view;
        float cx, cy;
        float t;
    };
    // Centred: dx = 160 / f, dy = 120 / f; f 200 gives m = sqrt(1 + 0.64 + 0.36) = sqrt 2.
    const float m = std::sqrt(2.0f);
    const Case cases[] = {
        {"14 for the detail scales from 3 / 14 on; the larger scale word", 200, 1, view, 160, 120,
         14 * 1.25f * 3 * 200 * m},
        {"3 / k for a finer detail", 200, 0.1f, view, 160, 120, 30 * 1.25f * 3 * 200 * m},
        {"the second word 0: the first", 200, 1, {320, 240, 2, 0, 0, 0}, 160, 120, 14 * 1.25f * 2 * 200 * m},
        {"the first larger than the second", 200, 1, {320, 240, 4, 3, 0, 0}, 160, 120, 14 * 1.25f * 4 * 200 * m},
        {"an off-centre projection takes the farther corner",
         200,
         1,
         {320, 240, 1, 1, 0, 0},
         0,
         0,
         14 * 1.25f * 200 * std::sqrt(1.0f + 1.6f * 1.6f + 1.2f * 1.2f)},
        {"the origin moves the corners",
         200,
         1,
         {320, 240, 1, 1, 160, 120},
         0,
         0,
         14 * 1.25f * 200 * std::sqrt(1.0f + 2.4f * 2.4f + 1.8f * 1.8f)},
        {"no projection distance", 0, 1, view, 160, 120, 0},
        {"no view", 200, 1, {0, 240, 2, 3}, 160, 120, 0},
        {"no scale", 200, 1, {320, 240, 0, 0}, 160, 120, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(patchShadingDistance(c.f, c.k, c.view, c.cx, c.cy), c.t, c.t * 1e-5f) << c.what;
}

// A frame that offers everything the variants need.
PatchChoiceFrame offering()
{
    PatchChoiceFrame f;
    f.hazeMade = f.farTableMade = f.holelessTableMade = true;
    return f;
}

// A choice as its distance (t or 0) and its letters: v variants, w holeless wish, h holeless
// test, n no city.
std::string text(const PatchShading& s)
{
    std::string out = s.t > 0 ? "t" : "0";
    out += s.variants ? 'v' : '.';
    out += s.holelessWish ? 'w' : '.';
    out += s.holelessTest ? 'h' : '.';
    out += s.noCity ? 'n' : '.';
    return out;
}

TEST(D3D12PatchChoiceTest, TheFrameAndThePassDecideVariantsAndTheHolelessTest)
{
    struct Case {
        const char* what;
        GroundPass pass;
        void (*change)(PatchChoiceFrame&);
        const char* choice;
    };
    const auto none = [](PatchChoiceFrame&) {};
    const Case cases[] = {
        {"near colour: variants by distance, no holeless wish", GroundPass::nearColour(), none, "tv.h."},
        {"far colour: the wish too", GroundPass::farColour(), none, "tvwh."},
        {"far colour, the holeless only", GroundPass::farColour(0), none, "tvwh."},
        {"far depth choosing groups: distance and the test, no variants", GroundPass::farDepth(1), none, "t.wh."},
        {"far depth for all groups: nothing", GroundPass::farDepth(-1), none, "0.w.."},
        {"near depth: nothing", GroundPass::nearDepth(), none, "0...."},
        {"a mask pass: nothing", GroundPass::farMask(), none, "0...."},
        {"a cascade: nothing", GroundPass::shadowCascade(0), none, "0...."},
        {"no haze grid", GroundPass::farColour(), [](PatchChoiceFrame& f) { f.hazeMade = false; }, "0...."},
        {"the variants not made", GroundPass::farColour(), [](PatchChoiceFrame& f) { f.farTableMade = false; },
         "0...."},
        {"the holeless table not made: no wish", GroundPass::farColour(),
         [](PatchChoiceFrame& f) { f.holelessTableMade = false; }, "tv.h."},
        {"the second set in use: no wish", GroundPass::farColour(), [](PatchChoiceFrame& f) { f.secondInUse = true; },
         "tv.h."},
        {"far holeless off: no wish", GroundPass::farColour(), [](PatchChoiceFrame& f) { f.farHoleless = false; },
         "tv.h."},
        {"a variant target", GroundPass::nearColour(), [](PatchChoiceFrame& f) { f.variantTarget = true; }, "0...."},
        {"patch programs off", GroundPass::nearColour(), [](PatchChoiceFrame& f) { f.patchPrograms = false; }, "0...."},
        {"a study view", GroundPass::nearColour(), [](PatchChoiceFrame& f) { f.normalView = false; }, "0...."},
        {"a ray-tracing top level", GroundPass::nearColour(), [](PatchChoiceFrame& f) { f.rayTopLevel = true; },
         "0...."},
        {"a sea reflection", GroundPass::nearColour(), [](PatchChoiceFrame& f) { f.seaReflection = true; }, "0...."},
        {"neither city weight: no city for any group", GroundPass::nearColour(),
         [](PatchChoiceFrame& f) { f.cityWeighed = false; }, "tv.hn"},
    };
    for (const Case& c : cases) {
        PatchChoiceFrame frame = offering();
        c.change(frame);
        EXPECT_EQ(text(choosePatchShading(c.pass, frame, 500.0f)), c.choice) << c.what;
    }
}

TEST(D3D12PatchChoiceTest, EachGroupTakesTheVariantOfItsNeedsAndTheChoiceSkipsByHoles)
{
    PatchGroup plain;
    plain.city = plain.made = plain.bare = plain.water = true;
    PatchGroup dry = plain;
    dry.water = false;
    PatchGroup far = plain;
    far.beyond = true;
    far.made = false;
    PatchGroup holed = far;
    holed.holes = true;
    PatchGroup bareFar;
    bareFar.beyond = true;
    EXPECT_EQ(patchVariantBits(plain, false), 0u);
    EXPECT_EQ(patchVariantBits(dry, false), 16u);
    EXPECT_EQ(patchVariantBits(far, false), 1u | 4u);
    EXPECT_EQ(patchVariantBits(plain, true), 2u) << "no city for every group";
    EXPECT_EQ(patchVariantBits(bareFar, false), 31u);

    PatchShading farColour;
    farColour.variants = farColour.holelessWish = farColour.holelessTest = true;
    PatchShading nearColour = farColour;
    nearColour.holelessWish = false;
    struct Case {
        const char* what;
        const PatchShading& shading;
        const PatchGroup& group;
        int groups;
        bool entryMade;
        bool skip, holeless;
    };
    const Case cases[] = {
        {"a far group beyond without holes is holeless", farColour, far, -1, true, false, true},
        {"the holeless only keep it", farColour, far, 0, true, false, true},
        {"the others skip it", farColour, far, 1, true, true, true},
        {"with holes it is not", farColour, holed, 0, true, true, false},
        {"this side of t it is not", farColour, plain, 1, true, false, false},
        {"no entry for its bits", farColour, far, 0, false, true, false},
        {"no wish in the near ring", nearColour, far, -1, true, false, false},
        {"no test: the holeless only draw nothing", PatchShading{}, far, 0, true, true, false},
        {"no test: the others draw every group", PatchShading{}, far, 1, true, false, false},
    };
    for (const Case& c : cases) {
        const PatchGroupChoice choice = choosePatchGroup(c.shading, c.group, c.groups, c.entryMade);
        EXPECT_EQ(choice.skip, c.skip) << c.what;
        EXPECT_EQ(choice.holeless, c.holeless) << c.what;
        EXPECT_EQ(choice.bits, patchVariantBits(c.group, c.shading.noCity)) << c.what;
    }
}

} // namespace
} // namespace qv
