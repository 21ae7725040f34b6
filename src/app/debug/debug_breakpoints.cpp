// Breakpoints and watchpoints: their commands and lists, and the three hooks that hold the
// run inside the title's code (the dispatcher's jump, the interpreter's instruction, the
// bus's watched store).

#include "app/debug/debug_server.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "app/debug/debug_words.h"
#include "console/system.h"
#include "console/writer_mark.h"

namespace qv {

namespace {

// The address with its segment's bits removed, so that cached and uncached views match.
uint32_t physical(uint32_t address)
{
    return Bus::maskAddress(address);
}

// For watches RAM's four mirrors fold into its 2 MiB too.
uint32_t folded(uint32_t address)
{
    const uint32_t p = physical(address);
    return p < 0x800000 ? p & (Bus::ramSize - 1) : p;
}

// The list, del and clear words the bp and watch commands share: true when the words were
// one of them, with changed set when the items changed.
template <class Item>
bool editList(const std::vector<std::string>& words, std::vector<Item>& items, const char* delUsage, std::string& err,
              bool& listed, bool& changed)
{
    listed = changed = false;
    if (words.size() == 1 || words[1] == "list") {
        listed = true;
        return true;
    }
    if (words[1] == "clear") {
        items.clear();
        changed = true;
        return true;
    }
    if (words[1] != "del")
        return false;
    uint32_t address = 0;
    if (words.size() < 3 || !parseHex(words[2], &address)) {
        err = delUsage;
        return true;
    }
    std::erase_if(items, [address](const Item& item) { return item.address == address; });
    changed = true;
    return true;
}

} // namespace

void DebugServer::cmdBreakpoints(const std::vector<std::string>& words, std::string& out, std::string& err)
{
    bool listed = false, changed = false;
    if (editList(words, breakpoints, "bp del ADDR", err, listed, changed)) {
        if (listed)
            breakpointList(out);
        if (changed)
            ensureInstrHook();
        return;
    }
    for (std::size_t i = 1; i < words.size(); ++i) {
        uint32_t address = 0;
        if (!parseHex(words[i], &address)) {
            err = "bad address '" + words[i] + "'";
            return;
        }
        if (std::none_of(breakpoints.begin(), breakpoints.end(),
                         [address](const Breakpoint& b) { return b.address == address; }))
            breakpoints.push_back({address, 0});
    }
    ensureInstrHook();
    if (host.runsLifted())
        out = "recompiled engine: fires when an indirect jump lands on the address; direct calls are not visible\n";
}

void DebugServer::breakpointList(std::string& out) const
{
    if (breakpoints.empty()) {
        out += "no breakpoints\n";
        return;
    }
    for (const Breakpoint& b : breakpoints) {
        std::string origin;
        describeOrigin(b.address, origin);
        appendLine(out, "  %08X  hits %" PRIu64 "  %s", b.address, b.hits, origin.c_str());
    }
    if (host.runsLifted())
        out += "recompiled engine: a breakpoint fires only when an indirect jump (jr/jalr) lands on it\n";
}

void DebugServer::cmdWatches(const std::vector<std::string>& words, std::string& out, std::string& err)
{
    bool listed = false, changed = false;
    if (editList(words, watches, "watch del ADDR", err, listed, changed)) {
        if (listed)
            watchList(out);
        if (changed)
            syncWatchRange();
        return;
    }
    Watch watch;
    if (!parseHex(words[1], &watch.address)) {
        err = "watch ADDR [LEN] [log]";
        return;
    }
    for (std::size_t i = 2; i < words.size(); ++i) {
        uint64_t length = 0;
        if (words[i] == "log") {
            watch.logOnly = true;
        } else if (parseNumber(words[i], &length) && length != 0 && length <= UINT32_MAX) {
            watch.length = uint32_t(length);
        } else {
            err = "watch ADDR [LEN] [log]";
            return;
        }
    }
    watches.push_back(watch);
    syncWatchRange();
}

void DebugServer::watchList(std::string& out) const
{
    if (watches.empty())
        out += "no watches\n";
    for (const Watch& w : watches)
        appendLine(out, "  %08X len %X  %s  hits %" PRIu64, w.address, w.length, w.logOnly ? "log" : "pause", w.hits);
    if (writeCount == 0)
        return;
    out += "recent writes (oldest first):\n";
    const uint32_t shown = std::min<uint32_t>(writeCount, writeRing);
    for (uint32_t i = 0; i < shown; ++i) {
        const WriteRecord& r = recentWrites[(writeCount - shown + i) % writeRing];
        std::string origin;
        describeOrigin(r.pc, origin);
        appendLine(out, "  f%-6" PRIu64 " [%08X] <- %0*X (%u)  pc %08X %s", r.frame, r.address, int(r.size) * 2,
                   r.value, unsigned(r.size), r.pc, origin.c_str());
    }
}

void DebugServer::syncWatchRange()
{
    if (!system)
        return;
    if (watches.empty()) {
        system->bus.setWatch(0, 0, nullptr, nullptr);
        return;
    }
    uint64_t low = UINT64_MAX;
    uint64_t high = 0;
    for (const Watch& w : watches) {
        const uint64_t start = folded(w.address);
        low = std::min(low, start);
        high = std::max(high, start + w.length);
    }
    system->bus.setWatch(uint32_t(low), uint32_t(std::min<uint64_t>(high - low, UINT32_MAX)), onWriteThunk, this);
}

void DebugServer::onWriteThunk(void* user, uint32_t address, uint32_t value, uint8_t size)
{
    static_cast<DebugServer*>(user)->onWrite(address, value, size);
}

void DebugServer::onWrite(uint32_t address, uint32_t value, uint8_t size)
{
    const uint32_t at = folded(address);
    const auto watch = std::find_if(watches.begin(), watches.end(), [at](const Watch& w) {
        return uint64_t(at) - folded(w.address) < w.length && at >= folded(w.address);
    });
    if (watch == watches.end())
        return;
    ++watch->hits;
    const uint32_t storePc = system ? system->bus.storePc : 0;
    uint32_t pc = storePc;
    if (pc == 0)
        pc = host.writerPc ? host.writerPc() : host.pc ? host.pc() : 0;
    recentWrites[writeCount % writeRing] = {address, value, pc, size, frameNumber()};
    ++writeCount;
    if (watch->logOnly || inPauseLoop)
        return;
    char reason[200];
    if (storePc == writerWord(WriterMark::host))
        std::snprintf(reason, sizeof reason,
                      "watch %08X <- %0*X (%u bytes) by the host: the title's change to its game "
                      "(TitleModule::changeGame; `changes`)",
                      address, int(size) * 2, value, unsigned(size));
    else
        std::snprintf(reason, sizeof reason, "watch %08X <- %0*X (%u bytes) at pc %08X", address, int(size) * 2, value,
                      unsigned(size), pc);
    pause(reason);
    holdInHook();
}

void DebugServer::onIndirectJump(uint32_t target, uint32_t from)
{
    if (inPauseLoop || breakpoints.empty())
        return;
    const uint32_t at = physical(target);
    const auto hit = std::find_if(breakpoints.begin(), breakpoints.end(),
                                  [at](const Breakpoint& b) { return physical(b.address) == at; });
    if (hit == breakpoints.end())
        return;
    ++hit->hits;
    char reason[80];
    std::snprintf(reason, sizeof reason, "breakpoint %08X (indirect jump from %08X)", hit->address, from);
    pause(reason);
    holdInHook();
}

void DebugServer::onInstruction(CPU& cpu, uint32_t word)
{
    if (savedInstrHook)
        savedInstrHook(cpu, word);
    if (inPauseLoop)
        return;
    if (execRecording)
        recordExec(cpu, word);
    if (stepInstructions > 0 && --stepInstructions == 0)
        pause("stepi done");
    const uint32_t at = physical(cpu.pc);
    const auto hit = std::find_if(breakpoints.begin(), breakpoints.end(),
                                  [at](const Breakpoint& b) { return physical(b.address) == at; });
    if (hit != breakpoints.end()) {
        ++hit->hits;
        char reason[40];
        std::snprintf(reason, sizeof reason, "breakpoint %08X", hit->address);
        pause(reason);
    }
    if (paused)
        holdInHook();
}

void DebugServer::ensureInstrHook()
{
    if (!system || host.runsLifted() || inPauseLoop)
        return;
    const bool wanted = !breakpoints.empty() || stepInstructions > 0 || execRecording;
    if (wanted == instrHookInstalled)
        return;
    if (wanted) {
        savedInstrHook = system->cpu.instructionHook;
        system->cpu.instructionHook = [this](CPU& cpu, uint32_t word) { onInstruction(cpu, word); };
    } else {
        system->cpu.instructionHook = std::move(savedInstrHook);
        savedInstrHook = nullptr;
    }
    instrHookInstalled = wanted;
}

} // namespace qv
