// A lamp's table file: every input is parsed, and an accepted table must hold what its
// checks promise (rising angles, one full row a vertical angle, light in it, few runs).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "world/host/lamp_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    qv::LampTable table;
    table.path = "lamp.txt";
    std::string reason;
    if (!table.parse(std::string_view(reinterpret_cast<const char*>(data), size), reason)) {
        if (reason.rfind("lamp.txt", 0) != 0)
            __builtin_trap();
        return 0;
    }
    const auto rising = [](const std::vector<float>& angles) {
        for (size_t i = 1; i < angles.size(); ++i)
            if (!(angles[i] > angles[i - 1]) || !std::isfinite(angles[i]))
                return false;
        return angles.size() >= 2;
    };
    if (!rising(table.horizontalAngles) || !rising(table.verticalAngles) ||
        table.intensities.size() != table.horizontalAngles.size() * table.verticalAngles.size() ||
        !(table.largest > 0.0f) || table.horizontalRuns.size() > qv::mostAngleRuns ||
        table.verticalRuns.size() > qv::mostAngleRuns)
        __builtin_trap();
    return 0;
}
