#pragma once

// One of the title's objects as the title module describes it for a frame: which model it
// is drawn with, the fraction bits of its GTE translation, whether the title vouches for
// what it read, the values it names for the model's controls, and its pose in the camera's
// axes when the title knows it exactly; and what the title is asked it about. A trace copies
// the record field by field: the texts as blocks of 16 and 64 bytes, the names as 16.

#include "core/texture_sample.h"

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
    // The list the title fills for a new object (carParts): drawn from a farther record,
    // where its own model's faces sampled video memory, as the title read them.
    std::vector<TextureSample> fartherFaces;
};

// The GTE's transform as the capture recorded it, asked about by the title module.
struct CapturedTransform {
    int16_t rotation[9] = {};
    int32_t translation[3] = {};
    int32_t ofx = 0;
    int32_t ofy = 0;
    uint16_t h = 0;
    uint32_t rotationPc = 0;
    uint32_t translationPc = 0;
    // The first vertex the GTE transformed with it, in object coordinates.
    int16_t firstVertex[3] = {};
};

// The title's answer for the object a transform draws: kind 0 none, 1 a new object (the
// record), 2 the object of the transform before.
struct CarModelAnswer {
    uint8_t kind = 0;
    TitleObject object;
};

} // namespace qv
