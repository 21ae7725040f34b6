// The tiles text of the modern ground: a set still building, the colour line by the pack,
// the lines that drop when they have nothing to say, and the title's map line.
#include "render/reports/tiles_report.h"

#include "world/ground/tile_stage.h"
#include "world/terrain/tile_ground.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(TilesReportTest, WithoutATileSet)
{
    TileStage stage;
    EXPECT_EQ(describeTiles(stage), "    tiles: none built\n");
    stage.status = "tiles.bin is short";
    EXPECT_EQ(describeTiles(stage), "    tiles: tiles.bin is short\n");
    stage.running = true;
    EXPECT_EQ(describeTiles(stage), "    tiles: being built on a worker\n");
    stage.running = false;
}

TEST(TilesReportTest, ABuiltSet)
{
    TileStage stage;
    auto tiles = std::make_shared<TileGround>();
    tiles->built = true;
    tiles->cells = 90;
    tiles->columns = 12;
    tiles->rows = 10;
    tiles->quads = 100;
    tiles->triangles = 198;
    tiles->degenerate = 2;
    tiles->vertices.resize(400);
    tiles->chunks.resize(4);
    tiles->chunkCells = 8;
    tiles->atlasWidth = 512;
    tiles->atlasHeight = 256;
    tiles->regions.resize(17);
    tiles->gutter = 2;
    tiles->buildSeconds = 0.5;
    tiles->weldedPoints = 6;
    tiles->weldPlaces = 3;
    tiles->paletteVram = true;
    tiles->paletteWords.resize(32);
    tiles->paletteVramX = 0;
    tiles->paletteVramY = 480;
    stage.tileGround = tiles;
    stage.seconds = 1.5;
    stage.generation = 1;
    EXPECT_EQ(
        describeTiles(stage),
        "    tiles: 90 cells (12x10 with the title's repeat past the map), 100 quads as 198 triangles (2 "
        "degenerate dropped), 400 vertices in 4 chunks of 8 cells; atlas 512x256 at the title's own texels, 17 "
        "regions, gutter 2; built in 0.50 s, landed 1.50 s after it was asked for\n"
        "      bake: none said\n"
        "      colour: the title's own texels (modern.terrain_textures = original)\n"
        "      clean-up: 6 border points welded in 3 places (steps of up to the weld's units), 0 T-junctions "
        "split; left after it: 0 steps, 0 T-junctions\n"
        "      the title's map: none handed over (the title reads none, or a trace that does not carry it)\n"
        "      live palettes: 0 of the folder's 32 palette words changed by the game this frame, drawn so "
        "(palettes at 0,480)\n"
        "      this frame: 0 chunks, 0 triangles, nearest first; no range (the haze has no end), the whole set\n");

    tiles->pack.asked = true;
    tiles->pack.path = "stages/valley/pack";
    EXPECT_NE(describeTiles(stage).find("      colour: the title's own texels - no pack beside the set "
                                        "(stages/valley/pack)\n"),
              std::string::npos);
    tiles->pack.found = true;
    tiles->pack.notes = "pack.txt names no region";
    EXPECT_NE(describeTiles(stage).find("      colour: the title's own texels - the pack in stages/valley/pack covers "
                                        "no region: pack.txt names no region\n"),
              std::string::npos);
    tiles->pack.used = 15;
    tiles->pack.regionCount = 17;
    tiles->pack.missing = 2;
    tiles->colourScale = 4;
    tiles->colourWidth = 2048;
    tiles->colourHeight = 1024;
    tiles->pack.seconds = 0.25;
    tiles->transparentTexels = 9;
    tiles->alignedFaces = 5;
    tiles->alignCuts = 7;
    tiles->alignRounded = 1;
    tiles->paletteVram = false;
    const std::string text = describeTiles(stage);
    for (
        const char* line :
        {"      colour: the pack in stages/valley/pack at 4x, 15 of 17 regions (0 repeated up from a smaller multiple, "
         "2 missing, 0 refused), atlas 2048x1024, read in 0.25 s; pack.txt names no region\n",
         "      9 texels are the title's transparent word (zero): not drawn, as the console draws nothing there\n",
         "      alignments (align.txt): 5 faces drawn corrected, cut at 7 corners - some rounded off their edge, which "
         "had no whole point near enough\n",
         "      live palettes: the folder does not say where the console keeps its palettes (`palette_vram`), so the "
         "game's changes to them are not followed\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

TEST(TilesReportTest, TheFramesRangeAndTheEyesTheTitleMoved)
{
    TileStage stage;
    auto tiles = std::make_shared<TileGround>();
    tiles->built = true;
    stage.tileGround = tiles;
    stage.visibleChunks.resize(3);
    stage.chunkTriangles = 120;
    const auto tail = [&stage] {
        const std::string text = describeTiles(stage);
        return text.substr(text.find("      this frame: "));
    };
    stage.reach = 9000; // no haze end: the title's ground end does not count
    EXPECT_EQ(
        tail(),
        "      this frame: 3 chunks, 120 triangles, nearest first; no range (the haze has no end), the whole set\n");
    stage.fogFullDepth = 12000;
    EXPECT_EQ(tail(),
              "      this frame: 3 chunks, 120 triangles, nearest first; nothing past 12000 units along the view "
              "axis, where the haze completes\n");
    stage.radial = true;
    EXPECT_EQ(tail(), "      this frame: 3 chunks, 120 triangles, nearest first; drawn to 12000 units from the camera, "
                      "where the haze completes, or to 9000 along the view axis, where the title's own ground ends, "
                      "whichever is farther\n");
    stage.radial = false;
    stage.reach = 15000;
    stage.repeats = 1;
    stage.repeatChunks = 2;
    stage.repeatTriangles = 80;
    EXPECT_EQ(tail(), "      this frame: 3 chunks, 120 triangles, nearest first; drawn to 12000 units along the view "
                      "axis, where the haze completes, or to 15000 along the view axis, where the title's own ground "
                      "ends, whichever is farther\n"
                      "      drawn again from 1 eye the title moved (TitleModule::groundEchoesAt): 2 of the chunks, 80 "
                      "of the triangles\n");
    stage.repeats = 2;
    EXPECT_NE(tail().find("drawn again from 2 eyes the title moved"), std::string::npos);
}

TEST(TilesReportTest, TheTitlesMapLine)
{
    TileStage stage;
    stage.generation = 3;
    EXPECT_EQ(describeTitleMap(stage),
              "      the title's map: none handed over (the title reads none, or a trace that does not carry it)\n");
    stage.comparedGeneration = 3;
    stage.cellsDiffering = 4;
    EXPECT_EQ(describeTitleMap(stage), "      the title's map: as the folder's (4 cells differ in kind)\n");
    stage.overrides = {{1, 2}, {5, 2}};
    stage.chunksRemade = 1;
    stage.quadsLaid = 8;
    EXPECT_EQ(describeTitleMap(stage),
              "      the title's map: 2 covered cells drawn with the kind the title gave them, not the folder's (4 map "
              "cells), 1 chunks made again, 8 quads of the new kinds\n");
    stage.reason = "the title's map is smaller than the folder's";
    EXPECT_EQ(describeTitleMap(stage), "      the title's map: the title's map is smaller than the folder's\n");
}

} // namespace
} // namespace qv
