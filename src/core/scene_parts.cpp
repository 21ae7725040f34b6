#include "core/scene_parts.h"

#include "base/ascii_case.h"

#include <array>
#include <string_view>

namespace qv {

const std::vector<ScenePart>& partNames()
{
    static const std::vector<ScenePart> table{
        {"sun_body", 1, PartGroup::sun, 0, 1, 1, 0, 0},
        {"lens_flare", 2, PartGroup::sun, 0, 1, 1, 0, 0},
        {"sun_glare", 3, PartGroup::sun, 0, 1, 0, 0, 0},
        {"sky_gradient", 4, PartGroup::sky, 1, 2, 1, 0, 0},
        {"sky_stars", 5, PartGroup::sky, 0, 3, 0, 0, 0},
        {"sky_ribbon", 6, PartGroup::sky, 0, 4, 0, 0, 0},
        {"sky_clouds", 7, PartGroup::sky, 0, 4, 0, 0, 0},
        {"terrain_ground", 8, PartGroup::terrain, 0, 0, 0, 0, 0},
        {"terrain_object", 9, PartGroup::terrain, 0, 0, 0, 0, 0},
        {"hud", 10, PartGroup::hud, 0, 0, 0, 0, 0},
        {"object_exhaust", 11, PartGroup::object, 0, 0, 0, 1, 0},
        {"object_glow", 12, PartGroup::object, 0, 0, 0, 2, 0},
        {"object_smoke", 13, PartGroup::object, 0, 0, 0, 3, 1},
        {"object_flame", 14, PartGroup::object, 0, 0, 0, 1, 1},
        {"object_fireball", 15, PartGroup::object, 0, 0, 0, 0, 2},
        {"object_debris", 16, PartGroup::object, 0, 0, 0, 0, 2},
        {"object_puff", 17, PartGroup::object, 0, 0, 0, 0, 2},
        {"object_flash", 18, PartGroup::object, 0, 0, 0, 0, 2},
        {"object_tracer", 19, PartGroup::object, 0, 0, 0, 0, 2},
        {"object_streak", 20, PartGroup::object, 0, 0, 0, 0, 2},
        {"object_contrail", 21, PartGroup::object, 0, 0, 0, 0, 2},
    };
    return table;
}

bool partFromName(std::string name, PartGroup group, uint8_t& id)
{
    name = toLower(name);
    for (const ScenePart& part : partNames())
        if (name == part.name && (group == PartGroup::any || group == part.group))
            return id = part.id, true;
    if (group == PartGroup::any)
        return false;
    static constexpr std::array<std::string_view, 5> prefixes{"sun_", "sky_", "terrain_", "hud_", "object_"};
    const std::string_view prefix = prefixes[size_t(group)];
    for (const ScenePart& part : partNames()) {
        const std::string_view partName = part.name;
        if (part.group == group && partName.size() > prefix.size() && partName.starts_with(prefix) &&
            partName.substr(prefix.size()) == name)
            return id = part.id, true;
    }
    return false;
}

const ScenePart* partRow(uint32_t id)
{
    for (const ScenePart& part : partNames())
        if (part.id == id)
            return &part;
    return nullptr;
}

uint8_t partGroup(uint32_t id)
{
    const ScenePart* part = partRow(id);
    return part ? uint8_t(part->group) : 0;
}

const char* partName(uint32_t id)
{
    const ScenePart* part = partRow(id);
    return part ? part->name : "none";
}

uint8_t partLayer(uint32_t id)
{
    const ScenePart* part = partRow(id);
    return part ? part->layer : 0;
}

uint32_t partMaskOfKind(uint8_t kind)
{
    uint32_t mask = 0;
    for (const ScenePart& part : partNames())
        if (part.kind == kind)
            mask |= 1u << (part.id & 31);
    return mask;
}

uint32_t partMaskOfGroup(PartGroup group)
{
    uint32_t mask = 0;
    for (const ScenePart& part : partNames())
        if (part.group == group)
            mask |= 1u << (part.id & 31);
    return mask;
}

} // namespace qv
