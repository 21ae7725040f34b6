// The ground's lines of the renderer's report: the advanced ground's block (its uploads, the
// last frame's draws as the passes counted them, the forest's culled candidates as the last
// counts read back give them, the city, the sea, the tree meshes) and the tile ground's line.
#include "render/d3d11/ground/d3d11_ground.h"

#include "base/format_text.h"
#include "render/reports/water_lines.h"
#include "world/ground/terrain_stage.h"
#include "world/ground/tree_cull_counts.h"

#include <bit>

namespace qv {

namespace {

using ull = unsigned long long;

// A note of the ground's own, or else why the stage leaves the ground to the console.
std::string groundNote(const TerrainStage* stage, const std::string& own)
{
    if (!own.empty())
        return own;
    return stage ? stage->whyNotDrawn() : "this backend has no terrain stage";
}

// While the forest's assets load on a worker: a build exists, has not landed nor failed, and
// its assets were not taken.
bool treeAssetsLoading(const D3D11GroundState& world)
{
    return world.trees.build.valid() && !world.trees.ready && world.trees.failure.empty() && !world.treesHandedOver;
}

} // namespace

// The advanced ground's block: the last frame's draws as the world's passes counted them,
// the forest's culled candidates as the last counts read back give them.
std::string D3D11Ground::terrainLines(const RendererOptions& o, const TerrainStage* stage) const
{
    const D3D11Ground& w = *this;
    const Counts& p = counts();
    const std::string note = groundNote(stage, w.error);
    std::string text = formatCut(
        512,
        "  terrain gpu: shaders %s, ground uploaded %llu times (heights %ux%u, colour %ux%u, %u pages; the last in "
        "%.0f ms); last frame %u patch draws, %u building draws, %u foliage draws indirect (%u cells, %u trees kept, "
        "%u candidates culled, arena by %s), %u mask-bit draws; %llu frames drawn%s%s\n",
        w.programsMade ? "compiled" : "not compiled", ull(w.groundUploads), w.heightsWidth, w.heightsHeight,
        w.colourWidth, w.colourHeight, w.pageCount, w.groundUploadMs, unsigned(p.patchDraws), unsigned(p.buildingDraws),
        unsigned(p.forestDraws), w.forestCells.count,
        w.foliageCountsValid ? TreeCullCounts::fromWords(w.foliageCounts.data()).placed() : 0u,
        w.foliageCountsValid ? TreeCullCounts::fromWords(w.foliageCounts.data()).culled() : 0u,
        w.stableCull ? "identity" : "arrival", unsigned(p.maskedDraws), ull(p.worldFrames), note.empty() ? "" : " - ",
        note.c_str());
    if (!w.cityUploadError.empty())
        text += "  city upload: " + w.cityUploadError + "\n";
    if (!w.cityError.empty())
        text += "  city shaders: " + w.cityError + "\n";
    text += seaWavesReport(
        o, seaSpectrumState(spectrumBuilt, spectrumError, spectrumSeconds, waveConstants, waveUpdates, waveField.side));
    if (o.foliageStable)
        text += "    the forest's arena was asked to be filled by identity and was not: " +
                (w.arenaError.empty() ? std::string("no table could be made for this frame's groups") : w.arenaError) +
                "\n";
    text += "    the tree meshes: four draw roles sharing two physical meshes:\n";
    text += "      CPU assets: " +
            (treeAssetsLoading(w)   ? std::string("loading on a worker")
             : w.forestText.empty() ? std::string("not loaded")
                                    : w.forestText) +
            "\n";
    text += formatCut(512,
                      "      captured canopy: %s, %ux%u, %u views/kind, radiance + sun share, %llu bakes, %.3f s "
                      "submission\n",
                      !o.canopyCapture   ? "disabled"
                      : w.stand.captured ? "ready"
                                         : "pending",
                      64u, 64u, 4u, ull(w.stand.captures), w.stand.seconds);
    // The far forest falls back to its procedural canopy when the capture's programs were
    // not made or the capture itself failed.
    const std::string& fallback = w.canopyError.empty() ? w.stand.status : w.canopyError;
    if (!fallback.empty())
        text += "      capture fallback: " + fallback + "\n";
    text += formatCut(512,
                      "      baked lighting: %s, %ux%ux%u probes/model, six directions, %.1f MiB; sky occlusion "
                      "%.2f, self-shadow %.2f\n",
                      w.light0 && w.light1 ? "uploaded" : "unavailable", 32u, 48u, 32u, 3.375, double(o.treeOcclusion),
                      double(o.treeSelfShadow));
    // The mesh table's rows by role: first vertex, vertices a model, wood and leaf indices,
    // where the twigs begin, all indices, the cards a model (a float's bits).
    const ForestMeshTable& m = w.meshTable;
    for (unsigned role = 0; role < 4; ++role)
        text += formatCut(512,
                          "      draw role %u: %u vertices per model, base vertex %u; indices bark %u (twigs from %u) "
                          "+ leaf %u; cards %.0f\n",
                          role, m[1][role], m[0][role], m[2][role], m[4][role], m[3][role],
                          double(std::bit_cast<float>(m[6][role])));
    // The forest's slot table, (bucket, level, part) by slot, and the slots the colour pass draws.
    static constexpr uint8_t kSlots[16][3] = {{0, 0, 0}, {0, 0, 1}, {1, 2, 0}, {1, 2, 1}, {2, 2, 0}, {2, 2, 1},
                                              {0, 1, 0}, {0, 1, 1}, {0, 3, 0}, {0, 3, 1}, {1, 3, 0}, {1, 3, 1},
                                              {3, 3, 0}, {3, 3, 1}, {2, 3, 0}, {2, 3, 1}};
    text += "      the slots drawn by the colour pass, (bucket, level, part): ";
    for (unsigned slot : {0u, 1u, 8u, 9u, 2u, 3u, 4u, 5u, 12u, 13u})
        text += strprintf("%u:(%u,%u,%u) ", slot, kSlots[slot][0], kSlots[slot][1], kSlots[slot][2]);
    return text + "\n";
}

std::string D3D11Ground::tileLines(const TerrainStage* stage) const
{
    const D3D11Ground& w = *this;
    const std::string note = groundNote(stage, w.tileError);
    const char* sampled = !w.tileSampler                                        ? "not yet"
                          : w.tileFilter == plat::gfx::D3d11Filter::Point       ? "nearest, no mip"
                          : w.tileFilter == plat::gfx::D3d11Filter::Anisotropic ? "anisotropic"
                                                                                : "trilinear";
    return formatCut(512,
                     "  tile gpu: shaders %s, uploaded %llu times (%llu of the chunks made again alone, %llu "
                     "vertices and %llu indices now; atlas %ux%u, %u mip levels, sampled %s; the last in %.1f "
                     "ms); last frame %u chunk draws, %u triangles, %u mask-bit draws; %llu frames drawn, %llu of "
                     "them at the camera pass's marker (the game drew no ground primitive)%s%s\n",
                     w.tileProgramsMade ? "compiled" : "not compiled", ull(w.tileUploads), ull(w.tileChunkUpdates),
                     ull(w.tileVertexCount), ull(w.tileIndexCount), w.tileAtlasWidth, w.tileAtlasHeight,
                     w.tileColourLevels, sampled, w.tileUploadMs, w.counts().tileDraws, w.counts().tileTriangles,
                     w.counts().stencilTiles, ull(w.counts().tileFrames), ull(w.counts().tileMarkerFrames),
                     note.empty() ? "" : " - ", note.c_str());
}

} // namespace qv
