#include "core/pad_target.h"

namespace qv {

namespace {

constexpr NamedPadTarget targets[] = {
    {"select", {0x0001, -1, 0}}, {"start", {0x0008, -1, 0}},    {"up", {0x0010, -1, 0}},
    {"right", {0x0020, -1, 0}},  {"down", {0x0040, -1, 0}},     {"left", {0x0080, -1, 0}},
    {"l2", {0x0100, -1, 0}},     {"r2", {0x0200, -1, 0}},       {"l1", {0x0400, -1, 0}},
    {"r1", {0x0800, -1, 0}},     {"triangle", {0x1000, -1, 0}}, {"circle", {0x2000, -1, 0}},
    {"cross", {0x4000, -1, 0}},  {"square", {0x8000, -1, 0}},   {"l3", {0x0002, -1, 0}},
    {"r3", {0x0004, -1, 0}},     {"lstick_up", {0, 3, -1}},     {"lstick_down", {0, 3, 1}},
    {"lstick_left", {0, 2, -1}}, {"lstick_right", {0, 2, 1}},   {"rstick_up", {0, 1, -1}},
    {"rstick_down", {0, 1, 1}},  {"rstick_left", {0, 0, -1}},   {"rstick_right", {0, 0, 1}},
};

} // namespace

std::span<const NamedPadTarget> padTargets()
{
    return targets;
}

std::optional<PadTarget> padTargetOfName(const std::string& name)
{
    for (const NamedPadTarget& named : targets)
        if (name == named.name)
            return named.target;
    return std::nullopt;
}

const char* padTargetName(const PadTarget& target)
{
    for (const NamedPadTarget& named : targets)
        if (named.target == target)
            return named.name;
    return nullptr;
}

} // namespace qv
