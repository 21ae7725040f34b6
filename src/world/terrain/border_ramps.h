#pragma once
// The forest border's cover ramps: from the classes it found, from the map's edge and from
// landuse.txt's sites.

#include <atomic>
#include <cstdint>
#include <vector>

namespace qv {

struct ForestBorder;
struct LandSite;

// One distance ramp: 0 at `off` metres from its source and 1 at `outer`, a smooth step between.
float borderRamp(float metres, float off, float outer);

// What the ramps of one border share.
struct BorderField {
    const ForestBorder& border;
    std::vector<float>& cover;     // per node, from 1 down
    std::vector<float>& clearance; // per node, the town's and the sites' share of the cover
    // The node's point in metres over the wander scale, for its noise.
    float noiseX(uint32_t column) const;
    float noiseZ(uint32_t row) const;
};

// The four class sources (sea, river, town, road) with their masks (per node) and whether
// landuse.txt drew them; false when the cancel flag stopped it before a source.
[[nodiscard]] bool rampFromClasses(BorderField& field, const std::vector<uint8_t> (&classes)[4],
                                   const bool (&authored)[4], const std::atomic<bool>* cancel,
                                   std::vector<uint16_t>& townDistance);
void rampFromMapEdge(BorderField& field);
// Gives the nodes the sites opened.
uint32_t rampFromSites(BorderField& field, const std::vector<LandSite>& sites);

} // namespace qv
