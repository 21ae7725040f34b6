#include "render/reports/tiles_report.h"

#include "base/format_text.h"
#include "world/ground/tile_stage.h"
#include "world/terrain/tile_ground.h"

namespace qv {

namespace {

std::string colourLine(const TileGround& tiles)
{
    const TilePackRecord& pack = tiles.pack;
    const std::string notes = pack.notes.empty() ? "" : "; " + pack.notes;
    if (!pack.asked)
        return "      colour: the title's own texels (modern.terrain_textures = original)\n";
    if (!pack.found)
        return "      colour: the title's own texels - no pack beside the set (" + pack.path + ")" + notes + "\n";
    if (pack.used == 0)
        return "      colour: the title's own texels - the pack in " + pack.path + " covers no region: " + pack.notes +
               "\n";
    return formatCut(
        768,
        "      colour: the pack in %s at %ux, %u of %u regions (%u repeated up from a smaller multiple, %u "
        "missing, %u refused), atlas %ux%u, read in %.2f s%s\n",
        pack.path.c_str(), tiles.colourScale, pack.used, pack.regionCount, pack.repeated, pack.missing, pack.refused,
        tiles.colourWidth, tiles.colourHeight, pack.seconds, notes.c_str());
}

// How far the frame's chunks reach: to the haze's end, or to the title's own ground's end where
// that lies farther.
std::string rangeLine(const TileStage& stage)
{
    const float haze = stage.fogFullDepth, ground = stage.reach;
    const char* direction = stage.radial ? "from the camera" : "along the view axis";
    const size_t chunks = stage.visibleChunks.size();
    if (!(haze > 0))
        return strprintf("      this frame: %zu chunks, %u triangles, nearest first; no range (the haze has no end), "
                         "the whole set\n",
                         chunks, stage.chunkTriangles);
    if (ground > 0 && (stage.radial || ground > haze))
        return formatCut(512,
                         "      this frame: %zu chunks, %u triangles, nearest first; drawn to %.0f units %s, where "
                         "the haze completes, or to %.0f along the view axis, where the title's own ground ends, "
                         "whichever is farther\n",
                         chunks, stage.chunkTriangles, double(haze), direction, double(ground));
    return formatCut(256,
                     "      this frame: %zu chunks, %u triangles, nearest first; nothing past %.0f units %s, where the "
                     "haze completes\n",
                     chunks, stage.chunkTriangles, double(haze), direction);
}

} // namespace

std::string describeTitleMap(const TileStage& stage)
{
    if (!stage.reason.empty())
        return "      the title's map: " + stage.reason + "\n";
    if (stage.comparedGeneration == stage.generation) {
        if (stage.overrides.empty())
            return strprintf("      the title's map: as the folder's (%u cells differ in kind)\n",
                             stage.cellsDiffering);
        return strprintf("      the title's map: %zu covered cells drawn with the kind the title gave them, not the "
                         "folder's (%u map cells), %u chunks made again, %u quads of the new kinds\n",
                         stage.overrides.size(), stage.cellsDiffering, stage.chunksRemade, stage.quadsLaid);
    }
    return "      the title's map: none handed over (the title reads none, or a trace that does not carry it)\n";
}

std::string describeTiles(const TileStage& stage)
{
    const TileGround* tiles = stage.tileGround.get();
    if (!tiles || !tiles->built)
        return std::string("    tiles: ") +
               (stage.running           ? "being built on a worker"
                : !stage.status.empty() ? stage.status.c_str()
                                        : "none built") +
               "\n";
    std::string text = formatCut(
        768,
        "    tiles: %u cells (%ux%u with the title's repeat past the map), %u quads as %u triangles (%u degenerate "
        "dropped), %zu vertices in %zu chunks of %u cells; atlas %ux%u at the title's own texels, %zu regions, gutter "
        "%u; built in %.2f s, landed %.2f s after it was asked for\n",
        tiles->cells, tiles->columns, tiles->rows, tiles->quads, tiles->triangles, tiles->degenerate,
        tiles->vertices.size(), tiles->chunks.size(), tiles->chunkCells, tiles->atlasWidth, tiles->atlasHeight,
        tiles->regions.size(), tiles->gutter, tiles->buildSeconds, stage.seconds);
    text += "      bake: " + (stage.note.empty() ? std::string("none said") : stage.note) + "\n";
    text += colourLine(*tiles);
    if (tiles->transparentTexels != 0)
        text += strprintf("      %u texels are the title's transparent word (zero): not drawn, as the console draws "
                          "nothing there\n",
                          tiles->transparentTexels);
    text += strprintf("      clean-up: %u border points welded in %u places (steps of up to the weld's units), %u "
                      "T-junctions split; left after it: %u steps, %u T-junctions\n",
                      tiles->weldedPoints, tiles->weldPlaces, tiles->junctionsSplit, tiles->stepsLeft,
                      tiles->junctionsLeft);
    if (tiles->alignedFaces != 0)
        text += strprintf(
            "      alignments (align.txt): %u faces drawn corrected, cut at %u corners%s\n", tiles->alignedFaces,
            tiles->alignCuts,
            tiles->alignRounded != 0 ? " - some rounded off their edge, which had no whole point near enough" : "");
    text += describeTitleMap(stage);
    // The stage does not count the palette words the game changed this frame: none are said.
    if (tiles->paletteVram)
        text += strprintf("      live palettes: %u of the folder's %zu palette words changed by the game this "
                          "frame, drawn so (palettes at %u,%u)\n",
                          0u, tiles->paletteWords.size(), tiles->paletteVramX, tiles->paletteVramY);
    else
        text += "      live palettes: the folder does not say where the console keeps its palettes (`palette_vram`), "
                "so the game's changes to them are not followed\n";
    text += rangeLine(stage);
    if (stage.repeats != 0)
        text += strprintf("      drawn again from %u eye%s the title moved (TitleModule::groundEchoesAt): %u of the "
                          "chunks, %u of the triangles\n",
                          stage.repeats, stage.repeats == 1 ? "" : "s", stage.repeatChunks, stage.repeatTriangles);
    return text;
}

} // namespace qv
