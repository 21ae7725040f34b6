#pragma once

// The title's effect primitives (flares, glows, sprites turned to the eye, streaks between
// two points of a body) drawn in each view of the world: placed in the world, left out
// where the view would not show them, projected for the listing, and textured from the
// effects atlas.

#include "core/title_world.h"
#include "world/host/prim_atlas.h"
#include "world/stage/stage_frame.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// A view of the world: the eye's right, up and forward axes and its place, the focal
// length, the vertical scale and the picture's centre.
struct EffectView {
    double right[3] = {1, 0, 0};
    double up[3] = {0, 1, 0};
    double forward[3] = {0, 0, 1};
    double eye[3] = {};
    double focal = 0.0;
    double yScale = 1.0;
    double centre[2] = {};

    // The view of rotation rows (right, up, forward) at an eye.
    static EffectView of(const std::array<float, 9>& rows, const std::array<double, 3>& eye, double focal,
                         double yScale, double centreX, double centreY);
    void toEye(const double world[3], double out[3]) const;
    void toWorld(const double eyePoint[3], double out[3]) const;
    // Its axes form a left-handed frame.
    bool leftHanded() const;
};

// A primitive kept in a view, as the `world prims` listing shows it.
struct EffectListing {
    uint32_t view = 0;
    uint8_t corners = 4;
    double picture[4][2] = {};
    uint8_t colours[4][3] = {};
    bool textured = false;
    bool inAtlas = false;
    bool raw = false;
    bool behind = false;
    uint8_t u[4] = {}, v[4] = {};
    uint16_t page = 0;
    uint16_t palette = 0;
    uint8_t blend = 0;
    double depth = 0.0;
    std::string name;
};

// The primitives left out, by their reason.
struct EffectCounts {
    uint32_t beyondFar = 0;
    uint32_t nearerThanNear = 0;
    uint32_t behindEye = 0;
    uint32_t offBody = 0;
    uint32_t turnedAway = 0;
};

// Gathers the world's primitives drawn in view `number` (0 the camera's, 1 + k inset k).
void gatherViewEffects(const TitleWorld& world, const EffectView& view, uint32_t number, PrimAtlas& atlas,
                       std::vector<EffectDraw>& draws, std::vector<EffectListing>& listings, EffectCounts& counts);
// A point of a body's frame in the world; false when the world holds no such body. With no
// body (key 0) the point is the world's.
[[nodiscard]] bool bodyPoint(const TitleWorld& world, uint64_t body, const std::array<double, 3>& point, double out[3]);
// The `world prims` listing.
std::string effectsText(const std::vector<EffectListing>& listings, const PrimAtlas& atlas);

} // namespace qv
