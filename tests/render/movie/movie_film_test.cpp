// The decoder with dav1d over real AV1 films that tools/film_fixture writes: 8 x 8 key
// frames with mid-grey luma and chroma at the middle value, one below or one above it as
// the frame's number modulo 3 is 0, 1 or 2.
#include "fixture_files.h"
#include "render/movie/movie_decoder.h"
#include "render/movie/movie_fixtures.h"
#include "render/movie/movie_pack.h"
#include "render/movie/movie_packs.h"
#include "render/pictures/console_texels.h"
#include "temp_folder.h"
#include "test_paths.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv {
namespace {

std::string filmPath(const char* name)
{
    return std::string(QV_AV1_FILMS) + "/" + name;
}

// The IVF file's frames, as the index would give them.
std::vector<std::vector<uint8_t>> ivfFrames(const std::vector<uint8_t>& ivf)
{
    std::vector<std::vector<uint8_t>> frames;
    size_t at = 32;
    while (at + 12 <= ivf.size()) {
        uint32_t size = 0;
        std::memcpy(&size, ivf.data() + at, 4);
        frames.emplace_back(ivf.begin() + long(at + 12), ivf.begin() + long(at + 12 + size));
        at += 12 + size;
    }
    return frames;
}

int sampleAt(const MoviePicture& picture, int plane, uint32_t x, uint32_t y)
{
    const uint8_t* row = static_cast<const uint8_t*>(picture.planes[plane]) + ptrdiff_t(y) * picture.strides[plane];
    return picture.depth > 8 ? reinterpret_cast<const uint16_t*>(row)[x] : row[x];
}

// Every sample of the plane, or -1 when they differ.
int flatValue(const MoviePicture& picture, int plane)
{
    const uint32_t w = plane ? picture.chromaWidth : picture.width;
    const uint32_t h = plane ? picture.chromaHeight : picture.height;
    const int first = sampleAt(picture, plane, 0, 0);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            if (sampleAt(picture, plane, x, y) != first)
                return -1;
    return first;
}

TEST(MovieFilmTest, Dav1dDecodesTheWrittenFrames)
{
    struct Case {
        const char* film;
        int depth;
        int middle;
    };
    for (const Case& c : {Case{"film8.ivf", 8, 128}, Case{"film10.ivf", 10, 512}}) {
        SCOPED_TRACE(c.film);
        const auto frames = ivfFrames(test::fileBytes(filmPath(c.film)));
        ASSERT_GE(frames.size(), 3u);
        auto codec = makeDav1dCodec();
        std::string reason;
        ASSERT_TRUE(codec->open(reason)) << reason;
        for (uint32_t n = 0; n < frames.size(); ++n) {
            MoviePicture picture;
            ASSERT_TRUE(codec->decode(n, frames[n], picture, reason)) << reason;
            EXPECT_EQ(picture.frame, n);
            EXPECT_EQ(picture.width, 8u);
            EXPECT_EQ(picture.height, 8u);
            EXPECT_EQ(picture.chromaWidth, 4u);
            EXPECT_EQ(picture.chromaHeight, 4u);
            EXPECT_EQ(picture.depth, c.depth);
            const int chroma = c.middle + int(n % 3 == 1 ? -1 : n % 3 == 2 ? 1 : 0);
            EXPECT_EQ(flatValue(picture, 0), c.middle);
            EXPECT_EQ(flatValue(picture, 1), chroma);
            EXPECT_EQ(flatValue(picture, 2), chroma);
        }
    }

    const auto frames = ivfFrames(test::fileBytes(filmPath("film444.ivf")));
    auto codec = makeDav1dCodec();
    std::string reason;
    ASSERT_TRUE(codec->open(reason)) << reason;
    for (uint32_t n = 0; n < frames.size(); ++n) {
        MoviePicture picture;
        EXPECT_FALSE(codec->decode(n, frames[n], picture, reason));
        EXPECT_EQ(reason, "frame " + std::to_string(n) + " is not 4:2:0");
    }
}

std::string filmManifest(uint32_t frames)
{
    std::string text = "movie 1\nstream intro\nsource 320 240\nsize 8 8\nrate 30\ncolour bt709 limited\ndepth 8\n"
                       "video video.ivf av1\nkeys 0 8\nframes " +
                       std::to_string(frames) + "\n";
    for (uint32_t n = 0; n < frames; ++n)
        text += "frame " + std::to_string(n) + " " + std::to_string(0x100 + n) + "\n";
    return text;
}

TEST(MovieFilmTest, PackOfARealFilmDecodesAheadOfTheWantedFrame)
{
    test::TempFolder folder("movie_film");
    const std::vector<uint8_t> ivf = test::fileBytes(filmPath("film8.ivf"));
    const uint32_t frames = uint32_t(ivfFrames(ivf).size());
    test::writeBytes(folder / "intro.movie", test::moviePackBytes(filmManifest(frames), ivf));
    test::MovieFolderTitle title(folder.root().string());
    RendererOptions options;
    options.modernMovies = true;
    MoviePacks packs;
    packs.options = &options;
    packs.drawsMovies = true;
    packs.titleModule = &title;
    ASSERT_TRUE(packs.refresh());
    ASSERT_EQ(packs.list.packs.size(), 1u);
    EXPECT_EQ(packs.list.packs[0].frameCount(), frames);
    EXPECT_EQ(packs.list.packs[0].frameSizes.size(), size_t(frames));

    // Frame 10 of a film keyed at 0 and 8: a seek to 8, which is dropped, then 9 on to 16.
    packs.decoder.want(0, 10);
    packs.decoder.waitUntilIdle();
    std::vector<uint32_t> held;
    for (uint32_t n = 9; n <= 16; ++n)
        held.push_back(n);
    EXPECT_EQ(packs.decoder.heldFrames(), held);
    const MovieDecoder::Counts counts = packs.decoder.counts();
    EXPECT_EQ(counts.seeks, 1u);
    EXPECT_EQ(counts.skipped, 1u);
    EXPECT_EQ(counts.decoded, 9u);
    EXPECT_EQ(counts.errors, 0u);

    // Frame 10 is the vertical chroma frame: Y' 128, Cb = Cr = 127, limited BT.709.
    const auto picture = packs.decoder.picture(0, 10);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(flatValue(*picture, 1), 127);
    const YuvMatrix m = movieColourMatrix(packs.list.packs[0], *picture);
    const double y = 128.0 / 255, c = 127.0 / 255;
    const double want[3] = {
        (128 - 16) / 219.0 + 1.5748 * (127 - 128) / 224.0,
        (128 - 16) / 219.0 - (0.1873 + 0.4681) * (127 - 128) / 224.0,
        (128 - 16) / 219.0 + 1.8556 * (127 - 128) / 224.0,
    };
    for (int row = 0; row < 3; ++row) {
        const float* f = m.rows + row * 4;
        const double got = f[0] * y + f[1] * c + f[2] * c + f[3];
        EXPECT_NEAR(got * 255, want[row] * 255, 0.01) << "row " << row;
    }

    // Drawn as a texture over console texels: the film at a whole scale of them, the
    // console's transparency kept.
    const uint32_t grey[3] = {uint32_t(std::lround(255 * want[0])), uint32_t(std::lround(255 * want[1])),
                              uint32_t(std::lround(255 * want[2]))};
    const uint32_t filmColour = grey[0] << 16 | grey[1] << 8 | grey[2];
    struct Case {
        uint32_t side;
        int scale;
    };
    for (const Case& c : {Case{4, 2}, Case{8, 1}, Case{3, 3}, Case{2, 4}}) {
        TextureImage console;
        console.width = console.height = c.side;
        console.pixels.assign(c.side * c.side, 0x80123456u);
        console.pixels[0] = 0;
        console.pixels.back() = 0xFF000000u;
        std::vector<uint32_t> pixels;
        int scale = 0;
        ASSERT_TRUE(packs.makeMovieTexture(0, 10, console, pixels, scale));
        EXPECT_EQ(scale, c.scale);
        const uint32_t side = c.side * uint32_t(c.scale);
        ASSERT_EQ(pixels.size(), size_t(side) * side);
        EXPECT_EQ(pixels[0], 0u);
        EXPECT_EQ(pixels[size_t(c.scale) - 1], 0u);
        EXPECT_EQ(pixels[size_t(side / 2) * side + side / 2] & 0xFFFFFFu, filmColour);
        EXPECT_EQ(pixels.back(), 0xFF000000u | filmColour);
        EXPECT_EQ(pixels[size_t(c.scale)], 0x80000000u | filmColour);
    }
    EXPECT_EQ(packs.windowFramesMade, 4u);
    TextureImage console;
    console.width = console.height = 4;
    console.pixels.assign(16, 0x80000000u);
    std::vector<uint32_t> pixels;
    int scale = 0;
    EXPECT_FALSE(packs.makeMovieTexture(0, 3, console, pixels, scale));
    EXPECT_EQ(packs.windowAskedEarly, 1u);
    EXPECT_FALSE(packs.makeMovieTexture(1, 10, console, pixels, scale));
    EXPECT_FALSE(packs.makeMovieTexture(0, 10, TextureImage{}, pixels, scale));
    EXPECT_EQ(packs.windowAskedEarly, 1u);

    const std::string report = packs.status();
    EXPECT_NE(report.find("  movie packs: 1 in " + folder.root().string() + "\n"), std::string::npos) << report;
    EXPECT_NE(report.find("    intro: 20 frames at 8x8 (the console's 320x240), bt709 limited, 8-bit, 2 key frames\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("    decoder: 9 decoded, 1 seeks, 1 skipped over, "), std::string::npos) << report;
    EXPECT_NE(report.find(" ms a frame, 0 errors\n"), std::string::npos) << report;
}

} // namespace
} // namespace qv
