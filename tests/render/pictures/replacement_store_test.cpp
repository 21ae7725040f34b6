#include "fixture_files.h"
#include "render/pictures/replacement_picture.h"
#include "render/pictures/replacement_store.h"
#include "temp_folder.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace qv {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> bytesOf(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

ReplacementImage patterned(uint32_t width, uint32_t height)
{
    ReplacementImage image;
    image.width = width;
    image.height = height;
    for (uint32_t i = 0; i < width * height; ++i)
        image.pixels.push_back(0xFF000000u | (i * 0x010305u & 0xFFFFFF));
    return image;
}

// Asks until the decode has run; the decode's future is waited on, never the clock.
ReplacementStore::Fetch fetched(ReplacementStore& store, const ReplacementKey& key, const ReplacementImage** image)
{
    ReplacementStore::Fetch fetch = store.textureAsync(key.key, key.palette, key.depth, image);
    if (fetch == ReplacementStore::Fetch::Decoding) {
        store.textures.at(key).decode.wait();
        fetch = store.textureAsync(key.key, key.palette, key.depth, image);
    }
    return fetch;
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ReplacementStoreTest, ManifestLines)
{
    ReplacementStore store;
    store.readManifest("# comment\n"
                       "tex 0xAB 0x1 4 first.png\n"
                       "tex ab 01 4 second.png extra words # later line wins\n"
                       "tex 1 2 8\n"
                       "texx 1 2 8 no.png\n"
                       "\ttex\v1\f2 260 wrapped.png\r\n"
                       "video 0x10 v.png\n"
                       "video 11\n"
                       "other 1 2 3 4\n");
    ASSERT_EQ(store.textures.size(), 2u);
    EXPECT_EQ(store.textures.at(ReplacementKey{0xab, 1, 4}).file, "second.png");
    EXPECT_EQ(store.textures.at(ReplacementKey{1, 2, 4}).file, "wrapped.png"); // the depth is kept in 8 bits
    EXPECT_TRUE(store.contains(0xab, 1, 4));
    EXPECT_FALSE(store.contains(0xab, 1, 8));
    ASSERT_EQ(store.videos.size(), 1u);
    EXPECT_EQ(store.videos.at(0x10).file, "v.png");
}

TEST(ReplacementStoreTest, DumpReadsBackTheSame)
{
    test::TempFolder folder("replacement_dump");
    const std::string path = folder / "store";
    ReplacementStore store;
    std::string error;
    ASSERT_TRUE(openReplacementPack(store, path, true, &error)) << error;
    EXPECT_EQ(fileText(path + "/manifest.txt"), "# QUAV replacement store (src/render/pictures/replacement_store)\n");

    ReplacementImage image = patterned(5, 3);
    image.pixels[2] = 0x40112233u; // alpha survives a PNG
    ASSERT_TRUE(store.dumpTexture(0x1234, 0xbeef, 8, image, &error, true)) << error;
    EXPECT_FALSE(store.dumpTexture(0x1234, 0xbeef, 8, image, &error, true));
    const ReplacementImage opaque = patterned(2, 2);
    ASSERT_TRUE(store.dumpTexture(0x99, 0, 15, opaque, &error, false)) << error;
    EXPECT_EQ(fileText(path + "/manifest.txt"),
              "# QUAV replacement store (src/render/pictures/replacement_store)\n"
              "tex 0000000000001234 000000000000beef 8 tex_0000000000001234_000000000000beef_8.png\n"
              "tex 0000000000000099 0000000000000000 15 tex_0000000000000099_0000000000000000_15.bmp\n");

    // Opened again from its folder, the store hands back the pictures it was given.
    ReplacementStore reopened;
    ASSERT_TRUE(openReplacementPack(reopened, path, false, &error)) << error;
    ASSERT_EQ(reopened.textures.size(), 2u);
    const ReplacementImage* got = nullptr;
    ASSERT_EQ(fetched(reopened, ReplacementKey{0x1234, 0xbeef, 8}, &got), ReplacementStore::Fetch::Given);
    EXPECT_EQ(got->width, 5u);
    EXPECT_EQ(got->pixels, image.pixels);
    ASSERT_EQ(fetched(reopened, ReplacementKey{0x99, 0, 15}, &got), ReplacementStore::Fetch::Given);
    EXPECT_EQ(got->width, 2u);
    EXPECT_EQ(reopened.decodesStarted, 2u);
    EXPECT_EQ(reopened.imagesHanded, 2u);

    // A dropped image is decoded anew when it is asked for again.
    reopened.dropImage(ReplacementKey{0x99, 0, 15});
    EXPECT_EQ(fetched(reopened, ReplacementKey{0x99, 0, 15}, &got), ReplacementStore::Fetch::Given);
    EXPECT_EQ(reopened.decodesStarted, 3u);
    EXPECT_EQ(reopened.textureAsync(7, 7, 4, &got), ReplacementStore::Fetch::None);
    EXPECT_EQ(got, nullptr);

    fs::permissions(path, fs::perms::owner_write, fs::perm_options::remove);
    if (::access(path.c_str(), W_OK) != 0) { // root writes anywhere
        EXPECT_FALSE(store.dumpTexture(5, 5, 4, opaque, &error, true));
        EXPECT_EQ(error, "cannot write tex_0000000000000005_0000000000000005_4.png");
    }
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
}

