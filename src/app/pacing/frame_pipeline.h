#pragma once

// The one owner of the frame's pacing. Once a vblank it takes the frame the vblank
// published: it tells the display pacer what the settings, the driver and the window say,
// steps the engine's world at the time the pacing chooses, hands the frame to the renderer
// in force, lends the vblank's pictures to the pictures' thread, waits for the tick (or runs
// unpaced) and keeps the vblank's sample in the frame pace record. Its collaborators are
// reached through small interfaces: the host, the renderer set, the performance record, the
// pictures' thread and the world.

#include "app/pacing/display_pacer.h"
#include "app/pacing/frame_clock_source.h"
#include "app/pacing/frame_pace.h"
#include "app/pacing/published_frame.h"

#include <cstdint>

namespace qv {

class PacedPictures;
class PacedWorld;
class PaceRecord;
class RendererInForce;
class VblankHost;

class FramePipeline {
public:
    // On the run's real clock source (its own), or on another.
    FramePipeline();
    explicit FramePipeline(FrameClock::Source& source);
    FramePipeline(const FramePipeline&) = delete;
    FramePipeline& operator=(const FramePipeline&) = delete;

    // Joins the pipeline to the host, the renderer set, the performance record (or none)
    // and the engine's world (or none), once the renderers have started.
    void attach(VblankHost& host, RendererInForce& renderers, PaceRecord* perf, PacedWorld* world = nullptr);
    // The pictures' thread from now on; none when null.
    void attachPictures(PacedPictures* pictures);
    // Paces on another clock source from now on.
    void useClockSource(FrameClock::Source& source);

    // The slice hook, at the frame mark: a fresh sample for this vblank.
    void markFrame(uint64_t frame, double markGapMs);
    // The vblank's picture step, once a vblank.
    void paceVblank(const PublishedFrame& published);

    DisplayPacer& pacer() { return pacer_; }
    const DisplayPacer& pacer() const { return pacer_; }
    FramePace& framePace() { return pace_; }
    const FramePace& framePace() const { return pace_; }

    // The last vblank asked the driver about variable refresh.
    bool driverAsked() const { return driverAsked_; }
    // The last paced vblank's tick, on the pacer's clock; the sound's game clock. -1 before.
    double pacedMs() const { return pacedMs_; }

private:
    // Tells the pacer the display settings and the driver's word; whether the engine draws
    // the world on the renderer in force.
    void tellRefresh(const PublishedFrame& published, bool modernWorld);
    // Steps the world, hands the frame to the renderer, records the vblank's times and lends
    // its pictures.
    void drawFrame(const PublishedFrame& published, bool modernWorld, bool paced, bool threadWanted, double lendWaitMs);

    // First, so that it is made before the pacer that may keep time on it.
    FrameClock::RealSource realSource_;
    DisplayPacer pacer_;
    FramePace pace_;
    VblankHost* host_ = nullptr;
    RendererInForce* renderers_ = nullptr;
    PaceRecord* perf_ = nullptr;
    PacedPictures* pictures_ = nullptr;
    PacedWorld* world_ = nullptr;
    bool driverAsked_ = false;
    double pacedMs_ = -1.0;
};

} // namespace qv
