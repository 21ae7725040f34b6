// The game's car cameras rebuilt for the host (readCamera) and for the world of a step (the
// car's view and the replay's cameras).

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/car_record.h"
#include "core/game_camera.h"
#include "core/quillore_module.h"
#include "cpu/bus.h"

namespace qv {
namespace {

bool readAtanTable(const Bus& console, uint32_t address, AtanTable& table)
{
    return console.copyOut(address, table.data(), sizeof(int16_t) * table.size()) && isGameAtanTable(table);
}

bool readWords(const Bus& console, uint32_t address, int32_t (&words)[3])
{
    return address != 0 && console.copyOut(address, words, sizeof words);
}

void clearEasing(ChaseEasing& easing)
{
    easing.active = false;
    easing.hasLastRoll = false;
    easing.lastRoll = 0;
}

} // namespace

bool QuilloreModule::readCamera(const Bus& memory, CameraRebuild& out, uint32_t)
{
    if (rig.car == 0 || rig.place == 0 || rig.angles == 0 || rig.atan == 0 || rig.viewBit == 0 || rig.wheels == 0 ||
        rig.wheelbase == 0 || rig.track == 0 || rig.chaseRoll == 0 || rig.crawl == 0 || !rig.eyes.given)
        return false;
    out = CameraRebuild{};
    ChaseEasing& easing = worldStep.readEasing;
    WorldCameraAnswer game;
    if (!gameCamera(memory, game) || !game.hasRotation) {
        clearEasing(easing);
        out.reason = "the game's camera did not read";
        return true;
    }
    uint32_t carAddress = 0;
    if (!memory.copyOut(rig.car, &carAddress, 4) || !isRamPointer(carAddress)) {
        clearEasing(easing);
        out.reason = "no car record";
        return true;
    }
    uint8_t record[carRecordSize];
    if (!memory.copyOut(carAddress, record, sizeof record)) {
        clearEasing(easing);
        out.reason = "the car record did not read";
        return true;
    }
    AtanTable table;
    if (!readAtanTable(memory, rig.atan, table)) {
        out.reason = "the arctangent table did not read as the game's";
        return true;
    }
    int32_t angles[3];
    int32_t eyeWords[3];
    if (!readWords(memory, rig.angles, angles) || !readWords(memory, camera.position, eyeWords)) {
        out.reason = "the camera's words did not read";
        return true;
    }
    std::array<float, 9> gameRotation;
    std::memcpy(gameRotation.data(), game.rotation, sizeof game.rotation);
    Vector3 eye{};
    rig.rebuild(record, angles, gameRotation, eyeWords, table, rollDivisor(memory, record), easing, out, eye);
    if (out.rebuilt) {
        const Vector3 world = camera.toWorld(eye);
        out.eye = {float(world[0]), float(world[1]), float(world[2])};
    }
    return true;
}

int32_t QuilloreModule::rollDivisor(const Bus& console, const uint8_t* carRecord) const
{
    if (rig.rollDiv == 0 || cars.slots == 0 || cars.slot == 0)
        return 4;
    const uint32_t slot = recordU16(carRecord, cars.slot) >> 1;
    uint32_t description = 0;
    uint8_t byte = 0;
    if (slot > 63 || !console.copyOut(cars.slots + 4 * slot, &description, 4) || !isRamPointer(description) ||
        !console.copyOut(description + rig.rollDiv, &byte, 1))
        return 4;
    const int32_t divisor = 4 - int32_t(byte);
    return divisor < 1 ? 4 : divisor;
}

std::string QuilloreModule::carView(const Bus& console, const uint8_t* carRecord, WorldCamera& view,
                                    CarViewAnswer& answer)
{
    AtanTable table;
    if (!readAtanTable(console, rig.atan, table))
        return "the arctangent table did not read as the game's";
    answer.fromInside = rig.ownView(carRecord);
    int32_t angles[3];
    int32_t eyeWords[3];
    Vector3 ownEye{};
    if (!answer.fromInside) {
        if (!readWords(console, rig.angles, angles) || !readWords(console, camera.position, eyeWords))
            return "the chase view's words did not read";
    } else {
        const int32_t carPitch = recordS32(carRecord, rig.pitch);
        const int32_t carYaw = recordS32(carRecord, rig.yaw);
        const int32_t carRoll = recordS32(carRecord, rig.roll);
        angles[0] = carPitch + 2 * recordS16(carRecord, rig.bodyPitch);
        angles[1] = carYaw;
        angles[2] = carRoll + recordS16(carRecord, rig.bodyRoll) / 2 + recordS16(carRecord, rig.rollShake) / 2;
        const Vector3 turned = rotateByCarAngles(carPitch, carYaw, carRoll,
                                                 rig.eyeOf(carRecord, rig.eyes.car, rig.eyes.carCrawl));
        const double less[3] = {rig.eyeLessX != 0 ? double(recordS32(carRecord, rig.eyeLessX)) : 0.0, 0.0,
                                rig.eyeLessZ != 0 ? double(recordS32(carRecord, rig.eyeLessZ)) : 0.0};
        for (int axis = 0; axis < 3; ++axis) {
            ownEye[axis] = recordS32(carRecord, rig.place + 4 * axis) - less[axis] + turned[axis];
            eyeWords[axis] = roundHalfAway(ownEye[axis]);
        }
    }
    const std::array<float, 9> fromAngles = anglesToMatrix(angles[0], angles[1], angles[2]);
    CameraRebuild rebuilt;
    Vector3 eye{};
    rig.rebuild(carRecord, angles, fromAngles, eyeWords, table, rollDivisor(console, carRecord), worldStep.worldEasing,
                rebuilt, eye);
    view.rotation = rebuilt.rebuilt ? rebuilt.rotation : fromAngles;
    view.eye = camera.toWorld(answer.fromInside ? ownEye : eye);
    view.note = rebuilt.rebuilt ? "" : (rebuilt.reason.empty() ? "the rule did not hold" : rebuilt.reason);
    view.lens = worldState.lensH;
    answer.cameraId = answer.fromInside ? 1 : 2;
    answer.mirrorPitch = 2.0 * recordS16(carRecord, rig.bodyPitch);
    if (answer.fromInside && rebuilt.rebuilt)
        answer.mirrorPitch += rebuilt.pitchOffset;
    return "";
}

bool QuilloreModule::replayTableComplete() const
{
    return replay.table != 0 && replay.courseEnd != 0 && replay.track != 0 && replay.record != 0 && replay.kind != 0 &&
           replay.section != 0 && replay.lens != 0 && replay.record >= replay.lens + 4 &&
           replay.record >= replay.section + 2 && replay.record >= replay.kind + 2;
}

std::string QuilloreModule::replayCamera(const Bus& console, const uint8_t* carRecord, WorldCamera& view,
                                         int32_t& cameraId) const
{
    uint32_t tableAddress = 0;
    int32_t courseEnd = 0;
    if (!console.copyOut(replay.table, &tableAddress, 4) || !isRamPointer(tableAddress) ||
        !console.copyOut(replay.courseEnd, &courseEnd, 4) || courseEnd <= 0)
        return "the replay's camera table did not read";
    const int32_t place = recordS32(carRecord, replay.track);
    const std::size_t size = replay.record >= 128 ? 8192 : std::size_t(replay.record) * 64;
    std::vector<uint8_t> bytes(size);
    if (!console.copyOut(tableAddress, bytes.data(), size))
        return "the replay's camera table did not read";
    const auto field = [&](std::size_t at, std::size_t width) {
        int32_t value = 0;
        std::memcpy(&value, &bytes[at], width);
        return width == 2 ? int32_t(int16_t(value)) : value;
    };
    int chosen = -1;
    int64_t nearest = 0;
    for (int n = 0; n < 64 && (std::size_t(n) + 1) * replay.record <= size; ++n) {
        const std::size_t base = std::size_t(n) * replay.record;
        const int32_t section = field(base + replay.section, 2);
        if (uint16_t(section) == 0xFFFF)
            break;
        int64_t distance = std::llabs(int64_t(section) - place);
        if (distance > courseEnd / 2.0)
            distance = courseEnd - distance;
        if (chosen < 0 || distance < nearest) {
            chosen = n;
            nearest = distance;
        }
    }
    if (chosen < 0)
        return "the replay's camera table holds no camera";
    const std::size_t base = std::size_t(chosen) * replay.record;
    int32_t lens = field(base + replay.lens, 4);
    if (lens <= 0)
        return "a replay's camera with no lens";
    if (replay.zoom != 0xFFFFFFFF && (uint32_t(field(base + replay.kind, 2)) & 15) == replay.zoom) {
        int32_t distanceWord = 0;
        if (replay.distance == 0 || !console.copyOut(replay.distance, &distanceWord, 4))
            return "a replay's zooming camera, whose distance word the profile does not name or did not read";
        const int32_t v = distanceWord >> 4;
        const int32_t q = v / 4;
        const int32_t c = (0x400000 / lens) * 8;
        const int32_t t = c < v - q ? v - c : q;
        lens = int32_t(int64_t(t) * lens * 16 / 4096);
        lens = std::max(std::min(lens, 1024), 280);
    }
    int32_t angles[3];
    int32_t eyeWords[3];
    if (!readWords(console, rig.angles, angles) || !readWords(console, camera.position, eyeWords))
        return "the replay camera's words did not read";
    view.rotation = anglesToMatrix(angles[0], angles[1], angles[2]);
    view.eye = camera.toWorld({double(eyeWords[0]), double(eyeWords[1]), double(eyeWords[2])});
    view.lens = float(lens);
    view.note.clear();
    cameraId = 100 + chosen;
    return "";
}

} // namespace qv
