#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "console/gpu.h"
#include "console/system.h"
#include "render/capture/scene_capture.h"

namespace {

uint64_t wordHash(uint64_t hash, const std::vector<uint32_t>& words)
{
    for (uint32_t w : words)
        hash = (hash ^ w) * 0x100000001B3ull;
    return hash;
}

class CaptureUploadTest : public ::testing::Test {
protected:
    CaptureUploadTest() { gpu->attachCapture(capture.get()); }

    void upload(uint32_t x, uint32_t y, uint32_t width, uint32_t height, const std::vector<uint32_t>& words)
    {
        gpu->writeGp0(0xA0000000, 0, 0);
        gpu->writeGp0(y << 16 | x, 0, 0);
        gpu->writeGp0(height << 16 | width, 0, 0);
        for (uint32_t w : words)
            gpu->writeGp0(w, 0, 0);
    }
    uint32_t owner(uint32_t x, uint32_t y) const { return capture->vramOwner[y * 1024 + x]; }

    std::unique_ptr<qv::Gpu> gpu = std::make_unique<qv::Gpu>();
    std::unique_ptr<qv::SceneCapture> capture = std::make_unique<qv::SceneCapture>();
};

std::vector<uint32_t> pattern(uint32_t count, uint32_t seed)
{
    std::vector<uint32_t> words;
    for (uint32_t i = 0; i < count; ++i)
        words.push_back(seed * 0x9E3779B9u + i * 0x01000193u);
    return words;
}

} // namespace

TEST_F(CaptureUploadTest, SameUploadTwiceIsOneRecord)
{
    const std::vector<uint32_t> words = pattern(32, 1);
    upload(0, 0, 8, 8, words);
    upload(100, 200, 8, 8, words);
    ASSERT_EQ(capture->uploads.size(), 2u); // the placeholder and one record
    const qv::CaptureUpload& record = capture->uploads[1];
    EXPECT_EQ(record.uses, 2u);
    EXPECT_EQ(record.hash, wordHash(0xCBF29CE484222325ull, words));
    ASSERT_EQ(record.places.size(), 1u);
    EXPECT_EQ(record.places[0], 100u | 200u << 16);
    EXPECT_EQ(owner(7, 7), 1u);
    EXPECT_EQ(owner(107, 207), 1u);
    EXPECT_EQ(owner(108, 200), 0u);
    EXPECT_TRUE(record.covers(103, 203));
    EXPECT_EQ(record.placeOf(103, 203).x, 100);

    // The same again at the first place adds a use and no place.
    upload(0, 0, 8, 8, words);
    EXPECT_EQ(capture->uploads[1].uses, 3u);
    EXPECT_EQ(capture->uploads[1].places.size(), 1u);
}

// Equal words in another rectangle are another picture: a 16 x 4 upload of the words of
// an 8 x 8 one keeps a record of its own.
TEST_F(CaptureUploadTest, DedupeComparesTheRectanglesShape)
{
    const std::vector<uint32_t> words = pattern(32, 2);
    upload(0, 0, 8, 8, words);
    upload(300, 0, 16, 4, words);
    ASSERT_EQ(capture->uploads.size(), 3u);
    EXPECT_EQ(capture->uploads[1].uses, 1u);
    EXPECT_EQ(capture->uploads[2].uses, 1u);
    EXPECT_TRUE(capture->uploads[1].places.empty());
    EXPECT_EQ(owner(315, 3), 2u);
}

TEST_F(CaptureUploadTest, UploadRightBelowContinuesThePrevious)
{
    const std::vector<uint32_t> top = pattern(8, 3), bottom = pattern(8, 4);
    upload(64, 10, 16, 1, top);
    upload(64, 11, 16, 1, bottom);
    ASSERT_EQ(capture->uploads.size(), 2u);
    const qv::CaptureUpload& merged = capture->uploads[1];
    EXPECT_EQ(merged.height, 2);
    EXPECT_EQ(merged.width, 16);
    EXPECT_EQ(merged.words, 16u);
    EXPECT_EQ(merged.hash, wordHash(wordHash(0xCBF29CE484222325ull, top), bottom));
    EXPECT_EQ(capture->mergedUploads, 1u);
    EXPECT_EQ(owner(79, 11), 1u);

    // Beside it, in the same frame: grows in width.
    upload(80, 10, 4, 2, pattern(4, 5));
    EXPECT_EQ(capture->uploads.size(), 2u);
    EXPECT_EQ(capture->uploads[1].width, 20);

    // Not in the next capture frame.
    capture->endFrame({});
    upload(64, 12, 20, 1, pattern(10, 6));
    EXPECT_EQ(capture->uploads.size(), 3u);
}

TEST_F(CaptureUploadTest, FillAndCopyKeepOwnersInStep)
{
    upload(0, 0, 16, 1, pattern(8, 7));
    gpu->writeGp0(0x80000000, 0, 0); // copy (0,0) 16 x 1 to (0,100)
    gpu->writeGp0(0, 0, 0);
    gpu->writeGp0(100u << 16, 0, 0);
    gpu->writeGp0(1u << 16 | 16, 0, 0);
    EXPECT_EQ(owner(5, 100), 1u);
    gpu->writeGp0(0x02000000, 0, 0); // fill (0,0) 16 x 1
    gpu->writeGp0(0, 0, 0);
    gpu->writeGp0(1u << 16 | 16, 0, 0);
    EXPECT_EQ(owner(5, 0), 0u);
}

