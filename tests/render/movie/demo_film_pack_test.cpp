// The demo title's film pack as the build writes it, read by the program's pack reader from
// the title's movie folder and its frames decoded by the program's decoder.
#include "fixture_files.h"
#include "render/movie/movie_codec.h"
#include "render/movie/movie_pack.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace qv {
namespace {

TEST(DemoFilmPackTest, TheBuiltPackIsReadAndItsFramesDecodeAtTheFilmsSize)
{
    MoviePackList list;
    list.scan(std::string(QV_DEMO_TITLE) + "/movies");
    ASSERT_TRUE(list.notRead.empty()) << list.notRead.front();
    ASSERT_EQ(list.packs.size(), 1u);
    const MoviePack& pack = list.packs[0];
    EXPECT_EQ(pack.stream, "intro");
    EXPECT_EQ(pack.sourceWidth, 256);
    EXPECT_EQ(pack.sourceHeight, 192);
    EXPECT_EQ(pack.width, 2 * pack.sourceWidth) << "twice the console's size";
    EXPECT_EQ(pack.height, 2 * pack.sourceHeight);
    EXPECT_EQ(pack.depth, 8);
    EXPECT_EQ(pack.colourMatrix, "bt709");
    EXPECT_EQ(pack.range, "limited");
    ASSERT_EQ(pack.fingerprints.size(), 48u) << "one frame for each of the disc's";
    EXPECT_EQ(pack.keyFrames.size(), pack.fingerprints.size()) << "every frame a key frame";
    EXPECT_EQ(std::set<uint64_t>(pack.fingerprints.begin(), pack.fingerprints.end()).size(), pack.fingerprints.size())
        << "the car moves, so no two of the disc's frames are alike";

    const std::vector<uint8_t> file = test::fileBytes(pack.path);
    auto codec = makeDav1dCodec();
    std::string reason;
    ASSERT_TRUE(codec->open(reason)) << reason;
    for (const uint32_t n : {0u, 47u}) {
        SCOPED_TRACE(n);
        ASSERT_LE(pack.frameOffsets[n] + pack.frameSizes[n], file.size());
        const std::vector<uint8_t> data(file.begin() + long(pack.frameOffsets[n]),
                                        file.begin() + long(pack.frameOffsets[n] + pack.frameSizes[n]));
        MoviePicture picture;
        ASSERT_TRUE(codec->decode(n, data, picture, reason)) << reason;
        EXPECT_EQ(int(picture.width), pack.width);
        EXPECT_EQ(int(picture.height), pack.height);
        EXPECT_EQ(picture.depth, 8u);
    }
}

} // namespace
} // namespace qv
