#pragma once
// The search for one expressway spur: from one of the title's bridge feet, the shortest
// acceptable road to the motorway or to an expressway route already laid, arriving square
// where a trumpet fits. Turtle shapes (straights and quarter turns) are cast at the targets
// first, then candidates drawn from the foot's cost field are tried cheapest first.

#include "world/city/design/foot_cost_field.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace qv {

struct CityDesigner;
struct PathTurtle;
struct SpurTests;

// What one foot's search counted: the turtle shapes judged and why they failed, then the
// cost field's candidates and why they failed.
struct SpurCounters {
    uint32_t shapesTried = 0;
    uint32_t noTarget = 0;
    uint32_t tooOblique = 0;
    uint32_t noApproach = 0;
    uint32_t spacingRefused = 0;
    uint32_t corridorRefused = 0;
    uint32_t routeConflict = 0;
    uint32_t noInterchange = 0;
    uint32_t candidatesListed = 0;
    uint32_t candidateSpacing = 0;
    uint32_t candidateApproach = 0;
    uint32_t candidateInterchange = 0;
    uint32_t candidateTooLong = 0;
    uint32_t candidateRefused = 0;

    bool operator==(const SpurCounters&) const = default;
};

// The spur found: its length, target (a design line when 0 or more, route j when -j-2),
// metres along the target, the polyline from the foot to the target and the trumpet's
// orientation.
struct SpurResult {
    bool found = false;
    float cost = 1e30f;
    int32_t target = -1;
    float along = 0;
    std::vector<float> polyline;
    int orientation = 0;
};

// Smooths a path in place through the same corridor: the path, the half width it needs and
// whether both its ends are held.
using PathRefiner = std::function<void(std::vector<float>&, float, bool)>;

// What every foot's search reads; nothing in it changes while searches run.
struct SpurSearch {
    const CityDesigner& designer;
    const std::vector<ZoneWindow>& windows;
    const SpurTests& tests;
    PathRefiner refine;

    // One foot's search (an index into the plan's bridgeFeet), counting into its counters.
    [[nodiscard]] SpurResult searchFoot(int32_t foot, SpurCounters& counters) const;
};

// The path from a window's foot along its predecessor field to cell (-1 none), then on to the
// other foot (none: to that cell's centre), refined with the window's half width.
std::vector<float> footPath(const CityDesigner& designer, const ZoneWindow& window, size_t place, int32_t cell,
                            const ZoneWindow::Foot* other, const PathRefiner& refine);

} // namespace qv
