#include "render/pictures/texture_export.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qv {
namespace {

const std::string kFramesUsage = "renderer info textures export DIR [FRAMES]: FRAMES is 1 to 999999\n";

// Runs the test from inside a folder, so a DIR of plain words lands there.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::filesystem::path& folder) : before_(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder() { std::filesystem::current_path(before_); }

private:
    std::filesystem::path before_;
};

TEST(TextureExportTest, CommandWords)
{
    test::TempFolder folder("texture_export_words");
    const WorkingFolder inside(folder.root());
    struct Case {
        const char* arguments;
        const char* folder; // empty: not armed
        uint32_t frames;
        std::string reply;
    };
    const Case cases[] = {
        {" export", "", 0, "renderer info textures export DIR [FRAMES]\n"},
        {" export 5", "5", 1, ""},
        {" export my dumps 12", "my dumps", 12, ""},
        {" export dumps 000012", "dumps", 12, ""},
        {" export dumps x12", "dumps x12", 1, ""},
        {" export dumps 0", "", 0, kFramesUsage},
        {" export dumps 1234567", "", 0, kFramesUsage},
        {" export dumps 0000000", "", 0, kFramesUsage},
        {"\texport  far\t away  999999", "far away", 999999, ""},
    };
    for (const Case& c : cases) {
        TextureExport exporter;
        const std::optional<std::string> reply = textureExportCommand(exporter, c.arguments);
        ASSERT_TRUE(reply) << c.arguments;
        if (!c.reply.empty()) {
            EXPECT_EQ(*reply, c.reply) << c.arguments;
            EXPECT_FALSE(exporter.running());
            EXPECT_EQ(exporter.store.path, "");
            continue;
        }
        EXPECT_EQ(*reply, "exporting the textures 3D primitives sample over the next " + std::to_string(c.frames) +
                              " drawn frames into " + c.folder + " (0 there already)\n")
            << c.arguments;
        EXPECT_EQ(exporter.framesLeft, c.frames);
        EXPECT_TRUE(folder.exists(std::string(c.folder) + "/manifest.txt")) << c.arguments;
    }
}

TEST(TextureExportTest, OtherWordsAreLeftToTheReport)
{
    TextureExport exporter;
    for (const char* arguments : {"", " ", " Export dumps", " exports dumps", " list export"})
        EXPECT_FALSE(textureExportCommand(exporter, arguments)) << arguments;
    EXPECT_FALSE(exporter.running());
}

TEST(TextureExportTest, StoreThatCannotBeMadeIsNamed)
{
    test::TempFolder folder("texture_export_refused");
    const std::string dir = folder / "missing/deeper";
    TextureExport exporter;
    ASSERT_TRUE(textureExportCommand(exporter, " export " + folder / "first" + " 4"));
    exporter.captured[ReplacementKey{1, 2, 4}] = TextureImage{};
    EXPECT_EQ(textureExportCommand(exporter, " export " + dir + " 3"),
              "cannot open " + dir + ": cannot create " + dir + "/manifest.txt\n");
    // The export that ran into the first folder stops: its store is closed.
    EXPECT_FALSE(exporter.running());
    EXPECT_TRUE(exporter.captured.empty());
}

TextureImage texels(uint32_t width, uint32_t height, uint32_t seed)
{
    TextureImage t;
    t.width = width;
    t.height = height;
    for (uint32_t i = 0; i < width * height; ++i)
        t.pixels.push_back((i % 3 == 0 ? 0u : 0x80000000u) | ((seed + i) * 0x0A0B0Cu & 0xFFFFFF));
    return t;
}

