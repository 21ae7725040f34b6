#pragma once

// The debug server: an outside debugger on this machine drives the run with text commands
// over TCP on 127.0.0.1. Its wire (DebugLink) owns the sockets and hands it each command
// line. It owns no thread: its sockets never block and are polled from the host's slice hook
// and pause loops, so every command runs on the main thread between frames, with the
// title's code stopped. Closed until the wire listens; while closed every entry point
// returns at once.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/debug/debug_host.h"
#include "app/debug/debug_link.h"
#include "app/input/pad_state.h"
#include "app/recordings/run_files.h"
#include "platform/sockets.h"
#include "render/capture/mesh_identity.h"
#include "render/frame/scene_dump.h"

namespace qv {

class CPU;
struct GteFlagTally;
class SceneCapture;
class System;

class DebugServer final : public DebugLineHandler {
public:
    using Client = DebugClient;
    struct Breakpoint {
        uint32_t address = 0; // as typed
        uint64_t hits = 0;
    };
    struct Watch {
        uint32_t address = 0; // as typed
        uint32_t length = 4;
        bool logOnly = false;
        uint64_t hits = 0;
    };
    struct WriteRecord {
        uint32_t address = 0; // as stored
        uint32_t value = 0;
        uint32_t pc = 0;
        uint8_t size = 0;
        uint64_t frame = 0;
    };
    struct TimedPress {
        uint16_t mask = 0;
        uint64_t untilFrame = 0;
    };
    // One RAM word of the exec record: the instruction words seen there, first seen first.
    struct ExecWord {
        uint32_t versions[4] = {};
        uint32_t firstRan[4] = {};
        uint32_t lastRan = 0;
        uint8_t count = 0;
    };
    // Where an indirect jump, a call out of the boot executable or the kernel arrived.
    struct JumpTarget {
        uint32_t target = 0;
        uint32_t word = 0;
        uint32_t site = 0;
        bool operator<(const JumpTarget& other) const
        {
            return std::tie(target, word, site) < std::tie(other.target, other.word, other.site);
        }
    };
    // A run of loaded code in the exec report; start and end are RAM offsets.
    struct ExecRange {
        uint32_t start = 0;
        uint32_t end = 0;
        uint32_t wordsRun = 0;
        uint32_t multiVersion = 0;
        uint32_t firstFrame = 0xFFFFFFFF;
        uint32_t lastFrame = 0;
        uint32_t mostVersions = 0;
        std::vector<uint32_t> laterFrames;
    };
    using InstructionHook = std::function<void(CPU&, uint32_t word)>;
    static constexpr std::size_t writeRing = 16;

    explicit DebugServer(std::unique_ptr<plat::Sockets> sockets = plat::makePosixSockets());
    ~DebugServer();
    DebugServer(const DebugServer&) = delete;
    DebugServer& operator=(const DebugServer&) = delete;

    // The wire the commands come over and their replies go back on.
    DebugLink& link() { return link_; }
    const DebugLink& link() const { return link_; }

    // Dispatch (debug_dispatch.cpp).
    void attach(System* machine, DebugHost debugHost);
    // One command line from a client, run and answered (or its answer deferred).
    void handleLine(Client& client, const std::string& line) override;
    uint64_t frameNumber() const;

    // Run control (debug_run_control.cpp, debug_breakpoints.cpp).
    // One pass over the listening socket and the clients, waiting at most ms milliseconds
    // for a newcomer or bytes; every complete line is run before it returns. The once-a-
    // frame poll calls it with 0, the hold loops with 20.
    void pollSockets(int ms);
    // Once a frame, from the slice hook: the frame's steps and holds, then the sockets.
    void poll();
    void service();
    // While the run waits for the device: a `quit` a client sent meanwhile, taken ahead of
    // the lines behind it, answered and asked for (quitRequested); false when none came.
    bool takeQuit();
    void beforeRun();
    void onIndirectJump(uint32_t target, uint32_t from);
    void onInstruction(CPU& cpu, uint32_t word);
    void onWrite(uint32_t address, uint32_t value, uint8_t size);
    static void onWriteThunk(void* user, uint32_t address, uint32_t value, uint8_t size);
    // Holds the run: the reason, the pc and frame kept, pending steps dropped, every
    // deferred reply answered. The caller runs the hold loop.
    void pause(const std::string& reason);
    // What the `pause` command and the host's P key ask: a hold at once with `now`, or at
    // the end of the next frame that draws (of the next three at most); nothing while held.
    void askPause(bool now);
    // What `run` (0 frames), `step N` and the host's stepping keys ask: the hold let go,
    // to hold again after that many frames.
    void release(int32_t frames);
    void ensureInstrHook();
    void syncWatchRange();

    // Reports (debug_status.cpp, debug_origin.cpp).
    std::string status() const;
    void describeOrigin(uint32_t value, std::string& text) const;
    uint32_t functionStart(uint32_t address) const;

    // Exec recording (debug_exec_record.cpp): one interpreted instruction, before it runs.
    void recordExec(CPU& cpu, uint32_t word);

    // The pad override (debug_pad.cpp).
    uint16_t heldButtons() const;
    PadState padOverride() const;

