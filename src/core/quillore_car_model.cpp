// Which car a transform the capture records draws: the car whose model's part begins with
// the transform's first vertex, nearest the transform, named by its model's key and name.

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/car_models.h"
#include "core/car_record.h"
#include "core/quillore_module.h"
#include "core/title_object.h"
#include "cpu/bus.h"

namespace qv {
namespace {

bool inSet(uint32_t set, uint32_t index)
{
    return index < 32 && (set >> index & 1) != 0;
}

bool validHeader(const ModelHeader& header)
{
    return header.parts >= 1 && header.parts <= 16 && isRamPointer(header.vertexStart) &&
           isRamPointer(header.vertexEnd) && header.vertexStart < header.vertexEnd &&
           header.vertexEnd - header.vertexStart <= 0x10000 && (header.vertexEnd - header.vertexStart) % 8 == 0;
}

// The first part of the model whose first primitive's first vertex is the one given; -1 none.
int partStartingAt(const Bus& console, uint32_t headerAddress, const ModelHeader& header, const int16_t (&vertex)[3])
{
    uint32_t parts[16] = {};
    if (!console.copyOut(headerAddress + sizeof header, parts, 4 * header.parts))
        return -1;
    for (uint32_t k = 0; k < header.parts; ++k) {
        uint16_t head[3] = {}; // type, count, the first element's first vertex
        if (!isRamPointer(parts[k]) || !console.copyOut(parts[k], head, sizeof head) || head[1] == 0)
            continue;
        const uint32_t at = header.vertexStart + 8u * head[2];
        int16_t first[3] = {};
        if (at + 8 > header.vertexEnd || !console.copyOut(at, first, sizeof first))
            continue;
        if (first[0] == vertex[0] && first[1] == vertex[1] && first[2] == vertex[2])
            return int(k);
    }
    return -1;
}

} // namespace

void QuilloreModule::carModel(const Bus& console, const CapturedTransform& transform, CarModelAnswer& out)
{
    // Only the cars' loader draws cars, so every other transform returns here.
    if (cars.loader == 0 || cars.loader != transform.translationPc || camera.rotation == 0 || camera.position == 0)
        return;
    uint32_t count = 0;
    int16_t rotation[9] = {};
    int32_t eye[3] = {};
    if (!console.copyOut(cars.count, &count, 4) || !console.copyOut(camera.rotation, rotation, sizeof rotation) ||
        !console.copyOut(camera.position, eye, sizeof eye))
        return;
    struct Chosen {
        uint32_t car = 0;
        int part = -1;
        uint32_t description = 0;
        uint16_t slotHalfword = 0;
        ModelHeader header;
        float position[3] = {};
        double squared = std::numeric_limits<double>::infinity();
    } chosen;
    for (uint32_t i = 0; i < std::min<uint32_t>(count, 16); ++i) {
        uint32_t address = 0;
        uint8_t record[carRecordSize];
        if (!presentCar(console, cars, i, address) || !console.copyOut(address, record, sizeof record))
            continue;
        const uint16_t slotHalfword = recordU16(record, cars.slot);
        uint32_t description = 0;
        ModelHeader header;
        if (!slotDescription(console, cars, slotHalfword, description) ||
            !console.copyOut(description + cars.model, &header, sizeof header) || !validHeader(header))
            continue;
        const int part = partStartingAt(console, description + cars.model, header, transform.firstVertex);
        if (part < 0)
            continue;
        double d[3], view[3], squared = 0;
        for (int axis = 0; axis < 3; ++axis) {
            d[axis] = double(recordS32(record, cars.pos + 4 * axis)) - eye[axis];
            if (cars.plus != 0)
                d[axis] += recordS32(record, cars.plus + 4 * axis);
        }
        for (int row = 0; row < 3; ++row) {
            view[row] = (rotation[3 * row] * d[0] + rotation[3 * row + 1] * d[1] + rotation[3 * row + 2] * d[2]) /
                        16384;
            const double apart = view[row] - transform.translation[row];
            squared += apart * apart;
        }
        if (squared < chosen.squared) {
            chosen = {i,      part, description, slotHalfword, header, {float(view[0]), float(view[1]), float(view[2])},
                      squared};
        }
    }
    const double distance = std::sqrt(chosen.squared);
    if (chosen.part < 0 || distance > cars.near || inSet(cars.kept, uint32_t(chosen.part)))
        return;
    if (!inSet(cars.bodies, uint32_t(chosen.part))) {
        out.kind = 2;
        return;
    }
    out.kind = 1;
    TitleObject& object = out.object;
    object.id = chosen.car;
    if (distance <= 2) {
        object.hasViewPosition = true;
        std::copy(std::begin(chosen.position), std::end(chosen.position), object.viewPosition);
    }
    if (!modelKeyOfRange(console, chosen.header.vertexStart, chosen.header.vertexEnd, object.modelKey)) {
        object.unvouched = "the car's model is not readable";
        return;
    }
    object.livery = carModelName(console, chosen.slotHalfword).substr(0, 15);
}

} // namespace qv
