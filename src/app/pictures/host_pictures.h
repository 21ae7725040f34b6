#pragma once

// The host's side of the pictures' thread: once a vblank it lends the renderer to the
// pictures' loop with the display pacer's plan (or draws the vblank's scheduled poses), takes
// it back before the main thread touches a backend (explicitly, or through the renderer
// set's access hook when the main thread reaches one without asking) and hands the loop's
// record to the pacer, reports recalls that wait long, and answers the debug port's `threads`.

#include "app/pacing/paced_pictures.h"
#include "app/pacing/picture_loop.h"
#include "app/pictures/held_pictures.h"
#include "app/pictures/render_lease.h"
#include "app/recordings/poses_log.h"
#include "app/settings/pictures_words.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace qv {

class DisplayPacer;
class GraphicsSettings;
class Presentation;

class HostPictures : public HeldPictures, public PacedPictures {
public:
    // What the host pictures reach of the rest of the host; each may stay empty.
    struct Reach {
        // Writes an event into the performance record.
        std::function<void(const std::string&)> writeEvent;
        // The machine's vblank counter; 0 without a machine.
        std::function<uint64_t()> frameCounter;
        // The modern world: posed at a world time (true when it was), the world time up to
        // which it has data, and the vblank's frame taken as a copy without the console for
        // the lent pictures. Nothing is lent while the world cannot be posed.
        std::function<bool(double worldTime)> pose;
        std::function<double()> dataEnd;
        std::function<void()> takeLentFrame;
        // The debug port's "render pause": a held game presents nothing.
        std::function<bool()> renderPaused;
        // Asked while a recall waits for a picture the device is still drawing, with the ms
        // waited so far: whether the run was asked to stop meanwhile. A yes calls leaveForStop, which leaves the run's
        // loop (it throws) with the renderer still lent, for the program's end to take back
        // within its bound. Without both, a recall waits as long as the picture takes.
        RenderLease::StopCheck stopAsked;
        std::function<void()> leaveForStop;
    };

    HostPictures(const GraphicsSettings& settings, Presentation& presentation, Reach reach);
    ~HostPictures() override;
    HostPictures(const HostPictures&) = delete;
    HostPictures& operator=(const HostPictures&) = delete;

    std::string threadSetting() const;
    ThreadMode threadMode() const;
    // `renderer.thread` wants the thread and it has not failed to start.
    bool threadWanted() const override;
    // "debug.poses": the poses each unpaced vblank draws.
    int32_t posesAsked() const override;
    bool posesWorld(DisplayPacer& pacer, bool paced) const override;

    // Once a vblank, after its frame went to the renderer: the renderer lent to the pictures'
    // loop when the pacer's plan says so.
    void lendPictures(DisplayPacer& pacer, bool paced) override;
    // In a vblank the display does not pace: n extra pictures of the world at evenly spaced
    // world times, drawn by the pictures' thread (waited for in lockstep) or by this one.
    void scheduledPoses(DisplayPacer& pacer, int32_t n) override;
    std::string threadNote(const DisplayPacer& pacer) const override;

    // Starts the pictures' thread with its job unless it runs; false (and no lend for the
    // rest of the run) when it cannot be started.
    bool startThread(RenderLease::Job job);
    // Lends the renderer for this vblank's pictures; then, after a `threads reach`, reaches
    // the backend once without asking, so the access hook takes it back.
    void lend();
    // Takes the renderer back and hands the loop's record to the pacer; the ms waited.
    // A stop asked while it waits leaves through the reach's leaveForStop.
    double recall(const std::string& reason) override;
    // The `threads` command's reply.
    std::string threadsCommand(const std::string& argument);

    // The renderer's name and its "wide" answer, from the caches while the renderer is lent.
    std::string currentRendererName();
    bool currentWide();

    // The held game's picture, while the run is paused.
    void presentHeld() override;
    uint64_t heldPresents() const override { return heldPresents_; }
    // The end of a vblank's work, which scheduled poses drawn late compare against.
    void countVblank() override { ++vblanks_; }
    std::string rendererName() override { return currentRendererName(); }
    // The program's end: the renderer taken back and the thread ended.
    void end() override;

    bool couldNotStart() const { return couldNotStart_; }
    uint64_t watchdogReports() const { return watchdogReports_; }
    const std::string& lastWatchdog() const { return lastWatchdog_; }
    uint64_t unaskedRecalls() const { return unaskedRecalls_; }
    // The recall waits since last asked, zeroed as they are read.
    double takeRecallWaitMs() override;
    RenderLease& lease() { return lease_; }
    const PictureLoop& loop() const { return loop_; }

private:
    RenderLease::Job loopJob();
    PictureLoop::Job jobFor(DisplayPacer& pacer);
    // What a lend and scheduled poses both do before the wake.
    void handOver(DisplayPacer& pacer, const PictureLoop::Plan& plan, const PictureLoop::Job& job);
    void takeLoopRecord(double waitedMs);
    double recallFor(const std::string& reason, const RenderLease::StopCheck& stopAsked = {});
    void onAccess();
    std::string threadsReport();

    const GraphicsSettings& settings_;
    Presentation& presentation_;
    Reach reach_;
    DisplayPacer* pacer_ = nullptr; // the pacer of the last lend
    PosesLog posesLog_;
    PictureLoop loop_;
    RenderLease lease_;
    double recallWaitMs_ = 0.0;
    bool couldNotStart_ = false;
    uint64_t watchdogReports_ = 0;
    std::string lastWatchdog_;
    std::atomic<uint64_t> vblanks_{0};
    std::string rendererName_;
    bool wide_ = false;
    uint64_t unaskedRecalls_ = 0;
    bool unaskedPending_ = false;
    double unaskedWaitMs_ = 0.0;
    bool reachOnce_ = false;
    uint64_t heldPresents_ = 0;
};

} // namespace qv