TEST(TextureExportTest, FramesWriteSampledTexturesOpaque)
{
    test::TempFolder folder("texture_export_frames");
    const std::string dir = folder / "out";
    TextureExport exporter;
    ASSERT_TRUE(textureExportCommand(exporter, " export " + dir + " 2"));
    const ReplacementKey sampled{0x10, 0x20, 4};
    const ReplacementKey notSampled{0x11, 0x20, 4};
    const ReplacementKey neverGrabbed{0x12, 0, 15};
    ASSERT_TRUE(exporter.wants(sampled));
    exporter.captured[sampled] = texels(3, 2, 1);
    exporter.captured[notSampled] = texels(2, 2, 2);
    EXPECT_FALSE(exporter.wants(sampled));

    dumpFrameTextures(exporter, {sampled, neverGrabbed});
    EXPECT_EQ(exporter.written, 1u);
    EXPECT_EQ(exporter.framesLeft, 1u);
    EXPECT_EQ(exporter.firstFailure, "");
    EXPECT_FALSE(exporter.wants(sampled)); // the store holds it now
    ASSERT_EQ(exporter.store.textures.size(), 1u);

    ReplacementStore reopened;
    std::string error;
    ASSERT_TRUE(openReplacementPack(reopened, dir, false, &error)) << error;
    const ReplacementImage* image = nullptr;
    ReplacementStore::Fetch fetch = reopened.textureAsync(sampled.key, sampled.palette, sampled.depth, &image);
    ASSERT_EQ(fetch, ReplacementStore::Fetch::Decoding);
    reopened.textures.at(sampled).decode.wait();
    ASSERT_EQ(reopened.textureAsync(sampled.key, sampled.palette, sampled.depth, &image),
              ReplacementStore::Fetch::Given);
    // Every texel opaque; the transparent ones (every third) carry an opaque neighbour's colour.
    const TextureImage grabbed = texels(3, 2, 1);
    ASSERT_EQ(image->pixels.size(), grabbed.pixels.size());
    for (size_t i = 0; i < grabbed.pixels.size(); ++i) {
        EXPECT_EQ(image->pixels[i] >> 24, 0xFFu) << i;
        if (grabbed.pixels[i] >> 24) {
            EXPECT_EQ(image->pixels[i], grabbed.pixels[i] | 0xFF000000u) << i;
        }
    }
    EXPECT_EQ(image->pixels[0], grabbed.pixels[1] | 0xFF000000u) << "the nearest opaque texel's colour";
    EXPECT_TRUE(exporter.captured.empty()) << "the frame's grabbed textures are let go";

    // A frame that shows no texture keeps the request; the next one counts off, and an idle
    // export changes nothing.
    exporter.captured[notSampled] = texels(2, 2, 2);
    dumpFrameTextures(exporter, {});
    EXPECT_TRUE(exporter.running());
    EXPECT_TRUE(exporter.captured.empty());
    exporter.captured[notSampled] = texels(2, 2, 2);
    exporter.captured[sampled] = texels(3, 2, 1);
    dumpFrameTextures(exporter, {sampled, notSampled});
    EXPECT_FALSE(exporter.running());
    EXPECT_EQ(exporter.written, 2u) << "the texture dumped before is not dumped again";
    dumpFrameTextures(exporter, {ReplacementKey{0x13, 0, 8}});
    EXPECT_EQ(exporter.written, 2u);

    // Arming again at the same folder keeps the store and counts what is there.
    EXPECT_EQ(textureExportCommand(exporter, " export " + dir),
              "exporting the textures 3D primitives sample over the next 1 drawn frames into " + dir +
                  " (2 there already)\n");
    EXPECT_EQ(exporter.written, 0u);
}

TEST(TextureExportTest, FailedWriteKeepsTheFirstReason)
{
    test::TempFolder folder("texture_export_fail");
    TextureExport exporter;
    ASSERT_TRUE(textureExportCommand(exporter, " export " + folder / "out" + " 1"));
    exporter.store.path = folder / "gone";
    exporter.captured[ReplacementKey{1, 2, 8}] = texels(1, 1, 0);
    exporter.captured[ReplacementKey{3, 2, 8}] = texels(1, 1, 0);
    dumpFrameTextures(exporter, {ReplacementKey{1, 2, 8}, ReplacementKey{3, 2, 8}});
    EXPECT_EQ(exporter.written, 0u);
    EXPECT_EQ(exporter.firstFailure, "cannot write tex_0000000000000001_0000000000000002_8.png");
}

TEST(TextureExportTest, DumpFileHoldsTheBytes)
{
    test::TempFolder folder("texture_export_bin");
    std::vector<uint8_t> bytes(32);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7);
    const std::string line = exportTextureFile(folder.root().string(), "albedo", bytes, 4, 2, 4);
    EXPECT_EQ(folder.read("albedo.bin"), std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(line, "  albedo           4x2      4 B a texel  ade24f73f25e2a23\n");

    // An empty block hashes to the start value; a missing folder is noted on the line.
    EXPECT_EQ(exportTextureFile(folder / "none", "empty", {}, 0, 1, 1),
              "  empty            0x1      1 B a texel  14650fb0739d0383  (not written)\n");
    EXPECT_EQ(exportTextureFile(folder.root().string(), "empty", {}, 0, 1, 1),
              "  empty            0x1      1 B a texel  14650fb0739d0383\n");
    EXPECT_TRUE(folder.exists("empty.bin"));
}

} // namespace
} // namespace qv
