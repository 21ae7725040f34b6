#include "fixture_files.h"
#include "render/movie/movie_decoder.h"
#include "render/movie/movie_fixtures.h"
#include "render/movie/movie_pack.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qv {
namespace {

// Gives a picture for each frame whose data is the frame's own number, as the fixtures
// write it, and fails frames listed as refused with the message a real decoder would give.
class ScriptedCodec final : public MovieCodec {
public:
    explicit ScriptedCodec(uint32_t refuseFrom = ~0u) : refuseFrom_(refuseFrom) {}
    bool isOpen() const override { return open_; }
    bool open(std::string&) override { return open_ = true; }
    void close() override { open_ = false; }
    void flush() override {}
    bool decode(uint32_t frame, const std::vector<uint8_t>& data, MoviePicture& picture, std::string& reason) override
    {
        if (data.empty() || data[0] != uint8_t(frame)) {
            reason = "frame " + std::to_string(frame) + ": read the wrong bytes";
            return false;
        }
        if (frame >= refuseFrom_) {
            reason = "frame " + std::to_string(frame) + " is not 4:2:0";
            return false;
        }
        picture.width = 64;
        picture.height = 64;
        return true;
    }

private:
    uint32_t refuseFrom_;
    bool open_ = false;
};

std::vector<std::vector<uint8_t>> numberedFrames(uint32_t count)
{
    std::vector<std::vector<uint8_t>> frames;
    for (uint32_t n = 0; n < count; ++n)
        frames.push_back({uint8_t(n), 0x12, 0x34});
    return frames;
}

class MovieDecoderTest : public ::testing::Test {
protected:
    void makePack(uint32_t frames, const std::string& keys)
    {
        const std::string path = folder_ / "film.movie";
        test::writeBytes(
            path, test::moviePackBytes(test::movieManifest(frames, keys), test::ivfFile(numberedFrames(frames))));
        packs_.resize(1);
        std::string error;
        ASSERT_TRUE(openMoviePack(packs_[0], path, &error)) << error;
    }
    static std::vector<uint32_t> range(uint32_t first, uint32_t last)
    {
        std::vector<uint32_t> frames;
        for (uint32_t n = first; n <= last; ++n)
            frames.push_back(n);
        return frames;
    }
    test::TempFolder folder_{"movie_decoder"};
    std::vector<MoviePack> packs_;
};

TEST_F(MovieDecoderTest, SeeksToTheKeyFrameAndDecodesAhead)
{
    makePack(20, "0 8 16");
    MovieDecoder decoder(std::make_unique<ScriptedCodec>());
    decoder.start(&packs_);
    decoder.want(0, 10);
    decoder.waitUntilIdle();
    EXPECT_EQ(decoder.heldFrames(), range(9, 16));
    MovieDecoder::Counts counts = decoder.counts();
    EXPECT_EQ(counts.seeks, 1u);
    EXPECT_EQ(counts.skipped, 1u);
    EXPECT_EQ(counts.decoded, 9u);
    EXPECT_EQ(counts.errors, 0u);
    const auto picture = decoder.picture(0, 10);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->frame, 10u);
    EXPECT_EQ(picture->pack, 0);
    EXPECT_EQ(decoder.picture(0, 8), nullptr);
    EXPECT_EQ(decoder.picture(1, 10), nullptr);

    // The next frame is reached by decoding on.
    decoder.want(0, 11);
    decoder.waitUntilIdle();
    EXPECT_EQ(decoder.heldFrames(), range(10, 17));
    EXPECT_EQ(decoder.counts().seeks, 1u);

    // A frame well before the decoding position restarts at its key frame.
    decoder.want(0, 3);
    decoder.waitUntilIdle();
    EXPECT_EQ(decoder.heldFrames(), range(2, 9));
    counts = decoder.counts();
    EXPECT_EQ(counts.seeks, 2u);
    EXPECT_EQ(counts.skipped, 3u);

    // Past a key-frame gap ahead it seeks; at the film's last frame it stops.
    decoder.want(0, 19);
    decoder.waitUntilIdle();
    EXPECT_EQ(decoder.heldFrames(), range(18, 19));
    EXPECT_EQ(decoder.counts().seeks, 3u);

    decoder.rest();
    EXPECT_TRUE(decoder.heldFrames().empty());
}

TEST_F(MovieDecoderTest, FailuresAreCountedAndKept)
{
    makePack(4, "0");
    {
        MovieDecoder decoder(std::make_unique<ScriptedCodec>(2));
        decoder.start(&packs_);
        decoder.want(0, 0);
        decoder.waitUntilIdle();
        const MovieDecoder::Counts counts = decoder.counts();
        EXPECT_EQ(decoder.heldFrames(), range(0, 1));
        EXPECT_EQ(counts.errors, 2u);
        EXPECT_EQ(counts.lastError, "frame 3 is not 4:2:0");
    }
    std::filesystem::remove(packs_[0].path);
    MovieDecoder decoder(std::make_unique<ScriptedCodec>());
    decoder.start(&packs_);
    for (int ask = 1; ask <= 2; ++ask) {
        decoder.want(0, ask);
        decoder.waitUntilIdle();
        const MovieDecoder::Counts counts = decoder.counts();
        EXPECT_EQ(counts.errors, uint64_t(ask));
        EXPECT_EQ(counts.lastError, packs_[0].path + ": cannot open");
    }
    EXPECT_TRUE(decoder.heldFrames().empty());
}

TEST_F(MovieDecoderTest, Dav1dRefusesBytesThatAreNoAv1)
{
    makePack(2, "0");
    MovieDecoder decoder;
    decoder.start(&packs_);
    decoder.want(0, 0);
    decoder.waitUntilIdle();
    const MovieDecoder::Counts counts = decoder.counts();
    EXPECT_TRUE(decoder.heldFrames().empty());
    EXPECT_EQ(counts.errors, 2u);
    EXPECT_EQ(counts.lastError.rfind("frame 1", 0), 0u) << counts.lastError;
}

} // namespace
} // namespace qv
