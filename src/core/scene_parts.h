#pragma once
// The scene parts: the kinds of things in a console frame that the modern frame may treat
// on their own (the sun, the sky's layers, the terrain, the HUD, the effects on objects).
// One static table holds them, looked up by name, id and group.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

enum class PartGroup : uint8_t { sun = 0, sky = 1, terrain = 2, hud = 3, object = 4, any = 5 };

struct ScenePart {
    const char* name;
    uint8_t id;
    uint8_t group;
    uint8_t recolour;
    uint8_t layer;
    uint8_t worldHides;
    uint8_t effect;
    uint8_t kind;
};

// The 21 rows, "sun_body" (id 1) to "object_contrail" (id 21), in table order.
const std::vector<ScenePart>& partNames();
// The lower-cased name looked up in the group (any group: the exact name only; a group of
// its own: also the name without the group's word and "_", so "smoke" finds object_smoke).
[[nodiscard]] bool partFromName(std::string name, PartGroup group, uint8_t& id);
// The group of the row with the id; 0 when no row has it.
uint8_t partGroup(uint32_t id);

} // namespace qv
