#include "render/reports/terrain_section.h"

#include "base/format_text.h"
#include "render/reports/city_lines.h"
#include "render/reports/terrain_frame_lines.h"
#include "render/reports/tiles_report.h"
#include "render/reports/water_lines.h"
#include "world/city/plan/city_set.h"
#include "world/ground/terrain_stage.h"
#include "world/render_settings/renderer_options.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>

namespace qv {

namespace {

const char* modeWord(TerrainMode mode)
{
    switch (mode) {
    case TerrainMode::none: return "off";
    case TerrainMode::advanced: return "advanced";
    case TerrainMode::modern: return "modern";
    default: return "console";
    }
}

float share(float part, float whole)
{
    return part * 100.0f / std::max(whole, 1.0f);
}

std::string terrainLine(const TerrainStage& stage, TerrainMode mode, const std::string& bindings,
                        uint64_t terrainObjects)
{
    std::string text = std::string("  terrain: ") + modeWord(mode) + " (";
    if (mode == TerrainMode::game) {
        text += "not asked";
    } else {
        // The stage counts the ground primitives it replaced and, of them, those raising the
        // mask bit; it keeps no count of those seen and left, so the two first counts agree.
        const uint32_t replaced = stage.groundPrimitives, flagged = stage.flaggedPrimitives;
        text += strprintf("terrain_ground %u seen, %u replaced this frame (%u of them raise the mask bit: base %u, "
                          "the texels' bits on top)",
                          replaced, replaced, flagged, replaced != 0 && flagged == replaced ? 1u : 0u);
        if (mode == TerrainMode::none)
            text += ", not drawn";
        else if (stage.groundDrawable())
            text += mode == TerrainMode::modern ? ", drawn as the title's own tiles" : ", drawn by the terrain stage";
        else
            text += std::string(", left to the console: ") + stage.whyNotDrawn();
        if (terrainObjects != 0)
            text += strprintf("; terrain_object %llu: the title's objects on its ground, drawn with its textures, %s",
                              static_cast<unsigned long long>(terrainObjects),
                              mode == TerrainMode::none ? "not drawn" : "kept as the game drew them");
    }
    text += ", " + bindings;
    if (stage.options && !stage.options->terrainWordKnown)
        text += ", the setting was not a value this build knows";
    return text + ")\n";
}

// The overlay's sites and what they hold open, then its tracks, plans and ways.
std::string siteLines(const TerrainStage& stage)
{
    const ForestBorder& border = stage.border;
    const LandUseLayers& layers = stage.layers;
    std::string text;
    if (border.overlaySites || border.siteCount != 0) {
        const char* meadow = stage.city && stage.city->loaded ? "the city's"
                             : !stage.meadow.coloured()       ? "not baked"
                                                        : "baked without a city, its copses and lone trees planted";
        text += formatCut(
            512,
            "        the sites: %u, holding %u nodes open as meadow; the meadow %s; their zones %u bricks "
            "of distances by their edges\n",
            border.siteCount, border.siteNodes, meadow, layers.zoneBrickCount);
    }
    if (layers.tracks != 0 || layers.plans != 0 || layers.meadowGroundSites != 0 || !layers.note.empty())
        text += formatCut(
            768,
            "        the tracks: %u, %u bricks of distances; the plans: %u, %u bricks%s%s, %u runways and "
            "taxiways%s; %u sites with their ground made, the title's art hidden over %u cells\n",
            layers.tracks, layers.trackBrickCount, layers.plans, layers.planBrickCount,
            layers.note.empty() ? "" : " - not read: ", layers.note.c_str(), unsigned(layers.ways.size() / 12),
            layers.waysNotListed != 0 ? " (a cell with more than 16: some not drawn there)" : "",
            layers.meadowGroundSites, layers.artHiddenCells);
    return text;
}

// The border's head line and, beneath it, its overlay, what it stands off and its grid.
std::string borderLines(const TerrainStage& stage, const TerrainSet& set)
{
    const ForestBorder& border = stage.border;
    if (!border.built) {
        switch (border.state) {
        case BorderState::off:
            return "      the border: off - the forest is the cover map's own share, which this title draws over its "
                   "roads and down to its waterline\n";
        case BorderState::noMap: return "      the border: not built: this terrain has no map\n";
        case BorderState::noCoverMap:
            return "      the border: not built: this ground carries no cover map, so nothing says what is water or "
                   "made\n";
        case BorderState::abandoned: return "      the border: abandoned part-way: the record moved under it\n";
        default: return "      the border: not built\n";
        }
    }
    std::string text = formatCut(512,
                                 "      the border: %ux%u nodes at %.0f m, built in %.2f s (ground %u); %.1f%% of the "
                                 "land cleared, %.1f%% inside the buffer, %.1f%% full forest\n",
                                 border.nodesAcross, border.nodesDown, double(border.nodeMetres),
                                 double(border.buildSeconds), stage.groundsPublished,
                                 double(border.landCleared * 100.0f),
                                 double(share(float(border.bufferNodes), float(border.nodes))),
                                 double(share(float(border.fullForestNodes), float(border.nodes))));
    if (border.overlayRead) {
        text += formatCut(512, "        the overlay: landuse.txt%s, %u features -%s%s%s%s\n",
                          border.overlayTraced ? " (traced from the classifier, not authored)" : "", border.features,
                          border.overlayRoads ? " roads" : "", border.overlayTowns ? " towns" : "",
                          border.overlayWater ? " water" : "",
                          border.badLines != 0 ? " (and lines it could not read)" : "");
        text += siteLines(stage);
    } else {
        text += "        the overlay: none beside the terrain; every class below was derived\n";
    }
    const TerrainBorderParams& p = border.params;
    const char* fromCell = " (from the title's own cell)";
    text += formatCut(
        640,
        "        what it stands off: sea %u nodes at %.0f m, river %u at %.0f, town %u at %.0f, road %u at "
        "%.0f, the map's own edge at %.0f; the buffer %.0f m, the town closed at %.0f and a city is "
        "%.0f%% building tiles over %.0f m%s; the line wanders +-%.0f%% of each over %.0f m, seed %08X\n",
        border.seaNodes, double(p.coast), border.riverNodes, double(p.river), border.townNodes, double(p.town),
        border.roadNodes, double(p.road), double(p.mapEdge), double(p.band), double(p.townClose),
        double(p.townShare * 100.0f), double(border.townRadius), border.townRadiusDerived ? fromCell : "",
        double(p.wander * 100.0f), double(p.wanderScale), p.seed);
    text += formatCut(512, "        the grid: a cell is %.0f m, the distance smoothed over %.0f m%s%s\n",
                      double(set.cell * border.units), double(border.smoothing), border.smoothDerived ? fromCell : "",
                      set.units > 0 ? "" : " - and this terrain names no `units`, so a metre is a guess");
    return text;
}

std::string structuresLine(const TerrainStage& stage)
{
    const StructureSet& structures = stage.structures;
    std::string text = "      structures: ";
    if (stage.structuresRunning)
        return text + "being read\n";
    if (!structures.loaded)
        return text + (structures.status.empty() ? std::string("none") : structures.status) + "\n";
    text += structures.status + strprintf("; %u of the title's faces they stand in for; %u standing",
                                          structures.taggedQuads, structures.stoodCount);
    if (!stage.backendDrawsStructures)
        text += ", none drawn: this backend does not draw them (the title's own stand)";
    else if (stage.options && !stage.options->terrainStructures)
        text += ", none drawn: modern.terrain_structures = false (the title's own stand)";
    const auto crossing = std::count_if(stage.structureLods.begin(), stage.structureLods.end(),
                                        [](const StructureLod& lod) { return lod.second; });
    text += strprintf("; %zu levels drawn this frame, %zu of the models in view crossing between two",
                      stage.structureLods.size(), size_t(crossing));
    for (const std::string& note : structures.notes)
        text += "; " + note;
    return text + "\n";
}

std::string reliefLines(const TerrainSet& set, const TerrainGround& g)
{
    if (!g.reliefNote.empty())
        return "      its relief: not used - " + g.reliefNote + "\n";
    std::string text = formatCut(512,
                                 "      its relief (`relief %s`): %u cells, %u height nodes moved, the most %.1f m; %u "
                                 "bare texels made forest, %u forest bare%s\n",
                                 set.relief.c_str(), g.reliefCells, g.reliefNodesMoved, double(g.reliefMostMoved),
                                 g.reliefBareToForest, g.reliefForestToBare,
                                 g.reliefCellsRefused != 0 ? " - and cells the title built on, which keep its heights"
                                                           : "");
    text += formatCut(512, "      its look: upland %.0f, canopy_aspect %.2f, shadow_skim %.1f m, bare_relief %.1f\n",
                      set.upland ? 1.0 : 0.0, double(set.canopy_aspect), double(set.shadow_skim),
                      double(set.bare_relief));
    if (g.detailCells != 0)
        text += formatCut(512,
                          "        its detail, finer than the nodes: %u cells' bricks (%.1f MB), the most %.1f m\n",
                          g.detailCells, double(g.detailAtlas.size() * 2) / 1048576.0, double(g.detailMost));
    if (set.relief_built_margin > 0)
        text += formatCut(512,
                          "        kept off the title's structures by %.0f m of their faces (`relief_built_margin`), "
                          "not by their whole cells%s\n",
                          double(set.relief_built_margin),
                          g.reliefCellsRefused == 0 ? "; none of the file's within it" : "");
    if (g.reliefCellsRefused != 0)
        text += set.relief_built_margin > 0
                    ? strprintf("        %u cells the file moved within that of a structure: those nodes refused\n",
                                g.reliefCellsRefused)
                    : strprintf("        %u cells the file moved carry the title's buildings: refused\n",
                                g.reliefCellsRefused);
    return text;
}

std::string lookLine(const TerrainSet& set, const GroundLook* look, const std::string& lookError)
{
    if (!look)
        return "      its look: " + (lookError.empty() ? std::string("none") : lookError) +
               " - no photographs, every colour grey\n";
    const unsigned roles = look->roleCount();
    const unsigned colours = look->colourCount();
    return formatCut(512, "      its look (`ground_look %s`): %u of %zu roles at %u square, %u of %zu colours%s\n",
                     set.ground_look.c_str(), roles, kGroundLookRoles, look->side, colours, kGroundLookColours,
                     colours < kGroundLookColours ? ", the rest grey" : "");
}

std::string titleMapLine(const TitleMapFollow& map)
{
    if (!map.reason.empty())
        return "      the title's map: " + map.reason + "\n";
    if (map.lastTitleMap.empty())
        return "      the title's map: none handed over (the title reads none, a trace that does not carry it, or a "
               "folder)\n";
    if (map.overrides.empty())
        return strprintf("      the title's map: as the folder's (%u cells differ in kind)\n", map.cellsDiffering);
    return strprintf("      the title's map: %zu cells drawn with the kind the title gave them, not the folder's; the "
                     "ground made again %u times\n",
                     map.overrides.size(), map.remakes);
}

std::string groundLines(const TerrainStage& stage, const TerrainSet& set, const TerrainGround& g)
{
    const float forestNodes = float(g.forestAcross) * float(g.forestDown);
    std::string text = formatCut(
        1024,
        "    ground: %s - %ux%u cells of %.0f units at %u heights and %u texels per cell, built in %.1f s; altitude "
        "%.0f..%.0f units, sea %.0f; %u building cells, %zu building vertices; %u nodes and %u texels no tile covered "
        "(%u and %u of them in a crack in a tile, filled from across it); %u nodes under a structure's top, the "
        "ground round it laid under it; forest map %ux%u: %.1f%% vegetation, of it %.1f%% clearing, %.1f%% rock\n",
        stage.ask.folder.c_str(), set.grid_width, set.grid_height, double(set.cell), g.heightsPerCell, g.texelsPerCell,
        g.buildSeconds, double(g.altitudeMin), double(g.altitudeMax), double(g.seaLevel),
        unsigned(g.buildingCells.size()), g.buildingVertices.size() / 12, g.uncoveredNodes, g.uncoveredTexels,
        g.crackNodes, g.crackTexels, g.structureNodes, g.forestAcross, g.forestDown,
        double(share(float(g.vegetationTexels), forestNodes)),
        double(share(float(g.clearingTexels), float(g.vegetationTexels))),
        double(share(float(g.rockTexels), float(g.vegetationTexels))));
    text += formatCut(512, "      the load: landed %.2f s after it was asked for, %s; %s\n", stage.loadSeconds,
                      stage.loadWaited ? "the frame waiting for it" : "the console's ground drawn meanwhile",
                      stage.bakeNote.empty() ? "no bake" : stage.bakeNote.c_str());
    text += structuresLine(stage);
    if (set.bare_ground)
        text += formatCut(
            512,
            "      the title's bare land (`bare_ground`, %zu palette rules): %u map nodes mostly bare, %u "
            "in the tree line's band before it; %.3f s\n",
            set.cover_palette.size(), g.bareNodes, g.treeLineNodes, g.bareSeconds);
    if (!set.ground_look.empty() || set.bare_ground || set.upland)
        text += lookLine(set, stage.look.get(), stage.lookError);
    if (!set.relief.empty())
        text += reliefLines(set, g);
    text += titleMapLine(stage.titleMapFollow);
    const StandDensity& density = stage.density;
    if (density.built)
        text += formatCut(512,
                          "      stand density: retained %.1f%% of post-border cover; variation %.2f, scale %.0f m, "
                          "edge %.2f, seed %u; baked in %.3f s\n",
                          density.coverAfter * 100.0 / std::max(density.coverBefore, 1.0),
                          double(density.params.variation), double(density.params.scale), double(density.params.edge),
                          unsigned(density.params.seed), density.seconds);
    text += borderLines(stage, set);
    text += formatCut(512,
                      "      the canopy tiles: %u kinds at %ux%u over a cell (%.1f units a texel), %.1f MB, baked in "
                      "%.2f s\n",
                      g.canopyKinds, 256u, 256u, double(set.cell / 256.0f),
                      double(g.canopyShape.size() + g.canopyColour.size()) / 1048576.0, g.canopySeconds);
    text += formatCut(512,
                      "      of them %u hold trees; over those, a texel is %.0f%% covered and the canopy stands %.0f%% "
                      "of a crown high\n",
                      g.canopyKindsWithTrees, double(g.canopyCoverage * 100.0f), double(g.canopyHeight * 100.0f));
    text += formatCut(512,
                      "      the two answers: %u kinds have no placements (%u cells of the map, their ground quads %u "
                      "water, %u vegetation, %u urban, %u bare); of %u cells the forest map calls forest, %u (%.1f%%) "
                      "are of such a kind and can never hold a tree, at a claimed density of %.2f\n",
                      g.kindsWithoutPlacements, g.cellsWithoutPlacement, g.unplacedTriangles[1], g.unplacedTriangles[2],
                      g.unplacedTriangles[3], g.unplacedTriangles[0], g.forestCells, g.forestCellsNoPlacement,
                      double(share(float(g.forestCellsNoPlacement), float(g.forestCells))), double(g.claimedDensity));
    const RendererOptions* o = stage.options;
    const char* water = !o                                    ? "modern"
                        : o->waterMode == WaterMode::game     ? "console"
                        : o->waterMode == WaterMode::physical ? "advanced"
                                                              : "modern";
    text += "      " + describeWaterFields(stage.water) + "\n      drawn as " + water +
            (o && !o->waterWordKnown ? " (the setting was not a value this build knows)" : "") + "\n";
    text += "      the ground quads of the tile set, by what their own texels say:\n";
    static const char* const kKinds[4] = {"bare", "water", "vegetation", "urban"};
    for (size_t kind = 0; kind < 4; ++kind)
        text += formatCut(256, "        %-11s %6u quads, mean texel %5.1f,%5.1f,%5.1f through palette row %.1f\n",
                          kKinds[kind], g.coverQuads[kind], double(g.coverColour[kind][0]),
                          double(g.coverColour[kind][1]), double(g.coverColour[kind][2]), double(g.coverRow[kind]));
    return text;
}

} // namespace

std::string terrainSection(const TerrainStage& stage, const std::string& bindings, uint64_t terrainObjects)
{
    const TerrainMode mode = stage.options ? stage.options->terrainMode : TerrainMode::game;
    std::string text = terrainLine(stage, mode, bindings, terrainObjects);
    if (mode == TerrainMode::modern)
        return text + describeTiles(stage.tiles);
    if (mode != TerrainMode::advanced)
        return text;
    if (stage.set && stage.ground && stage.ground->built) {
        text += groundLines(stage, *stage.set, *stage.ground);
        if (stage.groundDrawable())
            text += describeFrame(stage) + describeCity(stage);
        return text;
    }
    if (stage.loadRunning) {
        const char* step = stage.loadStep.current();
        return text + "    ground: being built on a worker thread" + (step ? std::string(" - ") + step : "") + "\n";
    }
    if (!stage.groundError.empty())
        text += "    ground: " + stage.groundError + "\n";
    return text;
}

} // namespace qv
