#pragma once
// The walk of a world frame's batch list in the title's order: console records drawn where
// they stand, the ground at its batch, and the world's later steps (models, trails, the
// world's depth, the finished picture) once, at the first record the title draws after the
// world or after the walk. While the frame draws into a picture of its own, each record is
// placed against the world's rectangle: inside it is drawn into the picture, outside it
// leaves the picture for its draw, across the border it is drawn both ways. Once the world is
// finished, a plain record over it is drawn into the mirror and again into the picture, the
// picture's draws held so that a run of records draws into each target in turn. The command map
// keeps one character a record: "p" plain, "s" inside, "b" across, "o" outside.

#include "render/display/frame_ledger.h"
#include "render/frame/batch_rect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct ConsoleBatch;

// Where a record stands against the world's rectangle while the frame draws its picture.
enum class PicturePlace : char { plain = 'p', inside = 's', across = 'b', outside = 'o' };

// Inside when it is a fog-band primitive or lies within the world (edges included),
// outside when it does not overlap it at all, else across.
PicturePlace placeAgainstWorld(const LedgerRect& rect, const LedgerRect& world, bool fogBand);

// What the walk asks of the backend. The world's steps are asked at most once a frame.
class FrameWalkSteps {
public:
    virtual ~FrameWalkSteps() = default;
    virtual void worldModels() = 0;
    virtual void insetModels(uint32_t inset) = 0;
    virtual void trails() = 0;
    // False when nothing was drawn (no motion, or the frame builder says none).
    virtual bool motionVectors() = 0;
    // The frame's constants and batch vertices bound again for the console's records, after
    // a step that drew with programs and targets of its own.
    virtual void bindFrameAgain() = 0;
    // Ends the frame's drawing into its picture: the world placed in the mirror (radiance)
    // or the plain picture placed; whether the title draws records after it this frame.
    virtual void finishPicture(bool radiance, bool recordsFollow) = 0;
    virtual void ground() = 0;
    // Draws a console record into the frame's current destination.
    virtual void drawRecord(const ConsoleBatch& batch, uint32_t index) = 0;
    // Draws it once more into the picture's own targets.
    virtual void drawIntoPicture(const ConsoleBatch& batch, uint32_t index) = 0;
    // The picture left for an outside draw, and entered again after it.
    virtual void leavePicture() = 0;
    virtual void enterPicture() = 0;
    // Whether the record is a fog-band primitive, and whether the frame's fog band applies.
    virtual bool fogBand(const ConsoleBatch& batch, bool& applies) = 0;
};

struct FrameWalkCounts {
    uint64_t outside = 0;
    uint64_t across = 0;
    uint64_t fogBands = 0;
    uint64_t fogBandsApplied = 0;
};

class FrameWalk {
public:
    // The frame's setting out: whether it has a picture of its own and draws into it in
    // radiance or plainly; whether the frame draws a ground (tile or advanced) at all.
    struct Start {
        bool ownPicture = false;
        bool radiance = false;
        bool plain = false;
        bool drawsGround = false;
        uint32_t worldOrder = UINT32_MAX;
        LedgerRect world{};
    };

    // The whole walk, then the world's steps that have not run.
    void run(const std::vector<ConsoleBatch>& batches, const Start& start, FrameWalkSteps& steps);

    const std::string& commandMap() const { return map_; }
    const Start& start() const { return start_; }
    const FrameWalkCounts& counts() const { return counts_; }

private:
    // Each of the world's steps at most once a frame.
    void models(FrameWalkSteps& steps);
    void trails(FrameWalkSteps& steps);
    // Records still to come are drawn with the frame bound again after the world's depth.
    void worldSteps(FrameWalkSteps& steps, bool recordsFollow);
    void drawWithVertices(const ConsoleBatch& batch, uint32_t index, FrameWalkSteps& steps);
    bool inPicture() const { return radiance_ || plain_; }
    // The records held for the picture, drawn into it once a record that needs them drawn
    // first comes, or the world's steps run, or the walk ends.
    void drawHeldIntoPicture(FrameWalkSteps& steps);

    Start start_;
    bool radiance_ = false;
    bool plain_ = false;
    bool modelsDone_ = false;
    bool trailsDone_ = false;
    bool motionDone_ = false;
    bool pictureDone_ = false;
    std::string map_;
    const std::vector<ConsoleBatch>* batches_ = nullptr;
    std::vector<uint32_t> intoPicture_;
    FrameWalkCounts counts_;
};

} // namespace qv
