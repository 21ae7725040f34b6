#pragma once

// Choosing a model's paint scheme (a livery) by the palettes its primitives sample: each
// scheme lists the hashes of the palettes it holds, and the ones holding every sampled
// palette are the candidates; the one an instance was drawn as keeps its place among them.

#include "model/aircraft_description.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// The indices of the lists that are present, not empty and hold every sampled hash; with
// no sampled hash, every present, non-empty list.
std::vector<int32_t> schemesHolding(const std::vector<const std::vector<uint64_t>*>& lists,
                                    const std::vector<uint64_t>& sampled);

// The scheme to draw, the one drawn as (current, -1 for none) kept where it may be; the
// status says why.
int32_t pickScheme(const std::vector<const std::vector<uint64_t>*>& lists, const std::vector<uint64_t>& sampled,
                   int32_t current, std::string& status);

// A palette hash as a status lists it: a blank and 16 upper-case hexadecimal digits.
std::string paletteHashText(uint64_t hash);

// Why no livery was chosen, ending with "; instead: " for the caller's own status.
std::string noLiveryText(const std::string& titleName, const std::vector<uint64_t>& sampled);

// The first folder livery whose select words hold the name; none for an empty name.
const AircraftDescription::Livery* findLiveryBySelect(const AircraftDescription& description, const std::string& name);

} // namespace qv