    System* system = nullptr;
    DebugHost host;
    bool paused = false;
    bool quitRequested = false;
    uint64_t holds = 0; // the run's holds so far, by any reason
    std::string pauseReason;
    uint32_t pausePc = 0;
    uint64_t pauseFrame = 0;
    int32_t stepFrames = 0;
    int32_t pauseRetries = 0;
    uint64_t lastDrawnFrame = 0;
    uint64_t runToFrame = 0;
    uint64_t stepInstructions = 0;
    std::vector<Breakpoint> breakpoints;
    std::vector<Watch> watches;
    WriteRecord recentWrites[writeRing] = {};
    uint32_t writeCount = 0;
    InstructionHook savedInstrHook;
    bool instrHookInstalled = false;
    bool inPauseLoop = false;
    // The pad override.
    uint16_t heldMask = 0;
    uint8_t motorSmall = 0;
    uint8_t motorLarge = 0;
    uint64_t motorUntil = 0;
    uint8_t sticks[4] = {0x80, 0x80, 0x80, 0x80};
    std::vector<TimedPress> timedPresses;
    // Exec recording: the per-word record (empty until first switched on), the targets
    // seen with their counts, and the boot executable's physical range.
    bool execRecording = false;
    std::vector<ExecWord> execRecord;
    std::map<JumpTarget, uint64_t> execTargets;
    uint32_t bootStart = 0;
    uint32_t bootEnd = 0;
    // The files clients had written, which only they may write over.
    RunFiles writtenFiles;
    // The FLAG read counts of `gte flags`, made on first use.
    std::unique_ptr<GteFlagTally> flagTally;
    // The faces and meshes of the last frame that drew exact polygons, kept by the hook
    // the scene command chains onto the capture's end of frame.
    MeshIdentity meshIdentity;
    SceneCapture* hookedCapture = nullptr;
    // `scene dump`: the frame to write and where, written by the same hook.
    SceneDumpRequest sceneDump;
    SceneDumpState sceneDumpState;

private:
    // A command group takes the words when the first is its own; false otherwise.
    bool cmdRun(const std::vector<std::string>& words, std::string& out, std::string& err, Client& client,
                bool& deferred);
    bool cmdDevices(const std::vector<std::string>& words, std::string& out, std::string& err);
    // The machine's inspection: state (debug_cmd_cpu.cpp), then memory, then the kernel.
    bool cmdMachine(const std::vector<std::string>& words, std::string& out, std::string& err);
    bool cmdState(const std::vector<std::string>& words, std::string& out, std::string& err);
    bool cmdMemory(const std::vector<std::string>& words, std::string& out, std::string& err);
    bool cmdKernel(const std::vector<std::string>& words, std::string& out, std::string& err);
    void cmdExec(const std::vector<std::string>& words, std::string& out, std::string& err);
    void cmdGte(const std::vector<std::string>& words, std::string& out);
    void cmdOperands(const std::vector<std::string>& words, std::string& out, std::string& err);
    void cmdFn(const std::vector<std::string>& words, std::string& out, std::string& err);
    void cmdTty(const std::vector<std::string>& words, std::string& out, std::string& err);
    void cmdRegs(const std::vector<std::string>& words, std::string& out, std::string& err);
    void memoryTags(const std::vector<std::string>& words, std::string& out, std::string& err);
    void gteFlags(const std::vector<std::string>& words, std::string& out);
    void execReport(const std::vector<std::string>& words, std::string& out);
    void execTargetsFile(const std::vector<std::string>& words, std::string& out, std::string& err);
    // The host's scene capture, or null.
    SceneCapture* sceneCapture() const;
    // "D:I" of the record a capture tag names, or "-" when no kept frame holds it.
    std::string tagRecordText(uint32_t tag) const;
    bool cmdHost(const std::vector<std::string>& words, std::string& out, std::string& err);
    bool startsClientTrace(const std::string& path, std::string& err);
    // The devices group's own words: the GPU and video memory (debug_cmd_gpu.cpp), the
    // device reports (debug_cmd_devices.cpp).
    bool cmdGpu(const std::vector<std::string>& words, std::string& out, std::string& err);
    bool cmdDeviceReports(const std::vector<std::string>& words, std::string& out, std::string& err);
    bool cmdPad(const std::vector<std::string>& words, std::string& out, std::string& err);
    bool hostCommand(const std::vector<std::string>& words, std::string& out, std::string& err);
    // The scene capture's reports and switch (debug_cmd_scene.cpp).
    bool cmdScene(const std::vector<std::string>& words, std::string& out, std::string& err);
    void hookCapture(SceneCapture& capture);
    std::string helpText() const;
    // The help of the built-in commands, word for word (debug_help.cpp).
    static const char* builtInHelp();

    void cmdBreakpoints(const std::vector<std::string>& words, std::string& out, std::string& err);
    void cmdWatches(const std::vector<std::string>& words, std::string& out, std::string& err);
    void cmdWait(const std::vector<std::string>& words, std::string& out, std::string& err, Client& client,
                 bool& deferred);
    void cmdSettle(const std::vector<std::string>& words, std::string& out, std::string& err, Client& client,
                   bool& deferred);
    void breakpointList(std::string& out) const;
    void watchList(std::string& out) const;
    void padPressCommand(const std::vector<std::string>& words, std::string& out, std::string& err);
    void padStickCommand(const std::vector<std::string>& words, std::string& out, std::string& err);
    void padRumbleCommand(const std::vector<std::string>& words, std::string& out, std::string& err);

    // Holds: the bookkeeping every hold shares, and the loops that keep the run held.
    void holdWhilePaused();
    void holdInHook();
    void answerWaiters(bool stopped);
    void stepPadOverride(uint64_t frame);
    bool frameDrewNothing() const;

    DebugLink link_;
};

} // namespace qv
