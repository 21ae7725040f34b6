#pragma once
// The demo race's fog as the demo keeps it (struct Fog of tests/guest/demo/demo.h): the
// colour its world fades toward and the band over which it fades, for the demo title's haze
// colour and fog band.

#include <cstdint>

namespace qv {

class Bus;
struct TitleFogBand;

struct DemoFog {
    // The far colour in sixteenths (the GTE's registers 21 to 23), the depth the fade starts
    // at, its far factor (DQB) and the projection distance it is reckoned with.
    uint32_t farColour[3] = {};
    int32_t start = 0;
    int32_t far = 0;
    int32_t projection = 0;
};

// The race's fog; false before the race or when the record cannot make a fade.
[[nodiscard]] bool readDemoFog(const Bus& memory, DemoFog& fog);
// The far colour in bytes.
void demoHaze(const DemoFog& fog, uint8_t rgb[3]);
// The band the fade makes along the view axis, toward the hardware's far colour: from where
// it starts to where it reaches nine tenths of its far level, or to where it is whole when
// it reaches one, over a straight curve.
TitleFogBand demoFogBand(const DemoFog& fog);

} // namespace qv
