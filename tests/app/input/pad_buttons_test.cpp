#include "app/input/pad_buttons.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(PadButtonsTest, ReadsNamesIntoTheButtonMask)
{
    const struct {
        const char* text;
        bool read;
        uint16_t mask;
        const char* badName;
    } cases[] = {
        {"start", true, 0x0008, ""},
        {"cross,start", true, 0x4008, ""},
        {"cross,,start", true, 0x4008, ""},
        {"select,l3,r3,up,right,down,left", true, 0x00F7, ""},
        {"l2,r2,l1,r1,triangle,circle,cross,square", true, 0xFF00, ""},
        {",,start,", true, 0x0008, ""},
        {"", true, 0, ""},
        {"Start", false, 0, "Start"},
        {"start,jump,cross", false, 0, "jump"},
        {"lstick_up", false, 0, "lstick_up"},
    };
    for (const auto& c : cases) {
        uint16_t mask = 0xFFFF;
        std::string badName;
        EXPECT_EQ(parsePadButtons(c.text, &mask, &badName), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(mask, c.mask) << c.text;
        }
        EXPECT_EQ(badName, c.badName) << c.text;
    }
}

TEST(PadButtonsTest, NamesFollowTheTableOrderNotTheBitOrder)
{
    EXPECT_EQ(padButtonNames(0), "none");
    EXPECT_EQ(padButtonNames(0x4008), "start,cross");
    EXPECT_EQ(padButtonNames(0x0007), "select,l3,r3");
    EXPECT_EQ(padButtonNames(0xFFFF), "select,start,up,right,down,left,l2,r2,l1,r1,triangle,circle,cross,square,l3,r3");
}

TEST(PadButtonsTest, StickPositionsBecomeThePadsByte)
{
    const struct {
        double position;
        uint8_t byte;
    } cases[] = {{-1.0, 0}, {0.0, 128}, {1.0, 255}, {0.5, 191}, {-0.5, 64}, {2.0, 255}, {-3.0, 0}, {-0.001, 128}};
    for (const auto& c : cases)
        EXPECT_EQ(stickByte(c.position), c.byte) << c.position;
}

} // namespace
} // namespace qv
