#include "core/scene_parts.h"

#include "base/ascii_case.h"

namespace qv {

const std::vector<ScenePart>& partNames()
{
    static const std::vector<ScenePart> rows = {
        {"sun_body", 1, 0, 0, 1, 1, 0, 0},        {"lens_flare", 2, 0, 0, 1, 1, 0, 0},
        {"sun_glare", 3, 0, 0, 1, 0, 0, 0},       {"sky_gradient", 4, 1, 1, 2, 1, 0, 0},
        {"sky_stars", 5, 1, 0, 3, 0, 0, 0},       {"sky_ribbon", 6, 1, 0, 4, 0, 0, 0},
        {"sky_clouds", 7, 1, 0, 4, 0, 0, 0},      {"terrain_ground", 8, 2, 0, 0, 0, 0, 0},
        {"terrain_object", 9, 2, 0, 0, 0, 0, 0},  {"hud", 10, 3, 0, 0, 0, 0, 0},
        {"object_exhaust", 11, 4, 0, 0, 0, 1, 0}, {"object_glow", 12, 4, 0, 0, 0, 2, 0},
        {"object_smoke", 13, 4, 0, 0, 0, 3, 1},   {"object_flame", 14, 4, 0, 0, 0, 1, 1},
        {"object_fireball", 15, 4, 0, 0, 0, 0, 2}, {"object_debris", 16, 4, 0, 0, 0, 0, 2},
        {"object_puff", 17, 4, 0, 0, 0, 0, 2},    {"object_flash", 18, 4, 0, 0, 0, 0, 2},
        {"object_tracer", 19, 4, 0, 0, 0, 0, 2},  {"object_streak", 20, 4, 0, 0, 0, 0, 2},
        {"object_contrail", 21, 4, 0, 0, 0, 0, 2},
    };
    return rows;
}

bool partFromName(std::string name, PartGroup group, uint8_t& id)
{
    name = toLower(name);
    const uint8_t wanted = uint8_t(group);
    for (const ScenePart& row : partNames()) {
        if (name == row.name && (group == PartGroup::any || row.group == wanted)) {
            id = row.id;
            return true;
        }
    }
    if (group == PartGroup::any)
        return false;
    static const char* const groupWords[] = {"sun", "sky", "terrain", "hud", "object"};
    const std::string prefix = std::string(groupWords[wanted]) + "_";
    for (const ScenePart& row : partNames()) {
        const std::string rowName = row.name;
        if (row.group == wanted && rowName.size() > prefix.size() && rowName.compare(0, prefix.size(), prefix) == 0 &&
            rowName.substr(prefix.size()) == name) {
            id = row.id;
            return true;
        }
    }
    return false;
}

uint8_t partGroup(uint32_t id)
{
    for (const ScenePart& row : partNames())
        if (row.id == id)
            return row.group;
    return 0;
}

} // namespace qv
