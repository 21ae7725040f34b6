#include "core/game_edit.h"

#include <gtest/gtest.h>

#include "cpu/bus.h"

namespace qv {
namespace {

class GameEditTest : public testing::Test {
protected:
    Bus bus;
    GameEdit edit;

    void SetUp() override { edit.useBus(&bus); }
    uint16_t half(uint32_t address) { return uint16_t(bus.read16(address)); }
};

TEST_F(GameEditTest, WritesCountAndStand)
{
    bus.write16(0x80010000, 5);
    bus.write16(0x80010002, 9);
    bus.write16(0x80010004, 7);
    edit.write(0x80010000, 5, 9); // the console's value: written
    edit.write(0x80010002, 5, 9); // ours already
    edit.write(0x80010004, 5, 9); // neither
    edit.write(0x1F800000, 0, 9); // not main RAM
    EXPECT_EQ(half(0x80010000), 9);
    EXPECT_EQ(half(0x80010004), 7);
    EXPECT_EQ(edit.report(), "1 stores, 1 already there, 2 refused (memory held neither the console's value nor ours), "
                             "0 put back, 0 found changed by the game before they could be; 1 value standing");
}

TEST_F(GameEditTest, PutBackRestoresWhatTheGameLeftAlone)
{
    std::vector<uint32_t> writers(Bus::mapWords);
    bus.writerMap = writers.data();
    bus.write16(0x80010000, 5);
    bus.write16(0x80010010, 1);
    edit.write(0x80010000, 5, 9);
    edit.write(0x80010010, 1, 2);
    edit.standing.push_back({0x80010020, 3, 4, false, 0}); // memory already holds the console's value
    bus.write16(0x80010020, 3);
    edit.standing.push_back({0x1F800000, 3, 4, false, 0}); // the scratchpad: never written
    bus.write16(0x80010010, 6);                            // the game changed it itself
    ASSERT_EQ(edit.standing.size(), 4u);

    edit.putBack();
    EXPECT_EQ(half(0x80010000), 5);
    EXPECT_EQ(half(0x80010010), 6);
    EXPECT_EQ(writers[0x10000 >> 2], uint32_t(-14));
    EXPECT_TRUE(edit.standing.empty());
    EXPECT_EQ(edit.report(), "2 stores, 0 already there, 0 refused (memory held neither the console's value nor "
                             "ours), 1 put back, 2 found changed by the game before they could be; 0 values "
                             "standing - the title left a change standing that nothing asked for 1 time, put back "
                             "by the host");
    edit.putBack(); // nothing standing: nothing counted
    EXPECT_EQ(edit.timesLeftStanding, 1u);
    bus.writerMap = nullptr;
}

TEST_F(GameEditTest, AnAlternativeValueMayStandInPlaceOfOurs)
{
    bus.write16(0x80010000, 5);
    edit.write(0x80010000, 5, 9);
    edit.standing[0].hasAlternative = true;
    edit.standing[0].alternative = 10;
    bus.write16(0x80010000, 10);
    edit.putBack();
    EXPECT_EQ(half(0x80010000), 5);
    EXPECT_EQ(edit.foundChanged, 0u);
}

TEST_F(GameEditTest, AnotherBusForgetsWhatStands)
{
    bus.write16(0x80010000, 5);
    edit.write(0x80010000, 5, 9);
    Bus other;
    edit.useBus(&other);
    EXPECT_TRUE(edit.standing.empty());
    edit.putBack();
    EXPECT_EQ(edit.timesLeftStanding, 0u);
    EXPECT_EQ(half(0x80010000), 9);
}

TEST_F(GameEditTest, ReportCountsItsWords)
{
    edit.standing.resize(2);
    edit.timesLeftStanding = 3;
    EXPECT_EQ(edit.report(), "0 stores, 0 already there, 0 refused (memory held neither the console's value nor ours), "
                             "0 put back, 0 found changed by the game before they could be; 2 values standing - the "
                             "title left a change standing that nothing asked for 3 times, put back by the host");
}

TEST(CameraModeTest, Words)
{
    const struct {
        const char* word;
        uint8_t mode;
        bool known;
    } cases[] = {
        {"advanced", 1, true}, {"Advanced", 1, true},  {"ADVANCED_ALL", 2, true},
        {"GAME", 0, true},     {"Console", 0, true},   {"original", 0, true},
        {"", 0, true},         {"sideways", 0, false}, {" advanced", 0, false},
    };
    for (const auto& c : cases) {
        bool known = !c.known;
        EXPECT_EQ(parseCameraMode(c.word, known), c.mode) << c.word;
        EXPECT_EQ(known, c.known) << c.word;
    }
}

} // namespace
} // namespace qv
