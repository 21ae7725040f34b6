#include "world/bake/city_bake_key.h"

#include "base/fnv64.h"
#include "platform/file_read.h"
#include "world/bake/bake_key.h"
#include "world/bake/city_bake.h"
#include "world/city/plan/road_section.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace qv {

namespace {

constexpr const char* kInputNames[] = {"terrain.txt", "map.u16",  "kinds.bin",     "pages.bin",      "palettes.bin",
                                       "landuse.txt", "city.txt", "city_plan.txt", "city_ground.u8", "city_zone.u8"};

std::string hex16(uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

// The city design's inputs: ground grids of a large map stay under this.
constexpr plat::FileCap cityInputCap{"a city design input", 1u << 30};

std::string inputLine(const std::filesystem::path& folder, const std::string& name)
{
    std::vector<uint8_t> bytes;
    std::string ignored;
    if (!plat::readFileInFolder(folder, folder / name, cityInputCap, bytes, ignored))
        return "input " + name + " none\n";
    if (name.find(".txt") != std::string::npos)
        bytes.erase(std::remove(bytes.begin(), bytes.end(), uint8_t('\r')), bytes.end());
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return "input " + name + " " + std::to_string(bytes.size()) + " " + hex16(bakeKeyHash(view)) + "\n";
}

} // namespace

uint64_t cityGroundDigest(const CityGroundShape& shape, std::span<const uint16_t> heights,
                          std::span<const uint8_t> cover)
{
    Fnv64 hash;
    hash.f32(shape.heightOffset);
    hash.f32(shape.heightScale);
    for (uint32_t word : {shape.nodesPerCell, shape.nodeColumns, shape.nodeRows, shape.coverPerCell, shape.coverColumns,
                          shape.coverRows})
        hash.u32(word);
    uint64_t value = fnv1aWords(hash.value, heights.data(), heights.size_bytes());
    return fnv1aWords(value, cover.data(), cover.size_bytes());
}

uint64_t cityEdgeDigest(float originX, float originZ, float texelsPerUnit, uint32_t columns, uint32_t rows,
                        std::span<const uint16_t> texels)
{
    Fnv64 hash;
    hash.f32(originX);
    hash.f32(originZ);
    hash.f32(texelsPerUnit);
    hash.u32(columns);
    hash.u32(rows);
    return fnv1aWords(hash.value, texels.data(), texels.size_bytes());
}

uint64_t citySectionsDigest(const RoadSection& motorway, const RoadSection& expressway)
{
    Fnv64 hash;
    hash.bytes(reinterpret_cast<const uint8_t*>(&motorway), sizeof motorway);
    hash.bytes(reinterpret_cast<const uint8_t*>(&expressway), sizeof expressway);
    return hash.value;
}

std::string cityDesignBakeKeyText(const std::filesystem::path& folder, uint64_t groundDigest, uint64_t edgeDigest,
                                  uint64_t sectionsDigest)
{
    std::string key = "revision " + std::to_string(cityDesignRevision) + "\n";
    key += "ground " + hex16(groundDigest) + "\n";
    key += "edge " + hex16(edgeDigest) + "\n";
    key += "sections " + hex16(sectionsDigest) + "\n";
    for (const char* name : kInputNames)
        key += inputLine(folder, name);
    return key;
}

} // namespace qv
