// The debugger's pad override: buttons held or pressed for some frames, sticks held, the
// motors forced; kept here, merged into the person's input by the host once a frame.

#include "app/debug_server.h"

#include <algorithm>
#include <cstdlib>

#include "app/debug_words.h"
#include "app/pad_buttons.h"
#include "console/system.h"

namespace qv {

namespace {

constexpr uint64_t pressFrames = 12;
constexpr uint64_t rumbleFrames = 60;

// The pad's byte read back as a position: 0 is -1.0, 0x80 the centre, 0xFF 1.0.
double stickPosition(uint8_t byte)
{
    return byte >= 128 ? (byte - 128) / 127.0 : (byte - 128) / 128.0;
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
        appendLine(out, "debugger holds: %s", padButtonNames(heldButtons()).c_str());
    } else if (action == "hold" || action == "release" || action == "press") {
        padPressCommand(words, out, err);
    } else if (action == "stick") {
        padStickCommand(words, out, err);
    } else if (action == "rumble") {
        padRumbleCommand(words, out, err);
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
