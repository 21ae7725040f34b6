// The model pass's section: a pass never asked or unable to draw, a drawn frame's lines with
// their plurals, the memory line's clauses and the smoke and flames line.
#include "render/reports/model_pass_section.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ModelPassReportTest, NotAskedAndCannotDraw)
{
    ModelPassRecord pass;
    EXPECT_EQ(modelPassReport(pass), "model pass: not yet asked to draw anything\n");
    pass.asked = true;
    pass.whyNot = "no programs";
    EXPECT_EQ(modelPassReport(pass), "model pass: cannot draw: no programs\n");
}

TEST(ModelPassReportTest, ADrawnFrameWithItsPlurals)
{
    ModelPassRecord pass;
    pass.asked = pass.drawn = true;
    pass.instances = 1;
    pass.calls = 12;
    pass.triangles = 3400;
    pass.depthFirst = 4;
    pass.transparent = 2;
    pass.exhausts = 1;
    pass.shadowCalls = 9;
    pass.shadowSlices = 1;
    pass.shadowNote = " (self-shadows)";
    pass.light = "the sun and the sky";
    pass.skyCaptures = 1;
    pass.skyKey = 0xABCDEF;
    pass.screen = "the race";
    pass.floor = "off";
    pass.lens = "none";
    pass.photograph = "none";
    pass.opaqueCalls = 1;
    pass.firstOpaque = "body";
    pass.samples = 1;
    pass.assets = {{"car", 3 * 1048576, 1048576}};
    pass.bc7 = 2;
    pass.paintBytes = {524288};
    pass.targets = {{100, 100, 4}};
    pass.warnings = {"a texture was missing"};
    EXPECT_EQ(modelPassReport(pass),
              "model pass: 1 instance, 12 calls (3400 triangles; 4 of them depth first), 2 transparent, 0 wire, 1 "
              "exhaust; 9 shadow calls into 1 slice of 4096x4096 (self-shadows)\n"
              "  light: the sun and the sky; the sky captured 1 time (key 0000000000abcdef), 128x128 a face, 6 "
              "prefiltered levels, SH9 from its 32x32 level\n"
              "  screen: the race; floor off; lens none; photograph none\n"
              "  shaded: 1 opaque call (the first body), 0 see-through\n"
              "  output: display values into the mirror (no linear world), 1 sample a pixel\n"
              "  memory: 1 asset, streams 3.0 MB, textures 1.0 MB (2 BC7, 0 BC5, 0 RGBA8); 1 paint 0.5 MB (idle ones "
              "let go past 256 MB); the pass's own targets 65.5 MB\n"
              "    car: streams 3.0 MB, textures 1.0 MB\n"
              "  warning: a texture was missing\n");

    pass.instances = 2;
    pass.exhausts = 0;
    pass.shadowSlices = 2;
    pass.skyCaptures = 0;
    pass.opaqueCalls = 0;
    pass.samples = 4;
    pass.linearRadiance = true;
    pass.debugView = false;
    const std::string text = modelPassReport(pass);
    EXPECT_NE(text.find("2 instances, "), std::string::npos);
    EXPECT_NE(text.find(", 0 exhausts; 9 shadow calls into 2 slices of"), std::string::npos);
    pass.shadowCalls = 0;
    pass.shadowsKept = 2;
    EXPECT_NE(modelPassReport(pass).find("; 0 shadow calls into 2 slices of 4096x4096 (self-shadows), 2 kept from the "
                                         "frame before\n"),
              std::string::npos);
    pass.shadowCalls = 9;
    pass.shadowsKept = 0;
    EXPECT_NE(text.find("captured 0 times"), std::string::npos);
    EXPECT_NE(text.find("  shaded: 0 opaque calls, 0 see-through\n"), std::string::npos);
    EXPECT_NE(text.find("  output: linear radiance into the HDR world, 4 samples a pixel\n"), std::string::npos);
    pass.debugView = true;
    EXPECT_NE(modelPassReport(pass).find("  shaded: every call (a debug view)\n"), std::string::npos);
}

