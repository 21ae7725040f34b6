#include "render/d3d12/model/d3d12_pass_memory.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ModelPassMemoryTest, OneAssetAndOnePaintStandWithoutAnS)
{
    ModelPassMemory memory;
    memory.assets = {{"jet", 2 * 1048576, 3 * 1048576}};
    memory.paintBytes = {1048576};
    memory.bc7 = 4;
    memory.rgba8 = 1;
    memory.targets = {{1024, 512, 16}, {1024, 512, 2}};
    memory.occlusionWhole = {1024, 512};
    memory.occlusionHalf = {512, 256};
    memory.firstClears = 2;
    // 8 MiB + 1 MiB of targets, one shadow layer, 0.5 MiB of lamps and the fixed 1.5 MiB: the
    // layer 64 MiB at 4096 texels a side, 16 MiB at 2048.
    memory.shadowLayers = 1;
    memory.shadowSide = 2048;
    memory.lampListBytes = 524288;
    EXPECT_EQ(modelPassTargetBytes(memory), (8ull + 1 + 16 + 2) << 20);
    memory.shadowSide = 4096;
    EXPECT_EQ(modelPassTargetBytes(memory), (8ull + 1 + 64 + 2) << 20);
    EXPECT_EQ(
        describeModelPassMemory(memory),
        "  memory: 1 asset, streams 2.0 MB, textures 3.0 MB (4 BC7, 0 BC5, 1 RGBA8); 1 paint 1.0 MB (idle ones let "
        "go past 256 MB); the pass's own targets 75.0 MB\n"
        "    the occlusion as made: the whole 1024x512, the half 512x256, each kept; cleared first 2 time(s) "
        "(another view's rectangle of an earlier picture in it, or new)\n"
        "    jet: streams 2.0 MB, textures 3.0 MB\n");
}

TEST(ModelPassMemoryTest, LiveriesAheadTheBudgetAndTheLastClear)
{
    ModelPassMemory memory;
    memory.paintsMade = 5;
    memory.paintsMs = 12.0;
    memory.paintsAhead = 2;
    memory.paintsAheadMs = 4.5;
    memory.cacheBuffer = true;
    memory.budgetKnown = true;
    memory.usage = 300ull << 20;
    memory.budget = 4096ull << 20;
    memory.lastFirstClear = "frame 9";
    const std::string text = describeModelPassMemory(memory);
    EXPECT_NE(text.find("0 assets, streams 0.0 MB"), std::string::npos);
    EXPECT_NE(text.find("the pass's own targets 97.5 MB; 2 liveries made ahead in 4.5 ms, 3 paints made on a frame in "
                        "7.5 ms; this process uses 300 MB of the adapter's 4096 MB budget\n"),
              std::string::npos);
    EXPECT_NE(text.find("(another view's rectangle of an earlier picture in it, or new), the last at frame 9\n"),
              std::string::npos);
}

TEST(ModelPassDumpTest, NamesInOrderAndNothingBeforeTheFirstDraw)
{
    ModelDumpTextures textures;
    textures.current = 1;
    const std::vector<ModelDumpEntry> entries = modelDumpEntries(textures);
    ASSERT_EQ(entries.size(), 6u + 36 + 21 + 6 + 3);
    EXPECT_EQ(entries[6].name, "spec_l0_f0");
    EXPECT_EQ(entries[7].name, "spec_l0_f1");
    EXPECT_EQ(entries[7].layer, 1u);
    EXPECT_EQ(entries[41].name, "spec_l5_f5");
    EXPECT_EQ(entries[41].level, 5u);
    EXPECT_EQ(entries[46].name, "aoRaw");
    EXPECT_EQ(entries[46].bytesPerTexel, 2u);
    EXPECT_EQ(entries[63].name, "giZKept"); // slot 0 is the last frame's
    EXPECT_EQ(entries[66].name, "giZ");
    EXPECT_EQ(entries.back().name, "haze");

    int written = 0;
    const auto dumpOne = [&written](const ModelDumpEntry& e) {
        ++written;
        return "  " + e.name + ": would not map\n";
    };
    EXPECT_EQ(dumpModelPassTextures(false, entries, dumpOne), "the model pass has not drawn\n");
    EXPECT_EQ(written, 0);
    const std::string listing = dumpModelPassTextures(true, entries, dumpOne);
    EXPECT_EQ(written, int(entries.size()));
    EXPECT_EQ(listing.substr(0, 25), "  env_f0: would not map\n ");
}

} // namespace
} // namespace qv
