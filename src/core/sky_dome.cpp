// The course's sky dome and light, read live from the game's memory each time they are
// asked for, and the sentence that names the profile's sky routines.

#include "core/sky_dome.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "core/course_objects.h"
#include "core/directive_values.h"
#include "core/quillore_module.h"
#include "core/scene_parts.h"
#include "core/sky_record.h"
#include "cpu/bus.h"

namespace qv {

namespace {

constexpr double degreesPerRadian = 57.29577951308232;
constexpr uint32_t maxModels = 16;
constexpr uint32_t maxVertices = 1024;
constexpr uint32_t maxPrimitiveBytes = 0x10000;
// Boundaries are placed this far ahead of the eye, in the game's units.
constexpr double boundaryDistance = 4000000.0;
constexpr uint64_t hashStart = 0x14650FB0739D0383ull;
constexpr uint64_t fnvPrime = 0x100000001B3ull;

bool ramRange(uint32_t address, uint64_t size)
{
    return inRam(address) && size > 0 && inRam(uint32_t(address + size - 1)) && address + size - 1 >= address;
}

// A 4-aligned word in RAM.
bool readWord(const Bus& bus, uint32_t address, uint32_t& out)
{
    return inRam(address) && address % 4 == 0 && bus.copyOut(address, &out, 4);
}

bool readRamBytes(const Bus& bus, uint32_t address, uint32_t size, std::vector<uint8_t>& out)
{
    out.resize(size);
    return address % 4 == 0 && ramRange(address, size) && bus.copyOut(address, out.data(), size);
}

uint16_t halfAt(const std::vector<uint8_t>& bytes, std::size_t at)
{
    return uint16_t(bytes[at] | bytes[at + 1] << 8);
}

uint32_t wordAt(const std::vector<uint8_t>& bytes, std::size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, &bytes[at], 4);
    return value;
}

struct Ring {
    double elevation = 0.0;
    uint8_t toward[3] = {};
    uint8_t away[3] = {};
};

uint64_t mixHash(uint64_t hash, uint64_t value)
{
    return (hash ^ value) * fnvPrime;
}

} // namespace

const DomeVertex& nearestByAzimuth(const std::vector<DomeVertex>& ring, double azimuth)
{
    const DomeVertex* nearest = &ring.front();
    double best = 1e300;
    for (const DomeVertex& vertex : ring) {
        double turn = std::fmod(vertex.azimuth - azimuth + 540.0, 360.0);
        if (turn < 0)
            turn += 360.0;
        const double distance = std::fabs(turn - 180.0);
        if (distance < best) {
            best = distance;
            nearest = &vertex;
        }
    }
    return *nearest;
}

bool QuilloreModule::courseLight(const Bus& memory, TitleLight& out)
{
    uint32_t light = 0;
    uint32_t colour = 0;
    uint32_t xy = 0;
    uint32_t zWord = 0;
    if (sunLights == 0 || !readWord(memory, sunLights, light) || light % 4 != 0 || !ramRange(light, 44) ||
        !readWord(memory, light + 4, colour) || !readWord(memory, light + 16, xy) ||
        !readWord(memory, light + 20, zWord))
        return false;
    const double x = int16_t(xy & 0xFFFF);
    const double y = int16_t(xy >> 16);
    const double z = int16_t(zWord & 0xFFFF);
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0)
        return false;
    out.direction[0] = float(x / length);
    out.direction[1] = float(y / length);
    out.direction[2] = float(z / length);
    const uint32_t red = colour & 0xFF;
    const uint32_t green = colour >> 8 & 0xFF;
    const uint32_t blue = colour >> 16 & 0xFF;
    const float brightest = float(std::max({red, green, blue, 1u}));
    out.colour[0] = float(red) / brightest;
    out.colour[1] = float(green) / brightest;
    out.colour[2] = float(blue) / brightest;
    return true;
}

