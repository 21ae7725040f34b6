#pragma once
#include <atomic>
#include <cstdint>

namespace qv {

// The meadow's colour at (u, v) of a picture of `metres`, and its bump value.
void meadowColour(float u, float v, float metres, float colour[3], float& bump);

// The arrays all row workers of one meadow bake share; rows are handed out one at a time.
struct MeadowWork {
    std::atomic<uint32_t>* nextRow = nullptr;
    uint32_t side = 0;
    float metres = 0;
    float* colours = nullptr;       // side x side x 3
    uint8_t* colourLayer = nullptr; // side x side x 4; workers write the fourth bytes
    float* heights = nullptr;       // side x side
};

class MeadowRowWorker {
public:
    explicit MeadowRowWorker(const MeadowWork& work) : work_(work) {}
    void run();

private:
    MeadowWork work_;
};

// Bakes a tiling meadow into a role's colour and normal layers (side x side RGBA each) on
// one worker per hardware thread, and gives its average colour.
void bakeMeadow(uint32_t side, float metres, uint8_t* colourLayer, uint8_t* normalLayer, float averageColour[3]);

} // namespace qv
