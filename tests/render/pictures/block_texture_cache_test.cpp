#include "fixture_files.h"
#include "formats/zip_reader_cache.h"
#include "render/pictures/block_decoder.h"
#include "render/pictures/block_texture_cache.h"
#include "render/pictures/picture_fixtures.h"
#include "render/pictures/stored_zip.h"
#include "render/pictures/texture_cache_file.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qv {
namespace {

ImageFile pixelImage(uint32_t w, uint32_t h, unsigned seed)
{
    ImageFile image;
    image.name = "picture " + std::to_string(seed);
    image.width = w;
    image.height = h;
    image.pixels = test::noisePixels(w, h, seed);
    return image;
}

std::vector<size_t> levelSizes(const BlockTexture& texture)
{
    std::vector<size_t> sizes;
    for (const auto& level : texture.mips)
        sizes.push_back(level.size());
    return sizes;
}

std::vector<uint8_t> fileOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(BlockTextureCacheTest, KindAndSizeChooseFormatFlagAndLevels)
{
    struct Case {
        const char* name;
        uint32_t w, h;
        TextureKind kind;
        BlockFormat format;
        bool srgb;
        std::vector<size_t> levels;
    };
    const Case cases[] = {
        {"ragged colour stays RGBA8", 6, 6, TextureKind::Colour, BlockFormat::Rgba8, true, {144, 36, 4}},
        {"colour", 8, 4, TextureKind::Colour, BlockFormat::Bc7, true, {32, 16, 16, 16}},
        {"data", 8, 8, TextureKind::Data, BlockFormat::Bc7, false, {64, 16, 16, 16}},
        {"normal map", 8, 8, TextureKind::NormalMap, BlockFormat::Bc5, false, {64, 16, 16, 16}},
        {"exact data", 4, 4, TextureKind::DataExact, BlockFormat::Rgba8, false, {64, 16, 4}},
        {"exact colour", 4, 8, TextureKind::ColourExact, BlockFormat::Rgba8, true, {128, 32, 8, 4}},
    };
    for (const Case& c : cases) {
        BlockTexture texture;
        std::string reason;
        ASSERT_TRUE(makeBlockTexture(pixelImage(c.w, c.h, 1), c.kind, "", nullptr, texture, &reason, nullptr))
            << c.name;
        EXPECT_EQ(texture.format, c.format) << c.name;
        EXPECT_EQ(texture.srgb, c.srgb) << c.name;
        EXPECT_EQ(levelSizes(texture), c.levels) << c.name;
        EXPECT_FALSE(texture.fromCache) << c.name;
        EXPECT_TRUE(texture.name.empty()) << c.name;
        EXPECT_TRUE(reason.empty()) << c.name;
    }
}

TEST(BlockTextureCacheTest, LevelsAreTheEncodedMipChain)
{
    const ImageFile image = pixelImage(16, 16, 4);
    BlockTexture texture;
    ASSERT_TRUE(makeBlockTexture(image, TextureKind::Data, "", nullptr, texture, nullptr, nullptr));
    ASSERT_EQ(texture.mips.size(), 5u);
    const auto decoded = test::decodeBlocks(texture.mips[0], 16, 16, false);
    // Noise survives as noise, but each block keeps close to its mean.
    double error = 0;
    for (size_t i = 0; i < decoded.size(); ++i)
        error += std::abs(int(decoded[i]) - int(image.pixels[i]));
    EXPECT_LT(error / double(decoded.size()), 60.0);
}

TEST(BlockTextureCacheTest, RefusesImagesWithoutSizeOrContent)
{
    ImageFile noSize = pixelImage(4, 4, 1);
    noSize.width = 0;
    ImageFile noContent = pixelImage(4, 4, 1);
    noContent.pixels.resize(10);
    for (const ImageFile* image : {&noSize, &noContent}) {
        BlockTexture texture;
        std::string reason = "untouched";
        EXPECT_FALSE(makeBlockTexture(*image, TextureKind::Colour, "", nullptr, texture, &reason, nullptr));
        EXPECT_EQ(reason, "untouched");
    }
}

TEST(BlockTextureCacheTest, UndecodableBytesGiveTheDecodersMessage)
{
    ImageFile image;
    image.name = "wheel";
    image.width = 4;
    image.height = 4;
    image.bytes = {1, 2, 3};
    BlockTexture texture;
    std::string reason;
    EXPECT_FALSE(makeBlockTexture(image, TextureKind::Colour, "", nullptr, texture, &reason, nullptr));
    EXPECT_EQ(reason.rfind("wheel: ", 0), 0u) << reason;

    image.bytes = test::pngBytes(test::noisePixels(8, 4, 2), 8, 4);
    EXPECT_FALSE(makeBlockTexture(image, TextureKind::Colour, "", nullptr, texture, &reason, nullptr));
    EXPECT_EQ(reason, "wheel: decoded at a size its header did not give");
}

TEST(BlockTextureCacheTest, KeysFollowContentKindAndPairedNormalMap)
{
    test::TempFolder folder;
    const ImageFile plain = pixelImage(8, 8, 3);
    ImageFile stored = plain;
    stored.bytes = test::pngBytes(plain.pixels, 8, 8);
    ImageFile storedAgain = stored;
    storedAgain.bytes.push_back(0); // the same picture in another file
    const ImageFile normal = pixelImage(8, 8, 9);

    const uint64_t colour = blockTextureKey(plain, BlockFormat::Bc7, TextureKind::Colour, nullptr);
    EXPECT_NE(colour, blockTextureKey(plain, BlockFormat::Bc7, TextureKind::Data, nullptr));
    EXPECT_NE(colour, blockTextureKey(stored, BlockFormat::Bc7, TextureKind::Colour, nullptr));
    EXPECT_NE(blockTextureKey(stored, BlockFormat::Bc7, TextureKind::Colour, nullptr),
              blockTextureKey(storedAgain, BlockFormat::Bc7, TextureKind::Colour, nullptr));
    EXPECT_NE(blockTextureKey(plain, BlockFormat::Bc7, TextureKind::Data, nullptr),
              blockTextureKey(plain, BlockFormat::Bc7, TextureKind::Data, &normal));

    // Through the cache: a colour texture takes no normal map, a data texture does.
    BlockTexture a, b, c, d;
    ASSERT_TRUE(makeBlockTexture(plain, TextureKind::Colour, folder.root().string(), nullptr, a, nullptr, nullptr));
    ASSERT_TRUE(makeBlockTexture(plain, TextureKind::Colour, folder.root().string(), nullptr, b, nullptr, &normal));
    EXPECT_EQ(a.name, b.name);
    ASSERT_TRUE(makeBlockTexture(plain, TextureKind::Data, folder.root().string(), nullptr, c, nullptr, nullptr));
    ASSERT_TRUE(makeBlockTexture(plain, TextureKind::Data, folder.root().string(), nullptr, d, nullptr, &normal));
    EXPECT_NE(a.name, c.name);
    EXPECT_NE(c.name, d.name);
    EXPECT_TRUE(folder.exists(a.name) && folder.exists(c.name) && folder.exists(d.name));
}

TEST(BlockTextureCacheTest, SecondMakeComesFromTheFileTheFirstWrote)
{
    test::TempFolder folder;
    const std::string cache = (folder.root() / "models").string();
    const ImageFile image = pixelImage(16, 8, 5);
    BlockTexture first;
    ASSERT_TRUE(makeBlockTexture(image, TextureKind::Colour, cache, nullptr, first, nullptr, nullptr));
    EXPECT_FALSE(first.fromCache);
    ASSERT_EQ(first.name.size(), 22u);
    const std::vector<uint8_t> file = fileOf(cache + "/" + first.name);
    size_t expected = 24;
    for (const auto& level : first.mips)
        expected += 4 + level.size();
    EXPECT_EQ(file.size(), expected);
    EXPECT_FALSE(std::filesystem::exists(cache + "/" + first.name + ".part"));

    BlockTexture second;
    ASSERT_TRUE(makeBlockTexture(image, TextureKind::Colour, cache, nullptr, second, nullptr, nullptr));
    EXPECT_TRUE(second.fromCache);
    EXPECT_EQ(second.name, first.name);
    EXPECT_EQ(second.mips, first.mips);
    EXPECT_EQ(second.format, first.format);
    EXPECT_TRUE(second.srgb);
}

TEST(BlockTextureCacheTest, DamagedOrMismatchedFilesAreBuiltAgain)
{
    test::TempFolder folder;
    const std::string cache = folder.root().string();
    const ImageFile image = pixelImage(8, 8, 6);
    BlockTexture made;
    ASSERT_TRUE(makeBlockTexture(image, TextureKind::Data, cache, nullptr, made, nullptr, nullptr));
    const std::string path = cache + "/" + made.name;
    const std::vector<uint8_t> good = fileOf(path);

    struct Damage {
        const char* name;
        std::vector<uint8_t> (*apply)(std::vector<uint8_t>);
    };
    const Damage damages[] = {
        {"cut short",
         [](std::vector<uint8_t> f) {
             f.resize(f.size() - 5);
             return f;
         }},
        {"header only",
         [](std::vector<uint8_t> f) {
             f.resize(24);
             return f;
         }},
        {"another version",
         [](std::vector<uint8_t> f) {
             f[4] = 3;
             return f;
         }},
        {"another magic",
         [](std::vector<uint8_t> f) {
             f[0] = 'X';
             return f;
         }},
        {"another format",
         [](std::vector<uint8_t> f) {
             f[8] = 2;
             return f;
         }},
        {"another width",
         [](std::vector<uint8_t> f) {
             f[12] = 4;
             return f;
         }},
        {"a level miscounted",
         [](std::vector<uint8_t> f) {
             f[24] = uint8_t(f[24] + 1);
             return f;
         }},
        {"huge levels promised",
         [](std::vector<uint8_t> f) {
             f[12] = 0xFF, f[13] = 0xFF, f[14] = 0xFF;
             return f;
         }},
    };
    for (const Damage& damage : damages) {
        test::writeBytes(path, damage.apply(good));
        BlockTexture again;
        ASSERT_TRUE(makeBlockTexture(image, TextureKind::Data, cache, nullptr, again, nullptr, nullptr)) << damage.name;
        EXPECT_FALSE(again.fromCache) << damage.name;
        EXPECT_EQ(again.mips, made.mips) << damage.name;
        EXPECT_EQ(fileOf(path), good) << damage.name;
    }
}

TEST(BlockTextureCacheTest, UnwritableCacheStillGivesTheTexture)
{
    test::TempFolder folder;
    const std::string blocked = folder.write("blocked", "a file where the folder should be");
    BlockTexture texture;
    std::string reason;
    ASSERT_TRUE(
        makeBlockTexture(pixelImage(4, 4, 2), TextureKind::Colour, blocked, nullptr, texture, &reason, nullptr));
    EXPECT_FALSE(texture.fromCache);
    EXPECT_EQ(texture.mips.size(), 3u);
    EXPECT_EQ(reason, "the texture cache could not be written in " + blocked);
}

TEST(BlockTextureCacheTest, MapsArchiveServesItsMembersFromTheReaderOpenedFirst)
{
    test::TempFolder folder;
    const std::string cache = folder.root().string();
    const ImageFile image = pixelImage(8, 8, 7);
    BlockTexture made;
    ASSERT_TRUE(makeBlockTexture(image, TextureKind::Data, cache, nullptr, made, nullptr, nullptr));
    const std::vector<uint8_t> file = fileOf(cache + "/" + made.name);
    std::filesystem::remove(cache + "/" + made.name);
    const std::string archivePath = cache + "/" + made.name.substr(0, 1) + ".maps";
    test::writeBytes(archivePath, test::storedZip({{made.name, file}}));

    ZipReaderCache archives;
    BlockTexture fromArchive;
    ASSERT_TRUE(makeBlockTexture(image, TextureKind::Data, cache, &archives, fromArchive, nullptr, nullptr));
    EXPECT_TRUE(fromArchive.fromCache);
    EXPECT_EQ(fromArchive.mips, made.mips);
    EXPECT_EQ(fromArchive.name, made.name);
    // Nothing was written beside the archive.
    EXPECT_FALSE(folder.exists(made.name));

    // The archive gone from the disk, the reader opened first still serves it; readers
    // opened afresh find nothing and make the texture anew.
    std::filesystem::remove(archivePath);
    BlockTexture again;
    ASSERT_TRUE(makeBlockTexture(image, TextureKind::Data, cache, &archives, again, nullptr, nullptr));
    EXPECT_TRUE(again.fromCache);
    EXPECT_EQ(again.mips, made.mips);
    EXPECT_FALSE(folder.exists(made.name));
    ZipReaderCache fresh;
    BlockTexture remade;
    ASSERT_TRUE(makeBlockTexture(image, TextureKind::Data, cache, &fresh, remade, nullptr, nullptr));
    EXPECT_FALSE(remade.fromCache);
    EXPECT_EQ(remade.mips, made.mips);
    EXPECT_TRUE(folder.exists(made.name));
}

TEST(BlockTextureCacheTest, FlatNormalMapLeavesRoughnessAndBumpyOneWidensIt)
{
    const uint32_t side = 16;
    ImageFile roughness = pixelImage(side, side, 8);
    for (size_t i = 0; i < size_t(side) * side; ++i)
        roughness.pixels[i * 4 + 1] = 100;
    ImageFile flatNormal;
    flatNormal.width = side;
    flatNormal.height = side;
    flatNormal.pixels.assign(size_t(side) * side * 4, 0);
    for (size_t i = 0; i < size_t(side) * side; ++i)
        flatNormal.pixels[i * 4] = 128, flatNormal.pixels[i * 4 + 1] = 128, flatNormal.pixels[i * 4 + 2] = 255;
    ImageFile bumpy = flatNormal;
    bumpy.pixels = test::bumpyNormals(side, side);

    const NormalPyramid flatLengths = normalLengthPyramid(flatNormal.pixels.data(), side, side);
    ASSERT_EQ(flatLengths.lengths.size(), 5u);
    for (const auto& level : flatLengths.lengths)
        for (float l : level)
            EXPECT_NEAR(l, 1.0f, 1e-4f);
    const NormalPyramid bumpyLengths = normalLengthPyramid(bumpy.pixels.data(), side, side);
    EXPECT_EQ(bumpyLengths.widths, (std::vector<uint32_t>{16, 8, 4, 2, 1}));
    EXPECT_LT(bumpyLengths.lengths[4][0], 0.9f);

    std::vector<uint8_t> level(size_t(4) * 4 * 4, 100);
    widenRoughness(level, 4, 4, flatLengths);
    EXPECT_EQ(level, std::vector<uint8_t>(64, 100));
    widenRoughness(level, 4, 4, bumpyLengths);
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_GT(level[i * 4 + 1], 100) << i;
        EXPECT_EQ(level[i * 4], 100);
    }

