// The advanced ground's paragraph of the Direct3D 12 main report: what the ground renderer
// drew, the folder's look's pictures, the sea's waves with the device's work on them, the near forest by ray, the city,
// the forest's arena and the tree meshes. It reads only. The passes count the patch groups, building passes, foliage
// rows and mask-bit draws of the last frame, the forest's cells its last cull ran over and the trees kept and
// candidates culled that the counts read back say; the forest by ray's line gives its runs, the arena's counts read
// back and its cells, and what became of the trees' structures (or, walked in software, of the tree of its trees), and
// the sea's reflections by ray their frames. Of the world by ray this paragraph keeps nothing yet. The tree meshes'
// lines read the forest's device objects.
#include "render/d3d12/ground/d3d12_terrain.h"

#include "base/format_text.h"
#include "render/d3d12/ground/d3d12_forest_objects.h"
#include "render/d3d12/ground/d3d12_ground_patch.h"
#include "render/reports/water_lines.h"
#include "world/ground/tree_cull_counts.h"
#include "world/render_settings/renderer_options.h"

#include <algorithm>
#include <bit>

namespace qv {

namespace {

// The forest's counts: the groups whose count and write passes kept different trees.
constexpr size_t kDisagreeingGroups = 16;
// The far cards listed as may show, and those tested.
constexpr size_t kFarCardsListed = 24;
constexpr size_t kFarCardsTested = 25;

} // namespace

std::string D3D12Terrain::nearForestLine() const
{
    if (forestByRay_.runs() == 0)
        return {};
    std::string note = forestByRay_.reason();
    if (softForest_.builds() > 0 || softForest_.building()) {
        const std::string walked = softForest_.hasTree()
                                       ? strprintf("walked in software through %u trees, instances of the nine tree "
                                                   "models' %u triangles with their leaves cut out",
                                                   softForest_.trees(), softForest_.triangles())
                                   : softForest_.builds() > 0
                                       ? "walked in software, no tree: " + softForest_.reason()
                                       : std::string("walked in software, its trees' tree being built");
        note += (note.empty() ? "" : "; ") + walked;
    }
    const ForestRayPick& pick = forestByRay_.cells();
    const uint32_t used = forestByRay_.rayCells();
    // The arena's trees become the device's instances and the tree models its structures only
    // where the forest's top level is built on the device; where the rays are walked in
    // software neither is ever made, and the line says so in place of their empty counts.
    const bool onDevice = forestRt_.levelsAttempted();
    const std::string arena = strprintf("its arena held %u trees two frames ago, %u past its %u",
                                        forestByRay_.bucketCounts()[0], forestByRay_.overflowCounts()[0],
                                        D3D12ForestByRay::arenaTrees);
    const std::string slots = onDevice ? strprintf("%u instance slots (%s)", forestRt_.instanceSlots(), arena.c_str())
                                       : arena;
    const std::string structures =
        onDevice ? strprintf("%u models' structures in one buffer, %.1f MB (made in %.0f ms on the CPU)",
                             forestRt_.levelsReady() ? D3D12ForestRt::treeModels : 0u,
                             double(forestRt_.poolBytes()) / 1048576.0, forestRt_.levelsMs())
                 : std::string("no instances nor models' structures on the device");
    return strprintf("  the near forest by ray (phase 6): %s; %llu frames; %s; its trees from %u cells about the "
                     "models toward the sun (of %u)%s; %s%s%s\n",
                     forestTraced_ ? "this frame" : "not this frame", (unsigned long long)forestByRay_.runs(),
                     slots.c_str(), used, pick.candidates, pick.candidates > used ? ", the nearest kept" : "",
                     structures.c_str(), note.empty() ? "" : " - ", note.c_str());
}

std::string D3D12Terrain::groundReport(const RendererOptions& o, const std::string& note, double lastUploadMs,
                                       const std::string& assetsText, const GroundPatchRecord& rewritten) const
{
    using ull = unsigned long long;
    std::string text = formatCut(
        1536,
        "  terrain gpu: shaders %s, ground uploaded %llu times (heights %ux%u, colour %ux%u, %u pages; the last in "
        "%.0f "
        "ms); last frame %u patch draws (%u past the near detail, %u with no made ground, %u with no bare land, %u "
        "with no water, %u far without holes%s%s%s%s), %u building draws, %u foliage draws indirect (%u cells, %u "
        "trees "
        "kept, %u candidates culled, arena by %s), %u mask-bit draws; %llu frames drawn, %llu cascades drawn%s%s%s\n   "
        " the "
        "last upload, ms: %s\n",
        deviceObjectsMade_ ? "made" : "not made", ull(uploads_), upload_.groundWidth, upload_.groundHeight,
        upload_.colourWidth, upload_.colourHeight, upload_.pageCount, lastUploadMs,
        unsigned(counts_.frame.colourGroups), unsigned(counts_.frame.beyondGroups),
        unsigned(counts_.frame.noMadeGroups), unsigned(counts_.frame.noBareGroups),
        unsigned(counts_.frame.noWaterGroups), unsigned(counts_.frame.holelessGroups),
        programs_ ? "" : "; their programs were not made",
        counts_.frame.withoutCity ? "; all without the city's branches" : "",
        counts_.frame.colourGroups == 0  ? ""
        : counts_.frame.undersideLeftOut ? "; the near faces turning the ground's underside to the eye left out"
                                         : "; every near face drawn, the eye not over the ground round it",
        counts_.frame.nearPatches == 0
            ? ""
            : strprintf("; %llu of the %llu near patches drawn without their skirts, no side of theirs hanging "
                        "one%s",
                        ull(counts_.frame.skirtlessPatches), ull(counts_.frame.nearPatches),
                        counts_.frame.piecedPatches == 0
                            ? ""
                            : strprintf(", %llu of them pieces of %llu crossing the view's edge, %llu more pieces "
                                        "wholly out of view left out",
                                        ull(counts_.frame.pieces), ull(counts_.frame.piecedPatches),
                                        ull(counts_.frame.piecesLeftOut))
                                  .c_str())
                  .c_str(),
        unsigned(counts_.frame.buildingPasses), unsigned(counts_.frame.foliageColour), forestCull_.cells,
        forestCountsRead ? TreeCullCounts::fromWords(forestCounts.data()).placed() : 0u,
        forestCountsRead ? TreeCullCounts::fromWords(forestCounts.data()).culled() : 0u,
        forestCull_.arenaByIdentity ? "identity" : "arrival",
        unsigned(counts_.frame.maskGroups + counts_.frame.foliageMask), ull(counts_.framesDrawn),
        ull(counts_.cascadesDrawn),
        counts_.framesNotDrawn == 0 ? ""
                                    : strprintf("; %llu frames stepped that drew no ground (no ground marker in their "
                                                "batches: their cascades only, not counted in the last frame's draws)",
                                                ull(counts_.framesNotDrawn))
                                          .c_str(),
        note.empty() ? "" : " - ", note.c_str(), upload_.line.empty() ? "none" : upload_.line.c_str());
    if (!upload_.lookText.empty())
        text += "    the folder's look's pictures (world/terrain/ground_look): " + upload_.lookText + "\n";
    if (rewritten.patches > 0)
        text += strprintf(
            "    the title's rewritten cells put up %u times (the last in %.2f ms; render/frame/ground_follow)\n",
            unsigned(rewritten.patches), rewritten.lastMs);
    // The frame step keeps the nearest water's metres a pixel and where each band goes still.
    SeaSpectrum sea = seaSpectrumState(waves_.made(), waves_.reason(), waves_.buildSeconds(), waves_.constants(),
                                       waves_.active(), waves_.field().side);
    sea.metresPerPixel = waterWaves_.footprint;
    std::copy(waterWaves_.twoTexels.begin(), waterWaves_.twoTexels.end(), sea.still);
    text += seaWavesReport(o, sea);
    if (waves_.builds() > 0)
        text += strprintf("      d3d12: %llu builds, %llu frames evolved, %llu band transforms (two dispatches and "
                          "three chains each), %llu failures\n",
                          ull(waves_.builds()), ull(waves_.frames()), ull(waves_.cascadesTransformed()),
                          ull(waves_.failures()));
    if (counts_.wavesWithoutWater != 0)
        text += strprintf("      the waves were not transformed in %llu frames whose patches held no water\n",
                          ull(counts_.wavesWithoutWater));
    text += nearForestLine();
    text += seaReflectionsLine(counts_.seaReflections);
    if (o.terrainCity)
        text += formatCut(512,
                          "    the city on d3d12: %s; uploaded %llu times; last frame %u building draws, %u structure "
                          "draws, %u vehicles%s%s\n",
                          city_.ready ? "uploaded" : "not uploaded", ull(city_.uploads), unsigned(city_.colourDraws),
                          unsigned(city_.structureDraws), city_.carsDrawn, city_.reason.empty() ? "" : " - ",
                          city_.reason.c_str());
    if (o.foliageStable && !forestCull_.arenaByIdentity)
        text += "    the forest's arena was asked to be filled by identity and was not: " +
                (forestCull_.arenaReason.empty() ? std::string("no table could be made for this frame's groups")
                                                 : forestCull_.arenaReason) +
                "\n";
    // The far cards' test: the cards listed and tested by a finished cull, read back with its
    // counts, and the rows this frame drew from the list.
    if (forest_ && forestCountsRead && !forestCull_.farCardsTested && !forestCull_.farCardsReason.empty())
        text += "    the far cards: not tested against one another - " + forestCull_.farCardsReason + "\n";
    else if (forest_ && forestCountsRead && forestCounts[kFarCardsTested] != 0)
        text += strprintf("    the far cards: %u of %u drawn, the other %u surely covered nearer by far cards at every "
                          "pixel centre they could reach; %u far rows drawn from their list this frame\n",
                          forestCounts[kFarCardsListed], forestCounts[kFarCardsTested],
                          forestCounts[kFarCardsTested] -
                              std::min(forestCounts[kFarCardsListed], forestCounts[kFarCardsTested]),
                          unsigned(counts_.frame.farListedRows));
    // The write pass counts the groups whose survivors differ from the count pass's.
    if (forestCountsRead && forestCounts[kDisagreeingGroups] != 0)
        text += strprintf("    THE ARENA'S TWO PASSES DISAGREED about %u groups: the count and the write pass\n    "
                          "found different survivors, so some trees drawn may be the previous frame's\n",
                          forestCounts[kDisagreeingGroups]);
    text += "    the tree meshes: four draw roles sharing two physical meshes:\n";
    text += "      CPU assets: " + assetsText + "\n";
    text += strprintf("      captured canopy: %s, %ux%u, %u views/kind, radiance + sun share, %llu bakes, the last "
                      "over %u frames in %.3f s of submission",
                      !o.canopyCapture ? "disabled"
                      : stands_.done   ? "ready"
                                       : "pending",
                      StandCapture::kTile, StandCapture::kTile, 4u, ull(stands_.bakes), stands_.frames,
                      stands_.seconds);
    if (stands_.underWay())
        text += strprintf("; one under way, %u of %u kinds over %u frames", stands_.nextKind, stands_.workLayers / 4,
                          stands_.workFrames);
    text += "\n";
    if (!stands_.error.empty())
        text += "      capture fallback: " + stands_.error + "\n";
    const bool lit = forest_ && forest_->lighting[0].resource && forest_->lighting[1].resource;
    text += strprintf("      baked lighting: %s, %ux%ux%u probes/model, six directions; sky occlusion %.2f, "
                      "self-shadow %.2f\n",
                      lit ? "uploaded" : "unavailable", 32u, 48u, 32u, double(o.treeOcclusion),
                      double(o.treeSelfShadow));
    // The forest's mesh info by level: first vertex, vertices a model, bark, leaf and twig
    // indices, the cards a model (a float's bits); nothing before the forest is made.
    const ForestMeshInfo info = forest_ ? forest_->info : ForestMeshInfo{};
    for (unsigned role = 0; role < 4; ++role)
        text += strprintf("      draw role %u: %u vertices per model, base vertex %u; indices bark %u (twigs from %u) "
                          "+ leaf %u; cards %.0f\n",
                          role, info[4 + role], info[role], info[8 + role], info[16 + role], info[12 + role],
                          double(std::bit_cast<float>(info[24 + role])));
    return text;
}

} // namespace qv
