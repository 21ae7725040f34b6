#pragma once

// What the display pacer knows and has counted, as one value: what the vblank's pacing told
// it of the settings, the driver and the window, this vblank's schedule of presents, the
// tick, the counters and the table of the last 60 seconds. The pacer keeps it privately and
// hands it out read-only to the reports; the questions that rest on it alone are asked here.

#include "app/pacing/frame_clock.h"
#include "app/pacing/picture_loop.h"
#include "app/pacing/present_counters.h"
#include "app/pacing/smoothed.h"
#include "app/pacing/vrr_state.h"
#include "render/present_types.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace qv {

// The refreshes one picture is held for `fps` pictures a second on a display refreshing
// every refreshMs, when that is a whole number the renderer accepts; else 0.
int32_t holdFor(double fps, double refreshMs, int32_t maxInterval);

struct PacerState {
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

    bool capsWorld = false;
    PresentCaps caps;
    bool prerendered = false; // a picture was drawn ahead during this tick's wait
    bool tickedThisVblank = false;
    bool lowLatencyOn = false;

    double lastTickMs = 0.0;
    double nextFrame = 0.0;
    double tickMs = 0.0;
    double extraMs = 0.0;
    double beginMs = 0.0;
    double lateMs = -1.0;
    uint64_t restartsSeen = 0;
    bool lent = false;           // the pictures' thread took this vblank's pictures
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

    std::string lostReason;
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

    // Variable refresh is in force: set on, or left to the driver, which says so.
    bool vrrOn() const;
    // The display is taken to follow the presents, with no driver saying when to begin.
    bool refreshFollows() const;
    // The world's pictures are not held to the display's refresh.
    bool worldUnlocked() const;
    bool presentsUnsynced(bool withVsync) const;

    // The pacing's description and the limits it rests on.
    std::string describe() const;
    double worldRateLimit() const;
    // Refreshes each world picture is held.
    int32_t hold() const;
    // The cap in pictures a second the host's own clock keeps; 0 for none.
    double hostClockCap() const;
};

} // namespace qv
