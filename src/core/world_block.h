#pragma once

// The title's world block, written once a frame with the capture: the stations on the
// title's objects that bodies may start at, and the bodies of its world by their world pose
// and registry key, with the switches that hold them back and the colour its smoke may take.

#include <cstdint>
#include <vector>

namespace qv {

// A station of the title's world: the title object carrying it, its number in the
// carrier's registry entry, and whether the title shows its own attachment there.
struct StoreStation {
    int32_t carrier = -1;
    uint16_t number = 0;
    uint8_t busy = 0;
};

// A body as the title's world block gives it.
struct StoreBody {
    int32_t number = 0;
    int32_t owner = -1; // the title object whose stations it may start at
    uint64_t key = 0;
    uint64_t variant = 0; // 0 none
    double position[3] = {};
    float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}; // columns: the body's axes in the world
    float share = 0.0f;                              // how far along its path the title moved it
    // Beyond what placement reads, for the reports: its velocity (world units a second) and
    // its flags (bit 0 burning).
    float velocity[3] = {};
    uint32_t flags = 0;
};

struct WorldBlock {
    bool present = false;
    bool off = false;       // no body is placed
    bool stop = false;      // no station is hung and no emitter runs
    bool hasColour = false; // the smoke that asks for it takes the world's colour
    uint8_t colour[3] = {};
    std::vector<StoreStation> stations; // up to 16 are read
    std::vector<StoreBody> bodies;      // up to 32 are read
};

} // namespace qv
