#include "fixture_files.h"
#include "render/movie/movie_fixtures.h"
#include "render/movie/movie_pack.h"
#include "temp_folder.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace qv {
namespace {

std::vector<std::vector<uint8_t>> payloads(size_t count)
{
    std::vector<std::vector<uint8_t>> frames;
    for (size_t n = 0; n < count; ++n)
        frames.push_back(std::vector<uint8_t>(3 + n, uint8_t(n)));
    return frames;
}

TEST(MovieManifestTest, ReadsEveryDirective)
{
    MoviePack pack;
    pack.path = "a.movie";
    std::string error;
    const std::string text = "# a film\r\nmovie 1\nstream intro # its name\nsource 320 240\nsize 640 480\n"
                             "rate 29.97\ncolour bt601 full\ndepth 8\nvideo v.ivf av1\nframes 3\nkeys 0\nkeys 2 1\n"
                             "frame 0 0xAB\nframe 1 cd\nframe 2 ab\nalso 1 0xee\nunknown words\nstream\n";
    ASSERT_TRUE(readMovieManifest(pack, text, &error)) << error;
    EXPECT_EQ(pack.stream, "intro");
    EXPECT_EQ(pack.sourceWidth, 320);
    EXPECT_EQ(pack.sourceHeight, 240);
    EXPECT_EQ(pack.width, 640);
    EXPECT_EQ(pack.height, 480);
    EXPECT_EQ(pack.rate, "29.97");
    EXPECT_EQ(pack.colourMatrix, "bt601");
    EXPECT_EQ(pack.range, "full");
    EXPECT_EQ(pack.depth, 8);
    EXPECT_EQ(pack.video, "v.ivf");
    EXPECT_EQ(pack.keyFrames, (std::vector<uint32_t>{0, 2, 1}));
    EXPECT_EQ(pack.fingerprints, (std::vector<uint64_t>{0xab, 0xcd, 0xab}));
    // Frames of one fingerprint keep the order they were added in.
    const auto [first, last] = pack.byFingerprint.equal_range(0xab);
    ASSERT_EQ(std::distance(first, last), 2);
    EXPECT_EQ(first->second, 0u);
    EXPECT_EQ(std::next(first)->second, 2u);
    EXPECT_EQ(pack.byFingerprint.count(0xee), 1u);
}

TEST(MovieManifestTest, RefusalsNameTheirCause)
{
    const std::string head = "movie 1\nvideo v.ivf av1\nsize 8 8\n";
    struct Case {
        std::string text;
        std::string error; // empty: read
    };
    const Case cases[] = {
        {"movie 2\nthis is never read", "p.movie: movie format 2 is not read"},
        {"movie\n", "p.movie: movie format ? is not read"},
        {head + "frames 2\nframe 0 1\nframe 2 2\n", "p.movie: frame 2 is out of order"},
        {head + "frames 3\nframe 0 1\nframe 1 2\n", "p.movie: `frames` says 3, it lists 2"},
        {head + "frame 0 1\nframe 1 2\n", "p.movie: `frames` says 0, it lists 2"},
        {head + "frames 2\nframe 0 1\nframe 1 2\nalso 1 2\n", ""},
        {head + "frames 2\nframe 0 1\nframe 1 2\nalso 1 1\n",
         "p.movie: `also 1` gives frame 1 a fingerprint frame 0 already has"},
        {head + "frames 2\nframe 0 1\nframe 1 2\nalso 2 9\n", "p.movie: `also 2` names a frame past its last"},
        {head + "depth 12\n", "p.movie: depth 12 is not played"},
        {head + "depth 8\n", ""},
        {head + "depth 10\n", ""},
        {"movie 1\nvideo v.ivf vp9\n", "p.movie: its video is vp9; only av1 is played"},
        {"movie 1\nsize 8 8\n", "p.movie: its manifest names no video or no size"},
        {"movie 1\nvideo v.ivf av1\nsize 8\n", "p.movie: its manifest names no video or no size"},
        {"video v.ivf av1\nsize 8 8\n", "p.movie: not a movie pack (no `movie 1`)"},
        // A number that is a letter reads as 0.
        {head + "frames 1\nframe x 5\n", ""},
        {"MOVIE 1\n" + head, ""},
    };
    for (const Case& c : cases) {
        MoviePack pack;
        pack.path = "p.movie";
        std::string error;
        EXPECT_EQ(readMovieManifest(pack, c.text, &error), c.error.empty()) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(MovieManifestTest, NumbersReadLikeTheirType)
{
    struct Case {
        const char* word;
        int value;
    };
    const Case cases[] = {{"12", 12}, {"-3", -3}, {"7x", 7}, {"x7", 0}, {"", 0}, {"4294967297", 1}};
    for (const Case& c : cases)
        EXPECT_EQ(toInt(c.word), c.value) << c.word;
    std::string error = "kept";
    EXPECT_FALSE(setReason(&error, "new"));
    EXPECT_EQ(error, "new");
    EXPECT_FALSE(setReason(nullptr, "new"));
}

class MoviePackFileTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = folder_ / name;
        test::writeBytes(path, bytes);
        return path;
    }
    test::TempFolder folder_{"movie_pack"};
};

TEST_F(MoviePackFileTest, IndexesItsFrames)
{
    const auto frames = payloads(3);
    const std::string path = write("a.movie",
                                   test::moviePackBytes(test::movieManifest(3, "0 2"), test::ivfFile(frames)));
    MoviePack pack;
    std::string error;
    ASSERT_TRUE(openMoviePack(pack, path, &error)) << error;
    ASSERT_EQ(pack.frameOffsets.size(), 3u);
    EXPECT_EQ(pack.frameSizes, (std::vector<uint32_t>{3, 4, 5}));
    const std::vector<uint8_t> bytes = test::fileBytes(path);
    for (size_t n = 0; n < frames.size(); ++n) {
        const std::vector<uint8_t> read(bytes.begin() + long(pack.frameOffsets[n]),
                                        bytes.begin() + long(pack.frameOffsets[n] + pack.frameSizes[n]));
        EXPECT_EQ(read, frames[n]) << n;
    }
    EXPECT_EQ(pack.frameOffsets[0], pack.videoOffset + 44);
}

TEST_F(MoviePackFileTest, RefusesBrokenPacks)
{
    auto truncated = test::ivfFile(payloads(3));
    truncated.resize(truncated.size() - 1);
    auto notAv1 = test::ivfFile(payloads(1), "VP90");
    auto notIvf = test::ivfFile(payloads(1));
    notIvf[0] = 'X';
    const std::string m3 = test::movieManifest(3, "0");
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
        std::string tail; // the error after the pack's path, or the whole error when it starts with '!'
    };
    const std::vector<Case> cases = {
        {"trunc.movie", test::moviePackBytes(m3, truncated), ": video.ivf's frame 2 runs past its end"},
        {"vp9.movie", test::moviePackBytes(test::movieManifest(1, "0"), notAv1), ": video.ivf is not AV1"},
        {"noivf.movie", test::moviePackBytes(test::movieManifest(1, "0"), notIvf), ": video.ivf is not an IVF file"},
        {"deflated.movie", test::moviePackBytes(m3, test::ivfFile(payloads(3)), true),
         "!video.ivf is compressed; a movie's video is stored"},
        {"count.movie", test::moviePackBytes(m3, test::ivfFile(payloads(2))),
         "!video.ivf holds 2 frames, the manifest names 3"},
        {"keys.movie", test::moviePackBytes(test::movieManifest(3, "5"), test::ivfFile(payloads(3))),
         "!its first frame is not a key frame"},
        {"empty.movie", test::moviePackBytes(test::movieManifest(0, ""), test::ivfFile({})),
         "!its first frame is not a key frame"},
        {"nomanifest.movie", test::buildZip({{"video.ivf", test::ivfFile({})}}).bytes, ": movie.txt: no such member"},
        {"novideo.movie", test::buildZip({{"movie.txt", std::vector<uint8_t>(m3.begin(), m3.end())}}).bytes,
         "!holds no video.ivf"},
    };
    for (const Case& c : cases) {
        const std::string path = write(c.name, c.bytes);
        MoviePack pack;
        std::string error;
        EXPECT_FALSE(openMoviePack(pack, path, &error)) << c.name;
        const std::string want = c.tail[0] == '!' ? c.tail.substr(1) : path + c.tail;
        EXPECT_EQ(error, want) << c.name;
    }
}

