#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "base/bytes.h"
#include "console/draw_cmd.h"
#include "core/hud_state.h"
#include "core/quillore_module.h"
#include "core/title_memory.h"
#include "temp_folder.h"

namespace qv {
namespace {

constexpr uint32_t carPointer = 0x80100000;
constexpr uint32_t car = 0x80110000;

// The race RAM a test lays out, and a module whose profile names where each number lies.
struct HudRace {
    HudRace() : module(folder.root().string())
    {
        module.hud = {0x10,       0x12,       0x14,       0x18,       0x80100010, 0x80100014,
                      0x80100020, 0x80100024, 0x80100028, 0x8010002C, 2,          0.5f};
        module.rig.car = carPointer;
        module.race.lap = 0x1A;
        module.race.lapMs = 0x80100040;
        module.race.bestMs = 0x80100060;
        module.cars.count = 0x80100070;
        module.cars.list = 0x80100080;
        module.hudSections = {0x80100100, 0x80100140, 0x80100180, 0x80100104, 0x80100108, 0x8010010C, 0x80100110};
        module.hudMap = {0x20, 1, {0x24, 0x28}};
        module.hudModes[2] = hudPlaceBit | hudRecordBit | hudLimitBit | hudMapBit | hudEngineBit | hudSectionBit |
                             hudSplitBit;

        word(carPointer, car);
        half(car + 0x10, 200);
        half(car + 0x12, 3);
        word(car + 0x14, 6500);
        half(car + 0x18, 1);
        half(car + 0x1A, 0x0502); // the lap is the low byte
        word(0x80100010, 3);
        word(0x80100014, 2745);
        ram[0x100023] = 2; // podium places at index 6 / 2
        ram[0x100024] = 6;
        word(0x80100028, 0x47);
        word(0x8010002C, 2);
        word(0x80100040, 61234);
        word(0x80100044, 59876);
        word(0x80100048, 62001);
        word(0x80100060, 58000);
        word(0x80100070, 4);
        const uint32_t others[3] = {0, 0x80120000, 0x80130000};
        word(0x80100080, car);
        word(0x80100084, others[0]);
        word(0x80100088, others[1]);
        word(0x8010008C, others[2]);
        half(car + 0x20, 3);
        word(car + 0x24, 11500);
        word(car + 0x28, uint32_t(-23000));
        half(0x80120020, 2); // not marked by the mask
        half(0x80130020, 1);
        word(0x80130024, 400);
        word(0x80130028, 800);
        word(0x80100100, 2);
        word(0x80100140 + 8, 15000);
        word(0x80100180 + 8, 14000);
    }

    void word(uint32_t address, uint32_t value) { putLe32(ram.data() + (address & 0x1FFFFF), value); }
    void half(uint32_t address, uint16_t value) { putLe16(ram.data() + (address & 0x1FFFFF), value); }

    bool replaced(HudRead& read, bool engineDrawsWorld = true)
    {
        read.engineDrawsWorld = engineDrawsWorld;
        return module.hudReplaced(TitleMemory{ram.data(), scratchpad.data()}, {}, nullptr, read);
    }

    HudState readState()
    {
        HudRead read;
        EXPECT_TRUE(replaced(read)) << read.reason;
        HudState state;
        EXPECT_TRUE(readHudState(read.state.data(), read.state.size(), state));
        return state;
    }

