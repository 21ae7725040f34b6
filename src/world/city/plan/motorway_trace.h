#pragma once
// The motorway read off the title's map: the decks of a motorway width, linked from cell to
// cell through the points where they cross the cells' borders, traced into chains, joined
// across gaps, smoothed and thinned into the plan's design lines.

#include <vector>

namespace qv {

struct TerrainSet;
struct CitySet;
struct CityPlan;
struct RoadSection;

// One of the title's deck pieces placed on the map: its ends in map units, y the title's
// height there (down), its width in metres and its kind's base.
struct DeckPiece {
    float x0 = 0;
    float z0 = 0;
    float y0 = 0;
    float x1 = 0;
    float z1 = 0;
    float y1 = 0;
    float width = 0;
    float base = 0;
};

// The decks of a motorway width on the map's cells of the city's kinds, rows then columns.
std::vector<DeckPiece> motorwayDecks(const TerrainSet& terrain, const CitySet& city);

// The title's height of the deck whose segment lies nearest to (x, z) in the plane, at its
// nearest point; the first of equally near decks wins, and no decks give 0.
float nearestDeckHeight(const std::vector<DeckPiece>& decks, float x, float z);

// Replaces the plan's design lines by those traced from the map's decks of the city's motorway
// widths (units metres a map unit) and counts into the plan's motorway trace: the pieces and
// lines it sets, the joins and kilometres it adds. Each line carries a copy of the section,
// whose joinGap and minLength steer the joins and the shortest line kept.
void traceMotorway(const TerrainSet& terrain, const CitySet& city, const RoadSection& section, float units,
                   CityPlan& plan);

} // namespace qv
