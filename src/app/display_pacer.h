#pragma once

// The run's display pacer: once a vblank it is told what the vblank looks like, presents
// the vblank's picture and waits for the 60-a-second tick of its clock. When the engine
// draws no world of its own the players' pacing does the vblank; the engine's own pacing,
// which draws the world at the display's rate, is not built yet: until it is, a vblank in
// that pacing waits for the clock's exact tick and presents its picture once, after it.

#include "app/frame_clock.h"
#include "app/players_pacing.h"
#include "app/present_log.h"
#include "render/present_types.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace qv {

class IRenderer;
class PaceRecord;
class Presentation;

// A driver's answer on variable refresh.
enum class VrrState : int32_t {
    Unanswered = 0,
    Active = 1,
    NotFollowing = 2, // on for the display, not following this window
    Off = 3,
    OnUnsaid = 4, // on for the display, without saying whether it follows this window
};

class DisplayPacer {
public:
    // On the run's one real clock source.
    DisplayPacer();
    explicit DisplayPacer(FrameClock::Source& source);

    Presentation* renderers = nullptr;
    PaceRecord* perf = nullptr;
    bool attached = false;
    std::function<double()> worldTimeline; // the world's timeline, in vblanks

    FrameClock clock;
    PresentLog log;
    PlayersPacing players;

    uint64_t frame = 0;
    bool presented = false;
    bool presentAfterTick = false;
    bool vsync = true;
    bool ticked = false;
    bool hasCommands = false;
    bool due = false; // this vblank's picture awaits its present
    bool paced = false;
    bool prerendered = false;
    bool lent = false; // the pictures' thread took this vblank's pictures
    bool mayWaitForShown = false;
    double worldTime = -1.0;
    double worldTimeShown = -1.0;
    double lastTickMs = 0.0;
    double nextFrame = 0.0;

    bool modernPacing = false;
    bool modeNoted = false;
    int32_t vrrSetting = 0; // 0 auto, 1 on, 2 off
    VrrState vrrState = VrrState::Unanswered;
    bool coversDisplay = true;
    double maxFps = 0.0; // 0 automatic, -1 unlimited
    PresentCaps caps;
    IRenderer* capsRenderer = nullptr;
    bool capsWorld = false;
    bool threadOwn = false;
    bool threadRefused = false;
    bool threadNoted = false;
    std::string hiddenReason;
    bool busy = false; // driven from outside: a hidden window does not stop the pictures
    bool hidden = false;
    bool hiddenNoted = false;
    int64_t firstPresentTime = 0; // ns on the clock

    uint64_t vblanks = 0;
    uint64_t presents = 0;
    uint64_t unpacedPresents = 0;
    uint64_t hiddenSpells = 0;
    uint64_t dragPauses = 0;
    uint64_t vrrChanges = 0;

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
    bool lendable(bool pacedVblank) const;

    // Between vblanks and during waits.
    bool dueToPresent() const;
    bool presentDue(double ms);
    // The slice hook's call between frames: presents a due picture at most every 0.25 ms.
    void presentBetweenFrames();

    // Variable refresh is in force: set on, or left to the driver, which says so.
    bool vrrOn() const;
    double nowMs() const;
    IRenderer* inForce();

private:
    void note(const std::string& text);
};

} // namespace qv
