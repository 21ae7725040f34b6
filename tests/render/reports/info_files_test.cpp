#include "render/reports/info_files.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(InfoFilesTest, EveryTopicThatWritesNamesItsPathAsTheBackendsReadIt)
{
    using Files = std::vector<std::string>;
    const struct {
        std::string topic;
        std::string words;
        std::string path;
        bool folder;
        Files files;
    } cases[] = {
        {"dumpdepth d.png", "dumpdepth", "d.png", false, {"d.png"}},
        {"dumplinear tables", "dumplinear", "tables", true, {}},
        {"modeldump m", "modeldump", "m", true, {}},
        {"terraindump g", "terraindump", "g", true, {}},
        {"hazedump h", "hazedump", "h", true, {}},
        {"dumpmotion mv.bin", "dumpmotion", "mv.bin", false, {"mv.bin"}},
        {"dumpmask m.pgm", "dumpmask", "m.pgm", false, {"m.pgm"}},
        {"dumpvrs v.pgm", "dumpvrs", "v.pgm", false, {"v.pgm"}},
        {"dumpset s.ppm", "dumpset", "s.ppm", false, {"s.ppm", "s.ppm.rgba16"}},
        {"dumpmirror  two  blanks", "dumpmirror", " two  blanks", false, {" two  blanks", " two  blanks.rgba16"}},
        {"dumpraw vram.bin", "dumpraw", "vram.bin", false, {"vram.bin"}},
        {"canopy 3   c.bmp", "canopy", "c.bmp", false, {"c.bmp"}},
        {"textures export pack 12", "textures export", "pack", true, {}},
        {"textures export my pack", "textures export", "my pack", true, {}},
        {"dumpguides g",
         "dumpguides",
         "g",
         false,
         {"g-albedo.ppm", "g-specular.ppm", "g-normal.rgba16", "g-hit.r16", "g-colour.rgba16", "g-motion.rg16",
          "g-shade.rgba16", "g-over.rgba16", "g-out.rgba16"}},
        {"dumpdepth ", "dumpdepth", "", false, {""}},
    };
    for (const auto& c : cases) {
        const std::optional<InfoTopicFiles> files = infoTopicFiles(c.topic);
        ASSERT_TRUE(files) << c.topic;
        EXPECT_EQ(files->topic, c.words) << c.topic;
        EXPECT_EQ(files->path, c.path) << c.topic;
        EXPECT_EQ(files->folder, c.folder) << c.topic;
        EXPECT_EQ(files->files, c.files) << c.topic;
    }
    // Topics that write nothing, the refusals of the export and its bare word included.
    for (const char* topic : {"", "dumpdepth", "depth 1 2", "textures", "textures export", "textures export a 0",
                              "canopy x c.bmp", "canopy 3", "frames", "Dumpmask m", "batches 0 3"})
        EXPECT_FALSE(infoTopicFiles(topic)) << topic;
}

TEST(InfoFilesTest, TheTopicIsTheArgumentsAfterInfoAndOneMoreCharacter)
{
    EXPECT_EQ(rendererInfoTopic("info dumpmask m"), "dumpmask m");
    EXPECT_EQ(rendererInfoTopic("info"), "");
    EXPECT_EQ(rendererInfoTopic("info "), "");
    EXPECT_EQ(rendererInfoTopic("infoXdumpmask m"), "dumpmask m");
    EXPECT_FALSE(rendererInfoTopic("next"));
    EXPECT_FALSE(rendererInfoTopic("inf"));
}

} // namespace
} // namespace qv
