#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qv {

// The design's statistics: counts, areas and lengths, then the step timings, held byte for
// byte as the city design bake and the ground bake carry them. Areas are km2 or ha, lengths
// km or m as their names say, times steady-clock seconds added up. The stretches named
// unlisted* belong to no step that writes them here; they are carried unchanged.
struct CityDesignStats {
    float landKm2 = 0;
    float parksKm2 = 0;
    float pocketParksKm2 = 0; // enclosed pockets made park
    uint32_t greenParks = 0;  // parks laid from green ground
    uint32_t townSeedRegions = 0;
    uint32_t rampFeet = 0;
    uint32_t rampFeetMet = 0;
    uint32_t countryRoads = 0;
    uint32_t countryRoadsMotorway = 0; // country roads made motorway
    float greenGivenBackKm2 = 0;       // green regions given back to the city
    std::array<uint8_t, 4> unlisted40{};
    uint32_t greenGivenBack = 0;
    uint32_t downtownIslands = 0;
    float downtownKm2 = 0;
    uint32_t quietIslands = 0;
    uint32_t arterialsNarrowed = 0; // arterials laid at a collector's width on quiet islands
    float arterialsNarrowedKm = 0;
    uint32_t towerPlazas = 0;
    float towerPlazasHa = 0;
    // What making the ground ready for the city did to the title's kinds it replaces: faces
    // hidden and ground nodes lowered (written by the city build after the design).
    uint32_t setPieceFacesDropped = 0;
    uint32_t setPieceNodesLevelled = 0;
    uint32_t setPieceBlocks = 0;
    uint32_t setPieceBuildings = 0;
    float setPieceHa = 0;
    float setPieceTallestM = 0;
    uint32_t stadiums = 0;
    float stadiumSitesHa = 0;
    uint32_t stadiumBays = 0;
    uint32_t stadiumRoads = 0;
    uint32_t stadiumRoadsMet = 0;
    float corridorWaterKm2 = 0; // water the motorway corridor took
    uint32_t streetBridges = 0; // street bridges that are not side ramps
    uint32_t crossingsCut = 0;
    uint32_t sideStreetsCut = 0;
    uint32_t sideStreetRamps = 0;
    uint32_t linesJoinedOverBridges = 0;
    uint32_t titleBridgeCrossings = 0; // water crossings built as the title's bridges
    uint32_t waterPiers = 0;
    uint32_t plainGirders = 0;
    uint32_t trumpets = 0;
    uint32_t bridgeFeetOnExpressways = 0;
    uint32_t slipRoads = 0; // slip roads at grade to an island's streets
    uint32_t expresswayLinks = 0;
    uint32_t expresswaySpurs = 0;
    uint32_t bridgeFeet = 0;
    float expresswayKm = 0;
    uint32_t linksUnderBuildings = 0;
    uint32_t linksTooShallow = 0;      // links under the title's buildings left out: too shallow a tunnel
    uint32_t undergroundStretches = 0; // stretches the plan file sends under
    uint32_t trumpetsUnder = 0;
    uint32_t cutBridges = 0; // flat bridges over the motorway's cuts
    uint32_t portalsToStreets = 0;
    float tunnelKm = 0;
    std::array<uint8_t, 4> unlisted212{};
    uint32_t halfDiamonds = 0;
    float spurLargestStep = 0; // the spur search's largest foot step
    double bridgesAndIslandsSeconds = 0;
    double routeSeconds = 0;
    double expresswaySeconds = 0;
    double linkPrepSeconds = 0;   // the links' route data made ready, from the step's start
    double linkChoiceSeconds = 0; // the links' candidates made and chosen, after that
    std::array<uint8_t, 40> unlisted264{};
    std::array<uint32_t, 8> streetsAdded{}; // one count per street kind
    std::array<uint32_t, 8> liveStreets{};
    std::array<float, 8> liveStreetKm{};
    uint32_t junctions = 0;
    uint32_t looseEnds = 0; // ends meeting nothing
    uint32_t streetEnds = 0;
    uint32_t townBlocks = 0;
    float medianBlockHa = 0;
    float blockHaP90 = 0;
    float largeBlockShare = 0; // share of block area in blocks over 5 ha
    std::array<uint8_t, 4> unlisted428{};
    uint32_t buildings = 0;
    std::array<uint8_t, 76> unlisted436{};
    uint32_t missingStyleClasses = 0; // bit k: no style of building kind k (0 to 4)
    float footprintKm2 = 0;
    std::array<uint8_t, 8> unlisted520{};
    float heightP50 = 0;
    float heightP90 = 0;
    float heightMax = 0;
    std::array<uint8_t, 4> unlisted540{};
    // The driver's timings: the whole design first although it is taken last, then the
    // groups of steps between two readings of the clock.
    double designSeconds = 0;
    double buildingsSeconds = 0;  // buildings, trees and park paths
    double finishSeconds = 0;     // the ground slices
    double layoutSeconds = 0;     // the plan cells and the set pieces
    double zoningSeconds = 0;     // orientation and the downtown field
    double sitesSeconds = 0;      // plazas, stadiums and the boundary streets
    double arterialSeconds = 0;   // the arterial pass
    double collectorSeconds = 0;  // the first interchanges and the collector pass
    double localSeconds = 0;      // the later interchanges and slip roads, and the local pass
    double tidySeconds = 0;       // the street ends and the ramp-foot links
    double crossWaterSeconds = 0; // the country roads

