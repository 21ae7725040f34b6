#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace qv {

class BakeBuffer;
struct CityPlan;

// city_design.bin: a finished city plan that a stage folder may carry, so that the city need
// not be designed at every load. The program only reads it. Format 3 carries the interchanges'
// and islands' slip roads after the trumpets' ramps; a format 2 file has none, so it is
// refused and the city designed rather than read without them.
constexpr uint32_t cityDesignFormat = 3;
constexpr uint32_t cityDesignRevision = 4;
constexpr uint32_t cityDesignStatsSize = 632;

// Reads the plan out of the folder's bake when its key is `currentKey`. The plan is touched
// only on success; `status`, when given, gets the sentence of the outcome.
[[nodiscard]] bool readCityDesignBake(const std::filesystem::path& folder, const std::string& currentKey,
                                      CityPlan& plan, std::string* status);

// The payload after the key hash, read into the plan; the caller looks at the buffer's good()
// and whether it finished.
void readCityDesignBakeFields(BakeBuffer& in, CityPlan& plan);

// Why a plan read from a bake cannot be used, in a sentence beginning "city_design.bin is
// damaged: ", or empty when its parts agree: the cell classes fill the plan grid, the ground
// slices are two rasters of groundRes a side for each city cell, every city cell's ranges of
// buildings and roadside points lie inside those lists, and every line a street bridge, an
// interchange ramp or a slip road names is one of the design lines (or -1, none, where the
// record may meet no line).
[[nodiscard]] std::string cityPlanDamage(const CityPlan& plan);

} // namespace qv
