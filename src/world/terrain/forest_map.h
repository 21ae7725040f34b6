#pragma once
#include <cstdint>
#include <span>

namespace qv {

struct TerrainSet;
struct TerrainGround;

// Builds the ground's forest map (vegetation density, rock, clearing and water, a byte
// each) from its cover layer, its slopes and three scales of noise; n and m are the
// ground's height nodes and texels a cell. A mask byte per forest texel, when given, keeps
// the rock back where it is high.
void buildForestMap(const TerrainSet& set, TerrainGround& ground, uint32_t n, uint32_t m,
                    std::span<const uint8_t> mask = {});

} // namespace qv
