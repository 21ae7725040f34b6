#pragma once
// The design lines' segments binned over the terrain grid, one list a terrain cell (row by
// row), so that the ground edits under the motorway test only the segments near a cell.

#include <cstdint>
#include <vector>

namespace qv {

struct DesignLine;
struct TerrainSet;

// A segment of a line's footprint: its ends (world units), the full half width with the
// wall (metres) and 1 when the line runs underground at either end.
struct FootprintEntry {
    float x0, z0, x1, z1, y0, y1;
    float halfWidth;
    float underground;
};

// A segment of the motorway proper's axis.
struct AxisEntry {
    float x0, z0, x1, z1, y0, y1;
};

struct MotorwayBins {
    std::vector<std::vector<FootprintEntry>> footprint;
    std::vector<std::vector<AxisEntry>> axis;
};

// Bins every line of two points or more into the cells its segments come within its reach and
// 30 m of, and the motorway's own lines (not the expressways) into those within the title
// motorway's half width and 70 m of.
void binMotorway(const TerrainSet& terrain, const std::vector<DesignLine>& lines, float metresPerUnit,
                 float motorwayHalfWidth, MotorwayBins& bins);

} // namespace qv
