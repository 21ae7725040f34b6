#pragma once
// The layers landuse.txt lays over the ground: the sites' zones, a mark word per terrain
// cell, the tracks and rings, the plans' pictures and the runways, taxiways, streets and
// turns. Each is cut into bricks, one per terrain cell that has something to draw, with a
// texel of apron on every side.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct LandUse;
struct LandPlan;

// The forest border's node grid, which the builders are handed.
struct NodeGrid {
    uint32_t nodesPerCell = 0;
    uint32_t nodesAcross = 0;
    uint32_t nodesDown = 0;
    float cell = 0; // terrain units a cell
    int32_t originX = 0;
    int32_t originZ = 0;
};

// Brick sizes: texels along a side, apron included.
constexpr uint32_t kZoneBrickSide = 66;
constexpr uint32_t kTrackBrickSide = 258;
constexpr uint32_t kPlanBrickSide = 258;
// The zone index of a cell wholly inside a site's zone.
constexpr uint16_t kZoneInside = 0xFFFF;

// The cell mark word.
constexpr uint32_t kMarkTrackBrick = 0x7FFFu; // bits 0-14
constexpr uint32_t kMarkPlanBrickShift = 15;  // bits 15-26
constexpr uint32_t kMarkPlanBrick = 0xFFFu << 15;
constexpr uint32_t kMarkToneShift = 27; // bits 27-28
constexpr uint32_t kMarkTone = 3u << 27;
constexpr uint32_t kMarkDust = 1u << 29;
constexpr uint32_t kMarkInfield = 1u << 30;
constexpr uint32_t kMarkArtHidden = 1u << 31;

struct LandUseLayers {
    std::vector<uint16_t> zoneIndex; // per cell: 0 none, kZoneInside, else a brick from 1
    std::vector<uint8_t> zoneBricks;
    uint32_t siteCount = 0;
    uint32_t zoneBrickCount = 0;
    uint32_t zoneAcross = 0;
    uint32_t zoneDown = 0;
    std::vector<float> planTones; // concrete, asphalt, meadow, overgrown; at most three
    std::vector<uint32_t> cellMarks;
    uint32_t cellsAcross = 0;
    uint32_t cellsDown = 0;
    std::vector<uint8_t> trackBricks; // two bytes a texel: distance, fade
    std::vector<uint8_t> planBricks;  // four bytes a texel: concrete, asphalt, lawn, wear
    uint32_t tracks = 0;
    uint32_t trackBrickCount = 0;
    uint32_t meadowGroundSites = 0;
    uint32_t artHiddenCells = 0;
    uint32_t plans = 0;
    uint32_t planBrickCount = 0;
    std::string note;               // the first picture that failed to read, and why
    std::vector<float> ways;        // twelve floats a way
    std::vector<uint32_t> wayLists; // four words a plan brick: byte s the way numbered from 1, 0 ends
    uint32_t waysNotListed = 0;     // ways past the sixteenth of a cell
};

// The sites' zones: signed distances to the sites' shapes, a brick per cell they reach.
void buildSiteZones(const LandUse& use, const NodeGrid& grid, LandUseLayers& layers, float units);
// The cell marks and the tracks' bricks; `band` is the border's (metres), `cover` its bytes.
void buildTracks(const LandUse& use, const NodeGrid& grid, LandUseLayers& layers, float units, float band,
                 const std::vector<uint8_t>& cover);
// The plans' pictures as bricks of distances to their surfaces, with tones and mark bits.
void readGroundPictures(const LandUse& use, const std::string& folder, const NodeGrid& grid, LandUseLayers& layers,
                        float units);
// The tone number (0 the plan's own colours, 1..3 an entry of planTones) a plan draws with.
uint32_t registerPlanTone(LandUseLayers& layers, const LandPlan& plan);
// The ways' table, and per plan brick the ways that reach its cell.
void listPlanWays(const LandUse& use, const NodeGrid& grid, LandUseLayers& layers, float units);

// The bilinear mix at (x, y) of a width x height grid, the point held to 0..size - 1.001.
float sampleBilinear(const std::vector<float>& grid, uint32_t width, uint32_t height, float x, float y);

} // namespace qv
