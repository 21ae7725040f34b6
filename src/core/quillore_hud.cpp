// The race HUD's decision, its reading of the title's memory into a HUD state, the status
// sentence and the report of a state.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/directive_values.h"
#include "core/hud_state.h"
#include "core/quillore_module.h"
#include "core/title_memory.h"

namespace qv {

namespace {

constexpr uint32_t sectionBits = hudSectionBit | hudSplitBit;

int32_t clampIndex(int32_t value, int32_t low, int32_t high)
{
    return std::clamp(value, low, high);
}

std::string lastPathComponent(const std::string& path)
{
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace

bool QuilloreModule::hudReplaced(const TitleMemory& memory, const std::vector<DrawCmd>&, const std::vector<uint8_t>*,
                                 HudRead& read)
{
    if (hud.speed == 0) {
        read.reason = "the profile names no HUD numbers (hud)";
        return false;
    }
    if (!read.engineDrawsWorld) {
        read.reason = "the game's own HUD on the game's frames; the replacement is for the frames the engine draws "
                      "(modern.world)";
        return false;
    }
    if (screens.group != 0 && screens.entry != 0 && !screens.world.empty()) {
        const uint32_t screen = uint32_t(readTitleHalf(memory, screens.group)) << 16 |
                                readTitleHalf(memory, screens.entry);
        const ScreenList& allowed = screens.hud.empty() ? screens.world : screens.hud;
        if (std::find(allowed.begin(), allowed.end(), screen) == allowed.end()) {
            read.reason = "the game is on a screen that shows no HUD of the race's (the `screens` line's `hud`)";
            return false;
        }
    }
    if (worldState.carCamera != 0 &&
        (!inTitleMemory(worldState.carCamera, 4) || readTitleWord(memory, worldState.carCamera) != 1)) {
        read.reason = "the camera is not the car's: a replay shows no HUD but its label, the game's own";
        return false;
    }
    if (race.state != 0 && race.hudSet != 0) {
        const uint32_t raceState = readTitleWord(memory, race.state);
        if (raceState >= 32 || (race.hudSet >> raceState & 1) == 0) {
            read.reason = "the game shows no HUD in this state of the race (the `race` line's `hud`)";
            return false;
        }
    }
    const int32_t raceMode = hud.modeAddress != 0 ? int32_t(readTitleWord(memory, hud.modeAddress)) : 0;
    uint32_t elements = hudPlaceBit | hudRecordBit | hudLimitBit | hudMapBit | hudEngineBit;
    if (!hudModes.empty()) {
        if (hud.modeAddress == 0) {
            read.reason = "the hud_mode lines want the race mode's word (the hud line's mode=)";
            return false;
        }
        const auto mode = hudModes.find(raceMode);
        if (mode == hudModes.end()) {
            read.reason = "race mode " + std::to_string(raceMode) +
                          ": its HUD's elements are not measured (no hud_mode line), so the game's own stands";
            return false;
        }
        elements = mode->second;
    }
    const uint32_t car = inTitleMemory(rig.car, 4) ? readTitleWord(memory, rig.car) : 0;
    if (!inRam(car)) {
        read.reason = "no player's car";
        return false;
    }
    const HudState state = readHudNumbers(memory, car, raceMode, elements);
    read.state = hudStateBytes(state);
    read.firstFlag = 0;
    read.secondFlag = 1;
    return true;
}

HudState QuilloreModule::readHudNumbers(const TitleMemory& memory, uint32_t car, int32_t raceMode,
                                        uint32_t elements) const
{
    HudState state;
    state.raceMode = uint8_t(raceMode);
    state.elements = elements;

    const HudSections& s = hudSections;
    const bool allSectionKeys = s.index != 0 && s.times != 0 && s.records != 0 && s.countdown != 0 && s.crossed != 0 &&
                                s.crossedTime != 0 && s.crossedRecord != 0;
    if ((state.elements & sectionBits) != 0 && allSectionKeys) {
        const int32_t index = int32_t(readTitleWord(memory, s.index));
        const int32_t slot = clampIndex(index, 0, 15);
        const int32_t time = int32_t(readTitleWord(memory, s.times + 4 * uint32_t(slot)));
        const int32_t record = int32_t(readTitleWord(memory, s.records + 4 * uint32_t(slot)));
        const int32_t countdown = int32_t(readTitleWord(memory, s.countdown));
        const int32_t crossed = int16_t(readTitleHalf(memory, s.crossed));
        const int32_t crossedTime = int32_t(readTitleWord(memory, s.crossedTime));
        const int32_t crossedRecord = int32_t(readTitleWord(memory, s.crossedRecord));
        const int32_t timeOfCrossed = int32_t(
            readTitleWord(memory, s.times + 4 * uint32_t(clampIndex(crossed, 0, 15))));
        state.splitShown = 0;
        state.split = 0;
        if (time < 0) {
            state.sectionTime = -1;
            state.sectionRecord = -1;
            state.sectionNumber = 1;
        } else if (countdown < 1) {
            state.sectionTime = time;
            state.sectionRecord = record;
            state.sectionNumber = uint8_t(clampIndex(index + 1, 0, 255));
        } else {
            state.sectionTime = crossedTime;
            state.sectionRecord = crossedRecord;
            state.sectionNumber = uint8_t(clampIndex(crossed + 1, 0, 255));
            state.splitShown = 1;
            state.split = timeOfCrossed - crossedRecord;
        }
    } else if (!allSectionKeys) {
        state.elements &= ~sectionBits;
    }

    state.speed = readTitleHalf(memory, car + hud.speed);
    state.gear = readTitleHalf(memory, car + hud.gear);
    state.rpm = hud.rpm != 0 ? readTitleWord(memory, car + hud.rpm) : 0;
    const int32_t place = int16_t(readTitleHalf(memory, car + hud.place));
    state.place = uint8_t(std::clamp(place, 0, 255));
    state.lap = race.lap != 0 ? uint8_t(readTitleHalf(memory, car + race.lap)) : 0;
    state.cars = uint8_t(std::min<uint32_t>(readTitleWord(memory, cars.count), 255));
    state.laps = hud.laps != 0 ? uint8_t(std::min<uint32_t>(readTitleWord(memory, hud.laps), HudState::maxLaps)) : 0;
    for (uint32_t i = 0; i < state.laps; ++i)
        state.lapTimes[i] = race.lapMs != 0 ? int32_t(readTitleWord(memory, race.lapMs + 4 * i)) : -1;
    state.bestTime = race.bestMs != 0 ? int32_t(readTitleWord(memory, race.bestMs)) : -1;
    state.timeLimit = hud.timeLimit != 0 ? int32_t(readTitleWord(memory, hud.timeLimit)) : 0;

    const bool podiumSet = hud.podiumTable != 0 || hud.podiumIndex != 0;
    if (podiumSet && hud.clock != 0 &&
        (hud.modeAddress == 0 || readTitleWord(memory, hud.modeAddress) == hud.modeValue)) {
        const int32_t k = int32_t(int8_t(readTitleByte(memory, hud.podiumIndex))) / 2;
        const int32_t podiumPlaces = readTitleByte(memory, hud.podiumTable + uint32_t(k));
        state.onPodium = place <= podiumPlaces ? 1 : 0;
        state.pulse = uint8_t(readTitleWord(memory, hud.clock) & 63);
    }

    if (hudMap.dotMask != 0 && cars.list != 0) {
        for (uint32_t j = 0; j < state.cars && state.dotCount < HudState::maxDots; ++j) {
            const uint32_t record = readTitleWord(memory, cars.list + 4 * j);
            if (!inRam(record))
                continue;
            if ((readTitleHalf(memory, record + hudMap.dotOffset) & hudMap.dotMask) == 0)
                continue;
            HudDot& dot = state.dots[state.dotCount++];
            dot.x = int32_t(readTitleWord(memory, record + hudMap.positionOffsets[0]));
            dot.z = int32_t(readTitleWord(memory, record + hudMap.positionOffsets[1]));
            dot.car = uint8_t(j);
        }
    }

    readCourseBindings();
    std::string folder;
    if (bindings.match(memory, folder)) {
        const std::string name = lastPathComponent(folder);
        std::strncpy(state.mapName, name.c_str(), HudState::mapNameSize - 1);
    }
    return state;
}

bool QuilloreModule::ownsHudRecord(const uint8_t* bytes, std::size_t size) const
{
    return isHudState(bytes, size);
}

std::string QuilloreModule::hudStatus() const
{
    if (hud.speed == 0)
        return "no HUD numbers in the profile";
    if (figuresFont.loaded())
        return "the race HUD recreated from the race's numbers, on the frames the engine draws (modern.world)";
    return "the race HUD from the race's numbers, but its fonts did not load (hud_fonts)";
}

int32_t QuilloreModule::milesPerHour(uint16_t speed) const
{
    const double mph = std::max(0.0, double(int16_t(speed)) * double(hud.mphPerUnit));
    return int32_t(std::lround(mph));
}

std::string QuilloreModule::hudStateName(const uint8_t* bytes, std::size_t size) const
{
    HudState state;
    if (!readHudState(bytes, size, state))
        return "not a state of this title's HUD\n";
    char line[256];
    std::string report;
    std::snprintf(line, sizeof line, "place %u of %u%s, lap %u of %u, time limit %s\n", unsigned(state.place) + 1,
                  unsigned(state.cars), state.onPodium ? " (on the podium: pulsing)" : "", unsigned(state.lap),
                  unsigned(state.laps), formatTimeLimit(state.timeLimit).c_str());
    report += line;
    report += "best " + formatLapTime(state.bestTime) + ";";
    for (uint32_t i = 0; i < std::min<uint32_t>(state.laps, HudState::maxLaps); ++i) {
        std::snprintf(line, sizeof line, " lap %d %s", int(i + 1), formatLapTime(state.lapTimes[i]).c_str());
        report += line;
    }
    std::snprintf(line, sizeof line, "\n%d rpm, gear %d, %d mph; map %s, %u dots\n", int(state.rpm),
                  int(int16_t(state.gear)), int(milesPerHour(state.speed)), state.mapName[0] ? state.mapName : "(none)",
                  unsigned(state.dotCount));
    report += line;
    if ((state.elements & sectionBits) != 0) {
        std::string split = "not shown";
        if (state.splitShown) {
            const int64_t magnitude = std::min<int64_t>(std::abs(int64_t(state.split)), INT32_MAX);
            split = (state.split >= 0 ? "+" : "-") + formatLapTime(int32_t(magnitude));
        }
        std::snprintf(line, sizeof line, "SECTION.T F %s, %u %s; split %s\n",
                      formatLapTime(state.sectionRecord).c_str(), unsigned(state.sectionNumber),
                      formatLapTime(state.sectionTime).c_str(), split.c_str());
        report += line;
    }
    std::string drawn;
    std::string own;
    for (uint32_t bit = 0; bit < 7; ++bit)
        ((state.elements >> bit & 1) ? drawn : own) += std::string(" ") + hudElementNames[bit];
    std::snprintf(line, sizeof line, "race mode %u; drawn:%s; the game's own:%s\n", unsigned(state.raceMode),
                  drawn.empty() ? " none" : drawn.c_str(), own.empty() ? " none" : own.c_str());
    report += line;
    return report;
}

std::string QuilloreModule::hudReadName(const HudRead& read) const
{
    return hudStateName(read.state.data(), read.state.size());
}

} // namespace qv
