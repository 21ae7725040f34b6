#pragma once

namespace qv {

struct CityBuilding;
struct CitySet;

// A building's height in the title's units: its own, else its style's storeys at the blend t
// between the style's two storey ranges, else 3 metres.
float buildingHeight(const CitySet& city, const CityBuilding& building, float t);

} // namespace qv