    test::TempFolder folder;
    QuilloreModule module;
    std::vector<uint8_t> ram = std::vector<uint8_t>(0x200000, 0);
    std::vector<uint8_t> scratchpad = std::vector<uint8_t>(0x400, 0);
};

class QuilloreHudTest : public ::testing::Test, public HudRace {};

TEST_F(QuilloreHudTest, RaceMemoryGivesTheStateAndItsReport)
{
    folder.write("stages/c_coast/runtime.txt", "course_index 80100070 4\n");
    folder.write("stages/a_hills/runtime.txt", "course_index 80100070 5\n");
    HudRead read;
    ASSERT_TRUE(replaced(read)) << read.reason;
    EXPECT_EQ(read.firstFlag, 0);
    EXPECT_EQ(read.secondFlag, 1);
    ASSERT_EQ(read.state.size(), 200u);
    EXPECT_TRUE(module.ownsHudRecord(read.state.data(), read.state.size()));
    HudState state;
    ASSERT_TRUE(readHudState(read.state.data(), read.state.size(), state));
    EXPECT_EQ(state.dotCount, 2);
    EXPECT_EQ(state.dots[0].x, 11500);
    EXPECT_EQ(state.dots[0].z, -23000);
    EXPECT_EQ(state.dots[1].car, 3);
    EXPECT_EQ(state.pulse, 7);
    EXPECT_EQ(module.hudReadName(read), R"(place 2 of 4 (on the podium: pulsing), lap 2 of 3, time limit 01'31"
best 0'58"000; lap 1 1'01"234 lap 2 0'59"876 lap 3 1'02"001
6500 rpm, gear 3, 100 mph; map c_coast, 2 dots
SECTION.T F 0'14"000, 3 0'15"000; split not shown
race mode 2; drawn: place record limit map engine section split; the game's own: none
)");
}

TEST_F(QuilloreHudTest, ACrossedSectionShowsItsSplit)
{
    word(0x80100104, 30);     // the countdown of a crossed section
    half(0x80100108, 0xFFFF); // crossed -1: its times are at index 0
    word(0x80100140, 13750);
    word(0x8010010C, 13750);
    word(0x80100110, 15000);
    HudState state = readState();
    EXPECT_EQ(state.splitShown, 1);
    EXPECT_EQ(state.sectionNumber, 0);
    EXPECT_EQ(state.split, -1250);
    const std::vector<uint8_t> bytes = hudStateBytes(state);
    const std::string report = module.hudStateName(bytes.data(), bytes.size());
    EXPECT_NE(report.find("SECTION.T F 0'15\"000, 0 0'13\"750; split -0'01\"250\n"), std::string::npos) << report;

    word(0x80100100, 20); // an index past the table reads at 15
    word(0x80100104, 0);
    word(0x80100140 + 60, 9000);
    state = readState();
    EXPECT_EQ(state.sectionTime, 9000);
    EXPECT_EQ(state.sectionNumber, 21);
}

TEST_F(QuilloreHudTest, EdgesOfTheNumbers)
{
    word(0x80100010, 12);
    half(car + 0x18, 0xFFFF);
    module.race.lapMs = 0;
    HudState state = readState();
    EXPECT_EQ(state.laps, 8);
    EXPECT_EQ(state.place, 0);
    for (int32_t time : state.lapTimes)
        EXPECT_EQ(time, -1);

    half(car + 0x18, 300);
    module.hud.laps = 0;
    module.hudSections.crossed = 0;
    state = readState();
    EXPECT_EQ(state.place, 255);
    EXPECT_EQ(state.laps, 0);
    EXPECT_EQ(state.elements, uint32_t(hudPlaceBit | hudRecordBit | hudLimitBit | hudMapBit | hudEngineBit));
    EXPECT_EQ(state.sectionNumber, 1);
    EXPECT_EQ(state.onPodium, 0) << "place 300 is off the podium";
}

TEST_F(QuilloreHudTest, TheReasonsTheGameKeepsItsOwnHud)
{
    struct Case {
        const char* name;
        std::function<void(HudRace&)> change;
        bool engineDrawsWorld;
        const char* reason;
    };
    const Case cases[] = {
        {"no hud line", [](HudRace& t) { t.module.hud.speed = 0; }, true, "the profile names no HUD numbers (hud)"},
        {"no hud line on a console frame", [](HudRace& t) { t.module.hud.speed = 0; }, false,
         "the profile names no HUD numbers (hud)"},
        {"a console frame", [](HudRace&) {}, false,
         "the game's own HUD on the game's frames; the replacement is for the frames the engine draws "
         "(modern.world)"},
        {"another screen",
         [](HudRace& t) {
             t.module.screens = {0x80100200, 0x80100202, {0x10002}, {0x10003}, {}};
             t.half(0x80100200, 1);
             t.half(0x80100202, 2);
         },
         true, "the game is on a screen that shows no HUD of the race's (the `screens` line's `hud`)"},
        {"not the car's camera",
         [](HudRace& t) {
             t.module.worldState.carCamera = 0x80100210;
             t.word(0x80100210, 2);
         },
         true, "the camera is not the car's: a replay shows no HUD but its label, the game's own"},
        {"a race state past the set",
         [](HudRace& t) {
             t.module.race.state = 0x80100220;
             t.module.race.hudSet = 1u << 2;
             t.word(0x80100220, 40);
         },
         true, "the game shows no HUD in this state of the race (the `race` line's `hud`)"},
        {"a race state outside the set",
         [](HudRace& t) {
             t.module.race.state = 0x80100220;
             t.module.race.hudSet = 1u << 2;
             t.word(0x80100220, 3);
         },
         true, "the game shows no HUD in this state of the race (the `race` line's `hud`)"},
        {"modes without a mode word", [](HudRace& t) { t.module.hud.modeAddress = 0; }, true,
         "the hud_mode lines want the race mode's word (the hud line's mode=)"},
        {"an unmeasured mode", [](HudRace& t) { t.word(0x8010002C, 7); }, true,
         "race mode 7: its HUD's elements are not measured (no hud_mode line), so the game's own stands"},
        {"no car", [](HudRace& t) { t.word(carPointer, 0x00110000); }, true, "no player's car"},
        {"a car pointer outside memory", [](HudRace& t) { t.module.rig.car = 0x1F800400; }, true, "no player's car"},
    };
    for (const Case& c : cases) {
        HudRace fresh;
        c.change(fresh);
        HudRead read;
        read.state = {1, 2, 3};
        EXPECT_FALSE(fresh.replaced(read, c.engineDrawsWorld)) << c.name;
        EXPECT_EQ(read.reason, c.reason) << c.name;
        EXPECT_EQ(read.state, (std::vector<uint8_t>{1, 2, 3})) << c.name << ": the buffer is left as given";
    }
}

TEST_F(QuilloreHudTest, ChecksThatLetTheHudThrough)
{
    // World screens without hud screens let the HUD through on every world screen.
    module.screens = {0x80100200, 0x80100202, {0x10002, 0x10003}, {}, {}};
    half(0x80100200, 1);
    half(0x80100202, 3);
    // Without a hud set on the race line no race state refuses the frame.
    module.race.state = 0x80100220;
    word(0x80100220, 40);
    module.worldState.carCamera = 0x80100210;
    word(0x80100210, 1);
    // Without hud_mode lines the elements are the first five.
    module.hudModes.clear();
    EXPECT_EQ(readState().elements, 31u);
}

TEST_F(QuilloreHudTest, StatusAndReportsOfOtherBlocks)
{
    EXPECT_EQ(module.hudStatus(), "the race HUD from the race's numbers, but its fonts did not load (hud_fonts)");
    std::string reason;
    ASSERT_TRUE(module.figuresFont.load(folder.write("f.txt", "g 48 500 M 0 0 L 1 1 L 0 1 Z\n"), reason));
    EXPECT_EQ(module.hudStatus(),
              "the race HUD recreated from the race's numbers, on the frames the engine draws (modern.world)");
    module.hud.speed = 0;
    EXPECT_EQ(module.hudStatus(), "no HUD numbers in the profile");

    const uint8_t shortBlock[4] = {'Q', '9', 'H', '4'};
    EXPECT_EQ(module.hudStateName(shortBlock, 4), "not a state of this title's HUD\n");
    EXPECT_FALSE(module.ownsHudRecord(shortBlock, 4));

    HudState state;
    state.laps = 0;
    state.bestTime = 61000;
    state.speed = uint16_t(-40);
    state.gear = uint16_t(-1);
    state.elements = 0;
    const std::vector<uint8_t> bytes = hudStateBytes(state);
    EXPECT_EQ(module.hudStateName(bytes.data(), bytes.size()), R"(place 1 of 0, lap 0 of 0, time limit 00'00"
best 1'01"000;
0 rpm, gear -1, 0 mph; map (none), 0 dots
race mode 0; drawn: none; the game's own: place record limit map engine section split
)");
}

TEST_F(QuilloreHudTest, TheMapNameIsTheBoundFoldersLastComponent)
{
    const std::string longName = "abcdefghijklmnopqrstuvwxyz0123";
    folder.write("stages/" + longName + "/runtime.txt", "course_index 80100070 4\n");
    EXPECT_STREQ(readState().mapName, "abcdefghijklmnopqrstuvw");
}

} // namespace
} // namespace qv
