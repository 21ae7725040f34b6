// The debugger's pad override: buttons held or pressed for some frames, sticks held, the
// motors forced; kept here, merged into the person's input by the host once a frame.

#include "app/debug/debug_server.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>

#include "app/debug/debug_words.h"
#include "app/input/pad_buttons.h"
#include "base/yes_no_word.h"
#include "console/system.h"

namespace qv {

namespace {

constexpr uint64_t pressFrames = 12;
constexpr uint64_t rumbleFrames = 60;
constexpr uint64_t logExchanges = 16;

// The pad's byte read back as a position: 0 is -1.0, 0x80 the centre, 0xFF 1.0.
double stickPosition(uint8_t byte)
{
    return byte >= 128 ? (byte - 128) / 127.0 : (byte - 128) / 128.0;
}

const char* padModeName(const PadPort& pad)
{
    return pad.analogMode ? "analog (0x73)" : "digital (0x41)";
}

void padReport(const PadPort& pad, uint16_t held, std::string& out)
{
    appendLine(out, "debugger holds: %s", padButtonNames(held).c_str());
    appendLine(out, "pad sees:       %s  (exchanges %" PRIu64 ")", padButtonNames(pad.buttons).c_str(),
               pad.bytesWritten);
    appendLine(out, "mode:           %s%s%s", padModeName(pad), pad.analogLocked ? ", locked by the game" : "",
               pad.configMode ? ", in configuration mode" : "");
    appendLine(out, "sticks:         left %+.2f,%+.2f  right %+.2f,%+.2f", stickPosition(pad.sticks[2]),
               stickPosition(pad.sticks[3]), stickPosition(pad.sticks[0]), stickPosition(pad.sticks[1]));
    appendLine(out, "motors:         small %s  large %u/255  (%s)", (pad.motors[0] & 1) ? "on" : "off",
               unsigned(pad.motors[1]), pad.configured ? "mapped by the game" : "never configured");
    appendLine(out, "  this run:     small %" PRIu64 " runs  large %" PRIu64 " runs, peak %u/255", pad.motorStarts[0],
               pad.motorStarts[1], unsigned(pad.motorPeaks[1]));
    if (pad.motorStarts[0] > 0 || pad.motorStarts[1] > 0)
        appendLine(out, "  last run:     small at exchange %" PRIu64 ", large at %" PRIu64 ", of %" PRIu64,
                   pad.motorStartMarks[0], pad.motorStartMarks[1], pad.bytesWritten);
    std::string map;
    bool mapped = false;
    for (uint8_t byte : pad.motorMap) {
        map += map.empty() ? "" : " ";
        map += byte == 0 ? "small" : byte == 1 ? "large" : "-";
        mapped = mapped || byte < 2;
    }
    appendLine(out, "  0x4D map:     %s  (%s)", map.c_str(),
               mapped ? "a motor is mapped" : "no motor mapped: this game has rumble off");
    std::string commands;
    for (unsigned byte = 0; byte < 256; ++byte) {
        if (pad.commandCounts[byte] == 0)
            continue;
        char item[32];
        std::snprintf(item, sizeof item, "%s%02X:%" PRIu64, commands.empty() ? "" : " ", byte, pad.commandCounts[byte]);
        commands += item;
    }
    appendLine(out, "commands:       %s", commands.empty() ? "none" : commands.c_str());
}

void padAnalogCommand(PadPort& pad, const std::vector<std::string>& words, std::string& out, std::string& err)
{
    const std::string how = words.size() > 2 ? words[2] : "toggle";
    const std::optional<bool> asked = readYesNoWord(how);
    if (how == "toggle") {
        pad.analogMode = pad.analogMode ? 0 : 1;
    } else if (asked) {
        pad.analogMode = *asked ? 1 : 0;
    } else {
        err = "pad analog [on|off|toggle]";
        return;
    }
    appendLine(out, "pad mode: %s%s", padModeName(pad), pad.analogLocked ? "  (the game had locked it)" : "");
}

// The last N exchanges of the wire log, one line each, from the oldest byte kept at most.
void padLogBytes(const PadPort& pad, uint64_t exchanges, std::string& out)
{
    const uint32_t kept = std::min(pad.logIndex, PadPort::logSize);
    const auto entry = [&pad, kept](uint32_t k) -> const PadPort::LogRecord& {
        return pad.log[(pad.logIndex - kept + k) & (PadPort::logSize - 1)];
    };
    uint32_t start = kept;
    uint64_t seen = 0;
    while (start > 0 && seen < exchanges) {
        --start;
        if (entry(start).first)
            ++seen;
    }
    std::string line;
    for (uint32_t k = start; k < kept; ++k) {
        const PadPort::LogRecord& record = entry(k);
        if (record.first && !line.empty()) {
            appendLine(out, "%s", line.c_str());
            line.clear();
        }
        char item[16];
        std::snprintf(item, sizeof item, "%s%02X>%02X%s", line.empty() ? "" : " ", unsigned(record.sent),
                      unsigned(record.answered), record.acknowledged ? "" : ".");
        line += item;
    }
    if (!line.empty())
        appendLine(out, "%s", line.c_str());
    appendLine(out, "(host>pad, `.` = no acknowledge; %" PRIu64 " bytes recorded, %u kept%s)", uint64_t(pad.logIndex),
               kept,
               pad.logStopped         ? "; FROZEN on a motor value - this is the exchange that carried it"
               : pad.stopAtMotorStart ? "; armed, no motor value yet"
                                      : "");
}

void padLogCommand(PadPort& pad, const std::vector<std::string>& words, std::string& out, std::string& err)
{
    const std::string how = words.size() > 2 ? words[2] : std::string();
    if (how == "on" || how == "off" || how == "cfg" || how == "arm") {
        pad.setLog(how != "off", how == "cfg", how == "arm");
        appendLine(out, "pad log %s",
                   how == "off"   ? "off"
                   : how == "cfg" ? "on, polls skipped (the handshake happens once; polls would evict it)"
                   : how == "arm" ? "armed: recording until a motor value appears, then stopping"
                                  : "on (last 512 bytes kept)");
        return;
    }
    if (!pad.logOn) {
        err = "pad log on|cfg|arm   (recording is off, so there is nothing to show)";
        return;
    }
    uint64_t exchanges = logExchanges;
    if (!how.empty() && (!parseNumber(how, &exchanges) || exchanges == 0)) {
        err = "pad log [N>0|on|off]";
        return;
    }
    padLogBytes(pad, exchanges, out);
}

} // namespace

uint16_t DebugServer::heldButtons() const
{
    uint16_t mask = heldMask;
    for (const TimedPress& press : timedPresses)
        mask |= press.mask;
    return mask;
}

PadState DebugServer::padOverride() const
{
    PadState state;
    state.buttons = heldButtons();
    std::copy(std::begin(sticks), std::end(sticks), state.axes);
    return state;
}

void DebugServer::stepPadOverride(uint64_t frame)
{
    std::erase_if(timedPresses, [frame](const TimedPress& press) { return press.untilFrame <= frame; });
    if (motorUntil == 0 || !system)
        return;
    if (frame < motorUntil) {
        system->pad.motors[0] = motorSmall;
        system->pad.motors[1] = motorLarge;
    } else {
        motorUntil = 0;
        system->pad.motors[0] = system->pad.motors[1] = 0;
    }
}

bool DebugServer::cmdPad(const std::vector<std::string>& words, std::string& out, std::string& err)
{
    if (words[0] != "pad")
        return false;
    if (!system) {
        err = "no machine attached";
        return true;
    }
    const std::string action = words.size() > 1 ? words[1] : std::string();
    if (action.empty()) {
        padReport(system->pad, heldButtons(), out);
    } else if (action == "hold" || action == "release" || action == "press") {
        padPressCommand(words, out, err);
    } else if (action == "stick") {
        padStickCommand(words, out, err);
    } else if (action == "rumble") {
        padRumbleCommand(words, out, err);
    } else if (action == "analog") {
        padAnalogCommand(system->pad, words, out, err);
    } else if (action == "log") {
        padLogCommand(system->pad, words, out, err);
    } else {
        err = "pad [hold|release|press NAMES [FRAMES]] | [stick left|right X Y] | [analog on|off]";
    }
    return true;
}

void DebugServer::padPressCommand(const std::vector<std::string>& words, std::string& out, std::string& err)
{
    const std::string& action = words[1];
    if (words.size() < 3) {
        err = "pad " + action + " NAMES";
        return;
    }
    if (action == "release" && words[2] == "all") {
        heldMask = 0;
        timedPresses.clear();
        std::fill(std::begin(sticks), std::end(sticks), uint8_t(0x80));
        return;
    }
    uint16_t mask = 0;
    std::string badName;
    if (!parsePadButtons(words[2], &mask, &badName) || mask == 0) {
        err = "unknown button '" + badName + "'";
        return;
    }
    if (action == "hold") {
        heldMask |= mask;
    } else if (action == "release") {
        heldMask &= uint16_t(~mask);
    } else {
        uint64_t frames = pressFrames;
        if (words.size() > 3 && (!parseNumber(words[3], &frames) || frames == 0)) {
            err = "pad press NAMES [FRAMES>0]";
            return;
        }
        timedPresses.push_back({mask, system->frameCounter + frames});
    }
    appendLine(out, "debugger holds: %s", padButtonNames(heldButtons()).c_str());
}

void DebugServer::padStickCommand(const std::vector<std::string>& words, std::string& out, std::string& err)
{
    if (words.size() < 5) {
        err = "pad stick left|right X Y   (-1.0 .. 1.0)";
        return;
    }
    const bool left = words[2] == "left" || words[2] == "l";
    if (!left && words[2] != "right" && words[2] != "r") {
        err = "pad stick left|right X Y";
        return;
    }
    const std::size_t first = left ? 2 : 0;
    sticks[first] = stickByte(std::strtod(words[3].c_str(), nullptr));
    sticks[first + 1] = stickByte(std::strtod(words[4].c_str(), nullptr));
    appendLine(out, "debugger holds %s stick at %+.2f,%+.2f", left ? "left" : "right", stickPosition(sticks[first]),
               stickPosition(sticks[first + 1]));
}

void DebugServer::padRumbleCommand(const std::vector<std::string>& words, std::string& out, std::string& err)
{
    if (words.size() < 4) {
        err = "pad rumble SMALL LARGE [FRAMES]   (0..255; a bench test, no game involved)";
        return;
    }
    uint64_t small = 0, large = 0, frames = rumbleFrames;
    if (!parseNumber(words[2], &small) || !parseNumber(words[3], &large) || small > 255 || large > 255) {
        err = "pad rumble SMALL LARGE [FRAMES]   (0..255)";
        return;
    }
    if (words.size() > 4 && !parseNumber(words[4], &frames)) {
        err = "pad rumble SMALL LARGE [FRAMES]";
        return;
    }
    motorSmall = uint8_t(small);
    motorLarge = uint8_t(large);
    motorUntil = frames != 0 ? system->frameCounter + frames : 0;
    system->pad.motors[0] = frames != 0 ? motorSmall : 0;
    system->pad.motors[1] = frames != 0 ? motorLarge : 0;
    appendLine(out, "motors forced: small %s  large %llu/255  for %llu frames", (small & 1) ? "on" : "off",
               (unsigned long long)large, (unsigned long long)frames);
}

} // namespace qv
