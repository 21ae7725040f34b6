#include "console/vram.h"
#include "fixture_files.h"
#include "render/capture/scene_capture.h"
#include "render/movie/movie_fixtures.h"
#include "render/movie/movie_packs.h"
#include "render/movie/scan_out_plan.h"
#include "temp_folder.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace qv {
namespace {

// Gives every frame a 320 x 240 picture with no samples: the plan reads only its size. A
// test may hold the decodes back until it lets them go, so what the decoder has finished
// does not depend on how fast its thread runs.
class SizeOnlyCodec final : public MovieCodec {
public:
    void hold()
    {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release()
    {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        released_.notify_all();
    }

    bool isOpen() const override { return true; }
    bool open(std::string&) override { return true; }
    void close() override {}
    void flush() override {}
    bool decode(uint32_t, const std::vector<uint8_t>&, MoviePicture& picture, std::string&) override
    {
        std::unique_lock lock(mutex_);
        released_.wait(lock, [this] { return !held_; });
        picture.width = 320;
        picture.height = 240;
        picture.depth = 8;
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
};

constexpr uint16_t colour555(uint32_t r, uint32_t g, uint32_t b)
{
    return uint16_t(r | g << 5 | b << 10);
}

class MoviePlanTest : public ::testing::Test {
protected:
    MoviePlanTest()
    {
        test::writeBytes(folder_ / "intro.movie",
                         test::moviePackBytes(test::movieManifest(12, "0", "size 320 240\n"),
                                              test::ivfFile(std::vector<std::vector<uint8_t>>(12, {1}))));
        options_.modernMovies = true;
        packs_.options = &options_;
        packs_.drawsMovies = true;
        packs_.titleModule = &title_;
        packs_.display.captured = true;
        packs_.display.capture = &capture_;
        packs_.display.vram = &vram_;
        packs_.display.width = 320;
        packs_.display.height = 240;
        packs_.display.recognise = [this](uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                                          MovieRecognition& out) {
            out = answer_;
            out.x = x;
            out.y = y;
            out.width = width;
            out.height = height;
            out.flags.assign(size_t(width) * height, 1);
            for (uint32_t row = answer_.boxHeight; row < height; ++row)
                std::fill_n(out.flags.begin() + long(row * width), width, 0);
        };
        onDisplay(5, 0x100, 240);
    }

    // The film frame of the fingerprint on display as a whole decode of the given height.
    void onDisplay(uint64_t decode, uint64_t print, uint16_t boxHeight, uint8_t state = 0)
    {
        answer_.state = state;
        answer_.decodeId = decode;
        answer_.fingerprint = print;
        answer_.boxWidth = 320;
        answer_.boxHeight = boxHeight;
        answer_.drawnOver = 0;
    }

    test::TempFolder folder_{"movie_plan"};
    test::MovieFolderTitle title_{folder_.root().string()};
    RendererOptions options_;
    SceneCapture capture_;
    Vram vram_;
    MovieRecognition answer_;
    SizeOnlyCodec* codec_ = new SizeOnlyCodec;
    MoviePacks packs_{std::unique_ptr<MovieCodec>(codec_)};
};

TEST_F(MoviePlanTest, ShowsTheFilmFrameOnceDecodedAndFitsIt)
{
    codec_->hold();
    MoviePlan plan = packs_.planDisplay(1920, 1080);
    EXPECT_EQ(plan.picture, nullptr);
    EXPECT_EQ(packs_.framesLate, 1u);
    EXPECT_EQ(packs_.vsyncsLate, 1u);
    EXPECT_EQ(packs_.lastLatePack, 0);
    codec_->release();
    packs_.decoder.waitUntilIdle();

    plan = packs_.planDisplay(1920, 1080);
    ASSERT_NE(plan.picture, nullptr);
    EXPECT_EQ(plan.frame, 0u);
    // 320 x 240 in 1920 x 1080 scales by 4.5.
    EXPECT_EQ(plan.x, 240);
    EXPECT_EQ(plan.y, 0);
    EXPECT_EQ(plan.width, 1440);
    EXPECT_EQ(plan.height, 1080);
    EXPECT_EQ(plan.displayX, 240);
    EXPECT_EQ(plan.displayTargetWidth, 1440);
    EXPECT_EQ(plan.displayTargetHeight, 1080);
    EXPECT_EQ(plan.kept, nullptr);
    EXPECT_EQ(packs_.vsyncsShown, 1u);
    EXPECT_EQ(packs_.framesShown, 0u); // the same decode that was late
    EXPECT_EQ(packs_.framesLate, 1u);

    onDisplay(6, 0x101, 240);
    plan = packs_.planDisplay(1920, 1080);
    ASSERT_NE(plan.picture, nullptr);
    EXPECT_EQ(plan.frame, 1u);
    EXPECT_EQ(packs_.framesShown, 1u);
    EXPECT_EQ(packs_.lastShownFrame, 1u);
    EXPECT_EQ(packs_.idleVsyncs.load(), 0u);
}

TEST_F(MoviePlanTest, RefreshesThatPlayTheGamesOwnFrames)
{
    struct Case {
        const char* what;
        uint8_t state;
        uint16_t boxWidth, boxHeight;
        uint32_t drawnOver;
        uint64_t print;
        uint64_t MoviePacks::*counter;
    };
    const Case cases[] = {
        {"not whole", 3, 320, 240, 0, 0x100, &MoviePacks::vsyncsNotWhole},
        {"small", 0, 200, 100, 0, 0x100, &MoviePacks::vsyncsSmallPart},
        {"drawn over", 0, 320, 240, 320 * 240 / 4 + 1, 0x100, &MoviePacks::vsyncsDrawnOver},
        {"in no pack", 0, 320, 240, 0, 0xBAD, &MoviePacks::framesInNoPack},
    };
    uint64_t decode = 20;
    capture_.captureFrame = 33;
    for (const Case& c : cases) {
        onDisplay(++decode, c.print, c.boxHeight, c.state);
        answer_.boxWidth = c.boxWidth;
        answer_.drawnOver = c.drawnOver;
        const uint64_t before = packs_.*c.counter;
        EXPECT_EQ(packs_.planDisplay(640, 480).picture, nullptr) << c.what;
        EXPECT_EQ(packs_.planDisplay(640, 480).picture, nullptr) << c.what;
        // A decode no pack holds is counted once; the others each refresh.
        EXPECT_EQ(packs_.*c.counter - before, c.print == 0xBAD ? 1u : 2u) << c.what;
    }
    EXPECT_EQ(packs_.lastDrawnOverCaptureFrame, 33u);
    EXPECT_EQ(packs_.framesShown + packs_.framesLate, 0u);

    // Movies set to console: each refresh counts towards the decoder's rest.
    options_.modernMovies = false;
    const uint32_t idle = packs_.idleVsyncs.load();
    packs_.planDisplay(640, 480);
    EXPECT_EQ(packs_.idleVsyncs.load(), idle + 1);

    // A replay whose trace has no movie frames.
    options_.modernMovies = true;
    capture_.movieState.mode = 2;
    packs_.planDisplay(640, 480);
    EXPECT_EQ(packs_.replayWithoutMovies, 1u);
}

TEST_F(MoviePlanTest, KeepsTheGamesOwnPixelsAroundTheFilm)
{
    // A film 200 lines tall at the top of the display; under it a dim pixel and a bright one.
    onDisplay(5, 0x100, 200);
    vram_.at(10, 220) = colour555(1, 2, 1);
    vram_.at(20, 230) = colour555(31, 31, 31);
    // The first plan asks for the frame and must not find it decoded, however fast the
    // decoder's thread is: only the second one shows the film with the kept pixels.
    codec_->hold();
    packs_.planDisplay(320, 240);
    codec_->release();
    packs_.decoder.waitUntilIdle();
    const MoviePlan plan = packs_.planDisplay(320, 240);
    ASSERT_NE(plan.picture, nullptr);
    ASSERT_NE(plan.kept, nullptr);
    const KeptPixels& kept = *plan.kept;
    EXPECT_EQ(kept.image[220 * 320 + 10], 64u << 24 | 2u << 16 | 4u << 8 | 2u);
    EXPECT_EQ(kept.image[230 * 320 + 20], 0xFFFFFFFFu);
    EXPECT_EQ(kept.image[0], 0u);
    ASSERT_EQ(kept.regionCount, 1u);
    const KeptRegion& below = kept.regions[0];
    EXPECT_EQ(below.x0, 10u);
    EXPECT_EQ(below.y0, 220u);
    EXPECT_EQ(below.x1, 21u);
    EXPECT_EQ(below.y1, 231u);
    EXPECT_EQ(packs_.vsyncsWithOwnPixels, 1u);
    EXPECT_EQ(packs_.keptRegionCount, 1u);

    // The layers drawn: the film, then the kept pixels over it, moved by the offset.
    ScanOutState state;
    const ScanOutPlan& layers = prepareScanOut(state, plan, 10, 20);
    EXPECT_TRUE(layers.shown);
    EXPECT_TRUE(layers.newPicture);
    EXPECT_TRUE(layers.overlayChanged);
    EXPECT_EQ(layers.planes[1].width, plan.picture->chromaWidth);
    EXPECT_EQ(layers.planes[0].bytesPerSample, 1u);
    ASSERT_EQ(layers.layers.size(), 2u);
    EXPECT_EQ(layers.layers[0].kind[0], 0);
    EXPECT_EQ(layers.layers[0].x, 10.0f);
    EXPECT_EQ(layers.layers[0].width, 320.0f);
    EXPECT_EQ(layers.layers[0].values[0], plan.matrix.rows[0]);
    EXPECT_EQ(layers.layers[1].kind[1], 1);
    EXPECT_EQ(layers.layers[1].x, float(10 + below.x));
    EXPECT_EQ(layers.layers[1].y, float(20 + below.y));
    EXPECT_EQ(layers.layers[1].values[0], 10.0f / 320);
    EXPECT_EQ(layers.layers[1].values[3], 231.0f / 240);
    EXPECT_EQ(layers.scaleX, 1.0f);
    const ScanOutPlan& again = prepareScanOut(state, plan, 10, 20);
    EXPECT_FALSE(again.newPicture);
    EXPECT_FALSE(again.overlayChanged);
    EXPECT_FALSE(prepareScanOut(state, MoviePlan{}, 0, 0).shown);

    // Under the HUD's subtitles lit pixels are counted as the HUD's, dark ones not at all.
    packs_.display.subtitles = WordRect{0, 210, 320, 30};
    const MoviePlan withHud = packs_.planDisplay(320, 240);
    EXPECT_EQ(withHud.kept, nullptr);
    EXPECT_EQ(packs_.hudPixels, 2u);
    EXPECT_EQ(packs_.hudVsyncs, 1u);
}

TEST_F(MoviePlanTest, TheDecodeWalkWaitsForTheNewestDecodeToBeWhole)
{
    // A whole 15-bit decode, one that never got its words and one still placing them.
    const auto decode = [](uint64_t id, uint64_t print, uint32_t placed) {
        MovieDecode d;
        d.id = id;
        d.fingerprint = print;
        d.depth = 3;
        d.macroblocks = 300;
        d.placed = placed;
        return d;
    };
    capture_.decodes = {decode(1, 0x100, 300 * 256), decode(2, 0x101, 10), decode(3, 0x102, 300 * 256 - 1)};
    answer_.state = 2; // nothing on display: only the walk runs
    packs_.planDisplay(320, 240);
    // A decode the walk looked up answers from the ring, whatever its fingerprint now.
    int pack = -1;
    uint32_t frame = 0;
    EXPECT_TRUE(packs_.frameFor(1, 0xBAD, pack, frame));
    EXPECT_FALSE(packs_.frameFor(2, 0xBAD, pack, frame)) << "passed over, not looked up";
    capture_.decodes.back().placed = 300 * 256;
    packs_.planDisplay(320, 240);
    EXPECT_TRUE(packs_.frameFor(3, 0xBAD, pack, frame)) << "looked up once whole";
    EXPECT_EQ(frame, 2u);
}

} // namespace
} // namespace qv
