#pragma once

// The block of constants that carries the host's atmosphere to the shaders, laid out row by
// row as the shaders' "Atmo" constant buffer declares it: 35 registers of four floats.

#include <array>
#include <cstddef>

namespace qv {

using Float4 = std::array<float, 4>;

struct AtmoConstants {
    static constexpr int nodeSlots = 32;

    Float4 atmoR0{};
    Float4 atmoR1{};
    Float4 atmoR2{};
    Float4 atmoSun{};
    Float4 atmoCam{};
    Float4 atmoRay{};
    Float4 atmoMie{};
    Float4 atmoOzone{};
    Float4 atmoAmb{};
    Float4 atmoGround{};
    Float4 atmoMisc{};
    Float4 atmoExtra{};
    Float4 atmoVeil{};
    Float4 atmoMist{};
    Float4 atmoTransport{};
    Float4 atmoSolar{};
    Float4 atmoOptics{};
    Float4 atmoGrade{};
    Float4 atmoMist2{};
    Float4 atmoSurface{};
    Float4 atmoCamera{};
    Float4 atmoLook0{};
    Float4 atmoLook1{};
    Float4 atmoLook2{};
    Float4 atmoLookInv0{};
    Float4 atmoLookInv1{};
    Float4 atmoLookInv2{};
    std::array<float, nodeSlots> atmoNodes{};

    // The camera's altitude (metres, at least 1) and the horizon's dip below the horizontal
    // seen from it and from 2 m above the surface, over the surface in atmoSurface.x.
    void placeCamera(float altitude);
};

static_assert(sizeof(AtmoConstants) == 560, "the Atmo block is 35 registers of four floats");
static_assert(offsetof(AtmoConstants, atmoSurface) == 19 * 16);
static_assert(offsetof(AtmoConstants, atmoNodes) == 27 * 16);

} // namespace qv
