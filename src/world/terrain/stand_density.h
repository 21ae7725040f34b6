#pragma once
// The forest map reshaped after the border: stands of varying density with softened edges,
// and the forest thinned in a wandering band before the title's bare land.

#include "world/terrain/forest_density.h"

#include <atomic>
#include <cstdint>

namespace qv {

struct TerrainSet;
struct TerrainGround;

// What the density step did.
struct StandDensity {
    ForestDensity params;
    double coverBefore = 0; // the sum of the forest map's density bytes
    double coverAfter = 0;
    double seconds = 0;
    bool built = false;
};

// Breaks the forest map's density into stands; a cancel between rows leaves `built` false.
void forestDensity(const TerrainSet& set, TerrainGround& ground, const ForestDensity& params, StandDensity& out,
                   const std::atomic<bool>* cancel);

// The tree line before the bare land, as the ground build runs it.
struct TreeLine {
    float band = 520; // metres
    float wander = 0.55f;
    float wanderScale = 1400; // metres
    float keep = 0.22f;       // the share of the forest the band keeps at its inner edge
    float scrubScale = 140;   // metres
    uint32_t seed = 46309;
};

// Finds the mostly bare forest texels, thins the forest in the band before them and fills the
// ground's bare map; nothing unless the terrain asks for bare ground.
void bareGroundAndTreeLine(const TerrainSet& set, TerrainGround& ground, const TreeLine& line,
                           const std::atomic<bool>* cancel);

} // namespace qv
