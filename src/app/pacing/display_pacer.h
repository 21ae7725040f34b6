#pragma once

// The run's display pacer. Once a vblank, and between vblanks, it decides when pictures are
// presented and with which sync interval, waits for the 60-a-second tick of its clock,
// notices when the display or the window changes and when a backend's device is lost, turns
// the renderer's low-latency mode on or off, and writes what it decides into the
// performance record. When the engine draws the title's world it paces the vblank itself
// (the modern pacing); otherwise its players' pacing does.

#include "app/pacing/frame_clock.h"
#include "app/pacing/pacing_report.h"
#include "app/pacing/pacing_summary.h"
#include "app/pacing/picture_loop.h"
#include "app/pacing/players_pacing.h"
#include "app/pacing/present_counters.h"
#include "app/pacing/present_log.h"
#include "app/pacing/smoothed.h"
#include "render/present_types.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace qv {

class IRenderer;
class PaceRecord;
class Presentation;

// A driver's answer on variable refresh.
enum class VrrState : int32_t {
    Unanswered = 0,
    Active = 1,
    OnNotFollowing = 2, // on for the display, not following this window
    Off = 3,
    OnUnsaid = 4, // on for the display, without saying whether it follows this window
};

// The word the reports print for a driver's answer; any other value is "not said".
const char* vrrStateWord(VrrState state);

// The refreshes one picture is held for `fps` pictures a second on a display refreshing
// every refreshMs, when that is a whole number the renderer accepts; else 0.
int32_t holdFor(double fps, double refreshMs, int32_t maxInterval);

class DisplayPacer {
public:
    using PresentCounters = qv::PresentCounters;

    // On the run's one real clock source.
    DisplayPacer();
    explicit DisplayPacer(FrameClock::Source& source);

    Presentation* renderers = nullptr;
    PaceRecord* perf = nullptr;
    bool attached = false;
    std::function<double()> worldTimeline; // the world's timeline, in vblanks
    // The variable-refresh watch's long line for the pacing report; empty without a watch.
    std::function<std::string()> driverWordText;

    FrameClock clock;
    PresentLog log;
    PlayersPacing players;
    Smoothed late; // the late time of ticks, ms

    std::vector<int32_t> schedule; // the sync intervals of this tick's presents
    uint64_t cursor = 0;           // the next entry of the schedule
    uint64_t frame = 0;

    bool presented = false;        // a present of this vblank's picture has been made
    bool presentAfterTick = false; // the picture goes out right after the tick
    bool vsync = true;
    bool engineRate = false; // the engine's world drawn at the display's rate this vblank
    bool lateTick = false;
    bool ticked = false; // the previous vblank waited for its tick
    bool hasCommands = false;
    bool held = false; // the picture is the previous one again
    bool paced = false;
    bool engineRateWas = false;
    bool unsynced = false; // presents carry no sync interval
    bool untimed = false;  // presents not timed by the display
    bool threadOwn = false;
    bool threadNoted = false;
    bool threadRefused = false;
    bool capSkip = false; // the frame-rate limit skips this tick's world picture

    // The pictures' loop's state between lends: the world time of this vblank's picture
    // (posedTime), the highest presented (shownTime) and the frame-rate limit's next slot.
    PictureLoop::State loop;

    bool modernPacing = false;
    bool modeNoted = false;
    int32_t vrrSetting = 0; // 0 auto, 1 on, 2 off
    VrrState vrrState = VrrState::Unanswered;
    bool coversDisplay = true;
    double maxFps = 0.0; // 0 automatic, -1 unlimited, else the limit
    double refreshMs = FrameClock::frameMs;
    int32_t refreshHz = 0;
    std::string description; // the last pacing description noted

    IRenderer* capsRenderer = nullptr;
    bool capsWorld = false;
    PresentCaps caps;
    bool prerendered = false; // a picture was drawn ahead during this tick's wait
    bool tickedThisVblank = false;
    IRenderer* lowLatencyRenderer = nullptr;
    bool lowLatencyOn = false;

    double lastTickMs = 0.0;
    double nextFrame = 0.0;
    double tickMs = 0.0;
    double extraMs = 0.0;
    double beginMs = 0.0;
    double lateMs = -1.0;
    uint64_t restartsSeen = 0;
    bool lent = false; // the pictures' thread took this vblank's pictures
    bool worldHeldNoted = false; // the world held where its data ends, noted once a spell
    bool firstOfVblank = false;
    int64_t firstPresentTime = 0; // ns on the clock

