#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "render/capture/capture_records.h"

namespace qv {

// The vertices one transform produced in a kept frame, and where that transform puts the
// camera (-R^T T / 4096). Instances with the same block hash are drawings of the same
// object points.
struct VertexBlock {
    std::vector<uint32_t> records;
    CameraPoint position = {};
};

// The GTE records two kept frames share: the vertex blocks the title sent again unchanged,
// paired record by record, with how the pairs moved and how well the later frame's own
// pose reproduces them.
struct FramePairing {
    struct Pair {
        uint32_t earlierIndex = 0;
        uint32_t laterIndex = 0;
        CameraPoint earlierPoint = {};
        CameraPoint laterPoint = {};
        // The later record's SZ3 lies from 1 to 7999.
        bool near = false;
    };

    // The motion most pairs follow, as a camera displacement; the zero bin's votes are
    // the pairs that held station with the camera.
    void findConsensus();

    std::vector<Pair> pairs;
    uint32_t blocks = 0;
    uint32_t pairedInstances = 0;
    int32_t unmatchedInstances = 0;
    int32_t notResent = 0;
    uint32_t records = 0;
    int32_t covered = 0;
    uint32_t heldStation = 0;
    int32_t framesApart = 0;
    float pixelMotion = 0;
    uint32_t sz3Paired = 0;
    uint32_t sz3Unpaired = 0;
    uint32_t nearPairs = 0;
    float knowledgeMedian = 0;
    uint32_t knowledgeCount = 0;
    bool ok = false;
    std::string reason = "not attempted";
    bool hasConsensus = false;
    float consensus[3] = {};
    uint32_t consensusFollowers = 0;
};

// Pairs the records of kept frame `depth` with those of the frame `framesApart` deeper.
FramePairing pairFrames(const std::array<CaptureFrame, 4>& frames, int64_t depth, int32_t framesApart);

// The depth `scene pose` and `scene reproject` read unless told: the first of depths 0 to 2
// with records while a deeper one has records too, else the first of them with records,
// else 1.
uint64_t defaultPairDepth(const std::array<CaptureFrame, 4>& frames);

// Whether a pair's offset lies within the tolerance of a motion, which grows with the
// point's distance from the camera.
bool followsMotion(const FramePairing::Pair& pair, const float* motion, float slack);

} // namespace qv
