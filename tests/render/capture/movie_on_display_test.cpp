#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "console/gpu.h"
#include "console/writer_mark.h"
#include "render/capture/scene_capture.h"

namespace qv {
namespace {

constexpr uint32_t movieRam = 0x00050000;

// A GPU with a capture: decodes whose output the MDEC wrote to RAM, uploaded from there.
struct MovieBench {
    MovieBench() { gpu->attachCapture(capture.get()); }

    // A 15-bit decode of the macroblocks given, of which width x height words are placed.
    void place(uint64_t decode, uint32_t macroblocks, uint32_t x, uint32_t y, uint32_t width, uint32_t height)
    {
        const uint32_t words = (width * height + 1) / 2;
        const uint32_t base = movieRam + 0x10000 * uint32_t(decode);
        for (uint32_t i = 0; i < words; ++i)
            capture->recordStorePc(base + 4 * i, writerWord(WriterMark::mdec15));
        capture->recordMdecOutput(base, words, decode, decode * 0x1001, macroblocks, 3);
        gpu->writeGp0(0xA0000000, 0, 0);
        gpu->writeGp0(y << 16 | x, 0, 0);
        gpu->writeGp0(height << 16 | width, 0, 0);
        for (uint32_t i = 0; i < words; ++i)
            gpu->writeGp0(0x12345678u + i * uint32_t(decode), 0, base + 4 * i);
    }

    // An ordinary CPU upload over a row of words.
    void drawOver(uint32_t x, uint32_t y, uint32_t width)
    {
        capture->recordStorePc(0x1000, 0x80012340);
        gpu->writeGp0(0xA0000000, 0, 0);
        gpu->writeGp0(y << 16 | x, 0, 0);
        gpu->writeGp0(1u << 16 | width, 0, 0);
        for (uint32_t i = 0; i < (width + 1) / 2; ++i)
            gpu->writeGp0(0xCAFE0000u + i, 0, 0x1000);
    }

    MovieDisplay ask(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
    {
        MovieDisplay answer;
        capture->movieOnDisplay(x, y, width, height, answer);
        return answer;
    }

    std::unique_ptr<Gpu> gpu = std::make_unique<Gpu>();
    std::unique_ptr<SceneCapture> capture = std::make_unique<SceneCapture>();
};

class MovieDisplayTest : public ::testing::Test, protected MovieBench {};

TEST_F(MovieDisplayTest, AWholeFrameIsShownAndWordsDrawnOverAreCounted)
{
    place(1, 1, 16, 0, 16, 16);
    MovieDisplay shown = ask(0, 0, 320, 240);
    EXPECT_EQ(shown.state, MovieDisplay::shown);
    EXPECT_EQ(shown.count, 0u);
    EXPECT_EQ(shown.decode.id, 1u);
    EXPECT_EQ(shown.decode.placed, 256u);
    ASSERT_EQ(shown.mask.size(), 320u * 240u);
    EXPECT_EQ(shown.mask[16], 1);
    EXPECT_EQ(shown.mask[15], 0);

    drawOver(20, 5, 3);
    shown = ask(0, 0, 320, 240);
    EXPECT_EQ(shown.state, MovieDisplay::drawnOver);
    EXPECT_EQ(shown.count, 3u);
    EXPECT_EQ(shown.mask[5 * 320 + 20], 0);
    EXPECT_EQ(shown.mask[5 * 320 + 23], 1);
}

TEST_F(MovieDisplayTest, WhatDecidesTheAnswer)
{
    const struct {
        const char* name;
        void (*arrange)(MovieBench&);
        uint32_t rect[4];
        uint8_t state;
        uint64_t decode;
    } cases[] = {
        {"nothing decoded", [](MovieBench&) {}, {0, 0, 320, 240}, MovieDisplay::noFrame, 0},
        {"a box one word wider than the rectangle; an older one inside answers",
         [](MovieBench& t) {
             t.place(1, 1, 0, 0, 16, 16);
             t.place(2, 2, 16, 0, 32, 16);
         },
         {0, 0, 47, 16},
         MovieDisplay::shown,
         1},
        {"fewer words placed than its macroblocks make",
         [](MovieBench& t) { t.place(1, 2, 0, 0, 16, 16); },
         {0, 0, 320, 240},
         MovieDisplay::notWhole,
         0},
        {"a newer decode across it",
         [](MovieBench& t) {
             t.place(1, 1, 0, 0, 16, 16);
             t.place(2, 1, 8, 8, 16, 16);
         },
         {0, 0, 20, 20},
         MovieDisplay::overlapped,
         0},
    };
    for (const auto& c : cases) {
        MovieBench t;
        c.arrange(t);
        const MovieDisplay answer = t.ask(c.rect[0], c.rect[1], c.rect[2], c.rect[3]);
        EXPECT_EQ(answer.state, c.state) << c.name;
        EXPECT_EQ(answer.decode.id, c.decode) << c.name;
        EXPECT_EQ(answer.mask.empty(), c.decode == 0) << c.name;
        EXPECT_EQ(answer.x, c.rect[0]) << c.name;
        EXPECT_EQ(answer.width, c.rect[2]) << c.name;
    }
}

TEST_F(MovieDisplayTest, AReplayGivesTheRecordedAnswerForItsRectangleOnly)
{
    capture->movieState.mode = 1;
    MovieDisplay& recorded = capture->movieState.recorded;
    recorded.x = 0;
    recorded.y = 0;
    recorded.width = 320;
    recorded.height = 240;
    recorded.state = MovieDisplay::drawnOver;
    recorded.count = 9;
    recorded.mask.assign(320 * 240, 1);
    MovieDisplay answer = ask(0, 0, 320, 240);
    EXPECT_EQ(answer.state, MovieDisplay::drawnOver);
    EXPECT_EQ(answer.count, 9u);
    EXPECT_EQ(answer.mask.size(), 320u * 240u);
    EXPECT_EQ(capture->movieState.mismatches, 0u);

    answer = ask(0, 240, 320, 240);
    EXPECT_EQ(answer.state, MovieDisplay::noFrame);
    EXPECT_EQ(answer.count, 0u);
    EXPECT_TRUE(answer.mask.empty());
    EXPECT_EQ(answer.y, 240u);
    EXPECT_EQ(capture->movieState.mismatches, 1u);

    capture->movieState.mode = 2;
    place(1, 1, 0, 0, 16, 16);
    EXPECT_EQ(ask(0, 0, 320, 240).state, MovieDisplay::noFrame) << "no movie answers at all";
    EXPECT_EQ(capture->movieState.mismatches, 1u);
}

} // namespace
} // namespace qv
