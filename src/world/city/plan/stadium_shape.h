#pragma once
// A designed stadium is kept as a place and a seed; its shape, size, colours and site rings
// are drawn from the seed whenever they are needed, so the site's design and the mesh agree.

#include <array>
#include <cstdint>

namespace qv {

// Lengths in metres: offsets outward from the pitch's outline, heights up from the base.
struct StadiumShape {
    bool hasTrack = false;
    int32_t tiers = 1;
    int32_t roofKind = 0;   // 0 all round, 1 the long sides, 2 none (floodlight masts)
    int32_t facadeKind = 0; // 0 plain columns, 1 fins, 2 raking struts
    float halfLength = 0;
    float halfWidth = 0;
    float exponent = 2;
    float lowerTierOffset = 0;
    float lowerTierHeight = 0;
    float upperTierOffset = 0;
    float upperTierHeight = 0;
    float outerWallOffset = 0;
    float outerWallHeight = 0;
    float backOffset = 0;
    float facadeBottom = 0;
    float backTop = 0;
    float apronOffset = 0;
    float apronOuterOffset = 0;
    float ringRoadOffset = 0;
    float carParkOffset = 0;
    float siteOffset = 0;
    float carShare = 0;
    std::array<float, 3> seatColour{};
    std::array<float, 3> roofColour{};
};

// Draw k of a seed (k from 1), in [0, 1); other keys serve the mesh's own draws.
float stadiumHash01(float seed, uint32_t key);
constexpr uint32_t stadiumDrawKey(uint32_t k)
{
    return k * 0x9E3779B9u;
}

StadiumShape stadiumShape(float seed);

// The outline's local point (x along the length, z across) at a step of 160 a turn, its
// semi-axes grown by offset.
struct StadiumPoint {
    float x = 0;
    float z = 0;
};
StadiumPoint stadiumOutlinePoint(const StadiumShape& shape, float step, float offset);

} // namespace qv
