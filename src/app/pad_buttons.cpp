#include "app/pad_buttons.h"

#include <cstdio>
#include <cstdlib>

namespace qv {

namespace {

struct ButtonName {
    const char* name;
    uint16_t bit;
};

constexpr ButtonName buttonNames[] = {
    {"select", 0x0001}, {"start", 0x0008},  {"up", 0x0010}, {"right", 0x0020}, {"down", 0x0040},     {"left", 0x0080},
    {"l2", 0x0100},     {"r2", 0x0200},     {"l1", 0x0400}, {"r1", 0x0800},    {"triangle", 0x1000}, {"circle", 0x2000},
    {"cross", 0x4000},  {"square", 0x8000}, {"l3", 0x0002}, {"r3", 0x0004},
};

// Frames a scripted press holds its buttons after its first frame.
constexpr uint64_t pressFrames = 12;

} // namespace

bool parseButtonNames(const std::string& text, uint16_t& mask, std::string& reason)
{
    mask = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string name = text.substr(start, end - start);
        if (!name.empty()) {
            bool known = false;
            for (const ButtonName& button : buttonNames) {
                if (name == button.name) {
                    mask |= button.bit;
                    known = true;
                    break;
                }
            }
            if (!known) {
                reason = "'" + name + "' is not a button of the pad";
                return false;
            }
        }
        start = end + 1;
    }
    return true;
}

void addScriptedPress(const std::string& value, bool hold, std::vector<ScriptedPress>& presses)
{
    const size_t at = value.find('@');
    const std::string name = value.substr(0, at);
    const uint64_t first = at == std::string::npos ? 0 : std::strtoull(value.c_str() + at + 1, nullptr, 0);
    uint16_t mask = 0;
    std::string reason;
    if (!parseButtonNames(name, mask, reason)) {
        std::printf("unknown button '%s'\n", name.c_str());
        return;
    }
    if (mask == 0)
        return;
    presses.push_back({mask, first, hold ? ScriptedPress::never : first + pressFrames});
}

} // namespace qv
