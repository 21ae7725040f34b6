#include "fixture_files.h"
#include "temp_folder.h"
#include "world/terrain/ground_look.h"
#include "world/terrain/ground_look_pictures.h"
#include "world/terrain/meadow.h"
#include "world/terrain/periodic_noise.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstdlib>
#include <numeric>

namespace qv {
namespace {

void writePicture(const std::string& path, uint32_t side, uint8_t value)
{
    const std::vector<uint8_t> px(size_t(side) * side * 4, value);
    ASSERT_TRUE(test::writePngFile(path, px.data(), side, side, 4));
}

bool emptyLook(const GroundLook& look)
{
    return look.folder.empty() && look.side == 0 && look.texels.empty() && look.colours[0][0] == 0 && !look.named[0] &&
           look.files[1].empty();
}

TEST(GroundLookTest, ReadsMaterialsBakesAndColours)
{
    test::TempFolder folder;
    writePicture(folder.path("rock.png"), 4, 11);
    writePicture(folder.path("rock_n.png"), 4, 22);
    folder.write("look.txt", "# a small look\r\n"
                             "side 8   # replaced below\n"
                             "side 4\n"
                             "\n"
                             "material rock rock 12.5 0.5 0.4 0.3 relief 2 and the rest is ignored\n"
                             "material crag rock 3 1 1 1\n"
                             "bake meadow meadow 40\n"
                             "colour bare.rock_red 0.6 0.2 0.1\n");
    GroundLook look;
    std::string reason;
    ASSERT_TRUE(readGroundLook(folder.root().string(), look, &reason)) << reason;
    EXPECT_EQ(look.folder, folder.root().string());
    EXPECT_EQ(look.side, 4u);
    ASSERT_EQ(look.texels.size(), 72u * 16);
    EXPECT_TRUE(look.named[1] && look.named[4] && look.named[5]);
    EXPECT_FALSE(look.named[0]);
    EXPECT_EQ(look.files[1], "rock");
    EXPECT_EQ(look.files[5], "meadow");
    EXPECT_TRUE(look.baked[5]);
    EXPECT_FALSE(look.baked[1]);
    EXPECT_EQ(look.metres[1], 12.5f);
    EXPECT_EQ(look.reliefs[1], 2.0f);
    EXPECT_EQ(look.reliefs[4], 0.0f);
    EXPECT_EQ(look.tints[1], (std::array<float, 3>{0.5f, 0.4f, 0.3f}));
    EXPECT_GT(look.tints[5][1], look.tints[5][2]); // the baked meadow's mean: green over blue
    EXPECT_EQ(look.colourLayer(1)[0], 11);
    EXPECT_EQ(look.normalLayer(4)[63], 22);
    EXPECT_EQ(look.colourLayer(0)[0], 0);
    EXPECT_EQ(look.colours[7], (std::array<float, 3>{0.6f, 0.2f, 0.1f}));
    EXPECT_TRUE(look.colourNamed[7]);
    EXPECT_EQ(look.colours[0], (std::array<float, 3>{0.25f, 0.25f, 0.25f}));
    EXPECT_FALSE(look.colourNamed[0]);
}

// A meadow baked over any size a file gives is made whole: its noise's lattices are held to a
// size a float counts exactly (a size of trillions of metres once wrapped the lattice's cells
// past an int).
TEST(GroundLookTest, AMeadowBakedOverAnyGroundSizeIsMadeWhole)
{
    test::TempFolder folder;
    for (const char* metres : {"0.001", "40", "4111111111111", "1e38"}) {
        folder.write("look.txt", std::string("side 8\nbake meadow meadow ") + metres + "\n");
        GroundLook look;
        std::string reason;
        ASSERT_TRUE(readGroundLook(folder.root().string(), look, &reason)) << metres << ": " << reason;
        ASSERT_EQ(look.texels.size(), 72u * 64) << metres;
        EXPECT_TRUE(std::isfinite(look.tints[5][0]) && std::isfinite(look.tints[5][1])) << metres;
        EXPECT_GT(look.tints[5][1], look.tints[5][2]) << metres << ": the meadow's mean, green over blue";
    }
}

TEST(GroundLookTest, ColoursAloneReadNoPicture)
{
    test::TempFolder folder;
    for (const char* side : {"", "side 4\n", "side 8192\n"}) {
        folder.write("look.txt", std::string(side) + "colour meadow.scrub 0.1 0.2 0.3\n");
        GroundLook look;
        std::string reason;
        ASSERT_TRUE(readGroundLook(folder.root().string(), look, &reason)) << reason;
        EXPECT_TRUE(look.texels.empty());
        EXPECT_EQ(look.colours[18], (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
        EXPECT_EQ(look.colours[17], (std::array<float, 3>{0.25f, 0.25f, 0.25f}));
    }
}

TEST(GroundLookTest, EveryFaultIsOneSentence)
{
    test::TempFolder folder;
    writePicture(folder.path("good.png"), 4, 1);
    writePicture(folder.path("good_n.png"), 4, 1);
    writePicture(folder.path("big.png"), 8, 1);
    const std::string root = folder.root().string();
    struct Case {
        std::string text;
        std::string reason;
    };
    const Case cases[] = {
        {"side 3\n", "look.txt line 1: side N, 4 to 8192"},
        {"side 8193\n", "look.txt line 1: side N, 4 to 8192"},
        {"# side\n\nside\n", "look.txt line 3: side N, 4 to 8192"},
        {"material rock good 5 1 1 1\n", "look.txt names pictures but no side"},
        {"side 4\nmaterial meadow good 5 1 1 1\nbake meadow meadow 10\n",
         "look.txt line 3: the role `meadow` is named twice"},
        {"side 4\nmaterial rock good 5 1 1 1 relief\n", "look.txt line 2: after the colour only `relief M`, M metres"},
        {"side 4\nmaterial rock good 5 1 1 1 relief 0\n",
         "look.txt line 2: after the colour only `relief M`, M metres"},
        {"side 4\nmaterial rock good 5 1 1 1 shine 2\n", "look.txt line 2: after the colour only `relief M`, M metres"},
        {"side 4\nmaterial rock good 5 1 1\n", "look.txt line 2: material ROLE FILE METRES R G B [relief M]"},
        {"side 4\nmaterial rock good 0 1 1 1\n", "look.txt line 2: material ROLE FILE METRES R G B [relief M]"},
        {"side 4\nbake meadow meadow\n", "look.txt line 2: bake ROLE meadow METRES"},
        {"side 4\nbake meadow grass 10\n", "look.txt line 2: `grass` is not a bake: `bake ROLE meadow METRES`"},
        {"side 4\nmaterial sand good 5 1 1 1\n",
         "look.txt line 2: `sand` is not a role (ground, rock, heath, stone, crag, meadow, gravel, concrete, asphalt)"},
        {"colour bare.gold 1 1 1\n",
         "look.txt line 1: `bare.gold` is not a colour the shading mixes (world/terrain/ground_look, kGroundColours)"},
        {"colour hill.rock 1 1 1\ncolour hill.rock 1 1 1\n", "look.txt line 2: the colour `hill.rock` is named twice"},
        {"colour hill.rock 1 1\n", "look.txt line 1: colour NAME R G B"},
        {"sky 1\n", "look.txt line 1: `sky` is not a line a look has (side, material, bake, colour)"},
        {"side 4\nmaterial rock ../good 5 1 1 1\n", "look.txt line 2: `../good` is not a picture in the look's folder"},
        {"side 4\nmaterial rock /etc/good 5 1 1 1\n",
         "look.txt line 2: `/etc/good` is not a picture in the look's folder"},
        {"side 4\nmaterial rock big 5 1 1 1\n", root + "/big.png is not 4 square"},
        {"side 4\nmaterial ground good 5 1 1 1\nmaterial rock big 5 1 1 1\nmaterial heath absent 5 1 1 1\n",
         root + "/big.png is not 4 square"},
        {"side 8192\nbake meadow meadow 10\n",
         "look.txt's side 8192 makes pictures of 4608 MiB, more than the 2048 MiB a look may hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        folder.write("look.txt", c.text);
        GroundLook look;
        look.side = 99;
        std::string reason;
        EXPECT_FALSE(readGroundLook(root, look, &reason));
        EXPECT_EQ(reason, c.reason);
        EXPECT_TRUE(emptyLook(look));
    }
    GroundLook look;
    std::string reason;
    EXPECT_FALSE(readGroundLook(folder.path("nowhere"), look, &reason));
    EXPECT_EQ(reason, folder.path("nowhere") + "/look.txt cannot be read");
    EXPECT_TRUE(emptyLook(look));
}

TEST(GroundLookTest, ABakedMeadowTiles)
{
    test::TempFolder folder;
    folder.write("look.txt", "side 64\nbake meadow meadow 40\n");
    GroundLook look;
    std::string reason;
    ASSERT_TRUE(readGroundLook(folder.root().string(), look, &reason)) << reason;
    const uint8_t* colour = look.colourLayer(5);
    const auto step = [&](uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
        int sum = 0;
        for (int c = 0; c < 4; ++c)
            sum += std::abs(int(colour[(y0 * 64 + x0) * 4 + c]) - int(colour[(y1 * 64 + x1) * 4 + c]));
        return sum;
    };
    // Across the picture's edge the texels change no more than between any neighbours.
    int inside = 0, across = 0, down = 0;
    for (uint32_t i = 0; i < 64; ++i) {
        for (uint32_t x = 0; x + 1 < 64; ++x)
            inside = std::max(inside, step(x, i, x + 1, i));
        across = std::max(across, step(63, i, 0, i));
        down = std::max(down, step(i, 63, i, 0));
    }
    EXPECT_LE(across, inside);
    EXPECT_LE(down, inside);
    // The normals face up, bluer where there is less grass.
    const uint8_t* normal = look.normalLayer(5);
    for (uint32_t i = 0; i < 64 * 64; ++i)
        EXPECT_EQ(normal[i * 4 + 2], uint8_t((1 - 0.35f * colour[i * 4 + 3] / 255) * 255 + 0.5f)) << i;
}

TEST(GroundLookPicturesTest, RolesReadTheirTwoPicturesIntoTheirLayers)
{
    test::TempFolder folder;
    writePicture(folder.path("rock.png"), 4, 11);
    writePicture(folder.path("rock_n.png"), 4, 22);
    writePicture(folder.path("sand.png"), 4, 33);
    writePicture(folder.path("sand_n.png"), 4, 44);
    GroundLook look;
    look.folder = folder.root().string();
    look.side = 4;
    look.named[1] = true;
    look.files[1] = "rock";
    look.named[4] = true;
    look.files[4] = "sand";
    std::string reason;
    ASSERT_TRUE(loadGroundLookPictures(look, reason)) << reason;
    ASSERT_EQ(look.texels.size(), 18u * 64);
    EXPECT_EQ(look.colourLayer(1)[0], 11);
    EXPECT_EQ(look.normalLayer(1)[63], 22);
    EXPECT_EQ(look.colourLayer(4)[5], 33);
    EXPECT_EQ(look.normalLayer(4)[6], 44);
    EXPECT_EQ(look.colourLayer(0)[0], 0);
}

TEST(GroundLookPicturesTest, FirstErrorInRoleOrder)
{
    test::TempFolder folder;
    const std::string root = folder.root().string();
    writePicture(root + "/good.png", 4, 1);
    writePicture(root + "/good_n.png", 4, 1);
    writePicture(root + "/uneven.png", 4, 9);
    writePicture(root + "/uneven_n.png", 8, 9);
    struct Case {
        const char* name;
        const char* file;
        std::string reason;
        bool colourFilled;
    };
    const Case cases[] = {
        {"colour missing", "absent", "cannot open " + root + "/absent.png", false},
        {"normal of another size", "uneven", root + "/uneven_n.png is not 4 square", true},
    };
    for (const Case& c : cases) {
        GroundLook look;
        look.folder = root;
        look.side = 4;
        look.named[2] = true;
        look.files[2] = c.file;
        look.named[6] = true;
        look.files[6] = "absent";
        look.named[0] = true;
        look.files[0] = "good";
        std::string reason;
        EXPECT_FALSE(loadGroundLookPictures(look, reason)) << c.name;
        EXPECT_EQ(reason.substr(0, c.reason.size()), c.reason) << c.name;
        EXPECT_EQ(look.colourLayer(2)[0] == 9, c.colourFilled) << c.name;
    }
}

TEST(GroundLookPicturesTest, MeadowRoleIsBakedTiledAndAveraged)
{
    GroundLook look;
    look.side = 16;
    look.named[5] = true;
    look.baked[5] = true;
    look.metres[5] = 40;
    std::string reason;
    ASSERT_TRUE(loadGroundLookPictures(look, reason)) << reason;
    const float* average = look.tints[5].data();
    EXPECT_GT(average[1], 0.15f);
    EXPECT_LT(average[1], 0.5f);
    // Green-brown: more green than blue.
    EXPECT_GT(average[1], average[2]);
    const uint8_t* normals = look.normalLayer(5);
    for (size_t i = 0; i < 256; ++i) {
        EXPECT_EQ(normals[i * 4 + 3], 255);
        EXPECT_GT(normals[i * 4 + 2], 128); // facing up
    }
    // The same bake again gives the same bytes, whatever threads took which rows.
    std::vector<uint8_t> colour(16 * 16 * 4), normal(16 * 16 * 4);
    float again[3];
    bakeMeadow(16, 40, colour.data(), normal.data(), again);
    EXPECT_TRUE(std::equal(colour.begin(), colour.end(), look.colourLayer(5)));
    EXPECT_TRUE(std::equal(normal.begin(), normal.end(), look.normalLayer(5)));
}

TEST(MeadowTest, ColourTilesAndItsBumpUsesWholeLatticeCells)
{
    for (float metres : {10.0f, 26.0f, 120.0f}) {
        float a[3], b[3], bumpA = 0, bumpB = 0;
        meadowColour(0.0f, 0.3f, metres, a, bumpA);
        meadowColour(1.0f, 0.3f, metres, b, bumpB);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a[c], b[c], 1e-5f) << metres;
        EXPECT_NEAR(bumpA, bumpB, 1e-5f);
    }
    // Under 15 metres both bump noises are one lattice cell, under 27 the first is.
    float colour[3], bump = 0;
    meadowColour(0.4f, 0.7f, 12, colour, bump);
    const float expected = periodicValueNoise(0.4f, 0.7f, 27154, 1) * 0.6f + periodicValueNoise(0.4f, 0.7f, 27153, 1);
    EXPECT_FLOAT_EQ(bump, expected);
    meadowColour(0.4f, 0.7f, 26, colour, bump);
    EXPECT_FLOAT_EQ(bump,
                    periodicValueNoise(3 * 0.4f, 3 * 0.7f, 27154, 3) * 0.6f + periodicValueNoise(0.4f, 0.7f, 27153, 1));
}

TEST(MeadowTest, RowWorkersShareOneCounter)
{
    const uint32_t side = 8;
    std::vector<float> colours(side * side * 3, -1), heights(side * side, -1);
    std::vector<uint8_t> layer(side * side * 4, 7);
    std::atomic<uint32_t> next{0};
    const MeadowWork work{&next, side, 30, colours.data(), layer.data(), heights.data()};
    MeadowRowWorker(work).run();
    MeadowRowWorker(work).run();
    EXPECT_GE(next.load(), side);
    for (uint32_t i = 0; i < side * side; ++i) {
        EXPECT_GE(colours[i * 3], 0.0f);
        EXPECT_NE(heights[i], -1.0f);
        EXPECT_EQ(layer[i * 4], 7); // only the fourth byte is the workers'
    }
}

} // namespace
} // namespace qv
