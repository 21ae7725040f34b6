#include "core/demo_title.h"

#include <algorithm>
#include <cmath>

#include "core/car_models.h"
#include "core/car_record.h"
#include "core/demo_farther_car.h"
#include "core/game_camera.h"
#include "core/title_object.h"
#include "cpu/bus.h"

namespace qv {

namespace {

// The car's model: eight corners of three 16-bit values.
constexpr uint32_t carModelBytes = 8 * 3 * 2;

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

bool DemoTitle::gameCamera(const Bus& memory, GameCameraAnswer& answer)
{
    uint32_t rotationAt = 0, eyeAt = 0;
    int32_t rotation[9] = {}, eye[3] = {};
    if (!memory.copyOut(cameraRotationWord, &rotationAt, 4) || !memory.copyOut(cameraEyeWord, &eyeAt, 4) ||
        !isRamPointer(rotationAt) || !isRamPointer(eyeAt) || !memory.copyOut(rotationAt, rotation, sizeof rotation) ||
        !memory.copyOut(eyeAt, eye, sizeof eye))
        return false;
    for (int row = 0; row < 3; ++row) {
        const int32_t* r = rotation + 3 * row;
        const float length = std::sqrt(float(r[0]) * float(r[0]) + float(r[1]) * float(r[1]) +
                                       float(r[2]) * float(r[2]));
        if (!(length > 0.0f))
            return false;
        for (int i = 0; i < 3; ++i)
            answer.rotation[3 * row + i] = float(r[i]) / length;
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
    if (!modelKeyOfRange(memory, model, model + carModelBytes, car.modelKey))
        return;
    out.kind = 1;
    car.id = 0;
    // The demo draws its car with the camera's turn and place for it loaded as they are.
    car.hasViewPosition = true;
    car.hasViewRotation = true;
    for (int i = 0; i < 3; ++i)
        car.viewPosition[i] = float(transform.translation[i]);
    for (int i = 0; i < 9; ++i)
        car.viewRotation[i] = float(transform.rotation[i]) / 4096.0f;
}

} // namespace qv
