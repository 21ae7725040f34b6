#pragma once
// The camera's motion between two frames, for the motion target and the temporal passes:
// the frame's camera as the motion draw records it, the 96-byte block that takes a point
// of this frame's view to where it was in the last one, and the history that carries the
// camera from one motion frame to the next and says in words why a frame has none.

#include "render/shaders/float4.h"

#include <array>
#include <cstdint>
#include <string>

namespace qv {

// The camera of a motion frame, eight rows of four floats.
struct MotionCamera {
    std::array<Float4, 3> axes{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}}; // right, up, forward
    std::array<float, 3> position{};
    float metresPerUnit = 0; // 0 or less: unknown
    float focal = 0;         // pixels; 0 or less: the projection is not known
    std::array<float, 2> centre{};
    float projectionWord = 0;     // carried along
    std::array<float, 4> rect{};  // x0, y0, x1, y1 in pixels
    float known = 0;              // above 0.5: the camera is known
    std::array<float, 2> spare{}; // bytes 100..107
    float internalScale = 0;      // with the target's size, the target's identity
    std::array<float, 2> spare2{};
    std::array<float, 2> targetSize{};

    bool isKnown() const { return known > 0.5f; }
    // The angle between the two cameras' orientations in degrees.
    double turnDegrees(const MotionCamera& other) const;
    // The distance between the two positions in metres, by this camera's scale when known,
    // else the other's; -1 when neither is known.
    double distanceMetres(const MotionCamera& other) const;
};

static_assert(sizeof(MotionCamera) == 128, "a motion camera is eight rows of four floats");

// M0, M1, M2, T, Prev, Cur (the programs' mvM0..mvStill and mmM0..mmCur).
using MotionBlock = std::array<Float4, 6>;

// No history: no rotation, no move, the current projection as the previous one.
MotionBlock identityMotion(const MotionCamera& current);
// From the current view to the kept one's, with a history (T.w = 1); a camera that did not
// move is still (Cur.x = 1). The kept centre is shifted by the move of the rectangle.
MotionBlock motionBlock(const MotionCamera& kept, const MotionCamera& current);

// A turn beyond this in one frame, or a move beyond the metres below, is a cut.
inline constexpr double kCutDegrees = 20.0;
inline constexpr double kCutMetres = 300.0;
// The axes are single floats, so a turn of exactly 20 degrees measures a few hundred-
// thousandths past it; a turn counts only past this slack.
inline constexpr double kTurnSlack = 1e-3;

struct MotionHistory {
    MotionCamera camera; // the kept one
    bool kept = false;
    bool keptSecond = false;
    bool titleCutPending = false;
    uint64_t cuts = 0;
    uint64_t titleCuts = 0;      // announced by the frame's producer
    uint64_t titleCutsMoved = 0; // of them, those the cameras' turn or move alone would have found
    MotionBlock block{};
    std::string reason;       // why the last block has no history; empty with one
    std::string storedReason; // given by whoever dropped the history
    std::string lastWithout;  // the reason of the last frame without a history
    std::array<float, 3> keptPosition{};
    std::array<float, 3> currentPosition{};
    uint64_t frames = 0;
    uint64_t framesWithHistory = 0;
    uint64_t framesWithout = 0;

    // The block of this motion frame, into out and given back; the camera is kept.
    const MotionBlock& update(MotionBlock& out, const MotionCamera& current);
    // The history is let go with the reason; a change of world or a title cut counts a cut
    // and asks the next frame whether the cameras would have found it.
    void drop(const std::string& why, bool countsCut);
};

// The frame's motion as the reports see it: the camera's history, the frames whose camera
// and models' motion was drawn, the serial of the last, and the two notes.
struct D3D12MotionRecord {
    MotionHistory history;
    uint64_t cameraFrames = 0;
    uint64_t modelFrames = 0;
    uint64_t lastSerial = 0;
    // Frames whose insets' pixels were given no motion: another camera's.
    uint64_t insetFrames = 0;
    std::string note;       // why the motion's target was refused
    std::string modelsNote; // what the models' motion did

    // The report's motion lines: off when not shown, else how the motion is drawn and the
    // history's counts, the last move and the producer's cuts.
    std::string describe(bool shown, bool depthOn) const;
};

} // namespace qv
