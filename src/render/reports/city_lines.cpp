#include "render/reports/city_lines.h"

#include "base/format_text.h"
#include "world/city/plan/city_set.h"
#include "world/ground/terrain_stage.h"
#include "world/render_settings/renderer_options.h"
#include "world/terrain/terrain_ground.h"

namespace qv {

namespace {

// The width of one side of the road, from its median's middle to the outside of its wall.
float sideWidth(const RoadSection& s)
{
    return s.median_m * 0.5f + s.inner_shoulder_m + float(s.express_lanes) * s.lane_m + s.express_shoulder_m +
           s.separator_m + float(s.collector_lanes) * s.lane_m + s.collector_shoulder_m + s.outer_shoulder_m + s.wall_m;
}

const char* sectionSource(bool given)
{
    return given ? "city_plan.txt" : "the engine's own: the plan file states none";
}

std::string frameLines(const TerrainStage& stage, const CitySet& city)
{
    const auto& g = stage.cityGroups;
    std::string text = formatCut(
        768,
        "; this frame %u + %u cells in view (%u culled; %u of them, %u buildings, in the far pass), %u near + %u far "
        "buildings; casters %u / %u / %u (left out as spanning no texel's centre of their cascade's map %u / %u / %u "
        "buildings, %u / %u / %u structure chunks); traffic %u vehicles over %u cells (%zu roads, %zu vehicles in "
        "all); left "
        "out %u buildings and %u vehicles out of view, %u and %u under a pixel, %u and %u behind the ground\n",
        g[kCityNear].records, g[kCityMiddle].records, stage.cityCellsCulled, g[kCityFar].records, g[kCityFar].instances,
        g[kCityNear].instances, g[kCityMiddle].instances, g[kCityCascade0].instances, g[kCityCascade0 + 1].instances,
        g[kCityCascade0 + 2].instances, stage.cascadeBuildingsUnspanned[0], stage.cascadeBuildingsUnspanned[1],
        stage.cascadeBuildingsUnspanned[2], stage.cascadeChunksUnspanned[0], stage.cascadeChunksUnspanned[1],
        stage.cascadeChunksUnspanned[2], g[kCityCars].instances, g[kCityCars].records, city.roads.size(),
        city.vehicles.size(), stage.cityBuildingsLeft[0], stage.cityCarsLeft[0], stage.cityBuildingsLeft[1],
        stage.cityCarsLeft[1], stage.cityBuildingsLeft[2], stage.cityCarsLeft[2]);
    // The city's edge keeps no count of buildings placed off the cell grid, so those read 0.
    const GroundMeadow& m = stage.meadow;
    const float land = float(m.cityTexels);
    text += formatCut(512,
                      "      the city's edge: off the cell grid, %u buildings placed beyond it over %u cells; of the "
                      "city's own land %.1f%% scaled by it and %.1f%% past its line; %.1f km2 of green the city "
                      "encloses left to the city\n",
                      0u, 0u, m.cityTexels == 0 ? 0.0 : double(float(m.thinTexels) * 100.0f / land),
                      m.cityTexels == 0 ? 0.0 : double(float(m.faintTexels) * 100.0f / land),
                      double(m.closedPocketsKm2));
    text += formatCut(256, "      the meadow's colour: %u x %u at %.1f m a texel, %zu mips, baked in %.2f s\n",
                      m.colourAcross, m.colourDown,
                      m.colourTexelsPerUnit > 0 ? double(city.units / m.colourTexelsPerUnit) : 0.0, m.mipCount(),
                      m.seconds);
    return text;
}

std::string designLines(const CityDesignResult& d)
{
    const CityDesignStats& s = d.stats;
    std::string text =
        d.baked
            ? formatCut(
                  512,
                  "      designed (world/city/design): baked (city_design.bin, world/bake/city_bake.h), read in %.2f "
                  "s + %.2f s applied; %u cells, %u ground slices; %.0f km2 of land, %.0f km2 of parks; "
                  "streets",
                  d.readSeconds, d.applySeconds, d.cityCellCount, unsigned(d.sliceCount), double(s.landKm2),
                  double(s.parksKm2))
            : formatCut(768,
                        "      designed (world/city/design): at load, %.1f s + %.2f s applied (%s); %u cells, %u "
                        "ground slices; %.0f km2 of land, %.0f km2 of parks; streets",
                        s.designSeconds, d.applySeconds, d.bakeStatus.c_str(), d.cityCellCount, unsigned(d.sliceCount),
                        double(s.landKm2), double(s.parksKm2));
    static const char* const kClasses[8] = {"arterial", "quay", "edge",    "collector",
                                            "local",    "ring", "country", "motorway"};
    for (size_t kind = 0; kind < 8; ++kind)
        text += formatCut(128, " %s %u (%.0f km)", kClasses[kind], s.liveStreets[kind], double(s.liveStreetKm[kind]));
    text += formatCut(768,
                      "; %u junctions, %u of %u ends meeting nothing; %u of %u ramp feet met; %u buildings (%.0f km2 "
                      "of footprint), heights p50 %.0f m p90 %.0f m max %.0f m; %u quiet islands, %u arterials on them "
                      "at a collector's width (%.1f km, E18); %u plazas round the title's towers (%.1f ha, E19); ",
                      s.junctions, s.looseEnds, s.streetEnds, s.rampFeetMet, s.rampFeet, s.buildings,
                      double(s.footprintKm2), double(s.heightP50), double(s.heightP90), double(s.heightMax),
                      s.quietIslands, s.arterialsNarrowed, double(s.arterialsNarrowedKm), s.towerPlazas,
                      double(s.towerPlazasHa));
    return text + formatCut(640,
                            "replaced set pieces (E20): %u faces dropped, %u ground nodes levelled, %u blocks built in "
                            "their place (%.1f ha, %u buildings, the tallest %.0f m), %u stadiums (%.1f ha of site, "
                            "E21; %u bays in their car parks, %u roads, %u of those out meeting a street, E22)\n",
                            s.setPieceFacesDropped, s.setPieceNodesLevelled, s.setPieceBlocks, double(s.setPieceHa),
                            s.setPieceBuildings, double(s.setPieceTallestM), s.stadiums, double(s.stadiumSitesHa),
                            s.stadiumBays, s.stadiumRoads, s.stadiumRoadsMet);
}

std::string motorwayLines(const TerrainStage& stage, const CitySet& city)
{
    const CityStructResult& r = stage.cityStructures;
    const CityMotorwayStats& m = r.motorway;
    const CityDesignStats& s = stage.design.stats;
    std::string text = formatCut(
        1024,
        "      the motorway (world/city/structures/motorway): %u lines, %.1f km at grade, %.1f km of it raised (%u "
        "piers), %u lines "
        "joined over a bridge, %u crossings of water built as the title's bridges (%u piers in the water, %u "
        "pylons); %u streets over it on bridges (%u piers; %u side streets rising to them), %u crossings cut, %u side "
        "streets cut off their approaches; %u interchanges, %u slip roads, %u wall openings; %u triangles (%u its "
        "roads, %u slip roads, %u streets' bridges)\n",
        m.lines, double(m.km), double(m.kmRaised), m.piers, s.linesJoinedOverBridges, s.titleBridgeCrossings,
        s.waterPiers, m.pylons, m.streetBridges, m.streetBridgePiers, m.risingSideStreets, s.crossingsCut,
        s.sideStreetsCut, r.interchanges, m.slipRoads, m.wallOpenings, m.triangles, m.roadTriangles,
        m.slipRoadTriangles, m.streetBridgeTriangles);
    text += formatCut(1024,
                      "      the expressways (world/city/design/expressway_lines, E14): %u links and %u spurs, %.1f "
                      "km, %u of the title's %u "
                      "bridge feet on them; %u trumpets, %u half diamonds (E15), %u slip roads at grade to an "
                      "island's streets; under the ground (E16, E17): %u links under the title's buildings, %u "
                      "stretches the plan file sends under, %.2f km in tunnels (%u portals), %u trumpets under, %u "
                      "flat bridges over its cuts, %u portals out to the street across\n",
                      s.expresswayLinks, s.expresswaySpurs, double(s.expresswayKm), s.bridgeFeetOnExpressways,
                      s.bridgeFeet, s.trumpets, s.halfDiamonds, s.slipRoads, s.linksUnderBuildings,
                      s.undergroundStretches, double(s.tunnelKm), m.portals, s.trumpetsUnder, s.cutBridges,
                      s.portalsToStreets);
    text += formatCut(512,
                      "      cross-sections: the motorway %.1f m a side, %u + %u lanes (%s); an expressway %.1f m a "
                      "side, %u lanes (%s)%s\n",
                      double(sideWidth(city.motorway)), city.motorway.express_lanes, city.motorway.collector_lanes,
                      sectionSource(city.sectionGiven[0] != 0), double(sideWidth(city.expressway)),
                      city.expressway.express_lanes, sectionSource(city.sectionGiven[1] != 0),
                      s.plainGirders != 0 ? "; a crossing of water whose girder the title's bridge could not give is "
                                            "a plain girder's"
                                          : "");
    text += formatCut(512,
                      "      its ground and the title's under it: %u of the title's faces and %u of its boxes dropped, "
                      "%u ground nodes levelled and %u kept under its surface, %u water texels under its bridges, %u "
                      "cars taken up; ",
                      r.facesDropped, r.boxesDropped, r.nodesLevelled, r.nodesKeptUnder, r.waterTexels,
                      r.vehiclesTakenUp);
    return text + formatCut(768,
                            "%u suspension bridges (main span %.0f m, %u towers built, %u saddles on the title's, %u "
                            "hangers and %u left out of its towers, %u of the title's faces off their decks); %u "
                            "stadiums built (%u triangles; %u of %u bays with a car, E22); %.2f s\n",
                            r.suspensionBridges, double(r.mainSpan), r.towersBuilt, r.saddles, r.hangers,
                            r.hangersLeftOut, r.deckFacesDropped, r.stadiums.stadiums, r.stadiums.triangles,
                            r.stadiums.baysWithCar, r.stadiums.bays, r.seconds);
}

std::string grasslandLine(const TerrainStage& stage)
{
    // The border keeps the town's buffer on the forest map's texels, with the count of those it
    // holds more than half open, once its nodes' own list is let go.
    const std::vector<uint8_t>& open = stage.border.meadow;
    const unsigned held = open.empty() ? 0u : stage.border.meadowTexels;
    const TerrainGround* g = stage.ground.get();
    const double mapNodes = g ? double(g->forestAcross) * double(g->forestDown) : 0.0;
    return formatCut(512,
                     "      grassland: the town's buffer, %u forest-map nodes (%.2f%% of the map) more than half held "
                     "open%s\n",
                     held, mapNodes > 0 ? double(held) * 100.0 / mapNodes : 0.0,
                     open.empty() ? " - none: the border was not built, so the forest runs to the last street" : "");
}

} // namespace

std::string cityStatus(const TerrainStage& stage)
{
    if (!stage.options || !stage.options->terrainCity)
        return "not asked (modern.terrain_city = false)";
    if (!stage.cityAllowed)
        return "this backend does not draw the city: the title's own buildings are drawn";
    if (stage.cityGivenUp)
        return "the backend could not draw it (" + stage.cityGivenUpReason +
               "): the ground is built without it and the title's own buildings are drawn";
    if (!stage.city || !stage.city->loaded)
        return "no city loaded";
    if (stage.cityReady)
        return {};
    std::string text = "the backend is not ready to draw it";
    if (!stage.cityNotReadyReason.empty())
        text += " (" + stage.cityNotReadyReason + ")";
    return text + ": the title's own buildings are drawn";
}

std::string describeCity(const TerrainStage& stage)
{
    const RendererOptions* o = stage.options;
    if (!o || (o->terrainMode != TerrainMode::advanced && o->terrainMode != TerrainMode::modern) ||
        stage.worldHasNoGround)
        return {};
    if (!stage.city)
        return stage.cityNote.empty() ? "    city: the folder carries no city.txt\n"
                                      : "    city: " + stage.cityNote + "\n";
    const CitySet& city = *stage.city;
    const std::string status = cityStatus(stage);
    std::string text = strprintf("    city: %zu kinds, %zu buildings, %zu trees in the file; ", city.kinds.size(),
                                 city.buildings.size(), city.trees.size()) +
                       (status.empty() ? std::string("drawn") : status);
    if (!city.notes.empty() || !city.planNotes.empty()) {
        text += "; " + city.notes;
        if (!city.planNotes.empty())
            text += "city_plan.txt: " + city.planNotes;
    }
    if (!status.empty())
        return text + "\n";
    text += frameLines(stage, city);
    if (stage.design.designed)
        text += designLines(stage.design);
    if (stage.cityStructures.built)
        text += motorwayLines(stage, city);
    return text + grasslandLine(stage);
}

} // namespace qv
