#include "core/course_objects.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "core/car_models.h"
#include "core/car_record.h"
#include "core/quillore_records.h"
#include "cpu/bus.h"

namespace qv {
namespace {

constexpr uint64_t fnvPrime = 0x100000001B3ull;
constexpr uint32_t maxModelBytes = 0x10000;

uint64_t hashOn(uint64_t hash, const uint8_t* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        hash = (hash ^ bytes[i]) * fnvPrime;
    return hash;
}

// start..end lies in RAM, ascending, and is at most 64 KiB long.
bool ramRange(uint32_t start, uint32_t end)
{
    return isRamPointer(start) && start <= end && end <= 0x80200000u && end - start <= maxModelBytes;
}

bool readRange(const Bus& console, uint32_t start, uint32_t end, std::vector<uint8_t>& bytes)
{
    if (!ramRange(start, end))
        return false;
    bytes.resize(end - start);
    return bytes.empty() || console.copyOut(start, bytes.data(), bytes.size());
}

int16_t s16Of(const uint8_t* bytes)
{
    int16_t value;
    std::memcpy(&value, bytes, 2);
    return value;
}

uint32_t u32Of(const uint8_t* bytes)
{
    uint32_t value;
    std::memcpy(&value, bytes, 4);
    return value;
}

} // namespace

uint32_t courseElementSize(int16_t type)
{
    switch (type) {
    case 1: return 28;
    case 7: return 20;
    case 11: return 32;
    default: return 0;
    }
}

bool courseModelKey(const Bus& console, uint32_t tableAddress, uint32_t index, uint64_t& key)
{
    uint32_t entries = 0;
    if (!isRamPointer(tableAddress) || !console.copyOut(tableAddress - 4, &entries, 4) || entries <= index ||
        entries > 4096)
        return false;
    std::vector<uint8_t> table(12 * std::size_t(entries));
    if (!console.copyOut(tableAddress, table.data(), table.size()))
        return false;
    const uint8_t* entry = table.data() + 12 * std::size_t(index);
    const uint32_t vertices = u32Of(entry);
    const uint32_t vertexCount = u32Of(entry + 4);
    const uint32_t primitives = u32Of(entry + 8);
    if (vertexCount > 4096)
        return false;
    std::vector<uint8_t> bytes;
    if (!readRange(console, vertices, vertices + 8 * vertexCount, bytes))
        return false;
    uint64_t hash = hashOn(0xCBF29CE484222325ull, bytes.data(), bytes.size());

    uint32_t end = 0;
    if (index + 1 < entries) {
        end = u32Of(entry + 20);
    } else {
        end = 0xFFFFFFFFu;
        for (uint32_t i = 0; i < entries; ++i)
            end = std::min(end, u32Of(table.data() + 12 * std::size_t(i)));
    }
    if (!readRange(console, primitives, end, bytes))
        return false;
    std::size_t at = 0;
    while (at + 4 <= bytes.size()) {
        const int16_t type = s16Of(&bytes[at]);
        const uint32_t count = uint16_t(s16Of(&bytes[at + 2]));
        const uint32_t size = courseElementSize(type);
        if (size == 0 || count == 0 || at + 4 + std::size_t(count) * size > bytes.size())
            break;
        if (type == 1)
            for (uint32_t element = 0; element < count; ++element)
                hash = hashOn(hash, &bytes[at + 4 + std::size_t(element) * size + 12], 12);
        const std::size_t packetEnd = primitives + at + 4 + std::size_t(count) * size;
        at = ((packetEnd + 3) & ~std::size_t(3)) - primitives;
    }
    key = hash;
    return true;
}

void readLitSet(const Bus& console, uint32_t address, LitSet& set)
{
    set = LitSet{};
    uint32_t header[3];
    if (!isRamPointer(address) || !console.copyOut(address, header, sizeof header))
        return;
    set.ready = true;
    set.address = address;
    set.count = header[0];
    set.vertexStart = header[1];
    set.vertexEnd = header[2];
    ModelHeader model;
    model.parts = header[0];
    model.vertexStart = header[1];
    model.vertexEnd = header[2];
    carPaint(console, address, model, 0, set.paint);
}

bool litObjectKey(const Bus& console, const LitSet& set, uint32_t index, uint64_t& key)
{
    uint64_t hash = 0;
    if (!set.ready || index >= set.count || !modelKeyOfRange(console, set.vertexStart, set.vertexEnd, hash))
        return false;
    uint8_t indexBytes[4];
    std::memcpy(indexBytes, &index, 4);
    hash = hashOn(hash, indexBytes, 4);
    if (set.count > 16)
        return false;
    uint32_t start = 0;
    uint32_t end = set.vertexStart;
    if (!console.copyOut(set.address + 12 + 4 * index, &start, 4) ||
        (index + 1 < set.count && !console.copyOut(set.address + 16 + 4 * index, &end, 4)))
        return false;
    std::vector<uint8_t> bytes;
    if (!readRange(console, start, end, bytes))
        return false;
    std::size_t at = 0;
    while (at + 4 <= bytes.size()) {
        const int16_t type = s16Of(&bytes[at]);
        const uint32_t count = uint16_t(s16Of(&bytes[at + 2]));
        const uint32_t size = type == 2 ? 24 : (type == 3 ? 32 : 0);
        if (size == 0 || at + 4 + std::size_t(count) * size > bytes.size())
            break;
        if (type == 3)
            for (uint32_t element = 0; element < count; ++element)
                hash = hashOn(hash, &bytes[at + 4 + std::size_t(element) * size + 16], 12);
        at += 4 + std::size_t(count) * size;
    }
    key = hash;
    return true;
}

std::array<float, 9> rotationFromAngles(int16_t ax, int16_t ay, int16_t az)
{
    const auto radians = [](int16_t a) { return -2 * std::numbers::pi * a / 4096.0; };
    const double cx = std::cos(radians(ax));
    const double sx = std::sin(radians(ax));
    const double cy = std::cos(radians(ay));
    const double sy = std::sin(radians(ay));
    const double cz = std::cos(radians(az));
    const double sz = std::sin(radians(az));
    return {float(cy * cz + sy * sx * sz),
            float(cy * sz - sy * sx * cz),
            float(sy * cx),
            float(-cx * sz),
            float(cx * cz),
            float(sx),
            float(cy * sx * sz - sy * cz),
            float(-cy * sx * cz - sy * sz),
            float(cy * cx)};
}

void objectPlacement(const uint8_t* state, Vector3& position, std::array<float, 9>& rotation)
{
    for (int axis = 0; axis < 3; ++axis)
        position[axis] = double(int32_t(u32Of(state + 12 + 4 * axis)));
    rotation = rotationFromAngles(s16Of(state + 28), s16Of(state + 30), s16Of(state + 32));
}

void lightMatrixFromAngles(const std::array<int16_t, 6>& angles, const std::array<int16_t, 3>& strengths,
                           const std::array<uint32_t, 6>& sines, LightMatrix& matrix)
{
    for (int k = 0; k < 3; ++k) {
        const auto sine = [&](int which) {
            const int32_t s = int16_t(sines[2 * k + which] & 0xFFFF);
            return angles[2 * k + which] < 0 ? -s : s;
        };
        const auto cosine = [&](int which) { return int32_t(int16_t(sines[2 * k + which] >> 16)); };
        const int32_t se = sine(0);
        const int32_t sa = sine(1);
        const int32_t ce = cosine(0);
        const int32_t ca = cosine(1);
        const int32_t strength = strengths[k];
        matrix[k][0] = int16_t(-(strength * int16_t((sa * ce) >> 12)) >> 12);
        matrix[k][1] = int16_t((strength * se) >> 12);
        matrix[k][2] = int16_t(-(strength * int16_t((ca * ce) >> 12)) >> 12);
    }
}

void courseLightBlock(const LightMatrix& light, const std::array<int16_t, 9>& colourRow, const uint8_t (&back)[3],
                      const std::array<float, 9>& cameraRotation, CourseLightBlock& block)
{
    block = CourseLightBlock{};
    block.present = 1;
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c) {
            float sum = 0.0f;
            for (int j = 0; j < 3; ++j)
                sum += float(light[k][j]) / 4096.0f * cameraRotation[3 * j + c];
            block.directions[3 * c + k] = 4.0f * sum;
        }
    for (int channel = 0; channel < 3; ++channel)
        for (int j = 0; j < 3; ++j)
            block.colours[3 * channel + j] = 2.0f * float(colourRow[3 * j + channel]) / 4096.0f;
    for (int channel = 0; channel < 3; ++channel)
        block.back[channel] = 2.0f * float(back[channel] * 16) / 4096.0f;
    block.scale = 1.0f;
    block.op = 32;
}

void addCourseBody(const GameCameraSource& camera, TitleWorld& world, uint64_t id, uint64_t key,
                   const Vector3& position, const std::array<float, 9>& rotation, std::string label,
                   const std::vector<PaintArea>* paint, const CourseLightBlock* light)
{
    WorldBody body;
    body.id = id;
    body.modelKey = key;
    body.position = camera.toWorld(position);
    body.rotation = rotation;
    if (paint != nullptr)
        body.paint = *paint;
    if (light != nullptr)
        body.light = *light;
    body.course = 1;
    body.label = std::move(label);
    world.bodies.push_back(std::move(body));
}

} // namespace qv
