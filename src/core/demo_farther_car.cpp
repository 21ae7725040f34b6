#include "core/demo_farther_car.h"

#include <algorithm>
#include <cstring>

#include "core/car_record.h"
#include "core/demo_title.h"
#include "core/texture_sample.h"
#include "core/title_object.h"
#include "cpu/bus.h"

namespace qv {

namespace {

// The record: the corners' address, their count and the places' count, then the places of
// 16 bytes each.
constexpr uint32_t placesAt = 12;
constexpr uint32_t placeBytes = 16;
constexpr uint32_t maxPlaces = 16;

uint16_t half(const uint8_t* bytes, int at)
{
    return uint16_t(bytes[at] | bytes[at + 1] << 8);
}

} // namespace

bool drawsFartherRecord(const Bus& memory, uint32_t record, const CapturedTransform& transform)
{
    uint32_t corners = 0;
    int16_t corner[3] = {};
    return isRamPointer(record) && memory.copyOut(record, &corners, 4) && isRamPointer(corners) &&
           memory.copyOut(corners, corner, sizeof corner) &&
           std::equal(std::begin(corner), std::end(corner), transform.firstVertex);
}

bool fartherRecordPlaces(const Bus& memory, uint32_t record, std::vector<TextureSample>& places)
{
    places.clear();
    uint32_t count = 0;
    if (!isRamPointer(record) || !memory.copyOut(record + 8, &count, 4) || count > maxPlaces)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t bytes[placeBytes];
        if (!memory.copyOut(record + placesAt + i * placeBytes, bytes, sizeof bytes)) {
            places.clear();
            return false;
        }
        TextureSample& place = places.emplace_back();
        place.page = uint32_t(half(bytes, 0)) | uint32_t(half(bytes, 2)) << 16;
        place.clutX = half(bytes, 4);
        place.clutY = half(bytes, 6);
        place.depth = bytes[8];
        std::memcpy(place.box, bytes + 9, 4);
        place.count = half(bytes, 14);
    }
    return true;
}

bool DemoTitle::carParts(const Bus& memory, const CapturedTransform&, const CarModelAnswer& answer,
                         std::vector<TextureSample>& parts)
{
    parts.clear();
    uint32_t farther = 0;
    return answer.object.fromFartherRecord != 0 && memory.copyOut(carFartherWord, &farther, 4) &&
           fartherRecordPlaces(memory, farther, parts);
}

} // namespace qv
