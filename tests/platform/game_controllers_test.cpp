#include "platform/game_controllers.h"

#include <gtest/gtest.h>

#include <SDL.h>

namespace qv::plat {
namespace {

struct Motors {
    uint16_t low = 0;
    uint16_t high = 0;
    int calls = 0;
};

int SDLCALL takeRumble(void* userdata, Uint16 low, Uint16 high)
{
    auto* motors = static_cast<Motors*>(userdata);
    motors->low = low;
    motors->high = high;
    ++motors->calls;
    return 0;
}

// A controller that SDL makes without hardware, with every button and axis of a game
// controller, whose state the test sets through its joystick.
class VirtualController {
public:
    VirtualController(uint16_t vendor, Motors* motors)
    {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.vendor_id = vendor;
        desc.product_id = 0x0001;
        desc.name = "virtual pad";
        desc.userdata = motors;
        desc.Rumble = motors ? takeRumble : nullptr;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index >= 0) {
            id_ = SDL_JoystickGetDeviceInstanceID(index);
            joystick_ = SDL_JoystickOpen(index);
        }
    }
    ~VirtualController() { detach(); }

    bool attached() const { return joystick_ != nullptr; }
    void button(SDL_GameControllerButton button, bool down)
    {
        SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
    }
    void axis(SDL_GameControllerAxis axis, int16_t value) { SDL_JoystickSetVirtualAxis(joystick_, axis, value); }
    void detach()
    {
        if (!joystick_)
            return;
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int index = 0; index < SDL_NumJoysticks(); ++index)
            if (SDL_JoystickGetDeviceInstanceID(index) == id_)
                SDL_JoystickDetachVirtual(index);
    }

private:
    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID id_ = -1;
};

TEST(SdlGamepadsTest, ReadsAVirtualControllerRunsItsMotorsAndLosesItWhenDetached)
{
    std::unique_ptr<GamepadLibrary> library = loadSdlGamepads();
    ASSERT_NE(library, nullptr) << SDL_GetError();
    EXPECT_TRUE(library->canRead());
    EXPECT_NE(library->name().find("game controllers"), std::string::npos);
    GamepadReading reading;
    EXPECT_FALSE(library->read(0, reading)); // nothing plugged in
    EXPECT_FALSE(library->read(gamepadUsers, reading));

    Motors motors;
    VirtualController pad(0x045E, &motors);
    ASSERT_TRUE(pad.attached()) << SDL_GetError();
    // Plugged in at rest: SDL takes the first values it sees as the axes' rest.
    ASSERT_TRUE(library->read(0, reading));
    EXPECT_EQ(reading.buttons, 0);
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    pad.button(SDL_CONTROLLER_BUTTON_BACK, true);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -32768); // pushed up
    pad.axis(SDL_CONTROLLER_AXIS_RIGHTX, -32768);
    pad.axis(SDL_CONTROLLER_AXIS_RIGHTY, 16384); // pulled down
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0); // a trigger's raw axis rests at -32768: half way

    ASSERT_TRUE(library->read(0, reading));
    GamepadReading expected;
    expected.buttons = gamepadA | gamepadLeft | gamepadBack;
    expected.leftX = 32767;
    expected.leftY = 32767; // Y grows upwards in a reading
    expected.rightX = -32768;
    expected.rightY = -16384;
    expected.leftTrigger = 255;
    expected.rightTrigger = 127;
    EXPECT_EQ(reading, expected);
    EXPECT_FALSE(library->read(1, reading)); // one pad, in the first user

    ASSERT_TRUE(library->canRumble());
    library->rumble(0, 0xFFFF, 0x8000);
    EXPECT_EQ(motors.calls, 1);
    EXPECT_EQ(motors.low, 0xFFFF);
    EXPECT_EQ(motors.high, 0x8000);

    pad.detach();
    EXPECT_FALSE(library->read(0, reading));
}

TEST(SdlGamepadsTest, PlayStationControllersAreLeftToTheHidReader)
{
    std::unique_ptr<GamepadLibrary> library = loadSdlGamepads();
    ASSERT_NE(library, nullptr) << SDL_GetError();
    VirtualController sony(0x054C, nullptr);
    ASSERT_TRUE(sony.attached()) << SDL_GetError();
    GamepadReading reading;
    EXPECT_FALSE(library->read(0, reading));
    VirtualController other(0x045E, nullptr);
    ASSERT_TRUE(other.attached()) << SDL_GetError();
    EXPECT_TRUE(library->read(0, reading));
}

TEST(SdlGamepadsTest, ThePlatformOffersSdlFirst)
{
    const std::vector<GamepadLoader> loaders = gamepadLoaders();
    ASSERT_FALSE(loaders.empty());
    std::unique_ptr<GamepadLibrary> library = loaders.front()();
    ASSERT_NE(library, nullptr);
    EXPECT_NE(library->name().find("SDL"), std::string::npos);
}

} // namespace
} // namespace qv::plat
