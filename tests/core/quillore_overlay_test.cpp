#include <gtest/gtest.h>

#include "console/draw_cmd.h"
#include "core/hud_state.h"
#include "core/quillore_module.h"

namespace qv {
namespace {

constexpr uint16_t hudX = 960;
constexpr uint16_t keptX = 896;
constexpr uint16_t cardX = 832;

DrawCmd inArea(DrawCmd command, int16_t x1 = 0, int16_t y1 = 0, int16_t x2 = 319, int16_t y2 = 239)
{
    command.areaX1 = x1;
    command.areaY1 = y1;
    command.areaX2 = x2;
    command.areaY2 = y2;
    return command;
}

DrawCmd sprite(uint16_t pageX, int32_t x, int32_t y, uint16_t size = 8, uint16_t palette = 0)
{
    DrawCmd command;
    command.kind = DrawCmd::rectangle;
    command.depth = 1;
    command.vertexCount = 1;
    command.vertices[0] = {x, y};
    command.width = size;
    command.height = size;
    command.pageX = pageX;
    command.clutX = uint16_t((palette & 63) << 4);
    command.clutY = uint16_t(palette >> 6);
    return inArea(command);
}

DrawCmd triangle(int32_t x, int32_t y)
{
    DrawCmd command;
    command.kind = DrawCmd::triangle;
    command.vertexCount = 3;
    command.vertices[0] = {x, y};
    command.vertices[1] = {x + 10, y + 10};
    command.vertices[2] = {x + 5, y + 20};
    return inArea(command);
}

DrawCmd filled(uint8_t kind, int32_t x, int32_t y, uint16_t width, uint16_t height, uint8_t blend = 0)
{
    DrawCmd command;
    command.kind = kind;
    command.blend = blend;
    command.vertexCount = 1;
    command.vertices[0] = {x, y};
    command.width = width;
    command.height = height;
    return inArea(command);
}

class QuilloreOverlayTest : public ::testing::Test {
protected:
    QuilloreOverlayTest()
    {
        module.overlay = {true, {true, hudX, 0}, {true, keptX, 0}, {true, cardX, 0}, false};
        state.laps = 3;
    }

    std::vector<uint8_t> marksOf(const std::vector<DrawCmd>& commands, uint32_t elements, bool& result,
                                 std::string& reason)
    {
        state.elements = elements;
        const std::vector<uint8_t> bytes = hudStateBytes(state);
        std::vector<uint8_t> marks = {9};
        result = module.worldOverlay(commands, &bytes, marks, reason);
        return marks;
    }
    std::vector<uint8_t> marksOf(const std::vector<DrawCmd>& commands, uint32_t elements)
    {
        bool result = false;
        std::string reason;
        std::vector<uint8_t> marks = marksOf(commands, elements, result, reason);
        EXPECT_TRUE(result) << reason;
        return marks;
    }

