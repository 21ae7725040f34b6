#include "app/input/gamepads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/display/host_window.h"
#include "app/input/input_parts.h"
#include "app/input/pad_bits.h"
#include "app/input/player_input.h"
#include "app/settings/graphics_settings.h"
#include "console/system.h"
#include "platform/clock_backend.h"
#include "platform/fake_clock.h"
#include "platform/game_controllers_fake.h"
#include "platform/hid_fake.h"
#include "platform/window_fake.h"

namespace qv {
namespace {

TEST(StickToPadTest, ScalesClampsAndKeepsARadialDeadzone)
{
    struct Case {
        float x, y, deadzone, sensitivity;
        uint8_t padX, padY;
    };
    const Case cases[] = {
        {-1.0f, 1.0f, 0.0f, 1.0f, 0x00, 0xFF}, // linear at 100: the whole range
        {0.0f, 0.0f, 0.0f, 1.0f, 0x80, 0x80},     {0.5f, -0.5f, 0.0f, 1.0f, 191, 64},
        {0.76f, -0.76f, 0.0f, 1.33f, 0xFF, 0x00}, // the default saturates at about 75%
        {0.7f, 0.0f, 0.0f, 1.33f, 246, 0x80},     {0.1f, 0.1f, 0.2f, 1.0f, 0x80, 0x80}, // inside the circle
        {0.2f, 0.0f, 0.2f, 1.0f, 0x80, 0x80},                                           // on its edge
        {0.15f, 0.15f, 0.2f, 1.0f, 147, 147}, // outside the circle, inside a square of 0.2
        {0.1f, 0.0f, 0.2f, 3.0f, 166, 0x80},  // measured after the scaling
        {0.1f, 0.0f, 0.0f, 10.0f, 166, 0x80}, // held to 3
        {1.0f, 0.0f, 0.0f, 0.0f, 129, 0x80},  // held to 0.01
        {1.0f, 1.0f, 5.0f, 1.0f, 0xFF, 0xFF}, // the deadzone held to 1
        {0.5f, 0.5f, 5.0f, 1.0f, 0x80, 0x80},
    };
    for (const Case& c : cases) {
        uint8_t x = 0, y = 0;
        stickToPad(c.x, c.y, {c.deadzone, c.sensitivity}, x, y);
        EXPECT_EQ(x, c.padX) << c.x << "," << c.y << " deadzone " << c.deadzone << " sensitivity " << c.sensitivity;
        EXPECT_EQ(y, c.padY) << c.x << "," << c.y << " deadzone " << c.deadzone << " sensitivity " << c.sensitivity;
    }
}

TEST(StickToPadTest, PadBytesAndTriggerThresholds)
{
    EXPECT_FLOAT_EQ(padAxisToFloat(0x00), -1.0f);
    EXPECT_FLOAT_EQ(padAxisToFloat(0xFF), 1.0f);
    EXPECT_FLOAT_EQ(padAxisToFloat(0x80), 128.0f / 32767.0f);
    EXPECT_FLOAT_EQ(padAxisToFloat(0x40), -16320.0f / 32768.0f);
    const std::pair<float, uint8_t> thresholds[] = {{0.25f, 63}, {0.0f, 2}, {-1.0f, 2}, {1.0f, 255}, {2.0f, 255}};
    for (const auto& [setting, threshold] : thresholds)
        EXPECT_EQ(triggerThreshold(setting), threshold) << setting;
}

// The libraries a fixture offers, kept by the fixture so the test can look into the one
// the gamepads took.
class GamepadsTest : public testing::Test {
protected:
    GraphicsSettings settings;
    plat::FakeGamepads* library = nullptr;
    std::vector<std::string> loaded;

