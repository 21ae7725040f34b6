#include "core/hud_state.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "base/bytes.h"
#include "core/title_memory.h"

namespace qv {
namespace {

TEST(HudStateTest, TimeTexts)
{
    struct Case {
        int32_t value;
        const char* lap;
        const char* limit;
    };
    const Case cases[] = {
        {83456, "1'23\"456", "46'21\""}, {0, "0'00\"000", "00'00\""},  {2745, "0'02\"745", "01'31\""},
        {-5, "-'--\"---", "00'00\""},    {-1, "-'--\"---", "00'00\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatLapTime(c.value), c.lap) << c.value;
        EXPECT_EQ(formatTimeLimit(c.value), c.limit) << c.value;
    }
}

TEST(HudStateTest, FreshRecordBytesAndRoundTrip)
{
    const std::vector<uint8_t> fresh = hudStateBytes(HudState());
    ASSERT_EQ(fresh.size(), 200u);
    EXPECT_EQ(std::string(fresh.begin(), fresh.begin() + 4), "Q9H4");
    EXPECT_EQ(int32_t(le32(fresh.data() + 20)), -1) << "first lap time";
    EXPECT_EQ(int32_t(le32(fresh.data() + 48)), -1) << "eighth lap time";
    EXPECT_EQ(int32_t(le32(fresh.data() + 52)), -1) << "best time";
    EXPECT_EQ(le32(fresh.data() + 60), 31u) << "elements";
    EXPECT_EQ(int32_t(le32(fresh.data() + 64)), -1);
    EXPECT_EQ(int32_t(le32(fresh.data() + 68)), -1);
    EXPECT_EQ(fresh[76], 1) << "section number";
    EXPECT_EQ(fresh[176], 0) << "no map";

    HudState state;
    state.speed = 0xFFF0;
    state.rpm = 7250;
    state.laps = 3;
    state.lapTimes[2] = 61234;
    state.split = -1250;
    state.dots[7] = {-100, 2000, 9};
    std::snprintf(state.mapName, sizeof state.mapName, "%s", "coast");
    const std::vector<uint8_t> bytes = hudStateBytes(state);
    EXPECT_EQ(le16(bytes.data() + 4), 0xFFF0);
    EXPECT_EQ(int32_t(le32(bytes.data() + 80 + 7 * 12 + 4)), 2000);
    EXPECT_EQ(bytes[80 + 7 * 12 + 8], 9);
    HudState back;
    ASSERT_TRUE(readHudState(bytes.data(), bytes.size(), back));
    EXPECT_EQ(hudStateBytes(back), bytes);
}

TEST(HudStateTest, OnlyTaggedBlocksOfTwoHundredBytesAreStates)
{
    std::vector<uint8_t> bytes = hudStateBytes(HudState());
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    std::vector<uint8_t> otherTag = bytes;
    otherTag[3] = '5';
    struct Case {
        const uint8_t* data;
        std::size_t size;
        bool state;
    };
    const Case cases[] = {
        {bytes.data(), 200, true},     {bytes.data(), 199, false}, {longer.data(), 201, false},
        {otherTag.data(), 200, false}, {nullptr, 200, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isHudState(c.data, c.size), c.state) << c.size;
        HudState state;
        EXPECT_EQ(readHudState(c.data, c.size, state), c.state) << c.size;
    }
}

TEST(TitleMemoryTest, ReadsThroughTheSegmentsAndNowhereElse)
{
    std::vector<uint8_t> ram(0x200000, 0);
    std::vector<uint8_t> scratchpad(0x400, 0);
    putLe32(ram.data() + 0x1000, 0x11223344);
    putLe32(ram.data() + 0x1FFFFC, 0xA1B2C3D4);
    putLe32(scratchpad.data() + 0x3FC, 0x55667788);
    const TitleMemory memory{ram.data(), scratchpad.data()};
    struct Case {
        uint32_t address;
        uint32_t word;
        uint16_t half;
        uint8_t byte;
    };
    const Case cases[] = {
        {0x80001000, 0x11223344, 0x3344, 0x44},
        {0xA0001000, 0x11223344, 0x3344, 0x44},
        {0x00001000, 0x11223344, 0x3344, 0x44},
        {0x80001002, 0x11223344, 0x1122, 0x22}, // a word aligned down; the halfword at +2
        {0x80201000, 0x11223344, 0x3344, 0x44}, // RAM repeats every 2 MiB
        {0x801FFFFC, 0xA1B2C3D4, 0xC3D4, 0xD4},
        {0x1F8003FC, 0x55667788, 0x7788, 0x88},
        {0x1F8003FE, 0, 0x5566, 0x66}, // a word would run past the scratchpad's end
        {0x1F800400, 0, 0, 0},
        {0xC0001000, 0, 0, 0},
        {0x00800000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readTitleWord(memory, c.address), c.word) << std::hex << c.address;
        EXPECT_EQ(readTitleHalf(memory, c.address), c.half) << std::hex << c.address;
        EXPECT_EQ(readTitleByte(memory, c.address), c.byte) << std::hex << c.address;
    }
    EXPECT_EQ(readTitleWord(TitleMemory{}, 0x80001000), 0u) << "a missing pointer reads 0";
}

} // namespace
} // namespace qv
