#pragma once

#include "core/capture_record.h"
#include "core/title_object.h"
#include "core/world_block.h"
#include "cpu/gte_light_setup.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace qv {

// The key of a kept frame's map from screen coordinate to records: x in the low 16 bits,
// y in the high 16 bits.
constexpr uint32_t packXY(int32_t x, int32_t y)
{
    return uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16;
}

// A located record: the kept frame's depth in bits 30-31, the index below; all ones
// for none.
constexpr uint32_t noRecord = 0xFFFFFFFF;

constexpr uint32_t locate(uint32_t depth, uint32_t index)
{
    return depth << 30 | index;
}

struct CaptureVertex {
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
    int16_t sx = 0;
    int16_t sy = 0;
    uint16_t sz = 0;
    uint32_t transform = 0;
    uint32_t serial = 0;
    uint32_t flag = 0;
    uint32_t pc = 0;
    uint32_t ra = 0;
};

struct CaptureTransform {
    int16_t rotation[9] = {};
    int32_t translation[3] = {};
    int32_t ofx = 0;
    int32_t ofy = 0;
    uint16_t h = 0;
    uint8_t state = 0;
    uint32_t rotationPc = 0;
    uint32_t translationPc = 0;
    uint32_t rotationRa = 0;
    uint32_t translationRa = 0;
    int32_t object = -1;
    LightingBlock lighting;
    int16_t firstVertex[3] = {};
    // The title's own camera as the title module gave it with this transform: its
    // world-to-view rotation, its position, and whether the title vouches for them.
    float titleRotation[9] = {};
    uint8_t hasTitleRotation = 0;
    float titlePosition[3] = {};
    uint8_t hasTitlePosition = 0;
    uint8_t titleUsable = 0;

    // The projection's shift: 12 when the GTE ran with its sf bit set.
    uint8_t shift() const { return state ? 12 : 0; }
    // Whether the transform carries the title's rotation and the title vouches for it.
    bool carriesTitleCamera() const { return hasTitleRotation && titleUsable; }
    // The transform as the title module is shown it.
    CapturedTransform shownToTitle() const;
};

struct CaptureCue {
    float input[3] = {};
    uint8_t output[3] = {};
    int16_t ir0 = 0;
    int32_t farColour[3] = {};
    uint32_t vertexSerial = 0;
};

// One depth-cue law as the title programmed it.
struct DepthCue {
    // The screen depth at which the law reaches the level (0 clear, 4096 complete); 0 when
    // the law is unseen, has no slope or lens, or never reaches it.
    int64_t depthAt(int32_t level) const;

    int32_t dqa = 0;
    int32_t dqb = 0;
    uint32_t h = 0;
    int32_t farColour[3] = {};
    uint64_t uses = 0;
    uint64_t agree = 0;
    uint64_t against = 0;
};

struct CaptureCue;

struct DepthCueHistory {
    // The law that holds for the frame: seen, agreed with more than against, and agreed
    // with by more than a sixteenth of the frame's uses; the most agreed wins, the lower
    // index on a tie. An all-zero record when none qualifies.
    DepthCue settle() const;
    // The slot settle() takes, or -1.
    int settleSlot() const;
    // Whether the cue's far colour is the settled law's (true when none settled).
    bool matchesFarColour(const CaptureCue& cue) const;
    // How many of the slots hold a law the frame used.
    int32_t rampCount() const;

    DepthCue setups[16];
    uint64_t events = 0;
    uint64_t evictedUses = 0;
};

struct CaptureDisplay {
    uint16_t width = 320;
    uint16_t height = 240;
    uint8_t interlace = 0;
    uint8_t colour24 = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint8_t pal = 0;
    uint8_t spare = 0;
};

// The title's camera as the title rebuilt it for the frame when it was asked at the frame's
// first transform: its rotation (world to view, row-major) and position, its reason when it
// did not rebuild, three correction values and a further value, kept for the reports.
struct RebuiltCamera {
    bool asked = false;
    bool rebuilt = false;
    float rotation[9] = {};
    float position[3] = {};
    std::string reason;
    float corrections[3] = {};
    uint64_t tag = 0;
};

struct FramePose;
struct TitleCamera;
struct FramePairing;
struct VertexBlock;
using CameraPoint = std::array<float, 3>;

// The title's further readings of a frame, asked at its first transform: two records and a
// list, each with whether the title gave it.
struct TitleFrameReadings {
    bool hasFirst = false;
    CaptureRecord first;
    bool hasSecond = false;
    CaptureRecord second;
    bool hasList = false;
    std::vector<uint32_t> list;
};

// The title's answers about the frame's ground, asked at its first transform: the world
// offsets (x, y, z, world units) at which it draws the ground again, and its own map of the
// ground, one word a cell, with whether it gave one.
struct GroundAnswers {
    std::vector<std::array<double, 3>> repeats;
    bool hasMap = false;
    std::vector<uint16_t> map;
};