    plat::GamepadLoader loader(const std::string& name, bool reads, bool rumbles)
    {
        return [this, name, reads, rumbles]() -> std::unique_ptr<plat::GamepadLibrary> {
            loaded.push_back(name);
            auto made = std::make_unique<plat::FakeGamepads>(name, reads, rumbles);
            if (reads)
                library = made.get();
            return made;
        };
    }
    std::vector<plat::GamepadLoader> oneLibrary() { return {loader("pads.so", true, true)}; }

    std::string apply(Gamepads& pads)
    {
        testing::internal::CaptureStdout();
        pads.applySettings(settings);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(GamepadsTest, LibrariesAreTriedInOrderAndTheSettingsRead)
{
    const plat::GamepadLoader absent = [this]() -> std::unique_ptr<plat::GamepadLibrary> {
        loaded.push_back("absent");
        return nullptr;
    };
    Gamepads pads(
        {absent, loader("no-state", false, true), loader("no-motors", true, false), loader("never", true, true)},
        nullptr);
    settings.values = {{"input.sensitivity", "100"},
                       {"input.deadzone", "x"},
                       {"input.trigger", ""},
                       {"input.rumble", "0"}};
    EXPECT_EQ(apply(pads), "gamepad: no-motors, rumble off\n");
    EXPECT_EQ(loaded, (std::vector<std::string>{"absent", "no-state", "no-motors"}));
    EXPECT_FLOAT_EQ(pads.sensitivity, 1.0f);
    EXPECT_FLOAT_EQ(pads.deadzone, 0.0f);
    EXPECT_FLOAT_EQ(pads.trigger, 0.25f);
    EXPECT_FLOAT_EQ(pads.rumble, 0.0f);

    // A re-read changes the numbers and loads nothing again, and says nothing.
    settings.values = {{"input.sensitivity", "250"}};
    EXPECT_EQ(apply(pads), "");
    EXPECT_EQ(loaded.size(), 3u);
    EXPECT_FLOAT_EQ(pads.sensitivity, 2.5f);
    EXPECT_FLOAT_EQ(pads.rumble, 1.0f);
}

TEST_F(GamepadsTest, WithNothingToReadTheKeyboardIsAllAndTheReportSaysSo)
{
    Gamepads pads({}, nullptr);
    EXPECT_EQ(apply(pads), "gamepad: none can be read on this machine; keyboard only\n");
    EXPECT_EQ(pads.describe("true"), "gamepad: not read (input.gamepad = true)\n");
    settings.values = {{"input.gamepad", "Nope"}}; // not a yes/no word: on
    EXPECT_EQ(apply(pads), "gamepad: none can be read on this machine; keyboard only\n");
}

TEST_F(GamepadsTest, XInputPadIsReadInFrontAndShownInTheBack)
{
    plat::FakeClock clock(1'000'000'000);
    plat::ScopedClock installed(clock);
    Gamepads pads(oneLibrary(), nullptr);
    EXPECT_EQ(apply(pads), "gamepad: pads.so, rumble on\n");
    EXPECT_EQ(pads.readXInput(true), PadState{}); // nothing plugged in: users 0 to 3 asked
    EXPECT_EQ(library->reads, (std::vector<uint32_t>{0, 1, 2, 3}));
    plat::GamepadReading reading;
    reading.buttons = plat::gamepadA | plat::gamepadB | plat::gamepadX | plat::gamepadY | plat::gamepadLeftShoulder |
                      plat::gamepadRightShoulder | plat::gamepadBack | plat::gamepadStart | plat::gamepadLeftThumb |
                      plat::gamepadRightThumb | plat::gamepadUp;
    reading.leftX = -32768;
    reading.leftY = 32767; // pushed up
    reading.rightX = 16384;
    reading.leftTrigger = 64;
    reading.rightTrigger = 63;
    library->pads[2] = reading;
    clock.advance(1'999'000'000);
    EXPECT_EQ(pads.readXInput(true), PadState{}); // the next scan is two seconds after the last
    EXPECT_EQ(library->reads.size(), 4u);
    clock.advance(1'000'000);
    const PadState pad = pads.readXInput(true);
    EXPECT_EQ(pads.userInUse(), 2);
    EXPECT_EQ(pad.buttons, 0xFFFF & ~(padDown | padLeft | padRight | padR2));
    const uint8_t axes[4] = {0xD4, 0x80, 0x00, 0x00}; // right X, right Y, left X, left Y
    EXPECT_TRUE(std::equal(std::begin(axes), std::end(axes), pad.axes));

    // Each button on its own, through the table.
    const std::pair<uint16_t, uint16_t> buttons[] = {
        {plat::gamepadA, padCross},       {plat::gamepadB, padCircle},        {plat::gamepadX, padSquare},
        {plat::gamepadY, padTriangle},    {plat::gamepadLeftShoulder, padL1}, {plat::gamepadRightShoulder, padR1},
        {plat::gamepadBack, padSelect},   {plat::gamepadStart, padStart},     {plat::gamepadLeftThumb, padL3},
        {plat::gamepadRightThumb, padR3}, {plat::gamepadUp, padUp},           {plat::gamepadDown, padDown},
        {plat::gamepadLeft, padLeft},     {plat::gamepadRight, padRight},
    };
    for (const auto& [gamepad, console] : buttons) {
        library->pads[2] = plat::GamepadReading{gamepad};
        EXPECT_EQ(pads.readXInput(true).buttons, console) << gamepad;
    }

    // In the back nothing reaches the console, but the report shows the sticks.
    library->pads[2] = reading;
    EXPECT_EQ(pads.readXInput(false), PadState{});
    EXPECT_EQ(pads.describe("true"), "gamepad: sensitivity 133%  deadzone 0%  trigger 25%  rumble 100%\n"
                                     "  XInput: pads.so, connected\n"
                                     "    sticks now: left raw -32768, 32767 (-1.000,1.000 |1.414|) -> pad 00,00\n"
                                     "                right raw  16384,     0 (0.500,0.000 |0.500|) -> pad D4,80\n"
                                     "                triggers 64,63\n"
                                     "  PlayStation: not looked for\n");
}

TEST_F(GamepadsTest, MotorsFollowTheRumbleSettingAndAreSentAgainAfterAnUnplug)
{
    plat::FakeClock clock(1'000'000'000);
    plat::ScopedClock installed(clock);
    Gamepads pads(oneLibrary(), nullptr);
    settings.values = {{"input.rumble", "50"}};
    (void)apply(pads);
    library->pads[0] = plat::GamepadReading{};
    (void)pads.readXInput(true);
    pads.setMotors(1.0f, 2.0f); // held to 1, then halved
    pads.setMotors(1.0f, 1.0f); // the same words: not sent again
    pads.setMotors(0.0f, 0.0f);
    using Rumble = plat::FakeGamepads::Rumble;
    EXPECT_EQ(library->rumbles, (std::vector<Rumble>{{0, 32767, 32767}, {0, 0, 0}}));

    // Unplugged and plugged in again: found at the next scan, and the request sent at once.
    library->pads[0].reset();
    EXPECT_EQ(pads.readXInput(true), PadState{});
    EXPECT_EQ(pads.userInUse(), -1);
    pads.setMotors(0.0f, 0.0f);
    library->pads[1] = plat::GamepadReading{};
    clock.advance(2'000'000'000);
    (void)pads.readXInput(true);
    EXPECT_EQ(pads.userInUse(), 1);
    pads.setMotors(0.0f, 0.0f);
    EXPECT_EQ(library->rumbles.back(), (Rumble{1, 0, 0}));
    EXPECT_EQ(library->rumbles.size(), 3u);

    settings.values = {{"input.rumble", "0"}};
    (void)apply(pads);
    pads.setMotors(1.0f, 1.0f);
    EXPECT_EQ(library->rumbles.size(), 3u); // nothing runs with rumble 0
}

constexpr const char* bluetoothPath = "/dev/hidraw5 {00001124-0000-1000-8000-00805f9b34fb}";

std::vector<uint8_t> bluetoothDualSense(uint8_t leftX, uint8_t l2, uint8_t buttonsByte)
{
    std::vector<uint8_t> report(78, 0);
    report[0] = 0x31;
    for (size_t i = 2; i <= 5; ++i)
        report[i] = 0x80;
    report[2] = leftX;
    report[6] = l2;
    report[9] = buttonsByte;
    const uint32_t crc = sony::crc32(0xA1, std::span<const uint8_t>(report).first(74));
    for (size_t i = 0; i < 4; ++i)
        report[74 + i] = uint8_t(crc >> (8 * i));
    return report;
}

class GamepadsHidTest : public GamepadsTest {
protected:
    std::shared_ptr<plat::FakeHid> hid = std::make_shared<plat::FakeHid>();
    Gamepads pads{{}, hid};
    std::string news;

    GamepadsHidTest() { pads.reader.timings = {20, 20, 20, 10}; }

    void addDualSense(bool readOnly = false)
    {
        plat::FakeHid::Device device;
        device.listing = {bluetoothPath, 0x054C, 0x0CE6};
        device.caps = {1, 5, 78, 78, 64};
        device.readOnly = readOnly;
        hid->add(device);
    }

    // Frames on the main thread until the pad they read passes the test.
    template <class Predicate>
    PadState frameUntil(Predicate done, bool inFront = true)
    {
        for (int i = 0; i < 5000; ++i) {
            testing::internal::CaptureStdout();
            const PadState pad = pads.readPlayStation(inFront);
            news += testing::internal::GetCapturedStdout();
            if (done(pad))
                return pad;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "the pad never came to the state waited for";
        return PadState{};
    }

    std::vector<std::vector<uint8_t>> waitForWrites(size_t count)
    {
        for (int i = 0; i < 5000; ++i) {
            const auto written = hid->device(bluetoothPath).written;
            if (written.size() >= count)
                return written;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "fewer than " << count << " reports were written";
        return hid->device(bluetoothPath).written;
    }
};

TEST_F(GamepadsHidTest, BluetoothPadReachesThePadAndRunsItsMotorsUntilUnplugged)
{
    addDualSense();
    EXPECT_EQ(apply(pads), "gamepad: XInput is not on this machine; PlayStation pads only\n"
                           "gamepad: no XInput and PlayStation pads, rumble on\n");
    EXPECT_EQ(pads.readPlayStation(true), PadState{});
    hid->feed(bluetoothPath, bluetoothDualSense(0x00, 64, 0x24));
    PadState pad = frameUntil([](const PadState& p) { return p.buttons != 0; });
    EXPECT_EQ(pad.buttons, padCross | padDown | padL2); // l2: 64 is above 63
    EXPECT_EQ(pad.axes[2], 0x00);
    EXPECT_EQ(pad.axes[3], 0x80);
    EXPECT_EQ(news, "gamepad: DualSense connected over Bluetooth (its path is the Bluetooth HID service's)\n");
    EXPECT_EQ(pads.buttons(), uint32_t(padCross | padDown));

    // In the back the pad gives nothing.
    EXPECT_EQ(pads.readPlayStation(false), PadState{});

    pads.setMotors(1.0f, 0.5f);
    const std::vector<uint8_t> report = waitForWrites(1).front();
    ASSERT_EQ(report.size(), 78u);
    EXPECT_EQ(report[0], 0x31);
    EXPECT_EQ(report[1], 0x00);
    EXPECT_EQ(report[2], 0x10);
    EXPECT_EQ(report[3], 0x02);
    EXPECT_EQ(report[5], 128); // small: 0.5 × 255 rounded
    EXPECT_EQ(report[6], 255);
    EXPECT_EQ(report[41], 0x04);
    const uint32_t crc = sony::crc32(0xA2, std::span<const uint8_t>(report).first(74));
    EXPECT_EQ(report[74] | report[75] << 8 | report[76] << 16 | uint32_t(report[77]) << 24, crc);

    hid->feed(bluetoothPath, bluetoothDualSense(0x00, 0, 0x08));
    (void)frameUntil([](const PadState& p) { return p.buttons == 0; });
    EXPECT_EQ(pads.describe("true").substr(0, 210),
              "gamepad: sensitivity 133%  deadzone 0%  trigger 25%  rumble 100%\n"
              "  XInput: not on this machine\n"
              "  PlayStation: DualSense over Bluetooth (its path is the Bluetooth HID service's), its full report; "
              "2 reports read\n");

    news.clear();
    hid->remove(bluetoothPath);
    (void)frameUntil([this](const PadState&) { return !pads.snapshot.open; });
    EXPECT_EQ(news, "gamepad: the DualSense has gone\n");
    EXPECT_EQ(pads.buttons(), 0u);
}

TEST_F(GamepadsHidTest, ReadOnlyPadSaysSoOnceAndTurningThePadsOffStopsThem)
{
    addDualSense(true);
    (void)apply(pads);
    hid->feed(bluetoothPath, bluetoothDualSense(0x80, 0, 0x28));
    (void)frameUntil([](const PadState& p) { return p.buttons != 0; });
    for (int i = 0; i < 3; ++i)
        (void)frameUntil([](const PadState&) { return true; });
    EXPECT_EQ(news, "gamepad: DualSense connected over Bluetooth (its path is the Bluetooth HID service's)\n"
                    "gamepad: opened for reading only, so its motors stay still\n");
    EXPECT_NE(pads.describe("true").find("    motors: not writable; told 0,0 (large, small) in 0 writes, 0 failed\n"
                                         "    sticks now: left raw 128,128 (0.004,0.004 |0.006|) -> pad 80,80\n"),
              std::string::npos);

    settings.values = {{"input.gamepad", "OFF"}};
    (void)apply(pads);
    EXPECT_FALSE(pads.reader.running());
    EXPECT_EQ(pads.describe("OFF"), "gamepad: not read (input.gamepad = OFF)\n");

    // Back on: found again and announced again.
    news.clear();
    settings.values = {{"input.gamepad", "on"}};
    (void)apply(pads);
    hid->feed(bluetoothPath, bluetoothDualSense(0x80, 0, 0x28));
    (void)frameUntil([](const PadState& p) { return p.buttons != 0; });
    EXPECT_EQ(news.substr(0, 32), "gamepad: DualSense connected ove");
}

TEST_F(GamepadsHidTest, UsbDualShock4IsAnnouncedAndReportedWithItsSticks)
{
    const std::string path = "/dev/hidraw2 usb#vid_054c&pid_09cc";
    plat::FakeHid::Device device;
    device.listing = {path, 0x054C, 0x09CC};
    device.caps = {1, 5, 64, 32, 64};
    hid->add(device);
    settings.values = {{"input.sensitivity", "100"}, {"input.deadzone", "10"}};
    (void)apply(pads);
    std::vector<uint8_t> report(64, 0);
    report[0] = 0x01;
    report[1] = 0x00; // left stick full left
    report[2] = 0x80;
    report[3] = 0x84; // right stick barely off the centre: inside the deadzone
    report[4] = 0x80;
    report[5] = 0x08;
    report[6] = 0x20; // options
    report[9] = 0xFF; // R2 fully down
    hid->feed(path, report);
    const PadState pad = frameUntil([](const PadState& p) { return p.buttons != 0; });
    EXPECT_EQ(pad.buttons, padStart | padR2);
    const uint8_t axes[4] = {0x80, 0x80, 0x00, 0x80};
    EXPECT_TRUE(std::equal(std::begin(axes), std::end(axes), pad.axes));
    EXPECT_EQ(news, "gamepad: DualShock 4 connected over USB (its path names its USB ids)\n");
    EXPECT_EQ(pads.describe("true"),
              "gamepad: sensitivity 100%  deadzone 10%  trigger 25%  rumble 100%\n"
              "  XInput: not on this machine\n"
              "  PlayStation: DualShock 4 over USB (its path names its USB ids), its full report; 1 reports read\n"
              "    motors: written when the game runs them; told 0,0 (large, small) in 0 writes, 0 failed\n"
              "    sticks now: left raw   0,128 (-1.000,0.004 |1.000|) -> pad 00,80\n"
              "                right raw 132,128 (0.035,0.004 |0.035|) -> pad 80,80\n"
              "                triggers 0,255  buttons 0008\n"); // r2 comes from the trigger byte
}

// The host input with both pads behind it: the keyboard, the XInput-style pad and the
// PlayStation pad merged into the console's pad, and the console's motors on both pads.
TEST_F(GamepadsHidTest, HostInputMergesBothPadsAndRunsBothPadsMotors)
{
    addDualSense();
    test::InputParts setup;
    System machine;
    plat::FakeWindow fake;
    HostWindow window;
    std::string reason;
    ASSERT_TRUE(window.create(fake, 640, 480, "test", reason)) << reason;
    PlayerInput input(setup.host());
    auto owned = std::make_unique<Gamepads>(oneLibrary(), hid);
    Gamepads& both = *owned;
    both.reader.timings = {20, 20, 20, 10};
    input.takePads(std::move(owned));
    setup.settings.values = {{"input.sensitivity", "100"}};
    testing::internal::CaptureStdout();
    setup.applyInputSettings();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "gamepad: pads.so and PlayStation pads, rumble on\n");

    // Both pads push the left stick left: the XInput pad to 0xF0's distance from the
    // centre, the PlayStation pad to 0x10's, a tie the XInput pad keeps; the PlayStation
    // pad's 0x0F is farther and wins.
    plat::GamepadReading reading;
    reading.leftX = 28784;
    reading.buttons = plat::gamepadA;
    library->pads[0] = reading;
    const auto frameUntil = [&](uint16_t buttons) {
        for (int i = 0; i < 5000 && machine.pad.buttons != buttons; ++i) {
            testing::internal::CaptureStdout();
            input.readInput(machine, window, uint64_t(i), PadState{});
            news += testing::internal::GetCapturedStdout();
            if (machine.pad.buttons != buttons)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(machine.pad.buttons, buttons);
        return machine.pad.sticks[2];
    };
    hid->feed(bluetoothPath, bluetoothDualSense(0x10, 0, 0x18)); // square and no direction
    EXPECT_EQ(frameUntil(padCross | padSquare), 0xF0);
    hid->feed(bluetoothPath, bluetoothDualSense(0x0F, 0, 0x88)); // triangle
    EXPECT_EQ(frameUntil(padCross | padTriangle), 0x0F);

    // The console's small motor on and its large one at 128: the XInput pad's words and the
    // PlayStation pad's bytes carry the same strengths.
    machine.pad.motors[0] = 1;
    machine.pad.motors[1] = 128;
    input.readInput(machine, window, 9000, PadState{});
    EXPECT_EQ(library->rumbles.back(), (plat::FakeGamepads::Rumble{0, 13037, 65535}));
    const std::vector<uint8_t> report = waitForWrites(1).back();
    EXPECT_EQ(report[5], 255);
    EXPECT_EQ(report[6], 51);

    // In the back both motors stop and no pad reaches the console.
    fake.front = false;
    input.readInput(machine, window, 9001, PadState{});
    EXPECT_EQ(library->rumbles.back(), (plat::FakeGamepads::Rumble{0, 0, 0}));
    EXPECT_EQ(machine.pad.buttons, 0);
    EXPECT_EQ(waitForWrites(2).back()[6], 0);

    input.stopInput();
    EXPECT_FALSE(both.reader.running());
    EXPECT_FALSE(both.libraryLoaded());
}

} // namespace
} // namespace qv
