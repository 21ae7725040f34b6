#pragma once

// The model programs' "ModelBlackbody" block: the black-body colour table the exhausts
// and the glow read (500 K to 3500 K in 64 entries, each a colour of unit luminance and
// the log2 of its brightness against a body at 1000 K), then the rows of the beams.

#include "render/shaders/float4.h"

#include <array>

namespace qv {

struct ModelBlackbody {
    static constexpr int entries = 64;
    static constexpr float lowKelvin = 500.0f;
    static constexpr float highKelvin = 3500.0f;

    Float4 mbRange{};
    std::array<Float4, entries> mbEntry{};
    Float4 mbBeamHead{};
    std::array<Float4, 273> mbBeam{};
    std::array<Float4, 960> mbBeamCell{};
};

static_assert(sizeof(ModelBlackbody) == 20784, "the ModelBlackbody block is 1299 registers of four floats");

// Writes the range and the 64 entries; the beam rows are left as they are.
void fillBlackbodyTable(ModelBlackbody& block);

} // namespace qv
