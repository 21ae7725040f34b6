// XInput-style pads over SDL2's game controllers. PlayStation pads are left out: the host
// reads them itself over HID, and SDL must neither read them a second time nor write to
// them, so its own HID drivers for them are turned off before it starts.

#include "platform/game_controllers.h"

#include <SDL.h>

#include <algorithm>
#include <array>

namespace qv::plat {

namespace {

constexpr uint16_t sonyVendor = 0x054C;

struct ButtonPair {
    SDL_GameControllerButton sdl;
    uint16_t bit;
};

constexpr ButtonPair buttonPairs[] = {
    {SDL_CONTROLLER_BUTTON_A, gamepadA},
    {SDL_CONTROLLER_BUTTON_B, gamepadB},
    {SDL_CONTROLLER_BUTTON_X, gamepadX},
    {SDL_CONTROLLER_BUTTON_Y, gamepadY},
    {SDL_CONTROLLER_BUTTON_BACK, gamepadBack},
    {SDL_CONTROLLER_BUTTON_START, gamepadStart},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, gamepadLeftThumb},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, gamepadRightThumb},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, gamepadLeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, gamepadRightShoulder},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, gamepadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, gamepadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, gamepadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, gamepadRight},
};

// SDL's Y grows downwards; the readings' grows upwards.
int16_t upwards(int16_t value)
{
    return value == INT16_MIN ? INT16_MAX : int16_t(-value);
}

// SDL's triggers run from 0 to 32767.
uint8_t triggerByte(int16_t value)
{
    return uint8_t(std::clamp<int32_t>(value, 0, 32767) * 255 / 32767);
}

class SdlGamepads final : public GamepadLibrary {
public:
    SdlGamepads()
    {
        SDL_version version;
        SDL_GetVersion(&version);
        name_ = "SDL " + std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                std::to_string(version.patch) + " game controllers";
    }

    ~SdlGamepads() override
    {
        for (SDL_GameController*& slot : slots_)
            if (slot)
                SDL_GameControllerClose(slot);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    std::string name() const override { return name_; }
    bool canRead() const override { return true; }
    bool canRumble() const override { return true; }

    bool read(uint32_t user, GamepadReading& reading) override
    {
        if (user >= gamepadUsers)
            return false;
        SDL_GameControllerUpdate();
        dropUnplugged();
        if (!slots_[user])
            takeNewControllers();
        SDL_GameController* pad = slots_[user];
        if (!pad)
            return false;
        reading = GamepadReading{};
        for (const ButtonPair& pair : buttonPairs)
            if (SDL_GameControllerGetButton(pad, pair.sdl))
                reading.buttons |= pair.bit;
        reading.leftX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
        reading.leftY = upwards(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
        reading.rightX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
        reading.rightY = upwards(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
        reading.leftTrigger = triggerByte(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        reading.rightTrigger = triggerByte(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        return true;
    }

    void rumble(uint32_t user, uint16_t left, uint16_t right) override
    {
        // Held until the next change: SDL stops a rumble after the duration given.
        if (user < gamepadUsers && slots_[user])
            (void)SDL_GameControllerRumble(slots_[user], left, right, SDL_HAPTIC_INFINITY);
    }

private:
    void dropUnplugged()
    {
        for (SDL_GameController*& slot : slots_)
            if (slot && !SDL_GameControllerGetAttached(slot)) {
                SDL_GameControllerClose(slot);
                slot = nullptr;
            }
    }

    bool taken(SDL_JoystickID id) const
    {
        return std::any_of(slots_.begin(), slots_.end(), [id](SDL_GameController* slot) {
            return slot && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(slot)) == id;
        });
    }

    void takeNewControllers()
    {
        const int count = SDL_NumJoysticks();
        for (int index = 0; index < count; ++index) {
            if (!SDL_IsGameController(index) || SDL_JoystickGetDeviceVendor(index) == sonyVendor)
                continue;
            if (taken(SDL_JoystickGetDeviceInstanceID(index)))
                continue;
            auto free = std::find(slots_.begin(), slots_.end(), nullptr);
            if (free == slots_.end())
                return;
            *free = SDL_GameControllerOpen(index);
        }
    }

    std::string name_;
    std::array<SDL_GameController*, gamepadUsers> slots_{};
};

} // namespace

std::unique_ptr<GamepadLibrary> loadSdlGamepads()
{
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI_PS4, "0");
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI_PS5, "0");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return nullptr;
    return std::make_unique<SdlGamepads>();
}

std::vector<GamepadLoader> gamepadLoaders()
{
    return {loadSdlGamepads};
}

} // namespace qv::plat
