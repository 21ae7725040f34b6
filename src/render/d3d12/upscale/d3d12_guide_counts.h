#pragma once
// What the guide dump tells of Ray Reconstruction's guides at a glance: how many pixels
// hold the sky's normal, a unit normal, another length or a value that is not finite, the
// roughness and albedo ranges where drawn, and the glossy rays' hits with their range.

#include <cstdint>
#include <vector>

namespace qv {

struct GuideCounts {
    uint64_t sky = 0;
    uint64_t unit = 0;
    uint64_t otherLength = 0;
    uint64_t notFinite = 0;
    double roughnessLeast = 0, roughnessGreatest = 0;
    double albedoLeast = 0, albedoGreatest = 0;
    uint64_t hits = 0;
    double hitLeast = 0, hitGreatest = 0;
};

// Over the pixels of the albedo guide (four bytes a pixel), the normal guide (four halves)
// and the hit guide (one half, or none); ranges with no pixel in them are 0 to 0.
GuideCounts countGuides(const std::vector<uint8_t>& albedo, const std::vector<uint8_t>& normal,
                        const std::vector<uint8_t>& hit);

} // namespace qv
