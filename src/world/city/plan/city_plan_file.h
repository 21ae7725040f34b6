#pragma once
// city_plan.txt: the stage author's steering of the city's design, read into the city's
// record. Nothing in it fails the reading: problems are noted in planNotes.

#include "world/city/plan/road_section.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct CityPlanFile {
    std::vector<float> downtown;                  // x, z a point (world units)
    std::vector<float> quiet;                     // x, z a point
    std::vector<float> motorwayWidths;            // metres, matched against the city's roads
    std::vector<std::vector<float>> suspensions;  // x, z points a bridge list, at least two points
    std::vector<std::vector<float>> undergrounds; // x, z points a list, at least one point
    std::vector<uint8_t> kindMaterial;            // a title kind id: 1 paint, 2 tower, 3 civic, 4 membrane
    std::vector<uint8_t> replaced;                // a title kind id: 1 block, 2 stadium
    RoadSection motorway;
    RoadSection expressway = expresswaySection();
    std::array<uint8_t, 2> sectionGiven{}; // a section line named the motorway, the expressways
    std::string planNotes;                 // one note a problem, each ending in "; "

    bool operator==(const CityPlanFile&) const = default;
};

// Whether a deck of this width (metres) is the motorway's: within 0.06 m of a listed width.
[[nodiscard]] bool isMotorwayWidth(const CityPlanFile& plan, float width);

// Puts every field back to its default, then takes the file's lines.
void parseCityPlan(std::string_view text, CityPlanFile& plan);

// Reads city_plan.txt in the stage folder; without one the fields keep their defaults. A file
// that is there but cannot be read leaves the defaults and notes why.
void readCityPlan(const std::filesystem::path& folder, CityPlanFile& plan);

} // namespace qv
