#include "app/input/pad_buttons.h"

#include "core/pad_target.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace qv {

namespace {

// Frames a scripted press holds its buttons after its first frame.
constexpr uint64_t pressFrames = 12;

} // namespace

bool parsePadButtons(const std::string& text, uint16_t* mask, std::string* badName)
{
    *mask = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string name = text.substr(start, end - start);
        if (!name.empty()) {
            const std::optional<PadTarget> target = padTargetOfName(name);
            if (!target || target->buttons == 0) {
                *badName = name;
                return false;
            }
            *mask |= target->buttons;
        }
        start = end + 1;
    }
    return true;
}

std::string padButtonNames(uint16_t mask)
{
    std::string names;
    for (const NamedPadTarget& named : padTargets()) {
        if (named.target.buttons == 0 || !(mask & named.target.buttons))
            continue;
        if (!names.empty())
            names += ',';
        names += named.name;
    }
    return names.empty() ? "none" : names;
}

uint8_t stickByte(double position)
{
    const double held = std::clamp(position, -1.0, 1.0);
    return uint8_t(int(held * (held < 0 ? 128.0 : 127.0)) + 128);
}

bool addScriptedPress(const std::string& value, bool hold, std::vector<ScriptedPress>& presses, std::string& reason)
{
    const size_t at = value.find('@');
    const std::string name = value.substr(0, at);
    const uint64_t first = at == std::string::npos ? 0 : std::strtoull(value.c_str() + at + 1, nullptr, 0);
    uint16_t mask = 0;
    std::string badName;
    if (!parsePadButtons(name, &mask, &badName)) {
        reason = "unknown button '" + name + "'";
        return false;
    }
    if (mask != 0)
        presses.push_back({mask, first, hold ? ScriptedPress::never : first + pressFrames});
    return true;
}

} // namespace qv
