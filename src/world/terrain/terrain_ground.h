#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// The built ground of the advanced mode, made from the terrain description by the ground
// layers and amended by the later steps of the ground build.
struct TerrainGround {
    // Height field: nodes include both edges; a node's height in units is its code times
    // heightStep plus heightBase, up-positive.
    uint32_t heightsPerCell = 0;
    uint32_t heightsAcross = 0;
    uint32_t heightsDown = 0;
    std::vector<uint16_t> heights;
    float heightBase = 0;
    float heightStep = 1.0f;

    // Texel layers: colour as R, G, B, A bytes (0xFF000000 no colour) and the cover class. The
    // city's edits under its motorway mark texels in the cover: water again under the title's
    // bridges it replaces, urban where the motorway passes over dry ground.
    uint32_t texelsPerCell = 0;
    uint32_t texelsAcross = 0;
    uint32_t texelsDown = 0;
    std::vector<uint32_t> colour;
    std::vector<uint8_t> cover;

    // Building meshes: twelve floats a vertex, three vertices a triangle, kind by kind.
    std::vector<float> buildingVertices;
    std::vector<std::array<uint32_t, 2>> buildingRanges; // per kind: first vertex, count
    std::vector<std::array<float, 4>> buildingKinds;
    float mostBuildingVertices = 0;
    struct BuildingCell {
        float x = 0, z = 0; // the cell's centre in world units
        uint32_t kind = 0;
        uint32_t mask = 0; // bit s - 1: a standing structure replaces the quads cut with slot s
    };
    std::vector<BuildingCell> buildingCells;

    // Tree placements: x, index in its kind, z, a random share, in kind-local units.
    std::vector<std::array<float, 4>> placements;
    std::vector<std::array<uint32_t, 2>> placementRanges;
    std::vector<std::array<float, 4>> placementKinds;
    std::vector<float> placementExtras; // filled by no ground step; kept by the bake
    // A terrain cell's own placement range, numbered from 1 (0: its title kind's range); the
    // city's plots get ranges of their own.
    std::vector<uint32_t> placementCellRanges;
    uint32_t placementCount = 0;
    uint32_t kindsWithPlacements = 0;
    float mostPlacements = 0;
    uint32_t forestCellsNoPlacement = 0;
    uint32_t forestCells = 0;
    float claimedDensity = 0;
    uint32_t kindsWithoutPlacements = 0;
    uint32_t cellsWithoutPlacement = 0;
    std::array<uint32_t, 4> unplacedTriangles{};
    std::array<uint32_t, 4> coverQuads{};
    std::array<std::array<float, 3>, 4> coverColour{};
    std::array<float, 4> coverRow{};
    std::vector<uint8_t> canopyShape; // 256 x 256 x 4 bytes a kind
    std::vector<uint8_t> canopyColour;
    uint32_t canopyKinds = 0;
    uint32_t canopyKindsWithTrees = 0;
    float canopyCoverage = 0;
    float canopyHeight = 0;
    double canopySeconds = 0;

    // Forest map: R vegetation density, G rock, B clearing, A water, one texel of four bytes.
    uint32_t forestTexelsPerCell = 0;
    uint32_t forestAcross = 0;
    uint32_t forestDown = 0;
    std::vector<uint8_t> forestMap;
    uint32_t forestTexels = 0;
    uint32_t vegetationTexels = 0;
    uint32_t clearingTexels = 0;
    uint32_t rockTexels = 0;

    // Kind tables: twenty floats a ground triangle; per kind first, count, level, flags.
    std::vector<float> kindTriangles;
    std::vector<std::array<float, 4>> kindSummary;
    std::vector<uint16_t> cellKinds;
    std::vector<float> cellLow;
    std::vector<float> cellHigh;
    float altitudeMin = 0;
    float altitudeMax = 0;
    float seaLevel = 0;
    uint32_t uncoveredNodes = 0;
    uint32_t uncoveredTexels = 0;
    uint32_t crackNodes = 0;
    uint32_t crackTexels = 0;
    uint32_t structureNodes = 0;
    double buildSeconds = 0;
    std::string buildText; // filled by no ground step; kept by the bake
    bool built = false;

    // Bare map: bare, tree line band, the relief's land and hill, per forest texel.
    std::vector<uint8_t> bareMap;
    uint32_t bareNodes = 0;
    uint32_t treeLineNodes = 0;
    double bareSeconds = 0;

    // Relief: bricks of (n + 1)^2 node offsets for the cells it moved, and its grids.
    std::vector<uint32_t> reliefBrickIndex;
    std::vector<int16_t> reliefBricks;
    uint32_t reliefCells = 0;
    uint32_t reliefNodesMoved = 0;
    uint32_t reliefCellsRefused = 0;
    float reliefMostMoved = 0; // metres
    float reliefStep = 1.0f;
    std::string reliefNote;
    std::vector<uint8_t> reliefLand;
    std::vector<uint8_t> reliefForest;
    uint32_t reliefBareToForest = 0;
    uint32_t reliefForestToBare = 0;
    std::vector<uint8_t> reliefHill;
    std::vector<int16_t> detailAtlas;
    uint32_t detailAcross = 0;
    uint32_t detailDown = 0;
    uint32_t detailCells = 0;
    float detailAmplitude = 0;
    float detailMost = 0;
};

} // namespace qv
