// The race's cars and the grid's figures read from the game's memory as bodies of the world:
// model names, poses with their wheels, the course's light on them and their ground.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/car_models.h"
#include "core/car_record.h"
#include "core/quillore_module.h"
#include "cpu/bus.h"

namespace qv {
namespace {

// A field whose offset the profile leaves out reads 0.
int32_t optionalS32(const uint8_t* record, uint32_t offset)
{
    return offset != 0 ? recordS32(record, offset) : 0;
}

int32_t optionalS16(const uint8_t* record, uint32_t offset)
{
    return offset != 0 ? recordS16(record, offset) : 0;
}

Vector3 recordTriple(const uint8_t* record, uint32_t offset)
{
    return {double(recordS32(record, offset)), double(recordS32(record, offset + 4)),
            double(recordS32(record, offset + 8))};
}

std::array<float, 9> toFloats(const Matrix3& m)
{
    std::array<float, 9> out{};
    for (int i = 0; i < 9; ++i)
        out[i] = float(m[i]);
    return out;
}

Vector3 difference(const Vector3& a, const Vector3& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

} // namespace

std::string QuilloreModule::carModelName(const Bus& console, uint16_t slotHalfword) const
{
    const uint32_t slot = slotHalfword >> 1;
    uint32_t select = 0;
    int16_t paint = 0;
    if (cars.select == 0 || cars.paint == 0 || slot > 63 || !console.copyOut(cars.select + 4 * slot, &select, 4) ||
        !console.copyOut(cars.paint + 4 * slot, &paint, 2))
        return "";
    return carModelNumber(select, paint, (slotHalfword & 1) != 0);
}

bool QuilloreModule::carPose(const uint8_t* record, const uint8_t (&frontWheels)[6], uint8_t rearAxis, WorldBody& body,
                             Vector3& position) const
{
    const CarPose& keys = worldCar;
    if (keys.place == 0 || keys.body == 0 || keys.yaw == 0 || keys.steer == 0 || keys.spin == 0 ||
        keys.nodes[0].empty())
        return false;
    const int32_t yaw = recordS32(record, keys.yaw);
    const Matrix3 chassis = carAxes(optionalS32(record, keys.pitch), yaw, optionalS32(record, keys.roll));
    const Matrix3 sprung = carAxes(optionalS16(record, keys.bodyPitch), yaw, optionalS16(record, keys.bodyRoll));
    Vector3 place = recordTriple(record, keys.place);
    Vector3 bodyPlace = recordTriple(record, keys.body);
    if (keys.offset != 0) {
        const Vector3 offset = recordTriple(record, keys.offset);
        for (int axis = 0; axis < 3; ++axis) {
            place[axis] += offset[axis];
            bodyPlace[axis] += offset[axis];
        }
    }
    position = place;
    const Matrix3 toCar = transposed(chassis);
    body.rotation = toFloats(toCar);
    body.nodes.clear();

    BodyPart bodyNode;
    bodyNode.name = keys.nodes[0];
    bodyNode.rotation = quatFromMatrix(multiply(toCar, sprung));
    bodyNode.translation = applyMatrix(toCar, difference(bodyPlace, place));
    body.nodes.push_back(bodyNode);

    const int32_t spinWord = recordS32(record, keys.spin);
    const double spin = ((spinWord & 0x1000) != 0 ? -double(spinWord) : double(spinWord)) / angleUnitsPerRadian;
    BodyPart rear;
    rear.name = keys.nodes[1];
    rear.rotation = quatFromMatrix(rearAxis == 1 ? rotationY(spin) : rotationX(spin));
    body.nodes.push_back(rear);

    int16_t offsets[3];
    std::memcpy(offsets, frontWheels, sizeof offsets);
    const double steer = double(recordS32(record, keys.steer) / 12) / angleUnitsPerRadian;
    const Matrix3 frontTurn = multiply(rotationY(steer), rotationX(spin));
    for (int side = 0; side < 2; ++side) {
        // The front right first, then the front left with its X mirrored.
        const bool left = side == 1;
        BodyPart wheel;
        wheel.name = keys.nodes[left ? 2 : 3];
        wheel.rotation = quatFromMatrix(frontTurn);
        wheel.pivot = {4.0 * offsets[0] * (left ? -1 : 1), 4.0 * offsets[1], -4.0 * offsets[2]};
        body.nodes.push_back(wheel);
    }
    return true;
}

void QuilloreModule::carLight(const Bus& console, const uint8_t* record, CourseLightBlock& block,
                              uint16_t& headSwitch) const
{
    block = CourseLightBlock{};
    if (worldLight.zones == 0 || sunLights == 0)
        return;
    uint32_t zoneList = 0;
    uint32_t zoneTable = 0;
    uint16_t zoneCount = 0;
    int32_t courseLength = 0;
    if (!console.copyOut(worldLight.zones, &zoneList, 4) || !isRamPointer(zoneList) ||
        !console.copyOut(zoneList + worldLight.zoneTable, &zoneTable, 4) || !isRamPointer(zoneTable) ||
        !console.copyOut(zoneList + worldLight.zoneCount, &zoneCount, 2) || zoneCount < 1 || zoneCount > 4096 ||
        !console.copyOut(worldLight.courseEnd, &courseLength, 4))
        return;
    const int32_t t = recordS32(record, worldLight.track);
    std::vector<uint8_t> zones(std::size_t(zoneCount) * 8);
    if (!console.copyOut(zoneTable, zones.data(), zones.size()))
        return;
    const auto upperEnd = [&zones](uint32_t entry) {
        int16_t value;
        std::memcpy(&value, &zones[entry * 8], 2);
        return int32_t(value);
    };
    uint32_t lo = 0;
    uint32_t hi = zoneCount;
    uint32_t mid = zoneCount / 2;
    while (lo < hi) {
        if (upperEnd(mid) >= t)
            lo = mid + 1;
        else
            hi = mid;
        mid = (lo + hi) / 2;
    }
    if (lo == 0)
        return;
    const uint8_t* zone = &zones[(lo - 1) * 8];
    int16_t lowerEnd;
    uint32_t lightWord;
    std::memcpy(&lowerEnd, zone + 2, 2);
    std::memcpy(&lightWord, zone + 4, 4);
    if (lowerEnd == courseLength - 1) {
        if (t < 0)
            lightWord = 0xFFFFFFFF;
    } else if (t < lowerEnd) {
        lightWord = 0xFFFFFFFF;
    }
    uint32_t sectionTable = 0;
    uint32_t levelRow = 0;
    uint32_t lightRecords = 0;
    int16_t sections[2];
    int16_t levels[8];
    uint8_t first[lightRecordSize];
    uint8_t second[lightRecordSize];
    if (!console.copyOut(worldLight.sections, &sectionTable, 4) ||
        !console.copyOut(sectionTable + 4 * uint32_t(t), sections, sizeof sections) ||
        !console.copyOut(worldLight.levelRow, &levelRow, 4) || levelRow >= 256 ||
        !console.copyOut(worldLight.levels + 16 * levelRow, levels, sizeof levels) ||
        !console.copyOut(sunLights, &lightRecords, 4) ||
        !console.copyOut(lightRecords + lightRecordSize * (lightWord & 15), first, sizeof first) ||
        !console.copyOut(lightRecords + lightRecordSize * (lightWord >> 4 & 15), second, sizeof second))
        return;
    std::memcpy(&headSwitch, first + 2, 2);
    // The word of squares scales the light; one that does not read leaves the scale at 1.
    uint32_t squares = 0;
    if (worldLight.squares == 0 || !console.copyOut(worldLight.squares, &squares, 4) || squares > 31)
        squares = 0;
    blendCourseLight(sections, levels, optionalS16(record, worldLight.along), optionalS16(record, worldLight.across),
                     first, second, squares, worldLight.op, block);
}

bool QuilloreModule::carGround(const uint8_t* record, WorldBody& body) const
{
    const CarPose& keys = worldCar;
    if (keys.place == 0 || keys.body == 0 || keys.yaw == 0 || keys.steer == 0 || keys.spin == 0 ||
        keys.nodes[0].empty() || keys.heights == 0 || keys.road == 0 || keys.air == 0 || keys.wheelbase == 0 ||
        keys.track == 0 || keys.sprungPitch == 0 || keys.sprungRoll == 0)
        return false;
    const int32_t wheelbase = recordS16(record, keys.wheelbase);
    const int32_t track = recordS16(record, keys.track);
    if (wheelbase <= 0 || track <= 0)
        return false;
    int32_t h[4];
    for (int wheel = 0; wheel < 4; ++wheel)
        h[wheel] = recordS32(record, keys.heights + 16 * wheel);
    const double sp = std::atan2((h[0] + h[1] - h[2] - h[3]) / 8.0, double(wheelbase)) * angleUnitsPerRadian;
    const double sr = std::atan2((h[0] + h[2] - h[1] - h[3]) / 8.0, double(track)) * angleUnitsPerRadian;
    const int32_t yaw = recordS32(record, keys.yaw);
    const Matrix3 unsprung = carAxes(sp, yaw, sr);
    const Matrix3 sprung = carAxes(sp + recordS16(record, keys.sprungPitch) / 2.0, yaw,
                                   sr + recordS16(record, keys.sprungRoll));
    const Matrix3 toUnsprung = transposed(unsprung);
    GroundBlock& ground = body.ground;
    ground.unsprung = toFloats(toUnsprung);
    ground.nodes = body.nodes;
    Vector3 place = recordTriple(record, keys.place);
    Vector3 bodyPlace = recordTriple(record, keys.body);
    if (keys.offset != 0) {
        const Vector3 offset = recordTriple(record, keys.offset);
        for (int axis = 0; axis < 3; ++axis) {
            place[axis] += offset[axis];
            bodyPlace[axis] += offset[axis];
        }
    }
    for (BodyPart& node : ground.nodes) {
        if (node.name != keys.nodes[0])
            continue;
        node.rotation = quatFromMatrix(multiply(toUnsprung, sprung));
        node.translation = applyMatrix(toUnsprung, difference(bodyPlace, place));
    }
    ground.lift = std::max(double(recordS32(record, keys.road)) - place[1], 0.0);
    ground.airborne = 0;
    for (int wheel = 0; wheel < 4; ++wheel)
        if (recordS16(record, keys.air + 2 * wheel) > 0)
            ground.airborne = 1;
    ground.wheelNodes = {keys.nodes[2], keys.nodes[3], keys.nodes[1]};
    ground.present = 1;
    return true;
}

std::string QuilloreModule::addFigures(const Bus& console, std::vector<WorldBody>& bodies) const
{
    uint32_t modeWord = 0;
    if (figure.places == 0 || figure.course == 0 || figure.record == 0 || figure.model == 0 ||
        figure.modeAddress == 0 || !console.copyOut(figure.modeAddress, &modeWord, 4) || modeWord != figure.modeValue)
        return "";
    uint32_t places = 0;
    uint32_t course = 0;
    if (!console.copyOut(figure.places, &places, 4) || !isRamPointer(places) ||
        !console.copyOut(figure.course, &course, 4) || course > 64)
        return "the grid girl's record or model did not read";
    const uint32_t record = places + course * figure.record;

    const auto addFigure = [&](uint32_t at, uint32_t modelSlot, uint64_t id, const char* label,
                               bool second) -> std::string {
        uint32_t headerAddress = 0;
        ModelHeader header;
        if (!console.copyOut(modelSlot, &headerAddress, 4) || !isRamPointer(headerAddress) ||
            !console.copyOut(headerAddress, &header, sizeof header))
            return second ? "" : "the grid girl's record or model did not read";
        // Its own light record runs four bytes past the 64 read; those stay 0.
        uint8_t bytes[24 + lightRecordSize] = {};
        if (!console.copyOut(at, bytes, 64))
            return second ? "" : "the grid girl's record did not read";
        WorldBody body;
        if (!modelKeyOfRange(console, header.vertexStart, header.vertexEnd, body.modelKey))
            return second ? "" : "the grid girl's model did not read";
        body.id = id;
        int32_t place[3];
        int16_t angles[3];
        std::memcpy(place, bytes, sizeof place);
        std::memcpy(angles, bytes + 16, sizeof angles);
        body.rotation = toFloats(transposed(carAxes(angles[0], angles[1], angles[2])));
        body.position = camera.toWorld({double(place[0]), double(place[1]), double(place[2])});
        uint8_t* light = bytes + 24;
        for (int direction = 0; direction < 3; ++direction) {
            int16_t middle;
            std::memcpy(&middle, light + 16 + 8 * direction + 2, 2);
            middle = int16_t(-middle);
            std::memcpy(light + 16 + 8 * direction + 2, &middle, 2);
        }
        const int16_t sections[2] = {};
        const int16_t levels[8] = {};
        blendCourseLight(sections, levels, 0, 0, light, light, 0, 0, body.light);
        carPaint(console, headerAddress, header, 0, body.paint);
        body.drawn = 1;
        body.secondFigure = second ? 1 : 0;
        body.label = label;
        bodies.push_back(std::move(body));
        return "";
    };

    const std::string reason = addFigure(record, figure.model, 100, "the grid girl", false);
    if (!reason.empty() || figure.secondOffset == 0)
        return reason;
    uint16_t table[8];
    int16_t row = 0;
    if (figure.whenTable == 0 || !console.copyOut(figure.whenTable, table, sizeof table) ||
        !console.copyOut(figure.whenRow, &row, 2) || row < 0 || row > 7 || table[row] != figure.whenValue)
        return "";
    return addFigure(record + figure.secondOffset, figure.secondAddress, 101, "the second figure", true);
}

} // namespace qv
