#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qv {

struct TerrainSet;
struct TerrainGround;

// What holds up one vertex of a motorway design line, by the codes the line stores.
enum class SupportClass : uint8_t { Ground, Bank, Piers, Cables, Span, Cut, Tunnel };

// One line of the motorway design held against the ground.
struct GroundProbe {
    std::span<const float> vertices;  // x, z and level of each vertex
    std::span<const uint8_t> classes; // the line's stored codes, one a vertex, or none
    const TerrainSet* set = nullptr;
    const TerrainGround* ground = nullptr;
    float scale = 1; // level differences into the line's units
    float bankLimit = 0;
    float pierLimit = 0;

    // The support of the vertex: its stored code where the line keeps one a vertex, else
    // piers off the ground, and otherwise by how far the ground lies below it.
    SupportClass test(size_t vertex) const;
};

} // namespace qv
