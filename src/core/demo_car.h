#pragma once
// The demo race's car as the demo keeps it (struct Car of tests/guest/demo/demo.h), read
// for the demo title's answers about the race's world.

#include <cstdint>

namespace qv {

class Bus;

// The car's model: eight corners of three 16-bit values.
inline constexpr uint32_t demoCarModelBytes = 8 * 3 * 2;

struct DemoCar {
    // Its place in 1/16 units, its heading's cosine and sine of 1/4096 (0 along z), its
    // speed in 1/256 units a frame and its steering, negative to the left.
    int32_t x = 0, z = 0, cosine = 0, sine = 0, speed = 0, steer = 0;
};

// The car and the key of its model's corner table; false before the race.
[[nodiscard]] bool readDemoCar(const Bus& memory, DemoCar& car, uint64_t& modelKey);
// The race runs while the demo's state points at a car.
bool demoRacing(const Bus& memory);

// The nodes of the car's model (tools/demo_models.py) its wheels are, which it touches the
// road with: the front left, the front right and the rear, across the car.
inline constexpr const char* demoWheelFrontLeft = "WheelFrontLeft";
inline constexpr const char* demoWheelFrontRight = "WheelFrontRight";
inline constexpr const char* demoWheelRear = "WheelRear";

// The car's turn as the title's world records keep it, in the title's object axes (x right,
// y down, z its front): its front is the heading turned back by its lean into the steering,
// as the race draws it.
void demoCarAxes(const DemoCar& car, float axes[9]);

} // namespace qv
