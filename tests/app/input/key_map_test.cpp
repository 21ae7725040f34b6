#include "app/input/key_map.h"

#include <gtest/gtest.h>

#include <set>

#include "app/input/controls_file.h"
#include "app/input/key_names.h"
#include "app/input/pad_state.h"
#include "base/text_utils.h"
#include "core/title_controls.h"

namespace qv {
namespace {

TitleControls controlsOf(const std::vector<std::string>& lines)
{
    TitleControls controls;
    for (const std::string& line : lines) {
        bool isControls = false;
        std::string reason;
        EXPECT_TRUE(controls.readLine(splitWords(line.c_str()), isControls, reason)) << line << ": " << reason;
    }
    return controls;
}

TEST(KeyNamesTest, NamesStandForTheirCodes)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"z", 90},     {"Z", 90},      {"7", 55},
        {"-", 0},      {"minus", 189}, {"Enter", 0},
        {"enter", 13}, {"return", 13}, {"numpad_enter", 108},
        {"shift", 16}, {"mouse3", 4},  {"wheel_down", 63},
        {"f12", 123},  {"", 0},
    };
    for (const auto& [name, code] : cases)
        EXPECT_EQ(keyCodeOfName(name), code) << name;
    EXPECT_EQ(keyNameOfCode(13), "enter");
    EXPECT_EQ(keyNameOfCode(90), "Z");
    EXPECT_EQ(keyNameOfCode(250), "?");
    EXPECT_STREQ(hostKeyUse(121), "unbound; kept with the host's function keys");
    EXPECT_EQ(hostKeyUse(90), nullptr);
}

struct BuildCase {
    std::vector<std::string> lines;
    std::string controlsFile;
    std::string base;
    std::string problems;
};

TEST(KeyMapTest, BuildsTheBaseListAndNamesTheKeysItCannotBind)
{
    const BuildCase cases[] = {
        {{},
         "",
         "select=rshift  start=enter  up=up  right=right  down=down  left=left  l2=1  r2=2  l1=Q  r1=W  triangle=S  "
         "circle=X  cross=Z  square=A",
         ""},
        {{"key cross=shift,return square=numpad_enter"}, "", "cross=lshift/rshift/enter  square=numpad_enter", ""},
        {{"key cross=-,minus,f10,grave,equals"},
         "",
         "cross=minus",
         "- is not a key, f10 is the host's (unbound; kept with the host's function keys), grave is the host's "
         "(next settings mode), equals is the host's (the HUD, modern or advanced)"},
        {{"key cross=z circle=x"}, "[keys]\ncross = p\n", "circle=X", "controls cross: p is the host's (pause)"},
        {{"key cross=z circle=x"}, "[keys]\ntriangle = x\n", "triangle=X  cross=Z", ""},
        {{"key cross=z lstick_left=a"}, "[keys]\nlstick_left = left\n", "cross=Z  lstick_left=left", ""},
    };
    for (const BuildCase& c : cases) {
        ControlsFile file;
        file.parse(c.controlsFile);
        KeyMap map;
        std::string problems;
        map.build(controlsOf(c.lines), problems, &file);
        EXPECT_EQ(map.describe(0), c.base) << c.controlsFile;
        EXPECT_EQ(problems, c.problems) << c.controlsFile;
    }
}

TEST(KeyMapTest, ALayerReplacesTheBaseInItsContextsAndNeverTakesThePersonsKeys)
{
    TitleControls controls = controlsOf({"context menu byte[0x10] == 1", "context race byte[0x10] == 2",
                                         "key@menu cross=enter none=z", "key@menu,race circle=space",
                                         "key@race none=x"});
    ControlsFile file;
    file.parse("[keys]\ncross = space\n");
    KeyMap map;
    std::string problems;
    map.build(controls, problems, &file);
    EXPECT_EQ(problems, "");
    EXPECT_EQ(map.describe(0), "select=rshift  start=enter  up=up  right=right  down=down  left=left  l2=1  r2=2  "
                               "l1=Q  r1=W  triangle=S  circle=X  cross=space  square=A");
    EXPECT_EQ(map.describeContext(0), "enter=cross (base start)");
    EXPECT_EQ(map.describeContext(1), "X=nothing (base circle)");
    EXPECT_EQ(map.describeContext(2), "");
    EXPECT_EQ(map.targetsOfKey(1, keyCodeOfName("z")), "");
    EXPECT_EQ(map.targetsOfKey(0, keyCodeOfName("z")), "");
    EXPECT_FALSE(map.usesMouse());
}

TEST(KeyMapTest, ReadsKeysIntoStickBytesAndButtons)
{
    TitleControls controls = controlsOf({"key lstick_left=a,j lstick_right=d rstick_up=w,i cross=mouse_up "
                                         "rstick_down=mouse_down"});
    KeyMap map;
    std::string problems;
    map.build(controls, problems, nullptr);
    std::set<int32_t> down;
    map.keyState = [&down](int32_t code) { return down.count(code) != 0; };
    struct Case {
        std::set<int32_t> keys;
        float up = 0;
        float downHalf = 0;
        PadState pad;
    };
    const Case cases[] = {
        {{'A', 'D'}, 0, 0, {}},                            // opposite directions cancel
        {{'A', 'J'}, 0, 0, {0, {0x80, 0x80, 0x00, 0x80}}}, // the same direction twice is clamped
        {{'W', 'I', 'D'}, 0, 0, {0, {0x80, 0x00, 0xFF, 0x80}}},
        {{}, 0.4f, 0.5f, {0, {0x80, 191, 0x80, 0x80}}},        // below a half the mouse presses no button
        {{}, 0.5f, 0.01f, {0x4000, {0x80, 0x80, 0x80, 0x80}}}, // a half presses it; 0.01 is no movement
    };
    for (const Case& c : cases) {
        down = c.keys;
        map.mouseHalf[0] = c.up;
        map.mouseHalf[1] = c.downHalf;
        PadState pad;
        map.readPad(pad, true, -1, true);
        EXPECT_EQ(pad, c.pad) << c.keys.size() << " keys, mouse " << c.up << "/" << c.downHalf;
    }
    down = {'A'};
    map.mouseHalf[0] = map.mouseHalf[1] = 0.0f;
    PadState pad;
    map.readPad(pad, false, -1, true);
    EXPECT_EQ(pad, PadState{}) << "in the back no key is read";
}

} // namespace
} // namespace qv
