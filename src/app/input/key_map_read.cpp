#include "app/input/key_map.h"

#include <algorithm>

#include "app/input/key_names.h"
#include "app/input/pad_state.h"

namespace qv {

KeyMap::Effect KeyMap::effectOf(size_t list, int32_t code) const
{
    Effect effect;
    for (const Entry& entry : lists[list]) {
        if (entry.code != code)
            continue;
        if (entry.target.axis >= 0)
            effect.axes[entry.target.axis] += entry.target.direction;
        else
            effect.buttons |= entry.target.buttons;
    }
    return effect;
}

void KeyMap::readPad(PadState& pad, bool inFront, int32_t context, bool pointerInside)
{
    listInForce = int32_t(listOfContext(context));
    const bool focusGained = inFront && !frontLastFrame;
    frontLastFrame = inFront;
    pad = PadState{};
    float sums[4] = {};

    for (int32_t code : keysInUse) {
        const size_t k = size_t(code);
        bool down = false;
        float level = 1.0f;
        if (isMouseMoveKey(code)) {
            level = mouseHalf[code - mouseUpKey];
            down = level > 0.02f;
        } else if (code == wheelUpKey || code == wheelDownKey) {
            down = wheelNotch[code - wheelUpKey];
        } else if (inFront && (!isMouseButtonKey(code) || pointerInside)) {
            down = keyState && keyState(code);
        }
        bool byDebugger = false;
        if (!down) {
            if (injected[k] == 0) {
                held[k] = false;
                ignored[k] = false;
                continue;
            }
            down = true;
            level = 1.0f;
            byDebugger = true;
        }
        // The click that brings the window to the front never reaches the pad.
        if (focusGained && isMouseButtonKey(code) && !byDebugger && !held[k]) {
            held[k] = true;
            ignored[k] = true;
            listAtPress[k] = listInForce;
        }
        if (!held[k]) {
            held[k] = true;
            listAtPress[k] = listInForce;
        } else if (!ignored[k] && listAtPress[k] != listInForce) {
            if (effectOf(size_t(listAtPress[k]), code) == effectOf(size_t(listInForce), code))
                listAtPress[k] = listInForce;
            else
                ignored[k] = true;
        }
        if (ignored[k])
            continue;
        for (const Entry& entry : lists[size_t(listAtPress[k])]) {
            if (entry.code != code)
                continue;
            if (entry.target.axis >= 0)
                sums[entry.target.axis] += float(entry.target.direction) * level;
            else if (!isMouseMoveKey(code) || level >= 0.5f)
                pad.buttons |= entry.target.buttons;
        }
    }
    for (int axis = 0; axis < 4; ++axis) {
        if (sums[axis] == 0.0f)
            continue;
        const float s = std::clamp(sums[axis], -1.0f, 1.0f);
        const int32_t plus = std::clamp(int32_t(255.0f * std::max(s, 0.0f)), 0, 255);
        const int32_t minus = std::clamp(int32_t(255.0f * std::max(-s, 0.0f)), 0, 255);
        pad.axes[axis] = uint8_t((plus >> 1) - ((minus + 1) >> 1) + 128);
    }
    for (int32_t& count : injected)
        if (count > 0)
            --count;
}

bool KeyMap::injectKey(const std::string& name, int32_t count, std::string& reason)
{
    const int32_t code = keyCodeOfName(name);
    if (code == 0) {
        reason = name + " is not a key";
        return false;
    }
    if (const char* use = hostKeyUse(code)) {
        reason = name + " is the host's (" + use + "), not the game's";
        return false;
    }
    if (code >= 16 && code <= 18) {
        injected[size_t(160 + (code - 16) * 2)] = count;
        injected[size_t(161 + (code - 16) * 2)] = count;
    } else {
        injected[size_t(code)] = count;
    }
    return true;
}

void KeyMap::releaseInjected()
{
    injected.fill(0);
}

std::string KeyMap::describeInjected() const
{
    std::string text;
    for (size_t code = 0; code < keyCount; ++code) {
        if (injected[code] == 0)
            continue;
        text += (text.empty() ? "" : "  ") + keyNameOfCode(int32_t(code));
        if (injected[code] > 0)
            text += " (" + std::to_string(injected[code]) + " frames)";
    }
    return text;
}

std::string KeyMap::describeHeldThrough() const
{
    std::string text;
    for (size_t code = 0; code < keyCount; ++code) {
        if (!held[code] || !ignored[code])
            continue;
        const int32_t list = listAtPress[code];
        const std::string where = list <= 0 || size_t(list) > contextNames.size() ? std::string("none")
                                                                                  : contextNames[size_t(list) - 1];
        text += (text.empty() ? "" : "  ") + keyNameOfCode(int32_t(code)) + " (pressed in " + where + ")";
    }
    return text;
}

} // namespace qv
