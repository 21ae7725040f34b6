#pragma once

// What the frame knows of the title's sun between frames: the capture of its body, the
// store of fitted sprite profiles, the body held while the title stops drawing it, the
// audit of where the title's recorded sun lands against the body it drew, and the
// statistics of those checks.

#include "world/stage/sun_profile.h"
#include "world/sun/sun_capture.h"
#include "world/sun/sun_records.h"

#include <cstdint>
#include <string>

namespace qv {

struct SunTally {
    SunCapture capture;
    SunRecords records;

    // The last body, with its disc and halo profiles, held for frames that draw none.
    SunLight held;
    bool heldCore = false;
    bool heldCorona = false;
    SunProfile heldCoreProfile;
    SunProfile heldCoronaProfile;

    // The sun's direction (y down) and colour as the frame states them to the renderer.
    float recordSun[3] = {0.0f, 0.0f, 1.0f};
    bool hasRecordSun = false;
    float recordColour[3] = {1.0f, 1.0f, 1.0f};

    // "sun audit (4b): ..." without its newline, and the frame it was made in.
    std::string auditText;
    uint64_t auditFrame = 0;

    // Where the record's sun lands against the body's centre, in pixels.
    float lastDistance = -1.0f;
    float largestDistance = 0.0f;
    uint64_t largestDistanceFrame = 0;
    uint32_t checks = 0;
    uint32_t failedChecks = 0;

    // The body's own direction against the record's, in degrees (-1: not compared).
    uint32_t frames = 0;
    uint32_t framesWithoutBody = 0;
    float lastAngle = -1.0f;
    float largestAngle = 0.0f;
    uint64_t largestAngleFrame = 0;
};

} // namespace qv
