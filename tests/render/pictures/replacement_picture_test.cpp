#include "fixture_files.h"
#include "render/pictures/picture_fixtures.h"
#include "render/pictures/replacement_picture.h"
#include "render/pictures/stored_zip.h"
#include "temp_folder.h"
#include "world/stage/pack_folder.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

std::vector<uint8_t> bmpBytes(uint32_t w, uint32_t h, uint16_t bits, const std::vector<uint32_t>& argb)
{
    const uint32_t row = (w * bits / 8 + 3) & ~3u;
    std::vector<uint8_t> out(54, 0);
    out[0] = 'B', out[1] = 'M';
    const auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = uint8_t(v >> (8 * i));
    };
    put32(2, 54 + row * h);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, uint32_t(-int32_t(h))); // rows stored top first
    out[26] = 1;
    out[28] = uint8_t(bits);
    for (uint32_t y = 0; y < h; ++y) {
        std::vector<uint8_t> line;
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t p = argb[y * w + x];
            line.insert(line.end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16)});
            if (bits == 32)
                line.push_back(uint8_t(p >> 24));
        }
        line.resize(row, 0);
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

TEST(ReplacementPictureTest, FolderPackReadsPngsOfAnyCaseAndBmps)
{
    test::TempFolder folder;
    const std::string root = folder.root().string();
    const std::vector<uint8_t> rgba = {10, 20, 30, 40, 50, 60, 70, 80};
    test::writeBytes(root + "/A.PNG", test::pngBytes(rgba, 2, 1));
    const std::vector<uint32_t> argb = {0x80112233, 0x01445566};
    test::writeBytes(root + "/deep.bmp", bmpBytes(2, 1, 32, argb));
    test::writeBytes(root + "/flat.bmp", bmpBytes(2, 1, 24, argb));
    folder.write("manifest.txt", "");
    PackFolder pack;
    ASSERT_TRUE(pack.open(root, "manifest.txt"));

    struct Case {
        const char* name;
        std::vector<uint32_t> pixels;
    };
    const Case cases[] = {{"A.PNG", {0x280A141E, 0x50323C46}},
                          {"deep.bmp", {0x80112233, 0x01445566}},
                          {"flat.bmp", {0xFF112233, 0xFF445566}}};
    for (const Case& c : cases) {
        const ReplacementStore::Decoded decoded = readReplacementPicture(pack, root, c.name);
        ASSERT_TRUE(decoded.image) << c.name << ": " << decoded.error;
        EXPECT_TRUE(decoded.error.empty());
        EXPECT_EQ(decoded.image->width, 2u);
        EXPECT_EQ(decoded.image->height, 1u);
        EXPECT_EQ(decoded.image->pixels, c.pixels) << c.name;
    }
}

TEST(ReplacementPictureTest, FailuresNameThePicture)
{
    test::TempFolder folder;
    const std::string root = folder.root().string();
    folder.write("manifest.txt", "");
    folder.write("bad.bmp", "BM not really");
    folder.write("bad.png", "not a png");
    folder.write("png", "three letters and no extension");
    PackFolder plain;
    ASSERT_TRUE(plain.open(root, "manifest.txt"));

    const std::string archivePath = folder.path("pack.zip");
    test::writeBytes(archivePath, test::storedZip({{"manifest.txt", {}}, {"x.bmp", {1, 2}}}));
    PackFolder archive;
    ASSERT_TRUE(archive.open(archivePath, "manifest.txt"));
    ASSERT_TRUE(archive.reason().empty()) << archive.reason();

    struct Case {
        PackFolder* pack;
        const char* name;
        std::string error;
    };
    const Case cases[] = {
        {&plain, "missing.png", "cannot open " + root + "/missing.png"},
        {&plain, "bad.bmp", "bad.bmp: not a BMP this reader takes"},
        {&plain, "png", "png: not a BMP this reader takes"},
        {&archive, "x.bmp", "x.bmp: an archive's images are PNGs"},
    };
    for (const Case& c : cases) {
        const ReplacementStore::Decoded decoded = readReplacementPicture(*c.pack, c.pack->path(), c.name);
        EXPECT_FALSE(decoded.image) << c.name;
        EXPECT_EQ(decoded.error, c.error) << c.name;
    }
    const ReplacementStore::Decoded bad = readReplacementPicture(plain, root, "bad.png");
    EXPECT_FALSE(bad.image);
    EXPECT_EQ(bad.error.rfind("bad.png: ", 0), 0u) << bad.error;
}

} // namespace
} // namespace qv
