#include "core/demo_title.h"

#include <algorithm>

#include "core/car_models.h"
#include "core/car_record.h"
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

void DemoTitle::carModel(const Bus& memory, const CapturedTransform& transform, CarModelAnswer& out)
{
    uint32_t record = 0, model = 0;
    int16_t corner[3] = {};
    if (!memory.copyOut(carRecordWord, &record, 4) || !memory.copyOut(carModelWord, &model, 4) ||
        !isRamPointer(record) || !isRamPointer(model) || !memory.copyOut(model, corner, sizeof corner) ||
        !std::equal(std::begin(corner), std::end(corner), transform.firstVertex))
        return;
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
