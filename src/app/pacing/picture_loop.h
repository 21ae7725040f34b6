#pragma once

// The pictures' loop, which poses and presents the world's pictures on the pictures' thread
// while the renderer is lent to it. Its adaptive state is kept by the display pacer between
// lends and handed to the loop in each lend's plan; the loop hands back a record of what it
// did once the renderer is recalled.

#include "app/pacing/frame_clock.h"
#include "app/pacing/smoothed.h"
#include "render/present_types.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace qv {

class IRenderer;
class PictureEnv;
class PresentLog;
struct PresentSync;

// The frame-rate limit's next due time after `due`, `period` ms apart, skipping the slots
// more than half a period past; now when there is no period.
inline double nextDue(double due, double period, double now)
{
    return nextSlot(due, period, now);
}

class PictureLoop {
public:
    class LeaseEnv; // the loop's surroundings over a render lease (picture_lease_env.h)

    struct State {
        double posedTime = -1.0;   // world time of the last picture posed (vblanks); -1 when none
        double shownTime = -1.0;   // the highest world time presented
        double nextCappedMs = 0.0; // when the frame-rate limit next lets a picture begin
        bool waitsForShown = false;
        bool mayWaitForShown = false; // `debug.composed_window` is "on"
        bool cheapEnough = false;
        int32_t cheapRun = 0;
        int32_t extraHold = 0; // refreshes added to the hold after pictures stood longer than asked
        int32_t slowRun = 0;
        bool gaveUp = false; // waiting for the screen was given up
        double overSinceMs = 0.0;
        double retryAfterMs = 0.0;
        Smoothed cost;      // a picture's thread time, ms
        Smoothed lag;       // a picture's GPU time, ms
        int32_t warmup = 0; // presents still to pass before the smoothed values count
    };

    // The display pacer's plan for one lend.
    struct Plan {
        bool lend = false;
        uint64_t frame = 0;
        // World time at clock time t (ms) is (t - baseMs) / 16.67 + (baseFrame - 1).
        double baseMs = 0.0;
        double baseFrame = 0.0;
        State state;
        double capPeriodMs = 0.0; // 0: no cap
        bool lowLatency = false;
        int32_t interval = 0;
        bool untimed = true; // presents not timed by the display
        bool paced = false;  // neither low latency nor untimed: the adaptive waiting applies
        bool snapToRefresh = false;
        int32_t hold = 1;
        double holdMs = 0.0;
        FrameClock::DisplayTiming timing;
        std::vector<double> poses; // world times of scheduled poses; empty for a lend
    };

    // What the host pictures give the loop.
    struct Job {
        IRenderer* renderer = nullptr;
        PresentLog* presentLog = nullptr;
        std::function<bool(double worldTime)> pose; // required
        std::function<double()> dataEnd;            // the world time up to which the world has data
        std::function<void(int32_t index, double worldTime)> poseLogger;
        std::function<bool()> movedOn; // the game moved on to another vblank
    };

    // What the loop did during one lend.
    struct Record {
        bool ran = false;
        State state;
        uint64_t presented = 0;
        uint64_t posed = 0;
        uint64_t poseRefused = 0;
        uint64_t heldAtLast = 0;
        uint64_t atDataEnd = 0;
        uint64_t driverBegun = 0;
        uint64_t idleLooks = 0;
        uint64_t putOff = 0; // pictures left to the next lend, as they would have outlasted this one
        bool anyPresented = false;
        int64_t firstPresent = 0; // ns on the steady clock
        double costSumMs = 0.0;
        double lagSumMs = 0.0;
        uint64_t costCount = 0;
        uint64_t lagCount = 0;
        int32_t refreshHz = 0;
        bool deviceLost = false;
        uint64_t afterShown = 0;
        uint64_t stoodStill = 0;
        PresentStats lastStats;
    };

    // The run's totals over all lends.
    struct Totals {
        uint64_t lends = 0;
        uint64_t presented = 0;
        uint64_t posedAgain = 0;
        uint64_t idleLooks = 0;
        uint64_t putOff = 0;
    };

    // Main thread, before the lend's wake.
    void prepare(const Plan& plan, const Job& job);
    // Main thread, after the recall: the record with the loop's state in it, emptied here.
    Record takeRecord();
    // Pictures' thread: the loop of one lend, until the environment says the renderer is
    // asked back; the plan's scheduled poses instead when it has any.
    void run(PictureEnv& env);
    // The plan's scheduled poses, on whichever thread holds the renderer.
    void runScheduled(PictureEnv& env);

    void setPhase(int32_t phase, PictureEnv& env);
    // Where the loop stands, for the watchdog and `threads`, on the steady clock of now (ns).
    std::string describeState(int64_t nowNs) const;
    const Totals& totals() const { return totals_; }
    // The `threads` report's line of the totals.
    std::string totalsLine() const;

    // Counts a present's stay on the screen against the extra hold; refreshMs is one
    // refresh (0 when unknown).
    static void judgeStay(State& state, const PresentSync& sync, double refreshMs);

private:
    void drawPoses(PictureEnv& env);
    // Counts a present made at t (ns) and its statistics; false when the device is lost.
    bool afterPresent(int64_t t, const PresentStats& stats);
    void measure(int64_t t, int64_t end, const PresentStats& stats, bool freshPose);
    bool turn(PictureEnv& env);

    Plan plan_;
    Job job_;
    State state_;
    Record record_;
    Totals totals_;
    bool posePending_ = false;
    bool lastFresh_ = false; // the present before showed a fresh pose
    double lendBeganMs_ = 0.0;
    std::atomic<int32_t> phase_{0};
    std::atomic<int64_t> phaseSinceUs_{0};
    std::atomic<uint64_t> presentedSinceLend_{0};
};

} // namespace qv
