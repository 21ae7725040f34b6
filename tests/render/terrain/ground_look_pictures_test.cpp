#include "render/image/picture_file.h"
#include "render/terrain/ground_look_pictures.h"
#include "render/terrain/meadow.h"
#include "render/terrain/periodic_noise.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <numeric>

namespace qv {
namespace {

void writePicture(const std::string& path, uint32_t side, uint8_t value)
{
    const std::vector<uint8_t> px(size_t(side) * side * 4, value);
    ASSERT_TRUE(writePng(path, px.data(), side, side, 4, true));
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
    look.roles[1].file = "rock";
    look.roles[4].file = "sand";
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
        look.roles[2].file = c.file;
        look.roles[6].file = "absent";
        look.roles[0].file = "good";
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
    look.roles[5].baked = true;
    look.roles[5].metres = 40;
    std::string reason;
    ASSERT_TRUE(loadGroundLookPictures(look, reason)) << reason;
    const float* average = look.roles[5].averageColour.data();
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
