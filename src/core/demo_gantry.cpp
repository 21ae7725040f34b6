#include "core/demo_gantry.h"

#include <algorithm>

#include "core/car_models.h"
#include "core/car_record.h"
#include "core/demo_title.h"
#include "core/title_object.h"
#include "core/world_block.h"
#include "cpu/bus.h"

namespace qv {

namespace {

// The record's words: its middle's x and z, its turn's cosine and sine, then whether the
// board hangs.
constexpr uint32_t boardHungAt = 16;

} // namespace

bool demoGantryObject(const Bus& memory, const CapturedTransform& transform, CarModelAnswer& out)
{
    uint32_t model = 0;
    int16_t corner[3] = {};
    uint64_t key = 0;
    if (!memory.copyOut(DemoTitle::gantryModelWord, &model, 4) || !isRamPointer(model) ||
        !memory.copyOut(model, corner, sizeof corner) ||
        !std::equal(std::begin(corner), std::end(corner), transform.firstVertex) ||
        !modelKeyOfRange(memory, model, model + demoGantryModelBytes, key))
        return false;
    // Drawn in its own axes with the camera's rotation times its turn and the camera moved to
    // its middle, as the transform holds them.
    out = CarModelAnswer{};
    out.kind = 1;
    out.object.id = demoGantryId;
    out.object.modelKey = key;
    return true;
}

bool readDemoBoardStation(const Bus& memory, StoreStation& station)
{
    uint32_t record = 0, hung = 0;
    if (!memory.copyOut(DemoTitle::gantryRecordWord, &record, 4) || !isRamPointer(record) ||
        !memory.copyOut(record + boardHungAt, &hung, 4))
        return false;
    station.carrier = int32_t(demoGantryId);
    station.number = demoBoardStation;
    station.busy = hung != 0 ? 1 : 0;
    return true;
}

} // namespace qv