bool QuilloreModule::skyDome(uint32_t, const Bus& memory, SkyRecord& out)
{
    // The model table: its entry count, then entries of vertices, vertex count and primitives.
    uint32_t table = 0;
    uint32_t models = 0;
    uint32_t vertexAddress = 0;
    uint32_t vertexCount = 0;
    uint32_t primitives = 0;
    uint32_t primitivesEnd = 0;
    if (sky.dome == 0 || !readWord(memory, sky.dome, table) || !readWord(memory, table, models) || models < 1 ||
        models > maxModels || !readWord(memory, table + 4, vertexAddress) ||
        !readWord(memory, table + 8, vertexCount) || vertexCount < 1 || vertexCount > maxVertices ||
        !readWord(memory, table + 12, primitives))
        return false;
    if (models >= 2) {
        if (!readWord(memory, table + 24, primitivesEnd))
            return false;
    } else {
        primitivesEnd = vertexAddress;
    }
    if (primitives >= primitivesEnd || primitivesEnd - primitives > maxPrimitiveBytes)
        return false;
    std::vector<uint8_t> vertexBytes;
    std::vector<uint8_t> packets;
    if (!readRamBytes(memory, vertexAddress, vertexCount * 8, vertexBytes) ||
        !readRamBytes(memory, primitives, primitivesEnd - primitives, packets))
        return false;

    std::vector<SkyRecord::DomeCorner> corners;
    std::vector<uint32_t> sums(std::size_t(vertexCount) * 3);
    std::vector<uint32_t> uses(vertexCount);
    std::size_t at = 0;
    while (at + 4 <= packets.size()) {
        const uint32_t type = halfAt(packets, at);
        const uint32_t count = halfAt(packets, at + 2);
        const uint32_t size = type < 16 ? courseElementSize(int16_t(type)) : 0;
        if (size == 0 || count == 0)
            break;
        const std::size_t end = at + 4 + std::size_t(count) * size;
        if (end > packets.size())
            return false;
        for (std::size_t element = at + 4; type == 7 && element < end; element += size) {
            for (int corner = 0; corner < 3; ++corner) {
                const uint32_t index = halfAt(packets, element + 2 * corner);
                if (index >= vertexCount)
                    return false;
                const float x = int16_t(halfAt(vertexBytes, index * 8));
                const float y = int16_t(halfAt(vertexBytes, index * 8 + 2));
                const float z = int16_t(halfAt(vertexBytes, index * 8 + 4));
                if (x == 0 && y == 0 && z == 0)
                    return false;
                const float length = std::sqrt(x * x + y * y + z * z);
                const uint32_t colour = wordAt(packets, element + 8 + 4 * corner);
                SkyRecord::DomeCorner made;
                made.direction[0] = x / length;
                made.direction[1] = y / length;
                made.direction[2] = z / length;
                for (int channel = 0; channel < 3; ++channel) {
                    made.colour[channel] = uint8_t(colour >> (8 * channel));
                    sums[index * 3 + channel] += made.colour[channel];
                }
                ++uses[index];
                corners.push_back(made);
            }
        }
        at = (end + 3) & ~std::size_t(3);
    }
    if (corners.empty())
        return false;

    float fade = 0.0f;
    uint32_t fadeWord = 0;
    const bool fadeReadable = sky.fade != 0 && sky.fade % 4 == 0 &&
                              (inRam(sky.fade) || (sky.fade >= Bus::scratchpadBase &&
                                                   sky.fade < Bus::scratchpadBase + Bus::scratchpadSize));
    if (fadeReadable && memory.copyOut(sky.fade, &fadeWord, 4))
        fade = std::clamp(float(fadeWord & 0xFFFF) / 4096.0f, 0.0f, 1.0f);

    double sunAzimuth = 0.0;
    double sunElevation = SkyRecord::sunUnstated;
    TitleLight light;
    if (courseLight(memory, light)) {
        sunAzimuth = std::atan2(double(light.direction[0]), double(light.direction[2])) * degreesPerRadian;
        sunElevation = std::asin(std::clamp(-double(light.direction[1]), -1.0, 1.0)) * degreesPerRadian;
    }

    // The used vertices filed in rings by their elevation rounded to a degree, highest first.
    std::map<long, std::vector<DomeVertex>, std::greater<long>> byElevation;
    for (uint32_t index = 0; index < vertexCount; ++index) {
        if (uses[index] == 0)
            continue;
        const double x = int16_t(halfAt(vertexBytes, index * 8));
        const double y = int16_t(halfAt(vertexBytes, index * 8 + 2));
        const double z = int16_t(halfAt(vertexBytes, index * 8 + 4));
        DomeVertex vertex;
        vertex.elevation = std::atan2(-y, std::hypot(x, z)) * degreesPerRadian;
        vertex.azimuth = std::atan2(x, z) * degreesPerRadian;
        for (int channel = 0; channel < 3; ++channel)
            vertex.colour[channel] = uint8_t(sums[index * 3 + channel] / uses[index]);
        byElevation[std::lround(vertex.elevation)].push_back(vertex);
    }
    std::vector<Ring> rings;
    for (const auto& [key, vertices] : byElevation) {
        Ring ring;
        for (const DomeVertex& vertex : vertices)
            ring.elevation += vertex.elevation;
        ring.elevation /= double(vertices.size());
        const DomeVertex& toward = nearestByAzimuth(vertices, sunAzimuth);
        const DomeVertex& away = nearestByAzimuth(vertices, sunAzimuth + 180.0);
        std::copy(std::begin(toward.colour), std::end(toward.colour), ring.toward);
        std::copy(std::begin(away.colour), std::end(away.colour), ring.away);
        rings.push_back(ring);
    }

    SkyRecord record;
    uint64_t hash = hashStart;
    for (const Ring& ring : rings) {
        hash = mixHash(hash, uint64_t(std::lround(ring.elevation * 10.0)) & 0xFFFF);
        for (uint8_t channel : ring.toward)
            hash = mixHash(hash, channel);
        for (uint8_t channel : ring.away)
            hash = mixHash(hash, channel);
    }
    const auto boundary = [](const Ring& ring, double distance, double radius) {
        SkyRecord::Layer layer;
        layer.height = float(std::tan(ring.elevation / degreesPerRadian) * boundaryDistance);
        layer.distance = float(distance);
        layer.radius = float(radius);
        std::copy(std::begin(ring.toward), std::end(ring.toward), layer.towardSun);
        std::copy(std::begin(ring.away), std::end(ring.away), layer.awayFromSun);
        layer.turns = true;
        layer.glows = false;
        return layer;
    };
    for (const Ring& ring : rings) {
        if (record.layers.size() == 4)
            break;
        if (ring.elevation > 0)
            record.layers.push_back(boundary(ring, boundaryDistance, 0.0));
    }
    record.layers.push_back(boundary(rings.back(), 0.0, boundaryDistance));
    std::copy(std::begin(rings.front().away), std::end(rings.front().away), record.zenith);
    std::fill(std::begin(record.ground), std::end(record.ground), uint8_t(48));
    record.hasGround = true;
    record.sunAt[0] = float(sunAzimuth);
    record.sunAt[1] = float(sunElevation);
    record.metresPerUnit = sky.metresPerUnit;
    record.name = "the course's dome, live";
    record.hash = hash;
    record.shape = SkyRecord::Shape::dome;
    record.domeCorners = std::move(corners);
    record.domeFade = fade;
    out = std::move(record);
    return true;
}

std::string QuilloreModule::domeDescription() const
{
    return "the sky dome by its drawing routines (" + std::to_string(routinesOfGroup(uint8_t(PartGroup::sky))) +
           " ranges)";
}

} // namespace qv