// The palette hash is taken over the palette the draw is drawn with: a palette uploaded
// over a cached one is not seen until the cache is flushed (GP0 0x01).
TEST_F(CaptureUploadTest, PaletteHashFollowsTheLoadedPaletteCache)
{
    const std::vector<uint32_t> first = pattern(8, 8), second = pattern(8, 9);
    auto paletteHashOfADraw = [&] {
        gpu->writeGp0(0xE1000000, 0, 0); // texture page 0, 4-bit
        gpu->writeGp0(0x64808080, 0, 0); // textured rectangle, palette at (0, 480)
        gpu->writeGp0(10u << 16 | 10, 0, 0);
        gpu->writeGp0((480u << 6) << 16, 0, 0);
        gpu->writeGp0(4u << 16 | 4, 0, 0);
        return gpu->frameDraws.back().paletteHash;
    };
    // 16 entries of 16 bits, two to a word, lowest first.
    auto entryHash = [](const std::vector<uint32_t>& words) {
        uint64_t hash = 0xCBF29CE484222325ull;
        for (uint32_t w : words)
            hash = ((hash ^ (w & 0xFFFF)) * 0x100000001B3ull ^ (w >> 16)) * 0x100000001B3ull;
        return hash;
    };
    upload(0, 480, 16, 1, first);
    EXPECT_EQ(paletteHashOfADraw(), entryHash(first));
    upload(0, 480, 16, 1, second);
    EXPECT_EQ(paletteHashOfADraw(), entryHash(first)) << "the cache still holds the first palette";
    gpu->writeGp0(0x01000000, 0, 0);
    EXPECT_EQ(paletteHashOfADraw(), entryHash(second));
}

// An MDEC decode sent by DMA to RAM and from there to VRAM is a movie frame, and a
// sprite over it shows that decode.
TEST(CaptureMovieTest, DecodePlacedAsMovieFrame)
{
    auto machine = std::make_unique<qv::System>();
    auto owned = std::make_unique<qv::SceneCapture>();
    qv::SceneCapture& capture = *owned;
    machine->attachCapture(capture);
    qv::Bus& bus = machine->bus;

    // Grey macroblock, 15-bit: six DC words of 0.
    std::vector<uint32_t> stream = {0x38000000 | 6};
    for (int i = 0; i < 6; ++i)
        stream.push_back(0xFE000000);
    for (std::size_t i = 0; i < stream.size(); ++i)
        bus.write32(0x10000 + 4 * uint32_t(i), stream[i]);
    bus.write32(0x1F801080, 0x10000);
    bus.write32(0x1F801084, uint32_t(stream.size()));
    bus.write32(0x1F801088, 0x01000201);
    bus.write32(0x1F801090, 0x20000);
    bus.write32(0x1F801094, 0x00040020);
    bus.write32(0x1F801098, 0x01000200);
    ASSERT_EQ(capture.mdecOutputs.size(), 1u);
    EXPECT_EQ(capture.mdecOutputs[0].start, 0x20000u);
    EXPECT_EQ(capture.mdecOutputs[0].end, 0x20200u);
    EXPECT_EQ(capture.lastWriter(0x80020010), uint32_t(-15));
    const uint64_t id = machine->mdec.currentDecode().number;
    ASSERT_NE(capture.findDecode(id), nullptr);
    EXPECT_EQ(capture.findDecode(id)->fingerprint, machine->mdec.currentDecode().inputHash);

    // Upload the 16 x 16 picture to (512, 0) by DMA from RAM.
    machine->gpu.writeGp0(0xA0000000, 0, 0);
    machine->gpu.writeGp0(512, 0, 0);
    machine->gpu.writeGp0(16u << 16 | 16, 0, 0);
    bus.write32(0x1F8010A0, 0x20000);
    bus.write32(0x1F8010A4, 0x00040020);
    bus.write32(0x1F8010A8, 0x01000201);
    const qv::MovieDecode& decode = *capture.findDecode(id);
    EXPECT_EQ(decode.placed, 256u);
    EXPECT_EQ(decode.x, 512);
    EXPECT_EQ(decode.width, 16);
    int reason = -1;
    EXPECT_TRUE(capture.isWholeMovieFrame(decode, &reason));
    EXPECT_EQ(reason, 0);
    EXPECT_EQ(capture.uploads.back().source, qv::sourceMdec15);

    // A 15-bit textured sprite on page (512, 0) sampling the picture.
    machine->gpu.writeGp0(0xE1000108, 0, 0); // page x 8 (512), 15-bit
    machine->gpu.writeGp0(0x64808080, 0, 0);
    machine->gpu.writeGp0(0, 0, 0);
    machine->gpu.writeGp0(0, 0, 0);
    machine->gpu.writeGp0(16u << 16 | 16, 0, 0);
    const qv::DrawCmd& sprite = machine->gpu.frameDraws.back();
    EXPECT_EQ(sprite.movieFrame, id);
    EXPECT_EQ(sprite.textureSource, 1);
    EXPECT_EQ(sprite.textureUpload, uint32_t(capture.uploads.size() - 1));

    qv::MovieDecode partial = decode;
    partial.macroblocks = 2;
    EXPECT_FALSE(capture.isWholeMovieFrame(partial, &reason));
    EXPECT_EQ(reason, 3);
}
