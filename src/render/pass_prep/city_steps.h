#pragma once
// The parts each kind of city pass draws, as both Direct3D backends walk them: the city's
// meshes at a level over one of its two index lists, the stage's structures from one of
// their lists, and the cars.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

// One step of a city draw: kind (0 a city part, 1 the structures, 2 the traffic), the part
// (0..6) and the mesh variant (1 the second instanced mesh of the parts).
struct CityStep {
    uint32_t kind, part, mesh;
};
// The steps of a city draw variant: 0 near colour, 1 near mask, 2 far colour, 3 far mask,
// 4 the shadow of cascade `cascade`, 5 the city's depth prepass. Variants past 5 draw nothing.
std::vector<CityStep> cityStepsFor(uint32_t variant, uint32_t cascade);

// The stage's structure list a variant's structures step draws: a cascade's own (the third
// cascade's from the third on), the far list for the far variants, else the near list.
size_t cityStructureList(uint32_t variant, uint32_t cascade);

} // namespace qv
