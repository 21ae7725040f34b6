#include "core/scene_parts.h"

#include "base/ascii_case.h"

#include <array>
#include <string_view>

namespace qv {

const std::vector<ScenePart>& partNames()
{
    static const std::vector<ScenePart> table{
        {"sun_body", 1, PartGroup::sun, 0, SkyLayer::sun, 1, ObjectEffect::none, PartKind::takenOver},
        {"lens_flare", 2, PartGroup::sun, 0, SkyLayer::sun, 1, ObjectEffect::none, PartKind::takenOver},
        {"sun_glare", 3, PartGroup::sun, 0, SkyLayer::sun, 0, ObjectEffect::none, PartKind::takenOver},
        {"sky_gradient", 4, PartGroup::sky, 1, SkyLayer::gradient, 1, ObjectEffect::none, PartKind::takenOver},
        {"sky_stars", 5, PartGroup::sky, 0, SkyLayer::stars, 0, ObjectEffect::none, PartKind::takenOver},
        {"sky_ribbon", 6, PartGroup::sky, 0, SkyLayer::bankAndClouds, 0, ObjectEffect::none, PartKind::takenOver},
        {"sky_clouds", 7, PartGroup::sky, 0, SkyLayer::bankAndClouds, 0, ObjectEffect::none, PartKind::takenOver},
        {"terrain_ground", 8, PartGroup::terrain, 0, SkyLayer::none, 0, ObjectEffect::none, PartKind::takenOver},
        {"terrain_object", 9, PartGroup::terrain, 0, SkyLayer::none, 0, ObjectEffect::none, PartKind::takenOver},
        {"hud", 10, PartGroup::hud, 0, SkyLayer::none, 0, ObjectEffect::none, PartKind::takenOver},
        {"object_exhaust", 11, PartGroup::object, 0, SkyLayer::none, 0, ObjectEffect::exhaustsAndFlames,
         PartKind::takenOver},
        {"object_glow", 12, PartGroup::object, 0, SkyLayer::none, 0, ObjectEffect::glows, PartKind::takenOver},
        {"object_smoke", 13, PartGroup::object, 0, SkyLayer::none, 0, ObjectEffect::smoke, PartKind::smokeAndFlames},
        {"object_flame", 14, PartGroup::object, 0, SkyLayer::none, 0, ObjectEffect::exhaustsAndFlames,
         PartKind::smokeAndFlames},
        {"object_fireball", 15, PartGroup::object, 0, SkyLayer::none, 0, ObjectEffect::none, PartKind::shortLived},
        {"object_debris", 16, PartGroup::object, 0, SkyLayer::none, 0, ObjectEffect::none, PartKind::shortLived},
        {"object_puff", 17, PartGroup::object, 0, SkyLayer::none, 0, ObjectEffect::none, PartKind::shortLived},
        {"object_flash", 18, PartGroup::object, 0, SkyLayer::none, 0, ObjectEffect::none, PartKind::shortLived},
        {"object_tracer", 19, PartGroup::object, 0, SkyLayer::none, 0, ObjectEffect::none, PartKind::shortLived},
        {"object_streak", 20, PartGroup::object, 0, SkyLayer::none, 0, ObjectEffect::none, PartKind::shortLived},
        {"object_contrail", 21, PartGroup::object, 0, SkyLayer::none, 0, ObjectEffect::none, PartKind::shortLived},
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

SkyLayer partLayer(uint32_t id)
{
    const ScenePart* part = partRow(id);
    return part ? part->layer : SkyLayer::none;
}

uint32_t partMaskOfKind(PartKind kind)
{
    uint32_t mask = 0;
    for (const ScenePart& part : partNames())
        if (part.kind == kind)
            mask |= 1u << (part.id & 31);
    return mask;
}

uint32_t partsOfEffect(uint32_t parts, ObjectEffect effect)
{
    uint32_t mask = 0;
    for (const ScenePart& part : partNames())
        if (part.effect == effect)
            mask |= 1u << (part.id & 31);
    return parts & mask;
}

uint32_t partMaskOfGroup(PartGroup group)
{
    uint32_t mask = 0;
    for (const ScenePart& part : partNames())
        if (part.group == group)
            mask |= 1u << (part.id & 31);
    return mask;
}

const char* partGroupName(uint32_t group)
{
    static const char* const names[] = {"sun", "sky", "terrain", "hud", "object"};
    return group < 5 ? names[group] : "";
}

} // namespace qv
