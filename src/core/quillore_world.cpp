// The world of a game step described for the host's world: built once per step of the game
// and held for the host frames within it, or marked not drawn with the reason why.

#include <algorithm>
#include <cstring>

#include "core/car_models.h"
#include "core/car_record.h"
#include "core/quillore_module.h"
#include "cpu/bus.h"

namespace qv {
namespace {

// Profile addresses left out (0) never read.
template <typename T>
bool readAt(const Bus& console, uint32_t address, T& value)
{
    return address != 0 && console.copyOut(address, &value, sizeof value);
}

bool listed(const ScreenList& list, uint32_t key)
{
    return std::find(list.begin(), list.end(), key) != list.end();
}

bool bitSet(uint32_t bits, uint32_t index)
{
    return index < 32 && (bits >> index & 1) != 0;
}

const char* const screenReason = "the game is on a screen the world is not drawn on (the `screens` line's `world`)";
const char* const raceReason = "the race is in none of the states the world is drawn in (the `race` line's `world`)";

} // namespace

bool presentCar(const Bus& console, const CarsSource& cars, uint32_t i, uint32_t& address)
{
    uint16_t present = 0;
    return readAt(console, cars.list + 4 * i, address) && isRamPointer(address) &&
           console.copyOut(address + cars.present, &present, 2) && present != 0xFFFF;
}

bool slotDescription(const Bus& console, const CarsSource& cars, uint16_t slotHalfword, uint32_t& description)
{
    const int32_t slot = int16_t(slotHalfword) >> 1;
    return slot >= 0 && slot <= 63 && readAt(console, cars.slots + 4 * uint32_t(slot), description) &&
           isRamPointer(description);
}

bool QuilloreModule::describeWorld(const Bus& memory, TitleWorld& out)
{
    if (worldState.tick == 0 || worldCar.place == 0 || worldCar.body == 0 || worldCar.yaw == 0 || worldCar.steer == 0 ||
        worldCar.spin == 0 || worldCar.nodes[0].empty() || rig.car == 0 || rig.place == 0 || rig.angles == 0 ||
        rig.atan == 0 || rig.viewBit == 0 || rig.wheels == 0 || rig.wheelbase == 0 || rig.track == 0 ||
        rig.chaseRoll == 0 || rig.crawl == 0 || !rig.eyes.given || cars.list == 0)
        return false;
    uint32_t step = 0;
    if (!memory.copyOut(worldState.tick, &step, 4)) {
        out = TitleWorld{};
        out.reason = "the step count did not read";
        return true;
    }
    WorldStepState& state = worldStep;
    if (state.held && step < state.heldStep) {
        // The game started again.
        state.held = false;
        state.heldStep = 0;
        state.cameraChanges = 0;
        state.cameraId = 0;
        state.heldWorld = TitleWorld{};
    }
    if (state.held && step == state.heldStep) {
        for (const MirrorLampEntry& entry : state.mirrorLamps) {
            if (entry.body >= state.heldWorld.bodies.size() || entry.view >= state.heldWorld.mirrorViews.size())
                continue;
            WorldBody& body = state.heldWorld.bodies[entry.body];
            if (entry.view < body.insetControls.size())
                relightMirrorLamps(memory, entry, body.insetControls[entry.view]);
        }
        out = state.heldWorld;
        return true;
    }
    TitleWorld world;
    world.step = step;
    world.metresPerUnit = double(sky.metresPerUnit);
    world.cutMove = cut.move;
    world.cutTurn = cut.turn;
    buildWorld(memory, world);
    state.held = true;
    state.heldStep = step;
    state.heldWorld = world;
    out = std::move(world);
    return true;
}

void QuilloreModule::failWorld(const Bus& console, TitleWorld& world, std::string reason)
{
    world.drawn = false;
    world.reason = std::move(reason);
    world.bodies.clear();
    world.camera = WorldCamera{};
    worldStep.mirrorLamps.clear();
    worldStep.cameraId = 0;
    if (!world.stageFolder.empty())
        listCarModels(console, world.carModelKeys, world.carModelNames);
}

void QuilloreModule::listCarModels(const Bus& console, std::vector<uint64_t>& keys,
                                   std::vector<std::string>& names) const
{
    keys.clear();
    names.clear();
    uint32_t count = 0;
    if (cars.list == 0 || !readAt(console, cars.count, count))
        return;
    for (uint32_t i = 0; i < std::min<uint32_t>(count, 16); ++i) {
        uint32_t address = 0;
        uint16_t slotHalfword = 0;
        uint32_t description = 0;
        ModelHeader header;
        uint64_t key = 0;
        if (!presentCar(console, cars, i, address) || !console.copyOut(address + cars.slot, &slotHalfword, 2) ||
            !slotDescription(console, cars, slotHalfword, description) ||
            !console.copyOut(description + cars.model, &header, sizeof header) ||
            !modelKeyOfRange(console, header.vertexStart, header.vertexEnd, key))
            continue;
        keys.push_back(key);
        names.push_back(carModelName(console, slotHalfword));
    }
}

void QuilloreModule::buildWorld(const Bus& console, TitleWorld& world)
{
    enum class CameraKind { flyby, intro, replay, car };
    worldStep.mirrorLamps.clear();
    worldStep.mirrorCandidates.clear();
    const auto fail = [&](const std::string& reason) { failWorld(console, world, reason); };

    if (!matchCourseBinding(console, world.stageFolder)) {
        world.stageFolder.clear();
        return fail("no stage folder is the course loaded now");
    }
    const bool screensGiven = screens.group != 0 && screens.entry != 0 && !screens.world.empty();
    uint32_t screenKey = 0;
    if (screensGiven) {
        uint16_t group = 0;
        uint16_t entry = 0;
        if (!readAt(console, screens.group, group) || !readAt(console, screens.entry, entry))
            return fail("the game's screen did not read");
        screenKey = uint32_t(group) * 65536 + entry;
        if (!listed(screens.world, screenKey))
            return fail(screenReason);
    }
    uint32_t cameraMode = 0;
    if (!readAt(console, worldState.carCamera, cameraMode))
        return fail("the camera's mode did not read");
    uint32_t raceWord = 0;
    const bool raceReads = race.state == 0 || readAt(console, race.state, raceWord);
    const bool quietRace = raceReads && race.state != 0 && raceWord == 0;

    uint32_t flybyMode = 0;
    const bool isFlyby = flyby.mode != 0 && flyby.modes != 0 && flyby.lens != 0 && flyby.shot != 0 &&
                         !flyby.screens.empty() && screensGiven && quietRace &&
                         readAt(console, flyby.mode, flybyMode) && bitSet(flyby.modes, flybyMode) &&
                         listed(flyby.screens, screenKey);
    uint32_t introStep = 0;
    const bool isIntro = !isFlyby && intro.step != 0 && intro.steps != 0 && !intro.screens.empty() && screensGiven &&
                         quietRace && readAt(console, intro.step, introStep) && intro.from <= introStep &&
                         introStep < intro.steps && listed(intro.screens, screenKey);
    CameraKind kind = isFlyby ? CameraKind::flyby : (isIntro ? CameraKind::intro : CameraKind::car);
    if (kind == CameraKind::car && cameraMode == 0 && replayTableComplete())
        kind = CameraKind::replay;
    else if (kind == CameraKind::car && cameraMode != 1)
        return fail("the camera is not the car's: a menu's");

    uint32_t cameraCar = 0;
    uint8_t cameraRecord[carRecordSize];
    if (!readAt(console, rig.car, cameraCar) || !isRamPointer(cameraCar) ||
        !console.copyOut(cameraCar, cameraRecord, sizeof cameraRecord))
        return fail("no car record for the camera");
    if (kind != CameraKind::flyby && kind != CameraKind::intro && race.state != 0) {
        const uint32_t allowed = race.worldSet != 0 ? race.worldSet : (race.racing < 32 ? 1u << race.racing : 0u);
        if (!raceReads || !bitSet(allowed, raceWord))
            return fail(raceReason);
    }

    WorldCamera& view = world.camera;
    int32_t cameraId = 0;
    CarViewAnswer carAnswer;
    if (kind == CameraKind::flyby || kind == CameraKind::intro) {
        int32_t lens = 0;
        uint32_t shot = 0;
        if (kind == CameraKind::flyby) {
            if (!readAt(console, flyby.lens, lens) || !readAt(console, flyby.shot, shot))
                return fail("the fly-by's camera did not read");
            if (lens < 1)
                return fail("the fly-by has not begun (its lens is nought)");
        }
        int32_t angles[3];
        int32_t eye[3];
        if (!readAt(console, rig.angles, angles) || !readAt(console, camera.position, eye))
            return fail(kind == CameraKind::flyby ? "the fly-by camera's words did not read"
                                                  : "the intro camera's words did not read");
        view.rotation = anglesToMatrix(angles[0], angles[1], angles[2]);
        view.eye = camera.toWorld({double(eye[0]), double(eye[1]), double(eye[2])});
        view.lens = kind == CameraKind::flyby ? float(lens) : worldState.lensH;
        cameraId = kind == CameraKind::flyby ? 1000 + int32_t(shot & 0xFF) : 3;
        view.note.clear();
    } else if (kind == CameraKind::replay) {
        const std::string reason = replayCamera(console, cameraRecord, view, cameraId);
        if (!reason.empty())
            return fail(reason);
    } else {
        const std::string reason = carView(console, cameraRecord, view, carAnswer);
        if (!reason.empty())
            return fail(reason);
        cameraId = carAnswer.cameraId;
        view.carRig = 1;
    }
    view.valid = 1;
    view.centreX = worldState.lensCx;
    view.centreY = worldState.lensCy;
    view.canvasWidth = worldState.canvasWidth;
    view.canvasHeight = worldState.canvasHeight;
    if (cameraId != worldStep.cameraId) {
        worldStep.cameraId = cameraId;
        ++worldStep.cameraChanges;
    }
    view.changes = worldStep.cameraChanges;

    if (fog.near != 0) {
        int32_t colour[3];
        if (readAt(console, fog.far[0], colour[0]) && readAt(console, fog.far[1], colour[1]) &&
            readAt(console, fog.far[2], colour[2])) {
            world.fog.on = 1;
            world.fog.near = fog.nearH != 0 ? fog.near * -320 / fog.nearH : 0;
            world.fog.far = 0x1400000;
            world.fog.lens = roundHalfAway(view.lens);
            for (int c = 0; c < 3; ++c)
                world.fog.farColour[c] = colour[c] * 16;
        }
    }

    uint32_t carCount = 0;
    if (!readAt(console, cars.count, carCount))
        return fail("the car count did not read");
    carCount = std::min<uint32_t>(carCount, 16);
    for (uint32_t i = 0; i < carCount; ++i) {
        uint32_t address = 0;
        if (!presentCar(console, cars, i, address))
            continue;
        uint8_t record[carRecordSize];
        if (!console.copyOut(address, record, sizeof record))
            return fail("a car's record did not read");
        const uint16_t slotHalfword = recordU16(record, cars.slot);
        uint32_t description = 0;
        if (!slotDescription(console, cars, slotHalfword, description))
            return fail("a car's slot description did not read");
        uint8_t frontWheels[6];
        uint8_t rearAxis = 0;
        ModelHeader header;
        WorldBody body;
        if (!console.copyOut(description, frontWheels, sizeof frontWheels) ||
            !console.copyOut(description + worldCar.rearAxis, &rearAxis, 1) ||
            !console.copyOut(description + cars.model, &header, sizeof header) ||
            !modelKeyOfRange(console, header.vertexStart, header.vertexEnd, body.modelKey))
            return fail("a car's model did not read");
        Vector3 position{};
        if (!carPose(record, frontWheels, rearAxis, body, position))
            return fail("a car's record is not the rig's");
        body.id = i;
        body.position = camera.toWorld(position);
        const bool isCameraCar = address == cameraCar;
        const int16_t lampIndex = recordS16(record, lamps.index);
        uint16_t headSwitch = 0;
        if (isCameraCar && kind == CameraKind::car && carAnswer.fromInside) {
            CourseLightBlock unused;
            carLight(console, record, unused, headSwitch);
            if (lamps.state != 0)
                carLamps(console, lampIndex, headSwitch, body.controls, false);
            body.label = "the player's car, from inside it";
            body.cameraCar = 1;
            body.seenFromInside = 1;
        } else {
            const uint32_t pairPalette = (slotHalfword & 1) != 0 ? worldCar.pairClut : 0;
            carPaint(console, description + cars.model, header, pairPalette, body.paint);
            body.modelName = carModelName(console, slotHalfword);
            carLight(console, record, body.light, headSwitch);
            if (lamps.state != 0) {
                carLamps(console, lampIndex, headSwitch, body.controls, false);
                worldStep.mirrorCandidates.push_back({i, lampIndex, headSwitch, description});
                int32_t base = 0;
                if (readAt(console, lamps.indexBase, base))
                    carEffects(console, description, lampIndex + base, i, false, 1, world);
            }
            if (carGround(record, body))
                body.ground.lift /= camera.positionScale;
            body.drawn = 1;
            body.label = isCameraCar ? "the player's car" : "car " + std::to_string(i);
            body.cameraCar = isCameraCar ? 1 : 0;
        }
        world.bodies.push_back(std::move(body));
    }

    if (kind == CameraKind::flyby && bitSet(flyby.figures, flybyMode)) {
        const std::string reason = addFigures(console, world.bodies);
        if (!reason.empty())
            return fail(reason);
    } else if (kind == CameraKind::car) {
        const bool racing = raceReads && race.state != 0 && raceWord == race.racing;
        int32_t mode = 0;
        if (rearViewMirror(console, racing, carAnswer.mirrorPitch, world.mirrorViews, mode) && lamps.mirror != 0) {
            mirrorLamps(console, world, mode, carCount);
            if (mode == 4)
                world.notes.push_back("the link race's rear-view mirror draws the car the link names, not read: its "
                                      "lamps there dark");
        }
    }
    addCourseObjects(console, world);
    world.drawn = true;
}

} // namespace qv
