#pragma once

// The host's 60-a-second tick, for when the display does not pace the game. It works
// through a Source of time and sleeps, can lock the tick a fixed lead before the display's
// vertical blank by small nudges, and counts how far its sleeps overshoot, second by second.

#include <cstdint>
#include <string>

namespace qv {

class DisplayPacer;

// The compositor's refresh timing; all numbers 0 when not valid.
struct DisplayTiming {
    bool valid = false;
    double periodMs = 0.0;
    double vblankMs = 0.0;         // the last vertical blank, on the time base of now
    int32_t refreshesPerFrame = 0; // whole refreshes in 1000/60 ms, 0 when not whole

    // The timing from the compositor's period and last vertical blank (ms), with the
    // rate the caller believes the display runs at (0 or less: not known) winning over
    // a period more than 1% away from it.
    static DisplayTiming fromCompositor(double periodMs, double vblankMs, int32_t hz);
};

// The clock's sleeps of one second, or of the whole run.
struct SleepSecond {
    uint64_t count = 0;
    uint64_t preciseCount = 0;
    double overshootTotalMs = 0.0;
    double overshootMaxMs = 0.0;
};

// What the frame clock knows of its ticks, the display and its sleeps, read-only for the
// pacers and the reports.
struct FrameClockState {
    int64_t nextTick = 0;
    bool exactTicks = false; // steps of exactly 1/60 s with the remainder carried
    int64_t remainder = 0;
    double lastVblankMs = 0.0;
    double driftMs = -1.0;
    double stepMs = 0.0;
    bool lockOn = true;
    bool locked = false;
    bool nudged = false;
    double phaseMs = 0.0;
    double toVblankMs = -1.0;
    double leadMs = 4.0;
    DisplayTiming timing;
    uint64_t restarts = 0;
    int32_t refreshHz = 0;
    std::string lockText = "not yet asked";
    bool preciseSleeps = false;
    bool preciseWanted = true;

    SleepSecond seconds[60];
    int64_t secondHeld[60]; // the second each record holds; -1 for none
    int64_t firstSecond = -1;
    SleepSecond total;
};

class FrameClock : private FrameClockState {
public:
    using DisplayTiming = qv::DisplayTiming;
    using SleepSecond = qv::SleepSecond;

    // The clock's window on time.
    class Source {
    public:
        virtual ~Source() = default;
        virtual int64_t now() = 0; // ns on the monotonic clock
        virtual void sleepMs(double ms) = 0;
        virtual void sleepPrecise(double ms) = 0;
        // Returns at the instant ns, not before.
        virtual void spinUntil(int64_t ns) = 0;
        virtual DisplayTiming displayTiming(int32_t hz) = 0;
        // Keeps (or no longer keeps) the raised timer resolution while the window is
        // hidden; whether it now stays.
        virtual bool keepTimerResolution(bool keep) = 0;
        virtual std::string describe() = 0;
    };

    class RealSource;

    static constexpr int64_t tickNs = 16'667'000;
    static constexpr double frameMs = 16.666666666666668;

    explicit FrameClock(Source& source);

    const FrameClockState& state() const { return *this; }
    Source& source() const { return *source_; }

    // Advances the tick by one and waits for it, presenting the pacer's due pictures (or
    // drawing one ahead) while there is time; the ms waited (0 when the tick was already due).
    double waitTick(DisplayPacer& pacer);
    // The same without presents.
    double tick();
    // The next tick begins from the instant ns: the display paces the game, or the run went
    // unpaced or was held.
    void beginTicksAt(int64_t ns);
    // Asks the display timing and nudges the next tick toward its lead before a vblank.
    void lockToRefresh();
    // One sleep, recorded.
    void sleep(double ms);
    // From now to the display's next vblank; -1.0 when the display gives no timing.
    double msToVblank();
    // The pacing report's line on the clock, followed by its sleeps.
    std::string report();
    std::string sleepReport();

    // Keeps time on another source from now on.
    void useSource(Source& source);
    // Ticks of exactly 1/60 s, the remainder carried (the modern pacing), or of 16.667 ms.
    void setExactTicks(bool exact);
    // The display's refresh rate as its presents report it; 0 when not known.
    void setRefreshHz(int32_t hz);
    // `frametime lock`: the tick locked to the display's refresh, or left free.
    void setLockOn(bool on);
    // `frametime schedule`: whether the modern pacing may sleep precisely.
    void setPreciseWanted(bool wanted);
    // Sleeps precisely (holding the raised timer resolution) or not.
    void usePreciseSleeps(bool precise);

private:
    // Moves nextTick on by one tick; false when it is already due (then no wait).
    bool advance(int64_t& startNs);
    double finishWait(int64_t startNs);
    DisplayTiming askTiming();

    Source* source_;
};

// A time t (ms) moved to the display's grid for the world's time: unchanged without snap;
// else, for the engine's pictures, first onto the next capped slot when that lies within
// half a refresh after t, then to the vblank at or before t + half a refresh.
double snapToVblank(double t, bool snap, bool engine, double nextCappedMs, const DisplayTiming& timing);
// The pacings' "refresh" note: the display's period and refreshes a tick, or that the
// compositor gave none.
std::string refreshNote(const DisplayTiming& timing);
// The next slot of the frame-rate limit after slot, `step` ms apart, not more than half a
// step behind now; now when there is no step.
double nextSlot(double slot, double step, double now);

} // namespace qv