TEST_F(MoviePackFileTest, IvfWithoutFramesAndTinyMembers)
{
    // A member of 43 bytes or less carries no frame even when a header would fit.
    struct Case {
        std::vector<uint8_t> ivf;
        size_t frames;
    };
    auto tiny = test::ivfFile({});
    tiny.resize(43, 0);
    const Case cases[] = {{test::ivfFile({}), 0}, {tiny, 0}, {test::ivfFile({{}}), 1}};
    for (const Case& c : cases) {
        const std::string path = write("v.ivf", c.ivf);
        MoviePack pack;
        pack.path = "p";
        pack.video = "v";
        std::FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        std::string error;
        EXPECT_TRUE(readIvfIndex(pack, file, uint32_t(c.ivf.size()), &error)) << error;
        std::fclose(file);
        EXPECT_EQ(pack.frameOffsets.size(), c.frames);
    }
}

TEST_F(MoviePackFileTest, ScanKeepsOnlyMoviePacksInPathOrder)
{
    const auto good = test::moviePackBytes(test::movieManifest(2, "0"), test::ivfFile(payloads(2)));
    write("b.movie", good);
    write("a.movie", good);
    write("C.MOVIE", good);
    write("d.movie.txt", good);
    write("e.movie", {1, 2, 3});
    write("f.movie", test::moviePackBytes(test::movieManifest(2, "1"), test::ivfFile(payloads(2))));
    std::filesystem::create_directories(folder_ / "sub.movie");

    MoviePackList list;
    list.scan(folder_.root().string());
    EXPECT_TRUE(list.scanned);
    ASSERT_EQ(list.packs.size(), 2u);
    EXPECT_EQ(list.packs[0].path, folder_ / "a.movie");
    EXPECT_EQ(list.packs[1].path, folder_ / "b.movie");
    ASSERT_EQ(list.notRead.size(), 2u);
    EXPECT_NE(list.notRead[0].find(folder_ / "e.movie"), std::string::npos) << list.notRead[0];
    EXPECT_EQ(list.notRead[1], "its first frame is not a key frame");

    list.scan("");
    EXPECT_TRUE(list.packs.empty());
    list.scan(folder_ / "missing");
    EXPECT_TRUE(list.packs.empty());
    EXPECT_TRUE(list.notRead.empty());
}

} // namespace
} // namespace qv
