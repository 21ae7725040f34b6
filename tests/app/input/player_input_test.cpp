#include "app/input/player_input.h"

#include <gtest/gtest.h>

#include "app/display/host_window.h"
#include "app/input/input_parts.h"
#include "base/text_utils.h"
#include "console/system.h"
#include "core/title_profile.h"
#include "platform/window_fake.h"
#include "temp_folder.h"

namespace qv {
namespace {

// A profile with two contexts: in the menu, enter presses cross and z does nothing; the
// mouse's movement steers only in the race.
constexpr const char* raceProfile = "analog off\n"
                                    "context race byte[0x100] == 1\n"
                                    "context menu byte[0x100] == 2\n"
                                    "key@menu cross=enter none=z\n"
                                    "key@race lstick_left=mouse_left lstick_right=mouse_right\n"
                                    "mouse_axes race\n";

class PlayerInputTest : public testing::Test {
protected:
    test::TempFolder folder;
    test::InputParts setup;
    PlayerInput input{setup.host()};
    plat::FakeWindow fake;
    HostWindow window;
    System machine;

    PlayerInputTest()
    {
        setup.settingsPath = folder.path("settings.ini");
        setup.machine = &machine;
        setup.window = &window;
        std::string reason;
        EXPECT_TRUE(window.create(fake, 640, 480, "test", reason)) << reason;
    }

    // Reads the profile and sets the keys up; what start-up prints.
    std::string start(const std::string& profileText, const std::string& controlsText = {})
    {
        if (!controlsText.empty())
            folder.write("settings.controls.ini", controlsText);
        TitleProfile profile;
        input.takeProfileLines(profile);
        std::string error;
        EXPECT_TRUE(profile.read(folder.write("t.profile", profileText), &error)) << error;
        testing::internal::CaptureStdout();
        input.setupControls(profile, true);
        return testing::internal::GetCapturedStdout();
    }

    PadState frame(uint64_t number)
    {
        window.pumpMessages();
        input.readInput(machine, window, number, PadState{});
        PadState pad;
        pad.buttons = machine.pad.buttons;
        std::copy(std::begin(machine.pad.sticks), std::end(machine.pad.sticks), pad.axes);
        return pad;
    }

