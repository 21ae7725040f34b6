#include "core/car_models.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/car_record.h"
#include "cpu/bus.h"

namespace qv {
namespace {

int32_t saturate(int32_t value)
{
    return std::clamp(value, -32768, 32767);
}

int16_t s16At(const uint8_t* bytes, std::size_t offset)
{
    int16_t value;
    std::memcpy(&value, bytes + offset, 2);
    return value;
}

uint16_t u16At(const uint8_t* bytes, std::size_t offset)
{
    return uint16_t(s16At(bytes, offset));
}

void addQuad(const uint8_t* element, uint32_t pairPalette, std::vector<PaintArea>& areas)
{
    const uint16_t palette = uint16_t(u16At(element, 22) + pairPalette);
    const uint16_t page = u16At(element, 26);
    PaintArea area;
    area.pageX = uint16_t((page & 15) * 64);
    area.pageY = uint16_t(((page >> 4) & 1) * 256);
    area.paletteX = uint16_t((palette & 63) * 16);
    area.paletteY = uint16_t((palette >> 6) & 511);
    area.depth = (page & 0x180) == 0x80 ? 8 : 4;
    const std::size_t corners[4] = {20, 24, 28, 30};
    area.uMin = area.vMin = 0xFFFF;
    for (std::size_t corner : corners) {
        const uint16_t u = element[corner];
        const uint16_t v = element[corner + 1];
        area.uMin = std::min(area.uMin, u);
        area.vMin = std::min(area.vMin, v);
        area.uMax = std::max(area.uMax, u);
        area.vMax = std::max(area.vMax, v);
    }
    for (PaintArea& listed : areas) {
        if (listed.sameArea(area)) {
            ++listed.count;
            return;
        }
    }
    area.count = 1;
    areas.push_back(area);
}

} // namespace

uint64_t fnv1a64(const uint8_t* bytes, std::size_t count)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (std::size_t i = 0; i < count; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001B3ull;
    }
    return hash;
}

bool modelKeyOfRange(const Bus& console, uint32_t start, uint32_t end, uint64_t& key)
{
    if (!isRamPointer(start) || !isRamPointer(end) || start >= end || end - start > 0x10000 || (end - start) % 8 != 0)
        return false;
    std::vector<uint8_t> bytes(end - start);
    if (!console.copyOut(start, bytes.data(), bytes.size()))
        return false;
    key = fnv1a64(bytes.data(), bytes.size());
    return true;
}

void carPaint(const Bus& console, uint32_t headerAddress, const ModelHeader& header, uint32_t pairPalette,
              std::vector<PaintArea>& areas)
{
    areas.clear();
    if (header.parts < 1 || header.parts > 16 || !isRamPointer(header.vertexStart))
        return;
    uint32_t parts[17] = {};
    if (!console.copyOut(headerAddress + 12, parts, 4 * header.parts))
        return;
    parts[header.parts] = header.vertexStart;
    for (uint32_t k = 0; k < header.parts; ++k) {
        const uint32_t from = parts[k];
        const uint32_t to = parts[k + 1];
        if (!isRamPointer(from) || from >= to || to - from > 0x10000)
            continue;
        std::vector<uint8_t> bytes(to - from);
        if (!console.copyOut(from, bytes.data(), bytes.size()))
            continue;
        std::size_t at = 0;
        while (at + 4 <= bytes.size()) {
            const int16_t type = s16At(bytes.data(), at);
            const uint16_t count = u16At(bytes.data(), at + 2);
            const std::size_t size = type == 2 ? 24 : (type == 3 ? 32 : 0);
            if (size == 0)
                break;
            at += 4;
            for (uint16_t element = 0; element < count && at + size <= bytes.size(); ++element, at += size)
                if (type == 3)
                    addQuad(bytes.data() + at, pairPalette, areas);
            if (at + size > bytes.size())
                break;
        }
    }
}

std::string carModelNumber(uint32_t select, int16_t paint, bool pairSecond)
{
    const uint32_t b0 = select & 0xFF;
    const uint32_t b1 = select >> 8 & 0xFF;
    const uint32_t b2 = select >> 16 & 0xFF;
    const uint32_t number = b2 % 20 + (paint != 0 ? 338 : 18) + (b1 + 4 * b0) * 20;
    std::string name = std::to_string(number);
    if (paint != 0 && !(b0 == 2 && b1 == 0 && b2 % 20 == 19))
        name += ":" + std::to_string(int32_t(paint) - 1);
    if (pairSecond)
        name += "p";
    return name;
}

void blendCourseLight(const int16_t (&sections)[2], const int16_t (&levels)[8], int32_t along, int32_t across,
                      const uint8_t* first, const uint8_t* second, uint32_t squares, uint32_t op,
                      CourseLightBlock& block)
{
    const int32_t x = along * 8 + 8192;
    const int32_t k = 3 * (x / 4096);
    const int32_t f = x & 0xFFF;
    int32_t values[2];
    for (int i = 0; i < 2; ++i) {
        const uint32_t w = uint16_t(sections[i]);
        const int32_t low = levels[(w >> k) & 7];
        const int32_t high = levels[(w >> (k + 3)) & 7];
        values[i] = (low * 4096 + f * saturate(high - low)) >> 12;
    }
    const int32_t d = saturate(values[0]);
    const int32_t e = saturate(saturate(values[1]) - d);
    const int32_t h = saturate((d * 4096 + e * 4 * across) >> 12);
    for (int light = 0; light < 3; ++light) {
        for (int axis = 0; axis < 3; ++axis) {
            const int32_t a = s16At(first, 16 + 8 * light + 2 * axis);
            const int32_t b = s16At(second, 16 + 8 * light + 2 * axis);
            block.directions[axis * 3 + light] = float(saturate((a * 4096 + h * saturate(b - a)) >> 12)) / 4096.0f;
        }
    }
    const auto channel = [h](uint8_t from, uint8_t to) {
        const int32_t a = 16 * from;
        const int32_t b = 16 * to;
        return float(std::min((a * 4096 + h * std::min(b - a, 0x7FFF)) >> 12, 0x7FFF)) / 4096.0f;
    };
    for (int light = 0; light < 3; ++light)
        for (int c = 0; c < 3; ++c)
            block.colours[c * 3 + light] = channel(first[4 + 4 * light + c], second[4 + 4 * light + c]);
    for (int c = 0; c < 3; ++c)
        block.back[c] = channel(first[40 + c], second[40 + c]);
    block.scale = std::ldexp(1.0f, int(squares));
    block.op = uint8_t(op);
    block.present = 1;
}

} // namespace qv
