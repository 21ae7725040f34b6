#pragma once

#include <cstdint>

namespace qv {

// The class of a plan cell, one byte a cell of the plan's cellClass. Cells change class only
// through the designer's stamps, each with its own rule.
enum class PlanCell : uint8_t {
    outside = 0, // not part of the city (dry land beyond it)
    land = 1,    // open land of the city, free for streets and blocks
    water = 2,
    park = 3,
    titleGround = 4, // the title's own ground, which the design leaves unchanged
    underDeck = 5,   // under a raised deck of the title, passable
    built = 6,       // under one of the title's towers or blocks, or a stadium
    landmark = 7,
    pier = 8,     // pier kinds and container yards
    corridor = 9, // reserved for a motorway or an expressway
    ramp = 10,    // a ramp of an interchange
};

// Whether a cell of the class is no ground for the city's streets and blocks: all but land,
// park and values beyond the classes.
constexpr bool isOffCityLand(uint8_t cell)
{
    return cell <= 9 && cell != 1 && cell != 3;
}

} // namespace qv