// A pass whose slices are one array's layers says them, with what was refused of it, and
// the CPU's parts follow the first line, the largest mean first.
TEST(ModelPassReportTest, TheShadowArrayAndTheCpusParts)
{
    struct Case {
        bool whole;
        uint64_t tries;
        const char* note;
    };
    const Case cases[] = {
        {false, 0, ""},
        {true, 0, "; the whole array refused, the last: out of memory"},
        {false, 3, "; 3 tries that made none, the last: out of memory"},
        {true, 2, "; the whole array refused, 2 tries that made none, the last: out of memory"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shadowArrayNote(c.whole, c.tries, "out of memory"), c.note);

    ModelPassRecord pass;
    pass.asked = pass.drawn = true;
    pass.shadowSlices = 1;
    pass.shadowNote = " (from level 0)";
    pass.shadowArray = true;
    pass.shadowLayers = 2;
    pass.shadowArrayNote = shadowArrayNote(false, 3, "out of memory");
    pass.cpuParts = {{"models a", 2.0}, {"models b", 2.0}, {"models c", 6.0}};
    pass.cpuFrames = 2;
    const std::string text = modelPassDrawnReport(pass);
    EXPECT_EQ(text.substr(text.find("; 0 shadow calls")),
              "; 0 shadow calls into 1 slice of 4096x4096 (an array of 2; 3 tries that made none, the last: out of "
              "memory) (from level 0)\n"
              "  cpu, ms a frame recording each part, over the 2 frames since this was last read: 5.000 in all, "
              "models c 3.000, models b 1.000, models a 1.000\n" +
                  text.substr(text.find("  light: ")));
    pass.cpuFrames = 0;
    EXPECT_EQ(modelPassDrawnReport(pass).find("  cpu, "), std::string::npos) << "no frame summed";
}

TEST(ModelPassReportTest, TheMemoryLinesClauses)
{
    ModelPassRecord pass;
    EXPECT_EQ(modelPassMemoryReport(pass),
              "  memory: 0 assets, streams 0.0 MB, textures 0.0 MB (0 BC7, 0 BC5, 0 RGBA8); 0 paints 0.0 MB (idle ones "
              "let go past 256 MB); the pass's own targets 1.5 MB\n");
    pass.liveriesAhead = 3;
    pass.liveriesMs = 12.5;
    pass.paintsMade = 5;
    pass.paintsMs = 20;
    pass.budgetKnown = true;
    pass.budgetUsage = 300 * 1048576ull;
    pass.budget = 4096 * 1048576ull;
    EXPECT_EQ(modelPassMemoryReport(pass),
              "  memory: 0 assets, streams 0.0 MB, textures 0.0 MB (0 BC7, 0 BC5, 0 RGBA8); 0 paints 0.0 MB (idle ones "
              "let go past 256 MB); the pass's own targets 1.5 MB; 3 liveries made ahead in 12.5 ms, 2 paints made on "
              "a frame in 7.5 ms; this process uses 300 MB of the adapter's 4096 MB budget\n");
}

TEST(ModelPassReportTest, TheSmokeAndFlamesLine)
{
    ModelPassRecord pass;
    EXPECT_EQ(effectsLine(pass),
              "  smoke and flames: 0 puffs and wisps, 0 pieces of ribbon, 0 flames, 0 streak quads\n");
    pass.ribbonPieces = pass.flames = pass.streakQuads = 1;
    pass.puffs = 7;
    EXPECT_EQ(effectsLine(pass), "  smoke and flames: 7 puffs and wisps, 1 piece of ribbon, 1 flame, 1 streak quad\n");
    pass.effectsWhyNot = "nothing to draw";
    EXPECT_EQ(effectsLine(pass), "  smoke and flames: nothing to draw\n");
}

} // namespace
} // namespace qv
