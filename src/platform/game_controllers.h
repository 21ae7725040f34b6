#pragma once
// XInput-style game pads: up to four users, each read as two sticks, two triggers and a
// word of buttons, with two rumble motors. A library of them is looked for at run time;
// the host keeps the first one found that can read pads.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv::plat {

inline constexpr uint16_t gamepadUp = 0x0001;
inline constexpr uint16_t gamepadDown = 0x0002;
inline constexpr uint16_t gamepadLeft = 0x0004;
inline constexpr uint16_t gamepadRight = 0x0008;
inline constexpr uint16_t gamepadStart = 0x0010;
inline constexpr uint16_t gamepadBack = 0x0020;
inline constexpr uint16_t gamepadLeftThumb = 0x0040;
inline constexpr uint16_t gamepadRightThumb = 0x0080;
inline constexpr uint16_t gamepadLeftShoulder = 0x0100;
inline constexpr uint16_t gamepadRightShoulder = 0x0200;
inline constexpr uint16_t gamepadA = 0x1000;
inline constexpr uint16_t gamepadB = 0x2000;
inline constexpr uint16_t gamepadX = 0x4000;
inline constexpr uint16_t gamepadY = 0x8000;

inline constexpr uint32_t gamepadUsers = 4;

// One reading of a pad. Stick axes run from -32768 to 32767 with Y growing upwards;
// triggers from 0 to 255.
struct GamepadReading {
    uint16_t buttons = 0;
    uint8_t leftTrigger = 0;
    uint8_t rightTrigger = 0;
    int16_t leftX = 0, leftY = 0, rightX = 0, rightY = 0;
    bool operator==(const GamepadReading&) const = default;
};

class GamepadLibrary {
public:
    virtual ~GamepadLibrary() = default;
    // The library's name, for the reports.
    virtual std::string name() const = 0;
    // Whether it reads pads at all, and whether it runs their motors.
    virtual bool canRead() const = 0;
    virtual bool canRumble() const = 0;
    // The pad of a user (0 to 3); false when no pad answers for that user.
    [[nodiscard]] virtual bool read(uint32_t user, GamepadReading& reading) = 0;
    // The low-frequency (left) and high-frequency (right) motors, 0 to 65535.
    virtual void rumble(uint32_t user, uint16_t left, uint16_t right) = 0;
};

// A way to load one library; null when it is not on this machine.
using GamepadLoader = std::function<std::unique_ptr<GamepadLibrary>()>;

// SDL2's game controllers: every controller SDL knows takes the first free user, in the
// order they are found, and keeps it until it is unplugged.
std::unique_ptr<GamepadLibrary> loadSdlGamepads();

// The libraries this platform offers, in the order they are tried.
std::vector<GamepadLoader> gamepadLoaders();

} // namespace qv::plat
