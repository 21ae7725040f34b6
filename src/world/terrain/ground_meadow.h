#pragma once
// The sites' meadows: a grass colour baked over the open ground the forest border keeps
// round landuse.txt's sites, and the sparse scrub sown into it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

struct TerrainSet;
struct TerrainGround;
struct ForestBorder;

struct GroundMeadow {
    float originX = 0; // the images' first corner, in the title's units
    float originZ = 0;
    float zoneTexelsPerUnit = 0;
    uint32_t zoneAcross = 0;
    uint32_t zoneDown = 0;
    float colourTexelsPerUnit = 0;
    uint32_t colourAcross = 0;
    uint32_t colourDown = 0;
    std::vector<uint8_t> colour;            // red, green, blue, scrub weight
    std::vector<std::vector<uint8_t>> mips; // the colour halved again and again
    size_t mipsLetGo = 0;                   // the mips once the colour's bytes are let go
    double seconds = 0;
    // The city's edge field over the zone grid, two bytes a zone texel, row by row: urban
    // presence (the meadow's distance share), then urban intensity; empty without a city.
    std::vector<uint8_t> urban;
    uint32_t cityTexels = 0;
    uint32_t thinTexels = 0;
    uint32_t faintTexels = 0;
    float closedPocketsKm2 = 0;

    // Whether a colour was baked: its size stays when its bytes are let go.
    bool coloured() const { return colourAcross > 0 && colourDown > 0; }
    size_t mipCount() const { return mips.empty() ? mipsLetGo : mips.size(); }
    // Lets go of the colour's bytes and its mips once the device holds its picture: the
    // ground's whole upload is their only reader.
    void letGoOfColour()
    {
        if (!mips.empty())
            mipsLetGo = mips.size();
        std::vector<uint8_t>().swap(colour);
        std::vector<std::vector<uint8_t>>().swap(mips);
    }

    // Whether the edge field covers the zone grid.
    bool hasEdgeField() const
    {
        return zoneAcross > 0 && zoneDown > 0 && urban.size() >= uint64_t(zoneAcross) * zoneDown * 2;
    }
};

// The meadow's grass colour at a point in metres, and its fine detail value.
void meadowColourAt(float x, float z, float colour[3], float& detail);

// Bakes the meadow's colour over the border's meadow field into a fresh `out`.
void layMeadows(const TerrainSet& set, TerrainGround& ground, const ForestBorder& border, GroundMeadow& out);
// Sows scrub into the forest map where the meadow lies on bare or grown ground.
void blendMeadows(const TerrainSet& set, TerrainGround& ground, const ForestBorder& border, const GroundMeadow& meadow);
// Whether the border found sites with a meadow field to lay.
bool hasMeadowSites(const ForestBorder& border);
// The meadows of a ground no city is built on: laid over the border's field and sown into
// its forest map.
void layMeadowsWithoutCity(const TerrainSet& set, TerrainGround& ground, const ForestBorder& border, GroundMeadow& out);

} // namespace qv