// One kept frame of geometry records.
struct CaptureFrame {
    void clear();

    // The record's camera-relative point, V + R^T T / 4096 in its transform's axes; false
    // when its transform is missing or the point lies 10,000,000 or more away.
    bool cameraPoint(const CaptureVertex& record, CameraPoint& point) const;
    // Every record's camera-relative point (cameraPoint), in record order, with its screen
    // depth beside it; the records cameraPoint refuses are left out.
    void cameraPoints(std::vector<CameraPoint>& points, std::vector<uint16_t>& depths) const;
    // The camera's rotation and projection as the plurality of the frame's transforms
    // shows them; false with the pose's reason when there is none.
    bool estimatePose(FramePose& pose) const;
    // The title's own camera that came with the frame's pose; all zero without a pose.
    TitleCamera titleCamera() const;
    // The camera's movement since the earlier frame, found from the far geometry alone.
    void displacementSince(const CaptureFrame& earlier, FramePose& pose) const;
    // The frame's vertex blocks drawn through the pose's rotation and projection, by block
    // hash, each hash's instances in transform order.
    void vertexBlocks(const FramePose& pose, std::unordered_map<uint64_t, std::vector<VertexBlock>>& blocks) const;
    // As the later frame of a pairing: how well its own pose reproduces the pairs' screen
    // positions, and how far and how deep the pairs lie.
    void knowledgeFloor(const FramePose& pose, FramePairing& pairing) const;
    void pairMotion(const CaptureFrame& earlier, const std::vector<bool>& paired, FramePairing& pairing) const;

    std::vector<CaptureTransform> transforms;
    std::vector<CaptureVertex> vertices;
    std::vector<CaptureCue> cues;
    // The title's objects the frame drew, as the title described them; a transform that
    // draws one names it by its index here.
    std::vector<TitleObject> objects;
    // The title's world block, asked at the frame's first transform; hasWorld when the
    // title wrote one.
    bool hasWorld = false;
    WorldBlock world;
    GroundAnswers ground;
    DepthCueHistory cueHistory;
    // Screen coordinate (packXY) to the vertices projected there.
    std::unordered_map<uint32_t, std::vector<uint32_t>> coordMap;
    CaptureDisplay display;
    uint32_t vertexSerial = 0;
    uint32_t firstVertexTag = 0;
    uint32_t firstCueTag = 0;
    uint8_t transformDirty = 1;
    LightingBlock pendingLighting;
    uint32_t pendingLightingCount = 0;
    RebuiltCamera rebuiltCamera;
    TitleFrameReadings readings;
};

// One polygon the GPU drew, linked to the geometry records that made it.
struct CaptureLink {
    uint8_t matched = 0;
    uint8_t ambiguous = 0;
    uint8_t depth = 0;
    uint8_t count = 0;
    uint32_t chosen[4] = {noRecord, noRecord, noRecord, noRecord};
    int32_t spread = 0;
    uint32_t command = 0;
    uint32_t words[4] = {};
    uint32_t tagged[4] = {noRecord, noRecord, noRecord, noRecord};
    uint32_t coordRecords[4] = {noRecord, noRecord, noRecord, noRecord};
    uint8_t taggedMask = 0;
    uint8_t staleMask = 0;
    uint8_t wrongMask = 0;
    uint8_t linked = 0;
    uint32_t sources[4] = {};
    uint32_t writers[4] = {};
    uint32_t colours[4] = {};
    uint32_t cueRecords[4] = {noRecord, noRecord, noRecord, noRecord};
    uint8_t cueTagged = 0;
    uint8_t cueStale = 0;
    uint8_t cueWrong = 0;
    uint64_t face = 0;
    uint64_t mesh = 0;
};

enum UploadSource : uint8_t { sourceNone, sourceCpu, sourceCdrom, sourceMdec15, sourceMdec24 };

// "cpu", "cd", "mdec", "mdec24", or "?" for any other source.
const char* uploadSourceName(uint8_t source);

struct CaptureUpload {
    struct Origin {
        uint16_t x = 0;
        uint16_t y = 0;
    };
    // Whether VRAM word (x, y) lies in the rectangle or at one of the other places.
    bool covers(uint32_t x, uint32_t y) const;
    Origin placeOf(uint32_t x, uint32_t y) const;

    uint64_t hash = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t words = 0;
    uint64_t frame = 0;
    uint8_t source = sourceNone;
    uint32_t uses = 0;
    uint32_t sampled = 0;
    uint32_t palettes = 0;
    // Other origins of the same content, each x | y << 16.
    std::vector<uint32_t> places;
};

struct MovieDecode {
    uint64_t id = 0;
    uint64_t fingerprint = 0;
    uint32_t macroblocks = 0;
    uint8_t depth = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t placed = 0;
    uint64_t frame = 0;
};

struct MdecOutput {
    uint32_t start = 0;
    uint32_t end = 0;
    uint64_t decodeId = 0;
};

} // namespace qv