    void press(int32_t code, bool down) { fake.keys[size_t(code)] = down; }
    void wheel(int32_t delta)
    {
        plat::WindowMessage message;
        message.kind = plat::WindowMessage::Kind::RawMouse;
        message.wheel = delta;
        fake.messages.push_back(message);
    }
    void move(int32_t dx, int32_t dy)
    {
        plat::WindowMessage message;
        message.kind = plat::WindowMessage::Kind::RawMouse;
        message.dx = dx;
        message.dy = dy;
        fake.messages.push_back(message);
    }
};

TEST_F(PlayerInputTest, StartUpReportsTheKeysOfAProfileAndAControlsFile)
{
    const std::string printed = start(raceProfile, "[keys]\ncross = space, p\nsquare = nokey\n[mouse]\n"
                                                   "style = recentre\nsensitivity = 50\nbad line\n");
    const std::string path = folder.path("settings.controls.ini");
    EXPECT_EQ(printed,
              "pad keys (engine default + 2 of yours from " + path +
                  "): select=rshift  start=enter  up=up  right=right  down=down  left=left  l2=1  r2=2  l1=Q  "
                  "r1=W  triangle=S  circle=X  cross=space\n"
                  "pad keys in race: mouse_left=lstick_left (base nothing)  mouse_right=lstick_right (base nothing)\n"
                  "pad keys in menu: enter=cross (base start)\n"
                  "pad keys not bound: controls cross: p is the host's (pause), controls square: nokey is not a key\n"
                  "controls: " +
                  path +
                  " line 7: not NAME = VALUE\n"
                  "mouse: movement at 50%, recentre, read in race\n"
                  "pad: this title asks for digital mode\n");
}

// One frame of a script: what is down, what happened, what the pad must say.
struct Step {
    std::vector<int32_t> down; // every other key is up
    uint8_t ramByte = 0;       // byte 0x100, which the contexts read
    bool front = true;
    int32_t wheel = 0;
    int32_t dx = 0;
    uint16_t buttons = 0;
    uint8_t leftX = 0x80;
};

TEST_F(PlayerInputTest, KeysHeldThroughAChangeOfContextAndTheFocusClick)
{
    start(raceProfile, "[keys]\nsquare = mouse1\n");
    constexpr int32_t enter = 13, up = 38, mouse1 = 1;
    const std::vector<Step> steps = {
        {{enter, up}, 2, true, 0, 0, 0x4000 | 0x0010}, // menu: enter is cross
        {{enter, up}, 0, true, 0, 0, 0x0010},          // none: enter means start now, so nothing
        {{enter, up}, 2, true, 0, 0, 0x0010},          // back in the menu, still held: still nothing
        {{}, 2},                                       // let go
        {{enter}, 0, true, 0, 0, 0x0008},              // pressed again in none: start
        {{mouse1}, 0, false},                          // in the back nothing is read
        {{mouse1}, 0, true},                           // the click that brought the window forward
        {{mouse1}, 0, true},
        {{}, 0, true},
        {{mouse1}, 0, true, 0, 0, 0x8000}, // the next click presses square
    };
    uint64_t number = 1;
    for (const Step& step : steps) {
        fake.keys.fill(false);
        for (int32_t code : step.down)
            press(code, true);
        machine.bus.ram[0x100] = step.ramByte;
        fake.front = step.front;
        const PadState pad = frame(number);
        EXPECT_EQ(pad.buttons, step.buttons) << "frame " << number;
        ++number;
    }
    EXPECT_EQ(input.context.framesIn, (std::vector<uint64_t>{7, 0, 3}));
}

TEST_F(PlayerInputTest, WheelNotchesPressForFourFramesAndRestForTwo)
{
    start("", "[keys]\ncross = wheel_up\ncircle = wheel_down\n");
    frame(0); // the raw mouse is asked for in the first frame; what came before it is dropped
    wheel(240);
    std::string seen;
    for (uint64_t number = 1; number <= 19; ++number) {
        if (number == 2)
            wheel(-120);
        const uint16_t buttons = frame(number).buttons;
        seen += buttons == 0x4000 ? 'U' : buttons == 0x2000 ? 'D' : buttons == 0 ? '.' : '?';
    }
    EXPECT_EQ(seen, "UUUU..UUUU..DDDD...");
    EXPECT_TRUE(fake.rawMouseWatched);
}

TEST_F(PlayerInputTest, ARefusedRawMouseIsAskedForAgainEachFrameAndLetGoWithTheMouse)
{
    start("", "[keys]\ncross = wheel_up\n");
    fake.failRawMouse = true;
    wheel(120);
    frame(1);
    EXPECT_FALSE(window.rawMouse);
    fake.failRawMouse = false;
    frame(2);
    EXPECT_TRUE(window.rawMouse);
    EXPECT_TRUE(fake.rawMouseWatched);
    folder.write("settings.controls.ini", "[keys]\ncross = c\n");
    EXPECT_FALSE(input.rereadKeys().empty());
    frame(3);
    EXPECT_FALSE(window.rawMouse);
    EXPECT_FALSE(fake.rawMouseWatched);
}

TEST_F(PlayerInputTest, TheMouseStickRecentresOrHolds)
{
    start("", "[keys]\nlstick_right = mouse_right\n[mouse]\nstyle = recentre\n");
    frame(0);
    move(1000, 0);
    EXPECT_EQ(frame(1).axes[2], 0xFF);
    EXPECT_TRUE(fake.cursorConfined);
    EXPECT_FALSE(fake.cursorShown);
    EXPECT_EQ(frame(2).axes[2], 210);
    for (uint64_t number = 3; number <= 10; ++number)
        frame(number);
    EXPECT_EQ(frame(11).axes[2], 0x80); // below the key's threshold
    fake.front = false;
    frame(12);
    EXPECT_FALSE(fake.cursorConfined);
    EXPECT_TRUE(fake.cursorShown);

    float position = 1.0f;
    int stopped = 0;
    while (position != 0.0f && stopped < 100) {
        position = mouseAxisStep(position, 0, false, 1.0f);
        ++stopped;
    }
    EXPECT_EQ(stopped, 15);
    EXPECT_FLOAT_EQ(mouseAxisStep(0.5f, 0, true, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(mouseAxisStep(0.0f, 100, true, 2.0f), 0.5f);
}

TEST_F(PlayerInputTest, CommandLineButtonsAndTheDebuggerActInTheBack)
{
    start("");
    setup.scriptedPresses.push_back({0x0008, 3, 5});
    fake.front = false;
    std::string reply;
    ASSERT_TRUE(input.inputCommand("key z tap 2", reply)) << reply;
    EXPECT_EQ(reply, "the debugger's keys: Z (2 frames)\n");
    const uint16_t expected[] = {0x4000, 0x4000, 0x0008, 0x0008, 0};
    for (uint64_t number = 1; number <= 5; ++number)
        EXPECT_EQ(frame(number).buttons, expected[number - 1]) << "frame " << number;
}

TEST_F(PlayerInputTest, TheInputCommandRepliesAsAScriptAsks)
{
    start(raceProfile);
    struct Line {
        const char* arguments;
        bool done;
        const char* reply;
    };
    const Line script[] = {
        {"foo", false,
         "input [mark NOTE | live | context [NAME|none|auto] | key NAME down|up|tap [FRAMES] | key release | "
         "mouse [move DX DY [FRAMES] | stop]]"},
        {"key", false,
         "input [mark NOTE | live | context [NAME|none|auto] | key NAME down|up|tap [FRAMES] | key release | "
         "mouse [move DX DY [FRAMES] | stop]]"},
        {"key ", false, "input key NAME down|up|tap [FRAMES], or input key release"},
        {"key z", false, "input key NAME down|up|tap [FRAMES], or input key release"},
        {"key z hit", false, "input key NAME down|up|tap [FRAMES]"},
        {"key z tap 0", false, "a tap is at least one frame"},
        {"key p down", false, "p is the host's (pause), not the game's"},
        {"key jump down", false, "jump is not a key"},
        {"key  shift   down ", true, "the debugger's keys: lshift  rshift\n"},
        {"key z tap", true, "the debugger's keys: Z (12 frames)  lshift  rshift\n"},
        {"key shift up", true, "the debugger's keys: Z (12 frames)\n"},
        {"key release", true, "the debugger holds no keys\n"},
        {"context race", true, "the keys are read in race from the next frame until `input context auto`\n"},
        {"context pit", false, "no context called 'pit' in the profile"},
        {"context none", true, "the keys are read in none from the next frame until `input context auto`\n"},
        {"context auto", true, "the keys follow the profile's rules from the next frame\n"},
        {"mouse move 10", false,
         "input mouse move DX DY [FRAMES]: counts a frame, right and down positive; FRAMES -1 until `input mouse "
         "stop`"},
        {"mouse jump", false, "input mouse [move DX DY [FRAMES] | stop]"},
        {"mark here", false, "no input history is being kept"},
        {"live", false, "no input replay is running"},
    };
    for (const Line& line : script) {
        std::string reply;
        EXPECT_EQ(input.inputCommand(line.arguments, reply), line.done) << line.arguments;
        EXPECT_EQ(reply, line.reply) << line.arguments;
    }
}

TEST_F(PlayerInputTest, TheDebuggerHoldsAContextAndMovesTheMouse)
{
    start(raceProfile);
    machine.bus.ram[0x100] = 2;
    frame(7);
    std::string reply;
    ASSERT_TRUE(input.inputCommand("context none", reply));
    ASSERT_TRUE(input.inputCommand("mouse move 400 0 -1", reply));
    frame(8);
    ASSERT_TRUE(input.inputCommand("context race", reply));
    EXPECT_EQ(frame(9).axes[2], 0xFF); // the race is in force from the next frame, and the mouse read there
    ASSERT_TRUE(input.inputCommand("context", reply));
    EXPECT_EQ(reply, "contexts: race menu  (2 rules, first match wins; no match is none, the base map)\n"
                     "in force: race since frame 9, held by the debugger (`input context auto` lets go)\n"
                     "the RAM now: menu (rule 2)\n"
                     "frames in each:  none 1  race 1  menu 1\n"
                     "changes (the last 16):  7 none>menu  8 menu>none  9 none>race\n"
                     "keys in race: mouse_left=lstick_left (base nothing)  mouse_right=lstick_right (base nothing)\n"
                     "keys in menu: enter=cross (base start)  Z=nothing (base cross)\n");
    ASSERT_TRUE(input.inputCommand("mouse", reply));
    EXPECT_EQ(reply, "mouse: movement at 100%, hold, read in race\n"
                     "       last frame 400,0 counts -> +1.000,+0.000; its movement read in this part; pointer held; "
                     "wheel 0 up 0 down queued; debugger 400,0 x -1\n");
}

TEST_F(PlayerInputTest, TheInputReportGathersTheKeysTheMouseTheContextsAndThePads)
{
    start("analog on\ncontext race byte[0x100] == 1\nkey@race cross=mouse1\n", "[keys]\ncircle = space\nbad\n");
    setup.settings.values["input.gamepad"] = "off";
    std::string reply;
    ASSERT_TRUE(input.inputCommand("", reply));
    const std::string path = folder.path("settings.controls.ini");
    EXPECT_EQ(reply, "input history: not kept by this host\n"
                     "keyboard (engine default + 1 of yours from " +
                         path +
                         "): select=rshift  start=enter  up=up  right=right  down=down  left=left  l2=1  r2=2  l1=Q  "
                         "r1=W  triangle=S  circle=space  cross=Z  square=A\n"
                         "controls: line 3: not NAME = VALUE\n"
                         "mouse: its movement and wheel bound to nothing (" +
                         path +
                         ")\n"
                         "contexts: race  (1 rules, first match wins; no match is none, the base map)\n"
                         "in force: none since frame 0, no rule holds\n"
                         "the RAM now: none (no rule holds)\n"
                         "frames in each:\n"
                         "changes (the last 16):\n"
                         "keys in race: mouse1=cross (base nothing)\n"
                         "gamepad: not read (input.gamepad = off)\n"
                         "title asks for analog mode at boot\n");
}

TEST_F(PlayerInputTest, TheDebuggerMarksTheHistoryAndEndsAReplay)
{
    start(raceProfile);
    InputRecorder& recorder = setup.inputRecorder;
    recorder.startTime = std::chrono::steady_clock::now();
    recorder.historyOn = true;
    std::string reason;
    ASSERT_TRUE(recorder.readRecordingText("quav-input 2\nhost brenmar\ncard_image none\nf 0 0001 80 80 80 80\n"
                                           "ask 0 camera advanced\nend 100\n",
                                           "r.psxinput", reason))
        << reason;
    machine.frameCounter = 30;
    for (uint64_t f = 0; f <= 30; ++f)
        EXPECT_EQ(frame(f).buttons, 0x0001) << "the recording's pad, frame " << f;

    // Marks take the rest of the text after "mark ", nothing when there is none.
    std::string reply;
    testing::internal::CaptureStdout();
    for (const char* arguments : {"mark a lap", "mark"})
        EXPECT_TRUE(input.inputCommand(arguments, reply)) << reply;
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[input] mark 1 at frame 30: a lap\n[input] mark 2 at frame 30\n");
    ASSERT_EQ(recorder.marks.size(), 2u);
    EXPECT_EQ(recorder.marks[0].note, "a lap");
    EXPECT_EQ(recorder.marks[1].note, "");

    const std::string reportHead = "input history: frames 0..30, 1 input changes, 2 marks\n";
    setup.cameraNote = "input replay: the title is handed the recording's modern.camera = advanced, not the settings' "
                       "console\n";
    ASSERT_TRUE(input.inputCommand("", reply));
    EXPECT_TRUE(reply.starts_with(reportHead)) << reply;
    EXPECT_NE(reply.find("input replay: r.psxinput (brenmar), frame 30 of 100; 0 fingerprints checked, all match\n"),
              std::string::npos)
        << reply;
    EXPECT_NE(reply.find("\ninput replay: the title is handed the recording's modern.camera = advanced, not the "
                         "settings' console\nkeyboard ("),
              std::string::npos)
        << reply;

    // `live` ends the replay here, once; the person's input is read from the next frame.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(input.inputCommand("live", reply));
    ASSERT_TRUE(input.inputCommand("live", reply));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[input replay] ended at frame 30 by request; live input from here. 0 fingerprints checked, all "
              "match\n");
    EXPECT_TRUE(recorder.replayEnded);
    EXPECT_EQ(recorder.endFrame, 30u);
    EXPECT_NE(reply.find(", frame 30 of 30, ended - live input;"), std::string::npos) << reply;
    EXPECT_EQ(frame(31).buttons, 0x0000);
}

class PlayerKeysRereadTest : public PlayerInputTest {};

TEST_F(PlayerKeysRereadTest, F7TakesTheNewKeysWholeOrNotAtAll)
{
    start("key cross=z\n");
    const std::string controls = folder.path("settings.controls.ini");
    const std::string profile = folder.path("t.profile");
    folder.write("settings.controls.ini", "[keys]\ncircle = space\n\nbad\n");
    EXPECT_EQ(input.rereadKeys(), "keys: " + controls + " line 4: not NAME = VALUE - the keys in force are unchanged");
    folder.write("settings.controls.ini", "[keys]\ncircle = f10\n");
    EXPECT_EQ(input.rereadKeys(), "keys: " + controls +
                                      ": controls circle: f10 is the host's (unbound; kept with the host's function "
                                      "keys) - the keys in force are unchanged");
    folder.write("t.profile", "key cross=z\nkey circle=grave\n");
    EXPECT_EQ(input.rereadKeys(), "keys: " + profile +
                                      " line 2: grave is the host's (next settings mode) - the keys in force are "
                                      "unchanged");
    EXPECT_EQ(input.keyMap.describe(0), "cross=Z");
    folder.write("t.profile", "key cross=z\nkey circle=x\n");
    folder.write("settings.controls.ini", "[keys]\ncircle = space\n");
    EXPECT_EQ(input.rereadKeys(), "keys re-read from " + profile + " and " + controls + ": circle=space  cross=Z");
    EXPECT_EQ(input.keyMap.describe(0), "circle=space  cross=Z");
}

TEST_F(PlayerKeysRereadTest, WithoutAProfileOrAControlsFileF7SaysNothingOfKeys)
{
    TitleProfile profile;
    testing::internal::CaptureStdout();
    input.setupControls(profile, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "pad keys (engine default): select=rshift  start=enter  up=up  right=right  down=down  left=left  l2=1  "
              "r2=2  l1=Q  r1=W  triangle=S  circle=X  cross=Z  square=A\n");
    EXPECT_EQ(input.rereadKeys(), "");
}

} // namespace
} // namespace qv
