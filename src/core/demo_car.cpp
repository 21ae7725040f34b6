#include "core/demo_car.h"

#include <cmath>

#include "core/car_models.h"
#include "core/car_record.h"
#include "core/demo_title.h"
#include "cpu/bus.h"

namespace qv {

namespace {

// The car's lean into its steering, as the race draws it (scene.c's STEER_LEAN).
constexpr int32_t steerLean = 8;

} // namespace

bool readDemoCar(const Bus& memory, DemoCar& car, uint64_t& modelKey)
{
    uint32_t record = 0, model = 0;
    int32_t words[6] = {};
    if (!memory.copyOut(DemoTitle::carRecordWord, &record, 4) || !memory.copyOut(DemoTitle::carModelWord, &model, 4) ||
        !isRamPointer(record) || !isRamPointer(model) || !memory.copyOut(record, words, sizeof words) ||
        !modelKeyOfRange(memory, model, model + demoCarModelBytes, modelKey))
        return false;
    car = {words[0], words[1], words[2], words[3], words[4], words[5]};
    return true;
}

bool demoRacing(const Bus& memory)
{
    DemoCar car;
    uint64_t key = 0;
    return readDemoCar(memory, car, key);
}

void demoCarAxes(const DemoCar& car, float axes[9])
{
    const int32_t s = -car.steer * steerLean, c = 4096 - (s * s >> 13);
    const double angle = std::atan2(double(car.sine), double(car.cosine)) - std::atan2(double(s), double(c));
    const float sine = float(std::sin(angle)), cosine = float(std::cos(angle));
    const float turned[9] = {cosine, 0.0f, -sine, 0.0f, 1.0f, 0.0f, sine, 0.0f, cosine};
    for (int i = 0; i < 9; ++i)
        axes[i] = turned[i];
}

} // namespace qv
