#pragma once
// The race HUD's numbers of one frame as a fixed 200-byte record tagged "Q9H4": copied byte
// for byte, kept with its frame and carried in input recordings, so it holds no pointers.
// Also the records through which the host asks for it and hands it back to be drawn.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// The HUD elements the recreated HUD draws, by bit.
enum HudElementBit : uint32_t {
    hudPlaceBit = 1u << 0,
    hudRecordBit = 1u << 1,
    hudLimitBit = 1u << 2,
    hudMapBit = 1u << 3,
    hudEngineBit = 1u << 4,
    hudSectionBit = 1u << 5,
    hudSplitBit = 1u << 6,
};
// In bit order; the hud_mode lines and the report use the same names.
inline constexpr const char* hudElementNames[7] = {"place", "record", "limit", "map", "engine", "section", "split"};

struct HudDot {
    int32_t x = 0;
    int32_t z = 0;
    uint8_t car = 0;
};

struct HudState {
    static constexpr std::size_t size = 200;
    static constexpr uint32_t maxLaps = 8;
    static constexpr uint32_t maxDots = 8;
    static constexpr std::size_t mapNameSize = 24;

    uint16_t speed = 0;
    uint16_t gear = 0;
    uint32_t rpm = 0;
    uint8_t place = 0;
    uint8_t cars = 0;
    uint8_t lap = 0;
    uint8_t laps = 0;
    uint8_t onPodium = 0;
    uint8_t pulse = 0;
    uint8_t dotCount = 0;
    uint8_t raceMode = 0;
    int32_t lapTimes[maxLaps] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t bestTime = -1;
    int32_t timeLimit = 0;
    uint32_t elements = 31;
    int32_t sectionTime = -1;
    int32_t sectionRecord = -1;
    int32_t split = 0;
    uint8_t sectionNumber = 1;
    uint8_t splitShown = 0;
    HudDot dots[maxDots];
    // NUL-terminated; empty: no map.
    char mapName[mapNameSize] = {};
};

std::vector<uint8_t> hudStateBytes(const HudState& state);
// Whether the block is a state of this HUD: 200 bytes beginning with the tag.
bool isHudState(const uint8_t* bytes, std::size_t size);
// Unpacks a block that isHudState accepts; false (and the state untouched) otherwise.
[[nodiscard]] bool readHudState(const uint8_t* bytes, std::size_t size, HudState& state);

// Minutes, seconds and milliseconds as 1'23"456; a negative time as -'--"---.
std::string formatLapTime(int32_t milliseconds);
// Thirtieths of a second as 01'31"; below 0 counts as 0.
std::string formatTimeLimit(int32_t thirtieths);

// The HUD read of a frame: whether the engine draws its world, and the state or the reason,
// with one mark per draw command of the frame that is the console's own HUD (none: no
// draw is marked).
struct HudRead {
    bool engineDrawsWorld = false;
    std::vector<uint8_t> state;
    std::vector<uint8_t> marks;
    uint8_t firstFlag = 0;
    uint8_t secondFlag = 0;
    // The title's three numbers of the answer, as an asker starts them.
    std::array<uint32_t, 3> values{0xFFFFFFFFu, 0xFFFFFFFFu, 0u};
    std::string reason;
};

// A HUD state to draw, the frame's before it (null or another size when none) and the
// fraction by which the rev needle is drawn toward the previous revolutions.
struct HudDraw {
    const uint8_t* state = nullptr;
    std::size_t stateSize = 0;
    const uint8_t* previous = nullptr;
    std::size_t previousSize = 0;
    float t = 0.0f;
};

} // namespace qv
