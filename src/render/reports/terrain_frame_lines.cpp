#include "render/reports/terrain_frame_lines.h"

#include "base/format_text.h"
#include "world/ground/terrain_stage.h"
#include "world/render_settings/renderer_options.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

namespace qv {

namespace {

// The buckets the tree cull sorts its trees into: near, intermediate, shadowed and beyond.
constexpr uint32_t kTreeBuckets[4] = {262144, 262144, 262144, 393216};

std::string patchLine(const TerrainStage& stage)
{
    uint32_t nearPatches = 0, farPatches = 0, triangles = 0;
    for (const GroundPatch& patch : stage.patches) {
        ++(patch.far ? farPatches : nearPatches);
        triangles += 2 * patch.quads * (patch.quads + 4);
    }
    const TerrainConstants& c = stage.constants;
    return formatCut(
        1024,
        "    frame: %u patches (%u near, %u far, %u triangles; %u of them sea, %u sea triangles, refined %.2fx) of %u "
        "nodes visited, %u culled; %zu building cells; sun elevation %.1f deg (shadows cast from %.1f), gain %.3f "
        "against the game's own level %.6f (moving %.6f of itself a frame) (flat irradiance %.4f: sun %.4f, sky "
        "%.4f), sky %s, atmosphere %s; projection H %u offset %.0f,%.0f clip %d,%d..%d,%d\n",
        unsigned(stage.patches.size()), nearPatches, farPatches, triangles, stage.detailPatches, stage.detailTriangles,
        double(stage.refine), stage.nodesVisited, stage.nodesCulled, stage.buildingCellsInView.size(),
        double(stage.sunElevation), double(std::max(stage.sunElevation, stage.sunFloor)), double(stage.gain),
        double(stage.level), double(stage.levelChange), double(stage.flatIrradiance), double(stage.sunIrradiance),
        double(stage.skyIrradiance), stage.skyFromAtmosphere ? "from the atmosphere's table" : "a flat dome",
        c.tAtmo[0] > 0.5f ? "hazing" : "absent", unsigned(stage.h), double(stage.centreX + float(stage.offsetX)),
        double(stage.centreY + float(stage.offsetY)), stage.x0 + stage.offsetX, stage.y0 + stage.offsetY,
        stage.x1 + stage.offsetX, stage.y1 + stage.offsetY);
}

// The near buckets of trees that may cast into each cascade ("0,1,2 / 1,2 / 2", "none" for
// a cascade none reaches).
std::string treeCascades(const std::array<uint8_t, 3>& cast)
{
    std::string text;
    for (size_t i = 0; i < cast.size(); ++i) {
        text += i == 0 ? "" : " / ";
        std::string buckets;
        for (uint32_t b = 0; b < 3; ++b)
            if ((cast[i] >> b & 1u) != 0)
                buckets += (buckets.empty() ? "" : ",") + std::to_string(b);
        text += buckets.empty() ? "none" : buckets;
    }
    return text;
}

std::string forestLines(const TerrainStage& stage, float k)
{
    const ForestFrame& f = stage.forest;
    const TerrainConstants& c = stage.constants;
    const uint32_t least = f.fewestPlacements == std::numeric_limits<uint32_t>::max() ? 0 : f.fewestPlacements;
    const auto mean = f.count == 0 ? 0u : unsigned(f.totalPlacements / f.count);
    std::string text = formatCut(
        512, "      the kinds kept: placements each %u least, %u most, %u mean; %u cells of a kind with under 400\n",
        least, f.mostPlacements, mean, f.sparseKinds);
    text += formatCut(512,
                      "      the cells: %u reached, %u had no tile kind, %u were of a kind with no placements of its "
                      "own, %u past the ring, %u outside the view, %u kept\n",
                      f.cellsVisited, f.cellsWithoutKind, f.cellsWithoutPlacements, f.cellsBeyondRange, f.cellsCulled,
                      f.count);
    const TerrainGround& g = *stage.ground;
    text += formatCut(512,
                      "    foliage: %u cells in view (%u blocks of 8x8 walked, %u of them dropped whole) x up to %u "
                      "candidate placements each, from %u placements over %u kinds; canopy %.0f units, ring %.1f km, "
                      "crowns %.0f units, strength %.2f, coverage %.2f\n",
                      f.count, f.blocksVisited, f.blocksCulled, unsigned(g.mostPlacements), g.placementCount,
                      g.kindsWithPlacements, double(c.tFoliage[0]), double(k * c.tFoliage[1] / 1000.0f),
                      double(c.tFoliage[2]), double(c.tFoliageMap[3]), double(c.tFoliage5[2]));
    const auto reasons = stage.redrawReasons;
    text += formatCut(
        768,
        "      the far cascade: held on %llu of %llu frames, this one %u frames old (holdFarCascade; drawn again for: "
        "%u first, %u ground, %u city, %u age, %u sun, %u moved, %u turned, %u settings or view; last %.2f deg and "
        "%.0f units from it); patches casting %u / %u / %u of %u (selectCasters), the near trees' buckets %s; the "
        "near two kept %llu times in those frames\n",
        static_cast<unsigned long long>(stage.heldCascadeFrames), static_cast<unsigned long long>(stage.cascadeFrames),
        stage.heldFar.held ? stage.heldFar.age : 0u, unsigned(reasons[0]), unsigned(reasons[1]), unsigned(reasons[2]),
        unsigned(reasons[3]), unsigned(reasons[4]), unsigned(reasons[5]), unsigned(reasons[6]), unsigned(reasons[7]),
        double(stage.lastHeldAngle), double(stage.lastHeldDistance), stage.casterCounts[0], stage.casterCounts[1],
        stage.casterCounts[2], unsigned(stage.patches.size()), treeCascades(stage.treesCast).c_str(),
        static_cast<unsigned long long>(stage.keptNearCascades));
    // The block's tree ranges: shadowed impostors (also the shadow's reach), near, intermediate.
    const float shadowed = c.tFoliage3[0], nearRange = c.tFoliage3[1], intermediate = c.tFoliage3[2];
    text += formatCut(512,
                      "      trees: detailed mesh crossfade %.0f..%.0f m; blended depth/normal cards, flat at 12 px; "
                      "shadow coverage %.1f km\n",
                      double(k * nearRange * 0.75f), double(k * nearRange * 0.97f), double(k * shadowed / 1000.0f));
    const RendererOptions* o = stage.options;
    const bool prepass = o && o->depth && o->treePrepass && o->terrainShow == 0;
    text += formatCut(512,
                      "      forest LOD: thinning 2.0..2.5 km, captured ground by %.2f km; outer cards use captured "
                      "stand lighting; depth prepass %s\n",
                      double(std::min(c.tFoliage2[1] * 0.7071f, c.tFoliage2[2]) * k / 1000.0f), prepass ? "on" : "off");
    if (!stage.readsTreeCounts)
        return text + "      trees: this backend does not read the cull's counts back\n";
    const TreeCullCounts& t = stage.treeCounts;
    uint32_t missed = 0;
    for (uint32_t count : t.wouldNotFit)
        missed += count;
    text += formatCut(
        768,
        "      trees: %u placed by the cull - %u near to %.1f km, %u intermediate to %.1f km, %u shadowed "
        "impostors to %.1f km and %u beyond it (shadowed and swept only to there); buckets of "
        "%u/%u/%u/%u, %u would not fit%s\n",
        t.nearTrees + t.intermediate + t.shadowed + t.beyond, t.nearTrees, double(k * nearRange / 1000.0f),
        t.intermediate, double(k * intermediate / 1000.0f), t.shadowed, double(k * shadowed / 1000.0f), t.beyond,
        kTreeBuckets[0], kTreeBuckets[1], kTreeBuckets[2], kTreeBuckets[3], missed,
        missed != 0 ? " - raise kBucketCap" : "");
    return text + strprintf("      the cull's gates: %u candidates reached their placement, %u were one their kind "
                            "has, %u passed the forest map, %u were still alive\n",
                            t.gates[0], t.gates[1], t.gates[2], t.gates[3]);
}

} // namespace

std::string describeFrame(const TerrainStage& stage)
{
    if (!stage.set || !stage.ground)
        return {};
    const float k = stage.set->units > 0 ? stage.set->units : 0.2f;
    std::string text = patchLine(stage) + forestLines(stage, k);
    const RendererOptions* o = stage.options;
    if (o && (o->terrainMode == TerrainMode::advanced || o->terrainMode == TerrainMode::modern) &&
        !stage.worldHasNoGround && o->canopyCapture && !stage.capturesCanopy)
        text += "    captured canopy: unavailable in this backend; procedural canopy retained\n";
    return text;
}

} // namespace qv
