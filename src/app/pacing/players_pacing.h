#pragma once

// The pacing of a vblank when the engine draws no world of its own: one picture a vblank,
// presented by the main thread. On a display whose rate is a whole multiple of 60 with
// VSync on, each picture is held that many refreshes and the display paces the game;
// otherwise the host clock's 60-a-second tick does. A renderer whose device is lost gives
// no hold, so the clock paces the game rather than presents that show nothing.

#include "app/pacing/present_log.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qv {

class FrameClock;
class IRenderer;
class PaceRecord;
class RendererInForce;
struct PresentAsk;

// What the players' pacing knows and has counted, read-only for the reports.
struct PlayersState {
    uint64_t frame = 0;
    int32_t hold = 0; // refreshes each picture is held this vblank; 0: the host clock paces
    bool due = false;
    bool presented = false;
    bool heldPicture = false; // the picture is the previous one again
    bool vsync = true;
    bool hasCommands = false;
    bool lateTick = false;
    bool ticked = false;
    bool paced = false;
    double beginMs = 0.0;
    double lateMs = -1.0;
    double lastTickMs = 0.0;
    uint64_t restartsSeen = 0;
    int64_t firstPresentTime = 0; // ns on the clock

    uint64_t vblanks = 0;
    uint64_t presents = 0;
    uint64_t unpacedPresents = 0;
    uint64_t lateTicks = 0;
    uint64_t replaced = 0; // pictures replaced before they were presented
    std::string lostReason;
};

class PlayersPacing : private PlayersState {
public:
    explicit PlayersPacing(FrameClock& frameClock);

    // Joins the pacing to the renderer set, the performance record (or none) and what the
    // world says of its last posing (or nothing).
    void attach(RendererInForce& renderers, PaceRecord* perf, std::function<void(std::string&)> posingReport);
    // The log of presents reads the frame clock's source (without, the steady clock).
    void followClockSource();
    const PlayersState& state() const { return *this; }
    const FrameClock& frameClock() const { return *clock; }
    const PresentLog& presentLog() const { return log; }

    void beginFrame(uint64_t vblank, bool withVsync, bool withCommands);
    int32_t holdRefreshes();
    // Waits for the vblank's tick (or lets the display pace it) and presents its picture;
    // the ms waited.
    double waitTick();
    void unpaced();
    // Nothing is drawn this vblank: the last picture is presented again, held.
    void presentAgain(bool withVsync);
    // The next vblank does not count how late it began: no tick was waited for before it.
    void forgetTick();
    // This vblank's picture waits to be presented.
    bool pictureDue() const;
    void present(PresentKind kind, const PresentAsk& ask, int64_t t);
    // The pacing report's text while the engine draws no world.
    std::string report();

private:
    IRenderer* inForce();
    double nowMs() const;
    void note(const std::string& text);
    void writePace(double waited, bool late, double driftMs, double stepMs);

    FrameClock* clock;
    PresentLog log;
    RendererInForce* renderers = nullptr;
    PaceRecord* perf = nullptr;
};

} // namespace qv
