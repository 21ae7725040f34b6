// Holding and releasing the run: the once-a-frame poll, the pause loops, the run-control
// commands and the deferred replies of wait and settle.

#include "app/debug/debug_server.h"

#include <cstdint>

#include "app/debug/debug_words.h"
#include "app/debug/process_report.h"
#include "console/system.h"

namespace qv {

namespace {

// Frames a settle waits for the host when no count is given: half a minute.
constexpr uint64_t settleFrames = 1800;
// Frames a plain pause waits for a frame that draws.
constexpr int32_t pauseFrames = 3;
constexpr const char* quitReply = "host exits at its next safe point\n";

} // namespace

void DebugServer::pollSockets(int ms)
{
    link_.poll(ms);
}

bool DebugServer::frameDrewNothing() const
{
    return system && system->gpu.publishedDraws.empty();
}

void DebugServer::pause(const std::string& reason)
{
    paused = true;
    ++holds;
    pauseReason = reason;
    pausePc = host.pc ? host.pc() : 0;
    pauseFrame = frameNumber();
    stepFrames = 0;
    runToFrame = 0;
    stepInstructions = 0;
    answerWaiters(true);
}

void DebugServer::askPause(bool now)
{
    if (paused)
        return;
    if (now || !frameDrewNothing()) {
        pause("pause");
        return;
    }
    stepFrames = 1;
    pauseRetries = pauseFrames;
    runToFrame = 0;
    stepInstructions = 0;
}

void DebugServer::release(int32_t frames)
{
    stepFrames = frames;
    paused = false;
    runToFrame = 0;
    stepInstructions = 0;
}

void DebugServer::holdWhilePaused()
{
    while (paused && !quitRequested && link_.listening()) {
        pollSockets(20);
        if (host.whilePaused)
            host.whilePaused();
    }
}

void DebugServer::holdInHook()
{
    inPauseLoop = true;
    holdWhilePaused();
    inPauseLoop = false;
}

void DebugServer::answerWaiters(bool stopped)
{
    const uint64_t frame = frameNumber();
    for (Client& client : link_.clients()) {
        if (!client.waiting || client.socket == plat::noSocket)
            continue;
        const bool due = client.untilFrame != 0 && frame >= client.untilFrame;
        if (client.settle) {
            std::string why;
            const bool ready = !host.ready || host.ready(&why);
            if (!stopped && !due && !ready)
                continue;
            client.waiting = false;
            client.settle = false;
            if (ready)
                link_.sendReply(client, "ready\n", true, {});
            else
                link_.sendReply(client, {}, false, "still not ready: " + why);
            continue;
        }
        if (!stopped && !paused && !due)
            continue;
        client.waiting = false;
        link_.sendReply(client, status(), true, {});
    }
}

void DebugServer::poll()
{
    // The frames are counted with no client too: the host's keys step and hold the run.
    const uint64_t frame = frameNumber();
    stepPadOverride(frame);
    if (system && !system->gpu.publishedDraws.empty())
        lastDrawnFrame = frame;
    if (stepFrames > 0 && --stepFrames == 0) {
        if (pauseRetries > 0) {
            const int32_t before = pauseRetries--;
            if (before > 1 && frameDrewNothing()) {
                stepFrames = 1;
            } else {
                pauseRetries = 0;
                pause("pause");
            }
        } else {
            pause("step done");
        }
    }
    if (runToFrame != 0 && frame >= runToFrame) {
        runToFrame = 0;
        pause("reached frame");
    }
    if (!link_.listening())
        return;
    ensureInstrHook();
    pollSockets(0);
    answerWaiters(false);
    holdWhilePaused();
}

void DebugServer::service()
{
    pollSockets(0);
    answerWaiters(false);
}

bool DebugServer::takeQuit()
{
    Client* client = link_.takeFirstLine("quit");
    if (!client)
        return false;
    paused = false;
    quitRequested = true;
    link_.sendReply(*client, quitReply, true, {});
    return true;
}

void DebugServer::beforeRun()
{
    if (!link_.listening())
        return;
    ensureInstrHook();
    pollSockets(0);
    holdWhilePaused();
}

void DebugServer::cmdWait(const std::vector<std::string>& words, std::string& out, std::string& err, Client& client,
                          bool& deferred)
{
    uint64_t frames = 0;
    if (words.size() > 1 && !parseNumber(words[1], &frames)) {
        err = "wait [FRAMES]";
        return;
    }
    client.untilFrame = frames != 0 ? frameNumber() + frames : 0;
    if (paused) {
        out = status();
        return;
    }
    client.waiting = true;
    client.settle = false;
    deferred = true;
}

void DebugServer::cmdSettle(const std::vector<std::string>& words, std::string& out, std::string& err, Client& client,
                            bool& deferred)
{
    if (!host.ready) {
        out = "this host is always ready\n";
        return;
    }
    const bool holdStill = words.size() > 1 && words[1] == "hold";
    const std::size_t countAt = holdStill ? 2 : 1;
    uint64_t frames = 0;
    if (words.size() > countAt && !parseNumber(words[countAt], &frames)) {
        err = "settle [hold] [MAXFRAMES]";
        return;
    }
    if (host.settle)
        host.settle(holdStill);
    std::string why;
    if (host.ready(&why)) {
        out = "ready\n";
        return;
    }
    client.untilFrame = (frames != 0 ? frames : settleFrames) + frameNumber();
    client.waiting = true;
    client.settle = true;
    deferred = true;
}

bool DebugServer::cmdRun(const std::vector<std::string>& words, std::string& out, std::string& err, Client& client,
                         bool& deferred)
{
    const std::string& word = words[0];
    if (word == "status") {
        out = status();
    } else if (word == "memory") {
        out = memoryReport(host.adapters);
    } else if (word == "pause") {
        askPause(words.size() > 1 && words[1] == "now");
        out = status();
    } else if (word == "run" || word == "c" || word == "continue") {
        release(0);
    } else if (word == "step") {
        uint64_t frames = 1;
        if (words.size() > 1 && (!parseNumber(words[1], &frames) || frames == 0 || frames > INT32_MAX)) {
            err = "step [N>0]";
            return true;
        }
        release(int32_t(frames));
    } else if (word == "runto") {
        uint64_t frame = 0;
        if (words.size() < 2 || !parseNumber(words[1], &frame)) {
            err = "runto FRAME";
        } else if (frame <= frameNumber()) {
            err = "already past that frame";
        } else {
            runToFrame = frame;
            stepFrames = 0;
            paused = false;
            stepInstructions = 0;
        }
    } else if (word == "stepi") {
        uint64_t count = 1;
        if (std::string(host.engine) == "rec") {
            err = "stepi needs the interpreter; the recompiled engine has no instruction boundary to stop at";
        } else if (words.size() > 1 && (!parseNumber(words[1], &count) || count == 0)) {
            err = "stepi [N>0]";
        } else {
            stepInstructions = count;
            paused = false;
            stepFrames = 0;
            runToFrame = 0;
            ensureInstrHook();
        }
    } else if (word == "wait") {
        cmdWait(words, out, err, client, deferred);
    } else if (word == "settle") {
        cmdSettle(words, out, err, client, deferred);
    } else if (word == "quit") {
        paused = false;
        quitRequested = true;
        out = quitReply;
    } else if (word == "bp") {
        cmdBreakpoints(words, out, err);
    } else if (word == "watch") {
        cmdWatches(words, out, err);
    } else {
        return false;
    }
    return true;
}

} // namespace qv