TEST(ReplacementStoreTest, MovieFrameWrittenOncePerHash)
{
    test::TempFolder folder("replacement_video");
    const std::string path = folder / "store";
    ReplacementStore store;
    std::string error;
    ASSERT_TRUE(openReplacementPack(store, path, true, &error)) << error;
    ReplacementImage picture = patterned(4, 3);
    picture.pixels[0] = 0x00A0B0C0u; // the picture's alpha is not kept
    ASSERT_TRUE(store.writeMovieFrame(0xfeed, picture, &error)) << error;
    error.clear();
    EXPECT_FALSE(store.writeMovieFrame(0xfeed, picture, &error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(fileText(path + "/manifest.txt"), "# QUAV replacement store (src/render/pictures/replacement_store)\n"
                                                "video 000000000000feed video_000000000000feed.bmp\n");

    ReplacementStore reopened;
    ASSERT_TRUE(openReplacementPack(reopened, path, false, &error)) << error;
    EXPECT_EQ(reopened.videos.count(0xfeed), 1u);
    EXPECT_TRUE(reopened.textures.empty());
    ReplacementStore::Decoded decoded = readReplacementPicture(reopened.pack, path, "video_000000000000feed.bmp");
    ASSERT_TRUE(decoded.image) << decoded.error;
    ASSERT_EQ(decoded.image->pixels.size(), picture.pixels.size());
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        EXPECT_EQ(decoded.image->pixels[i] & 0xFFFFFF, picture.pixels[i] & 0xFFFFFF) << i;

    // A store whose folder has gone writes nothing and names the picture.
    store.path = folder / "gone";
    EXPECT_FALSE(store.writeMovieFrame(0x1, picture, &error));
    EXPECT_EQ(error, "cannot write video_0000000000000001.bmp");
    EXPECT_EQ(store.videos.count(0x1), 0u);
}

TEST(ReplacementStoreTest, ArchivePackDecodesOnTheWorker)
{
    test::TempFolder folder("replacement_zip");
    const ReplacementImage image = patterned(4, 4);
    std::vector<uint8_t> rgba;
    for (uint32_t p : image.pixels)
        rgba.insert(rgba.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
    ASSERT_TRUE(test::writePngFile(folder / "a.png", rgba.data(), 4, 4, 4));
    const std::string manifest = "tex 1 2 4 pics/A.PNG\ntex 3 4 8 broken.png\ntex 5 6 8 missing.png\ntex 7 8 4 x.bmp\n";
    test::writeBytes(folder / "pack.zip", test::buildZip({{"manifest.txt", bytesOf(manifest), true},
                                                          {"pics/A.PNG", test::fileBytes(folder / "a.png")},
                                                          {"broken.png", bytesOf("not a png at all")}})
                                              .bytes);
    ReplacementStore store;
    std::string error;
    ASSERT_TRUE(openReplacementPack(store, folder / "pack.zip", false, &error)) << error;
    const ReplacementImage* got = nullptr;
    ASSERT_EQ(fetched(store, ReplacementKey{1, 2, 4}, &got), ReplacementStore::Fetch::Given);
    EXPECT_EQ(got->pixels, image.pixels);

    struct Case {
        ReplacementKey key;
        std::string error;
    };
    const Case failing[] = {
        {{5, 6, 8}, folder / "pack.zip" + ": missing.png: no such member"},
        {{7, 8, 4}, "x.bmp: an archive's images are PNGs"},
    };
    for (const Case& c : failing) {
        EXPECT_EQ(fetched(store, c.key, &got), ReplacementStore::Fetch::Failed);
        EXPECT_EQ(store.lastLoadError, c.error);
        // Failed for good: no second decode.
        const uint64_t started = store.decodesStarted;
        EXPECT_EQ(store.textureAsync(c.key.key, c.key.palette, c.key.depth, &got), ReplacementStore::Fetch::Failed);
        EXPECT_EQ(store.decodesStarted, started);
    }
    EXPECT_EQ(fetched(store, ReplacementKey{3, 4, 8}, &got), ReplacementStore::Fetch::Failed);
    EXPECT_EQ(store.imagesFailed, 3u);
}

TEST(ReplacementStoreTest, OpenRefusals)
{
    test::TempFolder folder("replacement_open");
    test::writeBytes(folder / "junk.zip", bytesOf("this is no archive, only words"));
    test::writeBytes(folder / "bare.zip", test::buildZip({{"other.txt", bytesOf("x")}}).bytes);
    fs::create_directories(folder / "empty");
    struct Case {
        std::string path;
        bool opens;
        std::string errorStart;
        size_t textures;
    };
    const Case cases[] = {
        {folder / "junk.zip", false, folder / "junk.zip", 0},
        {folder / "bare.zip", false, folder / "bare.zip", 0},
        {folder / "empty", true, "", 0},
        {folder / "missing", true, "", 0},
    };
    for (const Case& c : cases) {
        ReplacementStore store;
        std::string error;
        EXPECT_EQ(openReplacementPack(store, c.path, false, &error), c.opens) << c.path;
        EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << error;
        EXPECT_EQ(store.path, c.opens ? c.path : "");
        EXPECT_EQ(store.textures.size(), c.textures);
    }
    ReplacementStore store;
    std::string error;
    EXPECT_FALSE(openReplacementPack(store, folder / "junk.zip/inside", true, &error));
    EXPECT_EQ(error, "cannot create " + folder / "junk.zip/inside" + "/manifest.txt");
}

} // namespace
} // namespace qv
