#pragma once

// The run's display pacer. Once a vblank, and between vblanks, it decides when pictures are
// presented and with which sync interval, waits for the 60-a-second tick of its clock,
// notices when the display or the window changes and when a backend's device is lost, turns
// the renderer's low-latency mode on or off, and writes what it decides into the
// performance record. When the engine draws the title's world it paces the vblank itself
// (the modern pacing); otherwise its players' pacing does.

#include "app/pacing/frame_clock.h"
#include "app/pacing/pacer_state.h"
#include "app/pacing/pacing_report.h"
#include "app/pacing/pacing_summary.h"
#include "app/pacing/picture_loop.h"
#include "app/pacing/players_pacing.h"
#include "app/pacing/present_counters.h"
#include "app/pacing/present_log.h"
#include "render/present_types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv {

class IRenderer;
class PaceRecord;
class PacedWorld;
class RendererInForce;

class DisplayPacer : private PacerState {
public:
    using PresentCounters = qv::PresentCounters;

    explicit DisplayPacer(FrameClock::Source& source);

    // Joins the pacer to the renderer set, the performance record (or none), the world (or
    // none), the variable-refresh watch's long line for the pacing report (or none) and what
    // the report of a slow present says of the world's posing (or nothing).
    void attach(RendererInForce& renderers, PaceRecord* perf, PacedWorld* world,
                std::function<std::string()> driverWordText, std::function<void(std::string&)> posingReport = {});
    // Paces on another clock source from now on.
    void useClockSource(FrameClock::Source& source);

    // What the pacer knows and has counted, and the clocks and logs it paces with.
    const PacerState& state() const { return *this; }
    const FrameClock& clock() const { return clock_; }
    const PlayersPacing& players() const { return players_; }
    // The log that presents go through, the pictures' thread's while it has the renderer.
    PresentLog& presentLog() { return log_; }

    using PacerState::describe;
    using PacerState::hold;
    using PacerState::hostClockCap;
    using PacerState::presentsUnsynced;
    using PacerState::refreshFollows;
    using PacerState::vrrOn;
    using PacerState::worldRateLimit;
    using PacerState::worldUnlocked;

    // What the vblank looks like, in the order the vblank's pacing tells it.
    void setRefresh(int32_t vrr, double fpsLimit, VrrState driverState, bool covers);
    void setWorldMode(bool modern);
    void setPictureThread(bool wanted);
    void setHidden(const std::string& reason, bool drivenFromOutside);
    // `debug.composed_window`: whether the world's pictures may wait for the one before to
    // be on the screen.
    void setMayWaitForShown(bool may);
    // The window was dragged or sized, its loop holding the game: the modern pacing's clock
    // begins again from now.
    void pauseForDrag();

    // The vblank.
    void beginFrame(uint64_t vblank, bool withVsync, double vblankWorldTime, bool withCommands);
    // Waits for the tick; the ms waited.
    double waitTick();
    void unpaced();
    // Whether the pictures' thread may take this vblank's pictures.
    bool lendable(bool pacedVblank);
    // Nothing is drawn this vblank: the last picture is presented again, held.
    void presentAgain(bool withVsync);
    // The world time, in vblanks, a picture made now would show.
    double predictWorldTime(bool withVsync);

    // Between vblanks and during waits.
    bool dueToPresent();
    bool presentDue(double ms);
    // The clock's wait for the tick has ms to spare: a due picture presented, or one drawn
    // ahead where the picture goes out after the tick; whether the wait may present again.
    bool presentInWait(double ms);
    // The slice hook's call between frames: presents a due picture at most every 0.25 ms.
    void presentBetweenFrames();

    // The sync intervals of one tick's presents.
    std::vector<int32_t> buildSchedule(bool withVsync) const;
    void present(PresentKind kind, const PresentAsk& ask, double pictureWorldTime, int64_t t, bool world);
    // Notes a lost device and the backend's runs of waits that ran out.
    void checkDevice(IRenderer* renderer, const PresentStats& stats, double ms);
    void updateLowLatency(double ms);
    bool lostBackendInForce();

    void noteDescription(double ms);

    // The pictures' thread: the plan of a lend, and the record it hands back after the recall.
    PictureLoop::Plan planLend(bool pacedVblank);
    // The pictures' thread has taken this vblank's pictures.
    void markLent();
    void takeLendRecord(const PictureLoop::Record& record);
    // The ms the main thread waited to take the renderer back, which the vblank's late time
    // does not count.
    void addRecallWait(double ms);

    // The counters as they stand, and their growth taken into the per-second table.
    PresentCounters counters() const;
    void noteSecond(double ms);

    // The pacing report, and what it and the pacing trace read of one second.
    std::string report();
    PacingView view();
    PacingSummary pacingSummary(int64_t second) const;
    // The health and limits lines of a finished second, while a performance record is open.
    void traceSecond(int64_t second, double ms);

    // The frametime command's switches: the tick locked to the display's refresh, and
    // precise sleeps for the modern pacing (from its next vblank).
    void lockToRefresh(bool on);
    void wantPreciseSleeps(bool wanted);
    // The program's end: the raised timer resolution is let go.
    void endPreciseSleeps();

    double nowMs() const;
    IRenderer* inForce();

private:
    RendererInForce* renderers = nullptr;
    PaceRecord* perf = nullptr;
    PacedWorld* world = nullptr;
    bool attached = false;
    // The variable-refresh watch's long line for the pacing report; empty without a watch.
    std::function<std::string()> driverWordText;

    FrameClock clock_;
    PresentLog log_;
    PlayersPacing players_;

    IRenderer* capsRenderer = nullptr;
    IRenderer* lowLatencyRenderer = nullptr;
    IRenderer* lostRenderer = nullptr;
    IRenderer* statsRenderer = nullptr;

    void note(const std::string& text);
    void noteAt(double ms, const std::string& text);
    void writePace(double waited, bool late, double driftMs, double stepMs);
};

} // namespace qv