    QuilloreModule module;
    HudState state;
};

TEST_F(QuilloreOverlayTest, SortsAFrameOfTheRace)
{
    const std::vector<DrawCmd> frame = {
        triangle(100, 100),                         // the world, before the HUD's sprites
        sprite(cardX, 30, 30),                      // a card before the first HUD sprite
        sprite(hudX, 10, 20, 16),                   // the place, centred at 18,28
        sprite(keptX, 300, 5),                      // always kept
        sprite(cardX, 150, 200),                    // a card after the first HUD sprite, in no box
        sprite(hudX, 120, 88, 8, 170),              // a split digit of the split's palettes
        sprite(hudX, 120, 88, 8, 200),              // a split box sprite of another palette
        triangle(240, 160),                         // the rev counter's needle of the game
        filled(DrawCmd::fill, 0, 0, 8, 8),          // fills are never over the world
        inArea(triangle(240, 160), 0, 0, 100, 100), // another drawing area
    };
    EXPECT_EQ(marksOf(frame, hudPlaceBit | hudSplitBit | hudEngineBit),
              (std::vector<uint8_t>{0, 2, 1, 2, 2, 1, 2, 1, 0, 0}));
    EXPECT_EQ(marksOf(frame, 0), (std::vector<uint8_t>{0, 2, 2, 2, 2, 2, 2, 2, 0, 0}))
        << "without elements the game's own HUD stays in full";

    std::vector<uint8_t> marks = {9};
    std::string reason;
    EXPECT_TRUE(module.worldOverlay(frame, nullptr, marks, reason));
    EXPECT_EQ(marks, (std::vector<uint8_t>{0, 2, 2, 2, 2, 2, 2, 2, 0, 0})) << "no state: no element boxes";
}

TEST_F(QuilloreOverlayTest, ElementBoxesFollowTheLaps)
{
    struct Case {
        uint32_t elements;
        int32_t centreY;
        uint8_t mark;
    };
    // With 3 laps the record box reaches down to 77 and the limit box spans 77 to 89.
    const Case cases[] = {{hudRecordBit, 76, 1}, {hudRecordBit, 77, 2}, {hudLimitBit, 76, 2},
                          {hudLimitBit, 77, 1},  {hudLimitBit, 88, 1},  {hudLimitBit, 89, 2}};
    for (const Case& c : cases) {
        const std::vector<DrawCmd> frame = {sprite(hudX, 246, c.centreY - 4)};
        EXPECT_EQ(marksOf(frame, c.elements), (std::vector<uint8_t>{c.mark})) << c.centreY;
    }
}

TEST_F(QuilloreOverlayTest, AClearedFrameKeepsWhatFillsItsArea)
{
    const std::vector<DrawCmd> frame = {
        filled(DrawCmd::fill, 0, 0, 320, 240),                   // covers the area: the frame is cleared
        sprite(0, 40, 40),                                       // a menu's picture
        filled(DrawCmd::fill, 10, 10, 20, 20),                   // a smaller fill
        filled(DrawCmd::vramWrite, 0, 0, 320, 240),              // never 2D over the world
        inArea(filled(DrawCmd::line, 5, 5, 1, 1), 10, 10, 5, 5), // an empty area
        filled(DrawCmd::line, 5, 5, 1, 1),
    };
    EXPECT_EQ(marksOf(frame, 31), (std::vector<uint8_t>{2, 2, 0, 0, 0, 2}));

    std::vector<DrawCmd> withWorld = frame;
    withWorld.push_back(triangle(0, 0));
    bool result = true;
    std::string reason;
    EXPECT_TRUE(marksOf(withWorld, 31, result, reason).empty()) << "a drawn triangle: not cleared, nothing kept";
    EXPECT_FALSE(result);
}

TEST_F(QuilloreOverlayTest, OnlyTheKeptPage)
{
    module.overlay.hudPage.given = false;
    module.overlay.cardPage.given = false;
    const std::vector<DrawCmd> frame = {triangle(0, 0), sprite(keptX, 1, 1), sprite(hudX, 10, 20),
                                        sprite(cardX, 10, 20)};
    EXPECT_EQ(marksOf(frame, 31), (std::vector<uint8_t>{0, 2, 0, 0}));
}

TEST_F(QuilloreOverlayTest, FadesCountWhenAsked)
{
    const std::vector<DrawCmd> frame = {triangle(0, 0), filled(DrawCmd::rectangle, 0, 0, 320, 240, 1)};
    bool result = true;
    std::string reason;
    EXPECT_TRUE(marksOf(frame, 31, result, reason).empty());
    EXPECT_FALSE(result);
    EXPECT_EQ(reason, "no sprite on the HUD's page (960,0) or the kept page (896,0) in the game's frame");

    module.overlay.fades = true;
    EXPECT_EQ(marksOf(frame, 31), (std::vector<uint8_t>{0, 2}));
    EXPECT_TRUE(marksOf({triangle(0, 0)}, 31, result, reason).empty());
    EXPECT_EQ(reason, "no sprite on the HUD's page (960,0) or the kept page (896,0), and no fade in the game's frame");
}

TEST_F(QuilloreOverlayTest, NoOverlayLine)
{
    module.overlay = {};
    std::vector<uint8_t> marks = {2};
    std::string reason;
    EXPECT_FALSE(module.worldOverlay({sprite(hudX, 0, 0)}, nullptr, marks, reason));
    EXPECT_TRUE(marks.empty());
    EXPECT_EQ(reason, "the profile names no 2D over the world (world_overlay)");
}

} // namespace
} // namespace qv