    uint64_t vblanks = 0;
    uint64_t presents = 0;
    uint64_t presentsAgain = 0; // within a vblank
    uint64_t replaced = 0;      // pictures replaced before the display had room
    uint64_t unpacedPresents = 0;
    uint64_t lateTicks = 0;
    uint64_t engineRateVblanks = 0;
    uint64_t worldPresents = 0;
    uint64_t worldPosedAgain = 0;
    uint64_t refusedPoses = 0;
    uint64_t heldAtLast = 0;    // holds where the last picture was
    uint64_t heldAtDataEnd = 0; // holds where the world's data ends
    uint64_t unsyncedPresents = 0;
    uint64_t predrawnPresents = 0;
    uint64_t driverBegun = 0; // world pictures begun when the driver said
    uint64_t afterShown = 0;  // world pictures begun once the one before was on the screen
    uint64_t stoodStill = 0;  // the display's count of shown pictures stood still
    uint64_t hiddenSpells = 0;
    uint64_t dragPauses = 0;
    uint64_t noWaitTicks = 0;
    uint64_t runOutWaits = 0; // growth of the backend's counts
    uint64_t stalls = 0;
    uint64_t deviceLosses = 0;
    uint64_t vrrChanges = 0;

    IRenderer* lostRenderer = nullptr;
    std::string lostReason;
    IRenderer* statsRenderer = nullptr;
    uint64_t statsStalls = 0;
    uint64_t statsRunOuts = 0;

    // The per-second table: the counters' growth of each of the last 60 seconds.
    CounterSeconds seconds;
    int64_t firstSecond = -1; // -1: none yet
    int64_t lastSecond = -1;
    PresentCounters snapshot; // the counters when last taken into the table
    PresentCounters runTotals;
    bool snapshotDue = true;

    double costSumMs = 0.0; // the pictures' loop's thread times
    double lagSumMs = 0.0;  // and GPU times
    double lateTotal = 0.0;
    uint64_t costCount = 0;
    uint64_t lagCount = 0;
    uint64_t lateCount = 0;

    std::string hiddenReason;
    bool busy = false; // driven from outside: a hidden window does not stop the pictures
    bool hidden = false;
    bool hiddenNoted = false;

    // The slice hook's next allowed between-frames present, ns on the clock.
    int64_t nextPresentNs = std::numeric_limits<int64_t>::min();

    // What the vblank looks like, in the order the vblank's pacing tells it.
    void setRefresh(int32_t vrr, double fpsLimit, VrrState driverState, bool covers);
    void setWorldMode(bool modern);
    void setPictureThread(bool wanted);
    void setHidden(const std::string& reason, bool drivenFromOutside);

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
    // The slice hook's call between frames: presents a due picture at most every 0.25 ms.
    void presentBetweenFrames();

    // The sync intervals of one tick's presents.
    std::vector<int32_t> buildSchedule(bool withVsync) const;
    void present(PresentKind kind, const PresentAsk& ask, double pictureWorldTime, int64_t t, bool world);
    // Notes a lost device and the backend's runs of waits that ran out.
    void checkDevice(IRenderer* renderer, const PresentStats& stats, double ms);
    void updateLowLatency(double ms);
    bool lostBackendInForce();

    // Variable refresh is in force: set on, or left to the driver, which says so.
    bool vrrOn() const;
    // The display is taken to follow the presents, with no driver saying when to begin.
    bool refreshFollows() const;
    // The world's pictures are not held to the display's refresh.
    bool worldUnlocked() const;
    bool presentsUnsynced(bool withVsync) const;

    // The pacing's description and the limits it rests on.
    std::string describe() const;
    void noteDescription(double ms);
    double worldRateLimit() const;
    // Refreshes each world picture is held.
    int32_t hold() const;
    // The cap in pictures a second the host's own clock keeps; 0 for none.
    double hostClockCap() const;

    // The pictures' thread: the plan of a lend, and the record it hands back after the recall.
    PictureLoop::Plan planLend(bool pacedVblank);
    void takeLendRecord(const PictureLoop::Record& record);

    // The counters as they stand, and their growth taken into the per-second table.
    PresentCounters counters() const;
    void noteSecond(double ms);

    // The pacing report, and what it and the pacing trace read of one second.
    std::string report();
    PacingView view();
    PacingSummary pacingSummary(int64_t second) const;
    // The health and limits lines of a finished second, while a performance record is open.
    void traceSecond(int64_t second, double ms);

    double nowMs() const;
    IRenderer* inForce();

private:
    void note(const std::string& text);
    void noteAt(double ms, const std::string& text);
    void writePace(double waited, bool late, double driftMs, double stepMs);
};

} // namespace qv
