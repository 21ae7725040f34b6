#include "core/hud_state.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/bytes.h"

namespace qv {

namespace {

constexpr char tag[4] = {'Q', '9', 'H', '4'};

// The record's fixed offsets.
enum Offset : std::size_t {
    speedAt = 4,
    gearAt = 6,
    rpmAt = 8,
    placeAt = 12,
    carsAt = 13,
    lapAt = 14,
    lapsAt = 15,
    onPodiumAt = 16,
    pulseAt = 17,
    dotCountAt = 18,
    raceModeAt = 19,
    lapTimesAt = 20,
    bestTimeAt = 52,
    timeLimitAt = 56,
    elementsAt = 60,
    sectionTimeAt = 64,
    sectionRecordAt = 68,
    splitTimeAt = 72,
    sectionNumberAt = 76,
    splitShownAt = 77,
    dotsAt = 80,
    dotSize = 12,
    mapNameAt = 176,
};

} // namespace

std::vector<uint8_t> hudStateBytes(const HudState& state)
{
    std::vector<uint8_t> bytes(HudState::size, 0);
    uint8_t* p = bytes.data();
    std::memcpy(p, tag, sizeof tag);
    putLe16(p + speedAt, state.speed);
    putLe16(p + gearAt, state.gear);
    putLe32(p + rpmAt, state.rpm);
    p[placeAt] = state.place;
    p[carsAt] = state.cars;
    p[lapAt] = state.lap;
    p[lapsAt] = state.laps;
    p[onPodiumAt] = state.onPodium;
    p[pulseAt] = state.pulse;
    p[dotCountAt] = state.dotCount;
    p[raceModeAt] = state.raceMode;
    for (uint32_t i = 0; i < HudState::maxLaps; ++i)
        putLe32(p + lapTimesAt + 4 * i, uint32_t(state.lapTimes[i]));
    putLe32(p + bestTimeAt, uint32_t(state.bestTime));
    putLe32(p + timeLimitAt, uint32_t(state.timeLimit));
    putLe32(p + elementsAt, state.elements);
    putLe32(p + sectionTimeAt, uint32_t(state.sectionTime));
    putLe32(p + sectionRecordAt, uint32_t(state.sectionRecord));
    putLe32(p + splitTimeAt, uint32_t(state.split));
    p[sectionNumberAt] = state.sectionNumber;
    p[splitShownAt] = state.splitShown;
    for (uint32_t i = 0; i < HudState::maxDots; ++i) {
        uint8_t* dot = p + dotsAt + dotSize * i;
        putLe32(dot, uint32_t(state.dots[i].x));
        putLe32(dot + 4, uint32_t(state.dots[i].z));
        dot[8] = state.dots[i].car;
    }
    std::memcpy(p + mapNameAt, state.mapName, HudState::mapNameSize - 1);
    return bytes;
}

bool isHudState(const uint8_t* bytes, std::size_t size)
{
    return bytes && size == HudState::size && std::memcmp(bytes, tag, sizeof tag) == 0;
}

bool readHudState(const uint8_t* bytes, std::size_t size, HudState& state)
{
    if (!isHudState(bytes, size))
        return false;
    const uint8_t* p = bytes;
    state.speed = le16(p + speedAt);
    state.gear = le16(p + gearAt);
    state.rpm = le32(p + rpmAt);
    state.place = p[placeAt];
    state.cars = p[carsAt];
    state.lap = p[lapAt];
    state.laps = p[lapsAt];
    state.onPodium = p[onPodiumAt];
    state.pulse = p[pulseAt];
    state.dotCount = p[dotCountAt];
    state.raceMode = p[raceModeAt];
    for (uint32_t i = 0; i < HudState::maxLaps; ++i)
        state.lapTimes[i] = int32_t(le32(p + lapTimesAt + 4 * i));
    state.bestTime = int32_t(le32(p + bestTimeAt));
    state.timeLimit = int32_t(le32(p + timeLimitAt));
    state.elements = le32(p + elementsAt);
    state.sectionTime = int32_t(le32(p + sectionTimeAt));
    state.sectionRecord = int32_t(le32(p + sectionRecordAt));
    state.split = int32_t(le32(p + splitTimeAt));
    state.sectionNumber = p[sectionNumberAt];
    state.splitShown = p[splitShownAt];
    for (uint32_t i = 0; i < HudState::maxDots; ++i) {
        const uint8_t* dot = p + dotsAt + dotSize * i;
        state.dots[i].x = int32_t(le32(dot));
        state.dots[i].z = int32_t(le32(dot + 4));
        state.dots[i].car = dot[8];
    }
    // A damaged block may lack the terminator; the last byte always ends the name.
    std::memcpy(state.mapName, p + mapNameAt, HudState::mapNameSize - 1);
    state.mapName[HudState::mapNameSize - 1] = '\0';
    return true;
}

std::string formatLapTime(int32_t milliseconds)
{
    if (milliseconds < 0)
        return "-'--\"---";
    char text[40];
    std::snprintf(text, sizeof text, "%d'%02d\"%03d", milliseconds / 60000, milliseconds / 1000 % 60,
                  milliseconds % 1000);
    return text;
}

std::string formatTimeLimit(int32_t thirtieths)
{
    const int32_t t = std::max(thirtieths, 0);
    const int32_t minutes = t / 1800;
    char text[40];
    std::snprintf(text, sizeof text, "%02d'%02d\"", minutes, t / 30 - 60 * minutes);
    return text;
}

} // namespace qv