    // The block as the bake files hold it (the host is little-endian).
    std::span<uint8_t, 632> bytes() { return std::span<uint8_t, 632>(reinterpret_cast<uint8_t*>(this), 632); }
    std::span<const uint8_t, 632> bytes() const
    {
        return std::span<const uint8_t, 632>(reinterpret_cast<const uint8_t*>(this), 632);
    }

    // Byte for byte, as the files compare: a time that is not a number still equals itself.
    bool operator==(const CityDesignStats& other) const { return std::ranges::equal(bytes(), other.bytes()); }
};

static_assert(sizeof(CityDesignStats) == 632);
static_assert(offsetof(CityDesignStats, greenGivenBackKm2) == 36);
static_assert(offsetof(CityDesignStats, greenGivenBack) == 44);
static_assert(offsetof(CityDesignStats, quietIslands) == 56);
static_assert(offsetof(CityDesignStats, towerPlazas) == 68);
static_assert(offsetof(CityDesignStats, setPieceFacesDropped) == 76);
static_assert(offsetof(CityDesignStats, setPieceTallestM) == 96);
static_assert(offsetof(CityDesignStats, stadiums) == 100);
static_assert(offsetof(CityDesignStats, corridorWaterKm2) == 120);
static_assert(offsetof(CityDesignStats, linesJoinedOverBridges) == 140);
static_assert(offsetof(CityDesignStats, trumpets) == 156);
static_assert(offsetof(CityDesignStats, expresswayKm) == 180);
static_assert(offsetof(CityDesignStats, linksUnderBuildings) == 184);
static_assert(offsetof(CityDesignStats, undergroundStretches) == 192);
static_assert(offsetof(CityDesignStats, tunnelKm) == 208);
static_assert(offsetof(CityDesignStats, halfDiamonds) == 216);
static_assert(offsetof(CityDesignStats, spurLargestStep) == 220);
static_assert(offsetof(CityDesignStats, bridgesAndIslandsSeconds) == 224);
static_assert(offsetof(CityDesignStats, expresswaySeconds) == 240);
static_assert(offsetof(CityDesignStats, linksTooShallow) == 188);
static_assert(offsetof(CityDesignStats, linkPrepSeconds) == 248);
static_assert(offsetof(CityDesignStats, streetsAdded) == 304);
static_assert(offsetof(CityDesignStats, liveStreets) == 336);
static_assert(offsetof(CityDesignStats, liveStreetKm) == 368);
static_assert(offsetof(CityDesignStats, junctions) == 400);
static_assert(offsetof(CityDesignStats, largeBlockShare) == 424);
static_assert(offsetof(CityDesignStats, buildings) == 432);
static_assert(offsetof(CityDesignStats, missingStyleClasses) == 512);
static_assert(offsetof(CityDesignStats, footprintKm2) == 516);
static_assert(offsetof(CityDesignStats, heightP50) == 528);
static_assert(offsetof(CityDesignStats, heightMax) == 536);
static_assert(offsetof(CityDesignStats, designSeconds) == 544);
static_assert(offsetof(CityDesignStats, buildingsSeconds) == 552);
static_assert(offsetof(CityDesignStats, finishSeconds) == 560);
static_assert(offsetof(CityDesignStats, layoutSeconds) == 568);
static_assert(offsetof(CityDesignStats, zoningSeconds) == 576);
static_assert(offsetof(CityDesignStats, sitesSeconds) == 584);
static_assert(offsetof(CityDesignStats, arterialSeconds) == 592);
static_assert(offsetof(CityDesignStats, collectorSeconds) == 600);
static_assert(offsetof(CityDesignStats, localSeconds) == 608);
static_assert(offsetof(CityDesignStats, tidySeconds) == 616);
static_assert(offsetof(CityDesignStats, crossWaterSeconds) == 624);

} // namespace qv
