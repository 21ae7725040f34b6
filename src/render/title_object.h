#pragma once

// One of the title's objects as the title module describes it for a frame: which model it
// is drawn with, the fraction bits of its GTE translation, whether the title vouches for
// what it read, the values it names for the model's controls, and its pose in the camera's
// axes when the title knows it exactly.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qv {

struct TitleObject {
    uint32_t id = 0;
    uint64_t modelKey = 0; // 0: the title did not name its model
    uint32_t shift = 0;    // 1 to 16: fraction bits of the translation; else whole units
    uint8_t hasControlValues = 0;
    uint8_t fromFartherRecord = 0;
    uint8_t paused = 0;
    int32_t body = 0; // a body the title draws itself: its number + 1; 0 none
    std::string livery;
    std::string unvouched; // empty when the title vouches for its read
    std::vector<std::pair<std::string, float>> namedValues;
    bool hasViewPosition = false;
    float viewPosition[3] = {};
    bool hasViewRotation = false;
    float viewRotation[9] = {}; // row by row, camera axes
    uint32_t transform = 0;
};

// What the object's GTE coordinates are multiplied by to reach world units: 1 when the
// title does not vouch for the read, else 1 / 2^shift for a shift of 1 to 16, else 1.
float objectScale(const TitleObject& object);

} // namespace qv