    BlockTexture plain, widened;
    ASSERT_TRUE(makeBlockTexture(roughness, TextureKind::Data, "", nullptr, plain, nullptr, &flatNormal));
    ASSERT_TRUE(makeBlockTexture(roughness, TextureKind::Data, "", nullptr, widened, nullptr, &bumpy));
    const auto plainSmall = test::decodeBlocks(plain.mips[2], 4, 4, false);
    const auto widenedSmall = test::decodeBlocks(widened.mips[2], 4, 4, false);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_GT(widenedSmall[i * 4 + 1], plainSmall[i * 4 + 1] + 20) << i;
}

TEST(BlockTextureCacheTest, UndecodableNormalMapIsNotCached)
{
    test::TempFolder folder;
    ImageFile broken;
    broken.name = "bumps";
    broken.width = 8;
    broken.height = 8;
    broken.bytes = {9, 9, 9};
    BlockTexture texture;
    std::string reason;
    ASSERT_TRUE(makeBlockTexture(pixelImage(8, 8, 1), TextureKind::Data, folder.root().string(), nullptr, texture,
                                 &reason, &broken));
    EXPECT_EQ(reason.rfind("bumps: ", 0), 0u) << reason;
    EXPECT_FALSE(folder.exists(texture.name));
}

TEST(TextureCacheFileTest, ReaderRefusesBadCountsAndNeverReadsPastTheEnd)
{
    BlockTexture texture;
    texture.format = BlockFormat::Rgba8;
    texture.width = 2;
    texture.height = 2;
    texture.mips = {std::vector<uint8_t>(16, 1), std::vector<uint8_t>(4, 2)};
    test::TempFolder folder;
    ASSERT_TRUE(writeTextureCacheFile(folder.path("t.bctex"), texture));
    const std::vector<uint8_t> good = fileOf(folder.path("t.bctex"));
    ASSERT_EQ(good.size(), 24u + 4 + 16 + 4 + 4);

    size_t position = 0;
    BlockTexture out;
    ASSERT_TRUE(readTextureCacheBytes(good, position, out));
    EXPECT_EQ(position, good.size());
    EXPECT_EQ(out.mips, texture.mips);
    EXPECT_TRUE(out.fromCache);

    for (size_t cut = 0; cut < good.size(); ++cut) {
        const std::vector<uint8_t> part(good.begin(), good.begin() + long(cut));
        position = 0;
        EXPECT_FALSE(readTextureCacheBytes(part, position, out)) << cut;
        EXPECT_LE(position, cut);
    }
    struct Patch {
        const char* name;
        size_t at;
        uint8_t value;
    };
    const Patch patches[] = {{"no levels", 20, 0},
                             {"seventeen levels", 20, 17},
                             {"second level one byte long", 44, 5},
                             {"second level one byte short", 44, 3},
                             {"format 3", 8, 3},
                             {"no height", 16, 0}};
    for (const Patch& p : patches) {
        std::vector<uint8_t> bad = good;
        bad[p.at] = p.value;
        position = 0;
        EXPECT_FALSE(readTextureCacheBytes(bad, position, out)) << p.name;
        test::writeBytes(folder.path("bad.bctex"), bad);
        EXPECT_FALSE(readTextureCacheFile(folder.path("bad.bctex"), out)) << p.name;
    }
    EXPECT_FALSE(readTextureCacheFile(folder.path("missing.bctex"), out));
}

TEST(TextureCacheFileTest, HashMixesWordsThenBytes)
{
    const uint8_t bytes[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    uint64_t h = 42;
    h ^= 0x0807060504030201ULL;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 32;
    h ^= 9;
    h *= 0x100000001b3ULL;
    EXPECT_EQ(hashBytes64(bytes, 9, 42), h);
    EXPECT_EQ(hashBytes64(bytes, 0, 42), 42u);
}

} // namespace
} // namespace qv
