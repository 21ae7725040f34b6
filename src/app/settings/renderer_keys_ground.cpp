// The keys of the modern and advanced ground: which ground is drawn and how, its shadows,
// buildings, city and traffic, the foliage and the forest, the border that blends the
// ground into coast, river, town, road and the map's edge, and the ground's debug views.

#include "app/settings/renderer_key_rows.h"

namespace qv {

namespace {

using O = RendererOptions;
using B = TerrainBorderParams;
using F = ForestDensity;

const B freshBorder;
const F freshDensity;

constexpr std::array textureWords{WordCode{"pack", 1}, WordCode{"original", 0}};
constexpr WordTable groundTextures{textureWords, 1, true};
constexpr std::array depthFirstWords{WordCode{"all", 2}, WordCode{"true", 2}, WordCode{"near", 1}};
constexpr WordTable depthFirst{depthFirstWords, 0, false};
constexpr std::array terrainShowWords{
    WordCode{"normals", 1}, WordCode{"light", 2},  WordCode{"lighting", 2}, WordCode{"class", 3},
    WordCode{"classes", 3}, WordCode{"shadow", 4}, WordCode{"shadows", 4},  WordCode{"patches", 5},
    WordCode{"lod", 5},     WordCode{"albedo", 6}, WordCode{"density", 7},  WordCode{"foliage", 7},
    WordCode{"bands", 8},   WordCode{"forest", 8}, WordCode{"rings", 9},    WordCode{"lines", 9},
    WordCode{"canopy", 10}, WordCode{"tiles", 10}, WordCode{"crown", 11},   WordCode{"trees", 11},
};
constexpr WordTable terrainShow{terrainShowWords, 0, false};

const std::array groundRows{
    mode(40, setting::modernTerrain, to<&O::terrainMode>, parseTerrainMode).known(to<&O::terrainWordKnown>),
    noting(41, setting::modernTerrainCleanup, to<&O::terrainCleanup>),
    words(42, setting::modernTerrainTextures, to<&O::terrainPackTextures>, groundTextures)
        .known(to<&O::terrainTexturesKnown>),
    upTo(47, setting::modernTerrainDetail, to<&O::terrainDetail>, 4),
    noting(48, setting::modernTerrainShadows, to<&O::terrainShadows>),
    noting(49, setting::modernTerrainBuildings, to<&O::terrainBuildings>),
    yesNo(50, setting::debugTerrainPatchPrograms, to<&O::terrainPatchPrograms>),
    yesNo(51, setting::debugTerrainProgramsB, to<&O::terrainProgramsB>),
    words(52, setting::debugTerrainDepthFirst, to<&O::terrainDepthFirst>, depthFirst),
    noting(53, setting::modernTerrainStructures, to<&O::terrainStructures>),
    noting(54, setting::modernTerrainCity, to<&O::terrainCity>),
    upTo(55, setting::modernTerrainCityTraffic, to<&O::cityTraffic>, 1),
    upTo(56, setting::modernTerrainCityTrafficRange, to<&O::cityTrafficRange>, 20),
    upTo(57, setting::modernTerrainFoliage, to<&O::terrainFoliage>, 4),
    noting(58, setting::modernTerrainFoliageStable, to<&O::foliageStable>),
    noting(59, setting::modernTerrainTreeAir, to<&O::treeAir>),
    noting(60, setting::debugTerrainTreeCull, to<&O::treeCull>),
    noting(61, setting::debugTerrainTreePrepass, to<&O::treePrepass>),
    noting(62, setting::debugTerrainEarlyDepth, to<&O::earlyDepth>),
    noting(63, setting::debugTerrainFarHoleless, to<&O::farHoleless>),
    noting(64, setting::debugTerrainBuildingsFirst, to<&O::buildingsFirst>),
    upTo(65, setting::modernTerrainWind, to<&O::terrainWind>, 30),
    upTo(66, setting::modernTerrainWindBearing, to<&O::terrainWindBearing>, 360),
    upTo(67, setting::modernTerrainLeafTransmission, to<&O::leafTransmission>, 1),
    upTo(68, setting::modernTerrainTreeOcclusion, to<&O::treeOcclusion>, 1),
    upTo(69, setting::modernTerrainTreeSelfShadow, to<&O::treeSelfShadow>, 1),
    noting(70, setting::modernTerrainCanopyCapture, to<&O::canopyCapture>),
    upTo(71, setting::modernTerrainDensityVariation, in<&O::forestDensity, &F::variation>, 1),
    upTo(72, setting::modernTerrainDensityScale, in<&O::forestDensity, &F::scale>, 8000).within(150, 8000),
    upTo(73, setting::modernTerrainDensityEdge, in<&O::forestDensity, &F::edge>, 1),
    whole(74, setting::modernTerrainDensitySeed, in<&O::forestDensity, &F::seed>).atLeast(0),
    upTo(75, setting::modernTerrainRange, to<&O::terrainRange>, 1000),
    upTo(76, setting::modernTerrainExposure, to<&O::terrainExposure>, 8).atLeast(0.05),
    whole(77, setting::modernTerrainSamples, to<&O::terrainSamples>).within(4, 32),
    upTo(78, setting::modernTerrainForestRange, to<&O::forestRange>, 400),
    upTo(79, setting::modernTerrainTreeDetail, to<&O::treeDetail>, 64).within(0.05, 64),
    upTo(80, setting::modernTerrainTreeTopLevel, to<&O::treeTopLevel>, 3).within(0, 3).rounded(Rounding::truncate),
    upTo(81, setting::modernTerrainTreeReach, to<&O::treeReach>, 8).within(0.25, 8),
    upTo(82, setting::modernTerrainTreeFill, to<&O::treeFill>, 1).atLeast(0.3),
    upTo(83, setting::modernTerrainTreeFloor, to<&O::treeFloor>, 1).within(0.02, 1),
    upTo(84, setting::modernTerrainTreeWide, to<&O::treeWide>, 16).within(1, 16),
    noting(85, setting::modernTerrainBorder, in<&O::border, &B::enabled>),
    bounded(86, setting::modernTerrainBorderCoast, in<&O::border, &B::coast>, 4000),
    bounded(87, setting::modernTerrainBorderRiver, in<&O::border, &B::river>, 4000),
    bounded(88, setting::modernTerrainBorderTown, in<&O::border, &B::town>, 4000),
    bounded(89, setting::modernTerrainBorderRoad, in<&O::border, &B::road>, 4000),
    bounded(90, setting::modernTerrainBorderMapEdge, in<&O::border, &B::mapEdge>, 20000),
    bounded(91, setting::modernTerrainBorderBand, in<&O::border, &B::band>, 4000),
    bounded(92, setting::modernTerrainBorderTownClose, in<&O::border, &B::townClose>, 4000),
    bounded(93, setting::modernTerrainBorderTownRadius, in<&O::border, &B::townRadius>, 8000),
    bounded(94, setting::modernTerrainBorderSmooth, in<&O::border, &B::smooth>, 4000),
    upTo(95, setting::modernTerrainBorderTownShare, in<&O::border, &B::townShare>, 1).within(0.02, 1),
    upTo(96, setting::modernTerrainBorderWander, in<&O::border, &B::wander>, 1).within(0, 0.95),
    upTo(97, setting::modernTerrainBorderWanderScale, in<&O::border, &B::wanderScale>, 40000).within(200, 40000),
    noting(98, setting::modernTerrainBorderOverlay, in<&O::border, &B::overlay>),
    whole(99, setting::modernTerrainBorderSeed, in<&O::border, &B::seed>).atLeast(0).zeroGives(freshBorder.seed),
    words(165, setting::debugTerrainShow, to<&O::terrainShow>, terrainShow),
};

} // namespace

std::span<const KeyRow> groundKeyRows()
{
    return groundRows;
}

} // namespace qv
