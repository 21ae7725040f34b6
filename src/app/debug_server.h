#pragma once

// The debug server: an outside debugger on this machine drives the run with text commands
// over TCP on 127.0.0.1. It owns no thread: its sockets never block and are polled from the
// host's slice hook and pause loops, so every command runs on the main thread between
// frames, with the title's code stopped. Closed until listen succeeds; while closed every
// entry point returns at once.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "app/debug_host.h"
#include "app/pad_state.h"
#include "platform/sockets.h"
#include "render/capture/mesh_identity.h"

namespace qv {

class CPU;
class System;

class DebugServer {
public:
    struct Client {
        plat::Socket socket = plat::noSocket;
        // Bytes received and not yet cut into lines.
        std::string input;
        // A reply is deferred (wait or settle) until untilFrame (0: none), or a hold.
        bool waiting = false;
        uint64_t untilFrame = 0;
        bool settle = false;
        // Its first line has been looked at (a web request is dropped there).
        bool firstLineSeen = false;
    };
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
    using InstructionHook = std::function<void(CPU&, uint32_t word)>;
    static constexpr std::size_t writeRing = 16;

    explicit DebugServer(std::unique_ptr<plat::Sockets> sockets = plat::makePosixSockets());
    ~DebugServer();
    DebugServer(const DebugServer&) = delete;
    DebugServer& operator=(const DebugServer&) = delete;

    // The wire (debug_server.cpp).
    [[nodiscard]] bool listen(uint16_t port, std::string& reason);
    bool listening() const { return listenSocket != plat::noSocket; }
    void pollSockets(int ms);
    void receive(Client& client);
    void sendReply(Client& client, const std::string& out, bool ok, const std::string& err);
    uint64_t frameNumber() const;

    // Dispatch (debug_dispatch.cpp).
    void attach(System* machine, DebugHost debugHost);
    void dispatch(Client& client, const std::string& line);

    // Run control (debug_run_control.cpp, debug_breakpoints.cpp).
    void poll();
    void service();
    void beforeRun();
    void onIndirectJump(uint32_t target, uint32_t from);
    void onInstruction(CPU& cpu, uint32_t word);
    void onWrite(uint32_t address, uint32_t value, uint8_t size);
    static void onWriteThunk(void* user, uint32_t address, uint32_t value, uint8_t size);
    // Holds the run: the reason, the pc and frame kept, pending steps dropped, every
    // deferred reply answered. The caller runs the hold loop.
    void pause(const std::string& reason);
    void ensureInstrHook();
    void syncWatchRange();

    // Reports (debug_status.cpp, debug_origin.cpp).
    std::string status() const;
    void describeOrigin(uint32_t value, std::string& text) const;
    uint32_t functionStart(uint32_t address) const;

    // The pad override (debug_pad.cpp).
    uint16_t heldButtons() const;
    PadState padOverride() const;

    System* system = nullptr;
    DebugHost host;
    plat::Socket listenSocket = plat::noSocket;
    uint16_t port = 0;
    // The platform's socket service was started by this object.
    bool wsaStarted = false;
    std::list<Client> clients;
    bool paused = false;
    bool quitRequested = false;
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
    // The faces and meshes of the last frame that drew exact polygons, kept by the hook
    // the scene command chains onto the capture's end of frame.
    MeshIdentity meshIdentity;
    SceneCapture* hookedCapture = nullptr;

private:
    // A command group takes the words when the first is its own; false otherwise.
    bool cmdRun(const std::vector<std::string>& words, std::string& out, std::string& err, Client& client,
                bool& deferred);
    bool cmdDevices(const std::vector<std::string>& words, std::string& out, std::string& err);
    bool cmdHost(const std::vector<std::string>& words, std::string& out, std::string& err);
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
    void removeClosedClients();
    void closeClient(Client& client);
    bool looksLikeWebRequest(Client& client, const std::string& line);

    std::unique_ptr<plat::Sockets> sockets;
    // Set while lines are being run; closed clients stay listed until it clears.
    int receiving = 0;
};

} // namespace qv
