#include "formats/crc32.h"
#include "render/pictures/image_file.h"
#include "render/pictures/picture_fixtures.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

ImageFile undecoded(const std::vector<uint8_t>& bytes, uint32_t w, uint32_t h)
{
    ImageFile image;
    image.name = "bonnet";
    image.uri = "textures/bonnet.png";
    image.width = w;
    image.height = h;
    image.bytes = bytes;
    return image;
}

// A PNG whose first IHDR says one size and a second, later one another.
std::vector<uint8_t> twoHeaders(const std::vector<uint8_t>& png, uint32_t w, uint32_t h)
{
    std::vector<uint8_t> out(png.begin(), png.begin() + 33);
    out[16] = uint8_t(w >> 24), out[17] = uint8_t(w >> 16), out[18] = uint8_t(w >> 8), out[19] = uint8_t(w);
    out[20] = uint8_t(h >> 24), out[21] = uint8_t(h >> 16), out[22] = uint8_t(h >> 8), out[23] = uint8_t(h);
    const uint32_t crc = ~crc32(out.data() + 12, 17, 0xFFFFFFFFu);
    for (int i = 0; i < 4; ++i)
        out[29 + i] = uint8_t(crc >> (24 - 8 * i));
    out.insert(out.end(), png.begin() + 8, png.end());
    return out;
}

TEST(ImageFileTest, DecodesOnceAndKeepsItsBytes)
{
    const auto rgba = test::noisePixels(5, 3, 1);
    ImageFile image = undecoded(test::pngBytes(rgba, 5, 3), 5, 3);
    std::string error;
    ASSERT_TRUE(image.decode(&error)) << error;
    EXPECT_EQ(image.pixels, rgba);
    EXPECT_FALSE(image.bytes.empty());
    // Already decoded: the bytes are not looked at again.
    image.bytes = {1, 2, 3};
    EXPECT_TRUE(image.decode(&error));
    EXPECT_EQ(image.pixels, rgba);
}

TEST(ImageFileTest, FailuresLeaveTheRecordUndecoded)
{
    const auto png = test::pngBytes(test::noisePixels(5, 3, 1), 5, 3);
    struct Case {
        const char* name;
        ImageFile image;
        std::string error;
    };
    ImageFile nameOnly = undecoded({}, 5, 3);
    nameOnly.uri.clear();
    const Case cases[] = {
        {"no bytes", undecoded({}, 5, 3), "textures/bonnet.png: no bytes to decode"},
        {"labelled by name", nameOnly, "bonnet: no bytes to decode"},
        {"header size differs", undecoded(png, 4, 3), "textures/bonnet.png: decoded at a size its header did not give"},
        {"two headers", undecoded(twoHeaders(png, 9, 9), 9, 9),
         "textures/bonnet.png: decoded at a size its header did not give"},
    };
    for (Case c : cases) {
        std::string error;
        EXPECT_FALSE(c.image.decode(&error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_TRUE(c.image.pixels.empty()) << c.name;
    }
    ImageFile broken = undecoded({1, 2, 3}, 5, 3);
    std::string error;
    EXPECT_FALSE(broken.decode(&error));
    EXPECT_EQ(error.rfind("textures/bonnet.png: ", 0), 0u) << error;
    EXPECT_FALSE(broken.decode(nullptr));
}

TEST(ImageFileTest, DecodedViewLeavesTheImageAlone)
{
    const auto rgba = test::noisePixels(4, 4, 2);
    const ImageFile image = undecoded(test::pngBytes(rgba, 4, 4), 4, 4);
    ImageFile scratch;
    std::string error;
    const ImageFile* view = decodedImage(image, scratch, &error);
    ASSERT_EQ(view, &scratch);
    EXPECT_EQ(scratch.pixels, rgba);
    EXPECT_EQ(scratch.width, 4u);
    EXPECT_TRUE(image.pixels.empty());

    ImageFile decoded = image;
    decoded.pixels = rgba;
    ImageFile untouched;
    EXPECT_EQ(decodedImage(decoded, untouched, &error), &decoded);
    EXPECT_TRUE(untouched.pixels.empty());

    const ImageFile wrong = undecoded(image.bytes, 4, 5);
    EXPECT_EQ(decodedImage(wrong, scratch, &error), nullptr);
    EXPECT_EQ(error, "textures/bonnet.png: decoded at a size its header did not give");
}

} // namespace
} // namespace qv
