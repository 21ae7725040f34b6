#pragma once

// The pacing of a vblank when the engine draws no world of its own: one picture a vblank,
// presented by the main thread. On a display whose rate is a whole multiple of 60 with
// VSync on, each picture is held that many refreshes and the display paces the game;
// otherwise the host clock's 60-a-second tick does. A renderer whose device is lost gives
// no hold, so the clock paces the game rather than presents that show nothing.

#include "app/pacing/present_log.h"

#include <cstdint>
#include <string>

namespace qv {

class FrameClock;
class IRenderer;
class PaceRecord;
class Presentation;
struct PresentAsk;

class PlayersPacing {
public:
    explicit PlayersPacing(FrameClock& frameClock);

    FrameClock* clock;
    PresentLog log;
    Presentation* renderers = nullptr;
    PaceRecord* perf = nullptr;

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

    void beginFrame(uint64_t vblank, bool withVsync, bool withCommands);
    int32_t holdRefreshes();
    // Waits for the vblank's tick (or lets the display pace it) and presents its picture;
    // the ms waited.
    double waitTick();
    void unpaced();
    void present(PresentKind kind, const PresentAsk& ask, int64_t t);
    // The pacing report's text while the engine draws no world.
    std::string report();

private:
    IRenderer* inForce();
    double nowMs() const;
    void note(const std::string& text);
    void writePace(double waited, bool late, double driftMs, double stepMs);
};

} // namespace qv
