#pragma once
// How a patch pass of the ground picks its programs: whether the frame lets its groups take
// the shading variants (each running only the parts of the colour program its patches
// need), the shading distance past which patches are shaded as far ground, and which far
// groups draw with the program that drops the hole test.

#include "render/pass_prep/ground_pass.h"

#include <array>
#include <cstdint>

namespace qv {

struct PatchGroup;

// What the frame offers the choice.
struct PatchChoiceFrame {
    bool hazeMade = false;          // the haze grid's two volumes exist
    bool farTableMade = false;      // the 32 variants
    bool holelessTableMade = false; // the 16 far variants without the hole test
    bool secondInUse = false;       // debug.terrain_programs_b with the second set made
    bool variantTarget = false;     // the draw state draws into a variant target
    bool patchPrograms = true;      // debug.terrain_patch_programs
    bool normalView = true;         // debug.terrain_show
    bool farHoleless = true;        // debug.terrain_far_holeless
    bool rayTopLevel = false;       // the frame hands the ground a ray-tracing top level
    bool seaReflection = false;     // a sea reflection with a positive reach
    bool cityWeighed = true;        // one of the stage's two city weights is at least 0.5
};

struct PatchShading {
    float t = 0;           // the shading distance; 0 leaves no patch beyond
    bool variants = false; // each group takes the variant of its needs
    bool holelessWish = false;
    bool holelessTest = false;
    bool noCity = false; // every group drawn without the city's ground
    bool flagsMatter() const { return variants || holelessTest; }
};

// t = max(3 / max(1e-6, k), 14) x 1.25 x max(s, sx) x f x m over the view block (size,
// scale words, origin) and the projection (distance f, centre cx, cy); 0 when f, the
// view's size or sx is not above 0.
float patchShadingDistance(float f, float k, const std::array<float, 12>& viewBlock, float cx, float cy);

// The pass's choice; t is used only where the pass chooses by distance.
PatchShading choosePatchShading(const GroundPass& pass, const PatchChoiceFrame& frame, float t);

// The group's five bits (0 Far, 1 NoCity, 2 NoMade, 3 NoBare, 4 NoWater).
uint32_t patchVariantBits(const PatchGroup& group, bool noCity);

// A group under the pass's choice: whether the choice skips it, and whether it is holeless
// (drawn with the variant without the hole test), given whether that variant exists.
struct PatchGroupChoice {
    bool skip = false;
    bool holeless = false;
    uint32_t bits = 0;
};
PatchGroupChoice choosePatchGroup(const PatchShading& shading, const PatchGroup& group, int groups,
                                  bool holelessEntryMade);

} // namespace qv
