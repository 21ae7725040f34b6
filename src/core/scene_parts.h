#pragma once

// The scene parts: the kinds of things in a console frame that the modern frame may treat
// on their own (the sun and its glare, the sky's layers, the terrain, the HUD, the title's
// effects on objects). Part ids are 1 to 21; a set of parts has bit (id & 31) for a part.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

enum class PartGroup : uint8_t { sun = 0, sky = 1, terrain = 2, hud = 3, object = 4, any = 5 };

// The layer of the sky a part belongs to; none for a part outside the sky and the sun.
enum class SkyLayer : uint8_t { none, sun, gradient, stars, bankAndClouds };

// The title's effect an object part shows.
enum class ObjectEffect : uint8_t { none, exhaustsAndFlames, glows, smoke };

// How the modern world treats a part: one it may take over, smoke and flames, or a
// short-lived effect.
enum class PartKind : uint8_t { takenOver, smokeAndFlames, shortLived };

struct ScenePart {
    const char* name;
    uint8_t id;
    PartGroup group;
    uint8_t recolour; // may be recoloured with the sky colour instead of hidden
    SkyLayer layer;
    uint8_t worldHides; // hidden while the modern world draws its group in the advanced way
    ObjectEffect effect;
    PartKind kind;
};

// The 21 rows, "sun_body" (id 1) to "object_contrail" (id 21), in table order.
const std::vector<ScenePart>& partNames();

// Looks the name up (lower-cased) in the group, or in every group with PartGroup::any;
// within one group the name may leave out the group's prefix ("stars" for "sky_stars").
// False, leaving id as it was, when no part answers.
[[nodiscard]] bool partFromName(std::string name, PartGroup group, uint8_t& id);

// The row with the id, or null.
const ScenePart* partRow(uint32_t id);

// The group of the row with the id; 0 when no row has it.
uint8_t partGroup(uint32_t id);

// The set of every part of the group.
uint32_t partMaskOfGroup(PartGroup group);

// The set of every part of one kind.
uint32_t partMaskOfKind(PartKind kind);

// The parts of the set whose rows show the effect.
uint32_t partsOfEffect(uint32_t parts, ObjectEffect effect);

// The row's name; "none" for id 0 or an id no row has.
const char* partName(uint32_t id);

// A group's name: "sun", "sky", "terrain", "hud" or "object"; empty for any other number.
const char* partGroupName(uint32_t group);

// The sky layer of the row with the id; none when no row has it.
SkyLayer partLayer(uint32_t id);

} // namespace qv
