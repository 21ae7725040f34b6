// The demo race's world as the host's world draws it: the race's camera as the demo drew the
// frame with it, the car as the world's one body, and the stage folder the build writes beside
// the demo's profile (tools/demo_stage.py) with the ground it names and its map as the race
// has it.

#include <algorithm>
#include <iterator>

#include "core/demo_car.h"
#include "core/demo_gate.h"
#include "core/demo_title.h"
#include "core/game_camera.h"
#include "core/title_frame_answers.h"
#include "core/title_world.h"
#include "cpu/bus.h"
#include "platform/file_read.h"

namespace qv {

namespace {

// The race's picture and projection (scene.c's sceneStart): 320 by 240 pixels about the
// centre, at the GTE's projection distance.
constexpr uint32_t canvasWidth = 320;
constexpr uint32_t canvasHeight = 240;
constexpr float projection = 256.0f;
// The demo's world units in a metre: its car, 70 units long, is a car of 4.4 m.
constexpr double unitsPerMetre = 16.0;
// The ground the stage folder names (its terrain and terrain_name lines).
constexpr const char* groundName = "demo_course";
// The largest map read: 65536 cells.
constexpr uint64_t mostMapBytes = 2u << 16;

} // namespace

bool DemoTitle::worldStage(const Bus& memory, std::string& folder)
{
    if (!demoRacing(memory))
        return false;
    folder = this->folder() + "/stage";
    return true;
}

std::string DemoTitle::courseBindings() const
{
    return "1 course bound to its stage folder, " + folder() + "/stage, while the race runs";
}

bool DemoTitle::groundFor(const Bus& memory, GroundAnswer& out)
{
    if (!demoRacing(memory))
        return false;
    out = GroundAnswer{groundName, folder() + "/stage/ground", 0, demoRaceMap(memory, groundMap()), {}};
    return true;
}

const std::vector<uint16_t>& DemoTitle::groundMap()
{
    std::call_once(groundMapRead, [this] {
        std::vector<uint8_t> bytes;
        std::string reason;
        if (!plat::readWholeFile(folder() + "/stage/ground/map.u16", plat::FileCap{"a ground map", mostMapBytes}, bytes,
                                 reason) ||
            bytes.size() % 2 != 0)
            return;
        groundMapWords.resize(bytes.size() / 2);
        for (size_t i = 0; i < groundMapWords.size(); ++i)
            groundMapWords[i] = uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    });
    return groundMapWords;
}

bool DemoTitle::describeWorld(const Bus& memory, TitleWorld& world)
{
    DemoCar car;
    uint64_t key = 0;
    WorldCameraAnswer view;
    uint32_t frames = 0;
    if (!readDemoCar(memory, car, key) || !gameCamera(memory, view) ||
        !memory.copyOut(stateAddress, &frames, sizeof frames))
        return false;
    world = TitleWorld{};
    world.drawn = true;
    // The race counts its frames from 1: one step of the game each.
    world.step = frames;
    world.stageFolder = folder() + "/stage";
    world.metresPerUnit = 1.0 / unitsPerMetre;
    world.groundMap = demoRaceMap(memory, groundMap());
    WorldCamera& camera = world.camera;
    camera.valid = 1;
    std::copy(std::begin(view.rotation), std::end(view.rotation), camera.rotation.begin());
    for (int i = 0; i < 3; ++i)
        camera.eye[size_t(i)] = view.position[i];
    camera.lens = projection;
    camera.centreX = float(canvasWidth) / 2.0f;
    camera.centreY = float(canvasHeight) / 2.0f;
    camera.canvasWidth = canvasWidth;
    camera.canvasHeight = canvasHeight;
    WorldBody& body = world.bodies.emplace_back();
    body.id = 0;
    body.modelKey = key;
    body.label = "car";
    body.drawn = 1;
    // The race's camera follows this car: it is the player's.
    body.cameraCar = 1;
    // On the ground (the world's y is down), in the demo's units.
    body.position = {double(car.x) / 16.0, 0.0, double(car.z) / 16.0};
    demoCarAxes(car, body.rotation.data());
    // The car stands on the course, which is flat and level: the world may rest it on the
    // ground it draws by its wheels, the parts of its model the race's car touches the road
    // with; it has no springs, so its unsprung frame is its own, and it never leaves the road.
    GroundBlock& ground = body.ground;
    ground.present = 1;
    ground.unsprung = body.rotation;
    ground.wheelNodes = {demoWheelFrontLeft, demoWheelFrontRight, demoWheelRear};
    ground.lift = 0.0;
    ground.airborne = 0;
    return true;
}

} // namespace qv
