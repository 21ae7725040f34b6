#pragma once
// The demo race's start gantry as the demo keeps it (struct Gantry of tests/guest/demo/demo.h)
// and the corner table of its model: a title object drawn as a model of its own, whose
// registry entry hangs the timing board at the station under its beam.

#include <cstdint>

namespace qv {

class Bus;
struct CapturedTransform;
struct CarModelAnswer;
struct StoreStation;

// The gantry's model: its two posts and its beam, eight corners of three 16-bit values each.
inline constexpr uint32_t demoGantryModelBytes = 24 * 3 * 2;
// The gantry's id among the race's objects (the car's is 0), which its station names as
// its carrier, and the station's number in the gantry's registry entry.
inline constexpr uint32_t demoGantryId = 1;
inline constexpr uint16_t demoBoardStation = 0;

// The gantry as the object the transform draws, when the transform begins with the first
// corner of the gantry's model; false, and the answer untouched, otherwise or before the race.
bool demoGantryObject(const Bus& memory, const CapturedTransform& transform, CarModelAnswer& out);
// The station under the gantry's beam, busy while the race hangs its board there; false
// before the race.
[[nodiscard]] bool readDemoBoardStation(const Bus& memory, StoreStation& station);

} // namespace qv
