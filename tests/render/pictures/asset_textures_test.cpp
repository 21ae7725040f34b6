#include "render/pictures/asset_textures.h"
#include "render/pictures/block_texture_cache.h"
#include "render/pictures/picture_fixtures.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qv {
namespace {

ImageFile storedImage(uint32_t w, uint32_t h, unsigned seed)
{
    ImageFile image;
    image.name = "image " + std::to_string(seed);
    image.width = w;
    image.height = h;
    image.bytes = test::pngBytes(test::noisePixels(w, h, seed), w, h);
    return image;
}

TEST(AssetTexturesTest, KindFollowsTheReferencesFlags)
{
    struct Case {
        TextureReference reference;
        TextureKind kind;
    };
    const Case cases[] = {
        {{0, true, false, false, true, -1}, TextureKind::ColourExact},
        {{0, false, true, false, true, -1}, TextureKind::DataExact},
        {{0, true, true, true, false, -1}, TextureKind::Colour},
        {{0, false, true, false, false, -1}, TextureKind::NormalMap},
        {{0, false, true, true, false, -1}, TextureKind::Data},
        {{0, false, false, false, false, -1}, TextureKind::Data},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textureKindOf(c.reference), c.kind);
}

TEST(AssetTexturesTest, EmptyAssetStillNotesItsLine)
{
    PackageTextures package{std::make_shared<AssetTextures>(), {}};
    prepareBlockTextures(package, "", nullptr);
    ASSERT_EQ(package.notes.size(), 1u);
    EXPECT_EQ(package.notes[0], "textures: 0 BC7, 0 BC5, 0 RGBA8 with their mips, 0.0 MB (0.0 MB as RGBA8); 0 from the "
                                "cache, 0 made; 0 roughness maps widened by their normal maps' variance");
}

// Colour (image 0), a roughness map widened by a normal map (image 1 paired with image 2),
// the normal map itself, one reference out of range, and one livery.
AssetTextures syntheticAsset()
{
    AssetTextures asset;
    asset.images = {storedImage(16, 16, 1), storedImage(8, 8, 2), storedImage(8, 8, 3), storedImage(6, 6, 4)};
    asset.images[2].bytes.clear();
    asset.images[2].pixels = test::bumpyNormals(8, 8);
    asset.references = {{0, true, false, false, false, -1},
                        {1, false, false, true, false, 2},
                        {2, false, true, false, false, -1},
                        {9, true, false, false, false, -1},
                        {3, false, false, false, true, -1}};
    LiveryPicture livery;
    livery.livery = "red";
    livery.image = storedImage(8, 4, 5);
    asset.liveries.push_back(std::move(livery));
    return asset;
}

TEST(AssetTexturesTest, FirstRunMakesAndWritesEverySecondTakesEveryFromTheCache)
{
    test::TempFolder folder;
    const std::string cache = (folder.root() / "models").string();

    AssetTextures first = syntheticAsset();
    const std::string made = makeAssetBlockTextures(first, cache, nullptr);
    EXPECT_EQ(made, "textures: 3 BC7, 1 BC5, 1 RGBA8 with their mips, 0.0 MB (0.0 MB as RGBA8); 0 from the cache, "
                    "5 made; 1 roughness maps widened by their normal maps' variance\n");
    ASSERT_EQ(first.blockTextures.size(), 5u);
    EXPECT_EQ(first.blockTextures[0].format, BlockFormat::Bc7);
    EXPECT_EQ(first.blockTextures[1].format, BlockFormat::Bc7);
    EXPECT_EQ(first.blockTextures[2].format, BlockFormat::Bc5);
    EXPECT_TRUE(first.blockTextures[3].mips.empty());
    EXPECT_EQ(first.blockTextures[4].format, BlockFormat::Rgba8);
    EXPECT_EQ(first.liveries[0].texture.format, BlockFormat::Bc7);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(cache)) {
        ++files;
        EXPECT_EQ(entry.path().extension(), ".bctex");
    }
    EXPECT_EQ(files, 5u);
    for (const BlockTexture* texture : {&first.blockTextures[0], &first.blockTextures[2], &first.liveries[0].texture}) {
        size_t size = 24;
        for (const auto& level : texture->mips)
            size += 4 + level.size();
        EXPECT_EQ(std::filesystem::file_size(cache + "/" + texture->name), size);
    }
    // Made textures need their pictures no more; only the sizes stay.
    for (const ImageFile& image : first.images) {
        EXPECT_TRUE(image.pixels.empty());
        EXPECT_TRUE(image.bytes.empty());
        EXPECT_NE(image.width, 0u);
    }
    EXPECT_TRUE(first.liveries[0].image.bytes.empty());

