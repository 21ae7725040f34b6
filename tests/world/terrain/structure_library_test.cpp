#include "world/terrain/structure_library.h"

#include "fixture_files.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

void writePicture(const std::string& path, uint32_t width, uint32_t height, uint8_t value)
{
    const std::vector<uint8_t> px(size_t(width) * height * 4, value);
    ASSERT_TRUE(test::writePngFile(path, px.data(), width, height, 4));
}

TEST(StructureLibraryTest, ReadsMaterialsAndTheirPictures)
{
    test::TempFolder folder;
    writePicture(folder.path("brick.png"), 4, 4, 1);
    writePicture(folder.path("brick_s.png"), 4, 4, 2);
    writePicture(folder.path("glass.png"), 4, 4, 3);
    writePicture(folder.path("glass_s.png"), 4, 4, 4);
    writePicture(folder.path("rain.png"), 4, 4, 5);
    folder.write("library.txt", "# the town's materials\r\n"
                                "side 4\n"
                                "material brick 2.5 brick.png brick_s.png mask\n"
                                "\n"
                                "material glass 1 glass.png glass_s.png glazing mirror   # the last finish wins\n"
                                "weather rain.png\n");
    StructureLibrary library;
    std::string reason;
    ASSERT_TRUE(readMaterialLibrary(library, folder.root().string(), reason)) << reason;
    EXPECT_EQ(library.folder, folder.root().string());
    EXPECT_EQ(library.side, 4u);
    ASSERT_EQ(library.materials.size(), 2u);
    EXPECT_EQ(library.materials[0].name, "brick");
    EXPECT_EQ(library.materials[0].metres, 2.5f);
    EXPECT_TRUE(library.materials[0].mask);
    EXPECT_EQ(library.materials[0].finish, 0);
    EXPECT_FALSE(library.materials[1].mask);
    EXPECT_EQ(library.materials[1].finish, 2);
    EXPECT_TRUE(library.weather);
    ASSERT_EQ(library.texels.size(), 5u * 64);
    for (uint8_t layer = 0; layer < 5; ++layer)
        EXPECT_EQ(library.texels[layer * 64 + 63], layer + 1) << int(layer);
}

TEST(StructureLibraryTest, EveryFaultEmptiesTheLibrary)
{
    test::TempFolder folder;
    const std::string root = folder.root().string();
    writePicture(folder.path("a.png"), 8, 8, 1);
    writePicture(folder.path("wide.png"), 8, 4, 1);
    struct Case {
        std::string text;
        std::string reason;
    };
    const Case cases[] = {
        {"side 3\n", "library.txt line 1: side N, 4 to 8192"},
        {"side 8193\n", "library.txt line 1: side N, 4 to 8192"},
        {"side 8192\n", "library.txt names no material"},
        {"material a 1 a.png a.png\n", "library.txt says no side"},
        {"side 8\nmaterial a 1 a.png\n",
         "library.txt line 2: material NAME METRES COLOUR SURFACE [mask | glazing | mirror]"},
        {"side 8\nmaterial a 0 a.png a.png\n",
         "library.txt line 2: material NAME METRES COLOUR SURFACE [mask | glazing | mirror]"},
        {"side 8\nmaterial a 1 a.png a.png shiny\n", "library.txt line 2: `shiny` is not a material's flag"},
        {"side 8\nmaterial a 1 ../a.png a.png\n",
         "library.txt line 2: `../a.png` is not a picture in the library's folder"},
        {"side 8\nweather\n", "library.txt line 2: weather FILE"},
        {"side 8\nweather /tmp/rain.png\n",
         "library.txt line 2: `/tmp/rain.png` is not a picture in the library's folder"},
        {"side 8\nroof 1\n", "library.txt line 2: `roof` is not a key"},
        {"side 8\nmaterial a 1 a.png wide.png\n", "wide.png: 8 x 4, not the library's 8"},
        {"side 8192\nmaterial a 1 a.png a.png\nmaterial b 1 a.png a.png\nmaterial c 1 a.png a.png\n"
         "material d 1 a.png a.png\nweather a.png\n",
         "library.txt's 9 pictures of side 8192 make 2304 MiB, more than the 2048 MiB a library may hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        folder.write("library.txt", c.text);
        StructureLibrary library;
        library.side = 99;
        std::string reason;
        EXPECT_FALSE(readMaterialLibrary(library, root, reason));
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(library.side, 0u);
        EXPECT_TRUE(library.materials.empty() && library.texels.empty() && library.folder.empty());
    }
    folder.write("library.txt", "side 8\nmaterial a 1 a.png absent.png\n");
    StructureLibrary library;
    std::string reason;
    EXPECT_FALSE(readMaterialLibrary(library, root, reason));
    EXPECT_NE(reason.find("absent.png"), std::string::npos) << reason;
    EXPECT_FALSE(readMaterialLibrary(library, root + "/none", reason));
    EXPECT_EQ(reason, root + "/none/library.txt: cannot be read");
}

} // namespace
} // namespace qv
