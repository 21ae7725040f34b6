#pragma once

// The camera the title drew its sun with, as the geometry unit held it, and what the
// title module is shown when it is asked for its record of the sun.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct CaptureFrame;
struct CapturedTransform;
struct DrawCmd;

struct SunCamera {
    int16_t rt[3][3] = {}; // 4096 = 1.0
    int32_t tr[3] = {};
    int32_t ofx = 0;
    int32_t ofy = 0;
    uint16_t h = 0;
    int32_t halfWidth = 0; // half the display's width in screen units
    bool requireInside = false;
    int32_t chainLevel = -1; // a given chain level, -1 for the law's own
    bool noChain = false;    // with chainLevel -1: no elements

    // The glare's further inputs: a camera for the mirrored world, the mirrored height and
    // vector when known, the camera's height and roll (finer-table turns), the title's
    // frame counter and a hub colour when given.
    bool mirrorGiven = false;
    int16_t mirrorRT[3][3] = {};
    int32_t mirrorTR[3] = {};
    int32_t mirroredHeight = -1;
    bool vectorGiven = false;
    int16_t mirroredVector[3] = {};
    int32_t height = 0;
    int32_t roll = 0;
    int32_t counter = 0;
    bool hubGiven = false;
    uint8_t hubGivenColour[3] = {};

    // What the title drew this frame, and where the camera and record came from, in the
    // module's words.
    bool drewDisc = false;
    bool drewGlare = false;
    std::string note;
};

// The geometry records of the kept capture frame the sun was drawn from (none when no
// frame could be chosen), that frame's transforms as a title module reads them, and the
// frame's draw commands.
struct SunRecordView {
    const CaptureFrame* records = nullptr;
    const std::vector<CapturedTransform>* transforms = nullptr;
    const std::vector<DrawCmd>* commands = nullptr;
};

} // namespace qv