    AssetTextures second = syntheticAsset();
    const std::string cached = makeAssetBlockTextures(second, cache, nullptr);
    EXPECT_EQ(cached, "textures: 3 BC7, 1 BC5, 1 RGBA8 with their mips, 0.0 MB (0.0 MB as RGBA8); 5 from the cache, "
                      "0 made; 1 roughness maps widened by their normal maps' variance\n");
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(second.blockTextures[i].mips, first.blockTextures[i].mips) << i;
        EXPECT_EQ(second.blockTextures[i].fromCache, i != 3) << i;
    }
}

TEST(AssetTexturesTest, SharedImageIsReleasedAfterItsLastUse)
{
    AssetTextures asset;
    asset.images = {storedImage(8, 8, 1)};
    asset.references = {{0, true, false, false, false, -1}, {0, false, false, true, false, -1}};
    // The second reference could only be made while the picture was still there.
    const std::string line = makeAssetBlockTextures(asset, "", nullptr);
    EXPECT_EQ(line.substr(0, 21), "textures: 2 BC7, 0 BC");
    ASSERT_FALSE(asset.blockTextures[1].mips.empty());
    EXPECT_TRUE(asset.images[0].bytes.empty());
    EXPECT_NE(asset.blockTextures[0].mips, asset.blockTextures[1].mips);
}

TEST(AssetTexturesTest, FailuresKeepTheirPicturesAndNoteTheLastSentence)
{
    test::TempFolder folder;
    const std::string blocked = folder.write("blocked", "not a folder");
    AssetTextures asset;
    asset.images = {storedImage(8, 8, 1), ImageFile{}};
    asset.images[1].name = "broken";
    asset.images[1].width = 4;
    asset.images[1].height = 4;
    asset.images[1].bytes = {1, 2, 3};
    asset.references = {{0, true, false, false, false, -1}, {1, true, false, false, false, -1}};
    PackageTextures package{std::make_shared<AssetTextures>(asset), {"read"}};
    prepareBlockTextures(package, blocked, nullptr);
    ASSERT_EQ(package.notes.size(), 2u);
    const std::string& note = package.notes[1];
    // The write failure came first, the broken picture last: only the last shows.
    EXPECT_EQ(note.find('\n'), note.find("\n  broken: "));
    EXPECT_NE(note.back(), '\n');
    EXPECT_EQ(package.asset->images[1].bytes.size(), 3u);
    EXPECT_TRUE(package.asset->images[0].bytes.empty());

    AssetTextures writeOnly;
    writeOnly.images = {storedImage(8, 8, 2)};
    writeOnly.references = {{0, true, false, false, false, -1}};
    PackageTextures second{std::make_shared<AssetTextures>(writeOnly), {}};
    prepareBlockTextures(second, blocked, nullptr);
    EXPECT_NE(
        second.notes[0].find(" made; 0 roughness maps widened by their normal maps' variance\n  the texture cache "
                             "could not be written in " +
                             blocked),
        std::string::npos)
        << second.notes[0];
    EXPECT_NE(second.notes[0].back(), '\n');
}

} // namespace
} // namespace qv
