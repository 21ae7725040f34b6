#pragma once

// The model shader's per-draw constant block, laid out row by row as its "ModelDraw"
// declaration reads it: 28 registers of four floats, copied whole into the constant buffer
// at b5 before each draw.

#include <array>
#include <cstddef>

namespace qv {

struct ModelDraw {
    using Row = std::array<float, 4>;

    Row mdShadow0{}, mdShadow1{}, mdShadow2{}, mdShadow3{};
    Row mdMorph0{}, mdMorph1{};
    Row mdInfo{};
    Row mdLod{};
    Row mdTexel{};
    Row mdDecal0{};
    Row mdDecal1{};
    Row mdDecalFactor{1, 1, 1, 1};
    Row mdLook{1, 0, 0, 0};
    Row mdParams{1, 1, 1, 1};
    std::array<Row, 6> mdCavity{};
    std::array<Row, 7> mdConsole{};
    Row mdLayer{1, 0, 0, 0};
};

static_assert(sizeof(ModelDraw) == 448, "the ModelDraw block is 28 registers of four floats");
static_assert(offsetof(ModelDraw, mdCavity) == 14 * 16);
static_assert(offsetof(ModelDraw, mdLayer) == 27 * 16);

} // namespace qv
