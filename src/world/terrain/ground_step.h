#pragma once
// Small pieces every step of the ground build shares.

#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>

namespace qv {

// Metres in a unit of the title's coordinates when the terrain names none.
constexpr float kGuessedUnits = 0.2028f;

inline float metresPerUnit(float units)
{
    return units > 0 ? units : kGuessedUnits;
}

// The owner of the build has asked it to stop.
inline bool cancelRequested(const std::atomic<bool>* cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

// Lays a node grid of `nodesPerCell` nodes a cell side (at least 1) over the terrain's map
// into a step's record: its nodes across and down, cell, origin, metres a unit (guessed when
// the terrain names none), metres between nodes and node count.
template <class Record>
void layNodeGrid(Record& r, const TerrainSet& set, uint32_t nodesPerCell)
{
    r.nodesPerCell = std::max(1u, nodesPerCell);
    r.nodesAcross = r.nodesPerCell * set.grid_width;
    r.nodesDown = r.nodesPerCell * set.grid_height;
    r.cell = set.cell;
    r.originX = set.origin_x;
    r.originZ = set.origin_z;
    r.units = metresPerUnit(set.units);
    r.unitsGuessed = !(set.units > 0);
    r.nodeMetres = r.units * r.cell / float(r.nodesPerCell);
    r.nodes = r.nodesAcross * r.nodesDown;
}

using StepClock = std::chrono::steady_clock;

inline double secondsSince(StepClock::time_point start)
{
    return std::chrono::duration<double>(StepClock::now() - start).count();
}

// A value scaled to a byte's range, to the nearest whole number and held to 0..255.
inline uint8_t byteOf(double scaled)
{
    return uint8_t(std::clamp(std::floor(scaled + 0.5), 0.0, 255.0));
}

// The terrain cells first..last that [low, high] (the title's units) reaches on an axis of
// `count` cells starting at `origin`; empty (last < first) when it misses them.
inline void cellRange(float low, float high, float cell, int32_t origin, uint32_t count, int64_t& first, int64_t& last)
{
    first = int64_t(std::clamp(std::floor(double(low) / cell) - origin, 0.0, double(count)));
    last = int64_t(std::clamp(std::floor(double(high) / cell) - origin, -1.0, double(count) - 1));
}

} // namespace qv
