#include "core/demo_title.h"

#include <algorithm>
#include <cmath>

#include "core/car_models.h"
#include "core/car_record.h"
#include "core/demo_car.h"
#include "core/demo_farther_car.h"
#include "core/demo_gantry.h"
#include "core/game_camera.h"
#include "core/title_object.h"
#include "core/world_block.h"
#include "cpu/bus.h"

namespace qv {

namespace {

// The demo's video mode is NTSC: its car moves once a vertical blank.
constexpr float framesPerSecond = 60.0f;
constexpr double pi = 3.14159265358979323846;
// The GTE's 1.3.12 fixed point: 4096 is one.
constexpr float gteOne = 4096.0f;

} // namespace

const char* DemoTitle::titleName() const
{
    return "Quillore Demo";
}

bool DemoTitle::claimsDisc(const std::string& discSerial) const
{
    return discSerial == serial;
}

std::string DemoTitle::folder() const
{
    return std::string("title/") + serial;
}

bool DemoTitle::readDirective(const std::vector<std::string>& words, std::string& error)
{
    if (words.empty() || words[0] != "objects")
        return false;
    const std::string key = "registry=";
    if (words.size() != 2 || words[1].compare(0, key.size(), key) != 0 || words[1].size() == key.size()) {
        error = "objects: registry=PATH";
        return true;
    }
    modelRegistry = folder() + "/" + words[1].substr(key.size());
    return true;
}

std::string DemoTitle::registryPath() const
{
    return modelRegistry;
}

std::string DemoTitle::texturePackFolder() const
{
    return folder() + "/textures";
}

std::string DemoTitle::moviePackFolder() const
{
    return folder() + "/movies";
}

bool DemoTitle::gameCamera(const Bus& memory, WorldCameraAnswer& answer)
{
    uint32_t rotationAt = 0, eyeAt = 0;
    int32_t rotation[9] = {}, eye[3] = {};
    if (!memory.copyOut(cameraRotationWord, &rotationAt, 4) || !memory.copyOut(cameraEyeWord, &eyeAt, 4) ||
        !isRamPointer(rotationAt) || !isRamPointer(eyeAt) || !memory.copyOut(rotationAt, rotation, sizeof rotation) ||
        !memory.copyOut(eyeAt, eye, sizeof eye))
        return false;
    // The rows as the GTE ran them, 4096 to one. The demo's heading drifts in length as it
    // turns, so its rows are not of unit length; the world is drawn through the very rows its
    // course was projected with, so that the ground meets the course where the title put it.
    for (int row = 0; row < 3; ++row) {
        const int32_t* r = rotation + 3 * row;
        if (r[0] == 0 && r[1] == 0 && r[2] == 0)
            return false;
        for (int i = 0; i < 3; ++i)
            answer.rotation[3 * row + i] = float(r[i]) / gteOne;
    }
    for (int i = 0; i < 3; ++i)
        answer.position[i] = float(eye[i]);
    answer.hasRotation = true;
    answer.hasPosition = true;
    // Read from the demo's own record of the camera it drew the frame with.
    answer.fromGame = true;
    return true;
}

void DemoTitle::carModel(const Bus& memory, const CapturedTransform& transform, CarModelAnswer& out)
{
    if (demoGantryObject(memory, transform, out))
        return;
    uint32_t record = 0, model = 0;
    int16_t corner[3] = {};
    if (!memory.copyOut(carRecordWord, &record, 4) || !memory.copyOut(carModelWord, &model, 4) ||
        !isRamPointer(record) || !isRamPointer(model) || !memory.copyOut(model, corner, sizeof corner))
        return;
    uint32_t farther = 0;
    const bool nearer = std::equal(std::begin(corner), std::end(corner), transform.firstVertex);
    if (!nearer && !(memory.copyOut(carFartherWord, &farther, 4) && drawsFartherRecord(memory, farther, transform)))
        return;
    // In the far view drawn from its farther record, keyed by the model's own record either way.
    out.object.fromFartherRecord = nearer ? 0 : 1;
    TitleObject& car = out.object;
    if (!modelKeyOfRange(memory, model, model + demoCarModelBytes, car.modelKey))
        return;
    out.kind = 1;
    car.id = 0;
    car.body = 1; // the car is the world's body 0 (worldBlock), drawn by the body's model
    // The demo draws its car with the camera's turn and place for it loaded as they are.
    car.hasViewPosition = true;
    car.hasViewRotation = true;
    for (int i = 0; i < 3; ++i)
        car.viewPosition[i] = float(transform.translation[i]);
    for (int i = 0; i < 9; ++i)
        car.viewRotation[i] = float(transform.rotation[i]) / 4096.0f;
}

bool DemoTitle::worldBlock(const Bus& memory, WorldBlock& out)
{
    DemoCar car;
    uint64_t key = 0;
    if (!readDemoCar(memory, car, key))
        return false;
    out.present = true;
    StoreBody& body = out.bodies.emplace_back();
    body.number = 0;
    body.key = key;
    // Its place in 1/16 units, on the ground (the world's y is down).
    body.position[0] = double(car.x) / 16.0;
    body.position[2] = double(car.z) / 16.0;
    demoCarAxes(car, body.rotation);
    // How far round the lap it is: the ring starts on the world's x axis and runs toward z.
    const double round = std::atan2(double(car.z), double(car.x)) / (2.0 * pi);
    body.share = float(round < 0.0 ? round + 1.0 : round);
    // It moves along its heading by its speed in 1/256 units a frame.
    const float speed = float(car.speed) / 256.0f * framesPerSecond;
    body.velocity[0] = float(car.sine) / 4096.0f * speed;
    body.velocity[2] = float(car.cosine) / 4096.0f * speed;
    StoreStation station;
    if (readDemoBoardStation(memory, station))
        out.stations.push_back(station);
    return true;
}

} // namespace qv
