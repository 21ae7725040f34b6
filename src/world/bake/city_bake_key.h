#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace qv {

struct RoadSection;

// The built ground's measures that the city design depends on, besides its samples.
struct CityGroundShape {
    float heightOffset = 0;
    float heightScale = 1;
    uint32_t nodesPerCell = 0;
    uint32_t nodeColumns = 0;
    uint32_t nodeRows = 0;
    uint32_t coverPerCell = 0;
    uint32_t coverColumns = 0;
    uint32_t coverRows = 0;
};

// The key's three digests, each the key hash over the values' bytes in order, grids taken a
// word at a time: the ground (its measures, height samples and cover classes), the city edge
// field (origin, texels per map unit, size and its two-byte texels) and the two road sections.
[[nodiscard]] uint64_t cityGroundDigest(const CityGroundShape& shape, std::span<const uint16_t> heights,
                                        std::span<const uint8_t> cover);
[[nodiscard]] uint64_t cityEdgeDigest(float originX, float originZ, float texelsPerUnit, uint32_t columns,
                                      uint32_t rows, std::span<const uint16_t> texels);
[[nodiscard]] uint64_t citySectionsDigest(const RoadSection& motorway, const RoadSection& expressway);

// The key of the current inputs: the revision, the three digests, then one line per input file
// of the stage folder with its size and key hash ("none" when it cannot be read whole); the
// texts' carriage returns are dropped first, so CRLF and LF copies give the same key.
[[nodiscard]] std::string cityDesignBakeKeyText(const std::filesystem::path& folder, uint64_t groundDigest,
                                                uint64_t edgeDigest, uint64_t sectionsDigest);

} // namespace qv
