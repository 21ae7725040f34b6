// The kernel's reports: its exception and interrupt counts with the services it was asked
// for most, and its event slots with the deliveries no event took.

#include "app/debug/debug_server.h"

#include <algorithm>
#include <cinttypes>
#include <tuple>

#include "app/debug/debug_words.h"
#include "console/system.h"

namespace qv {

namespace {

constexpr std::size_t mostCalled = 24;

void biosReport(const Bios& bios, std::string& out)
{
    const Bios::Counts& c = bios.counts;
    appendLine(out, "custom handler %s  in exception %s  entered %" PRIu64 " returned %" PRIu64 " blocked %" PRIu64,
               bios.hookBuffer() != 0 ? "yes" : "no", bios.inException() ? "yes" : "no", c.interruptsEntered,
               c.exceptionReturns, c.interruptsBlocked);
    appendLine(out, "chain calls %" PRIu64 " handlers %" PRIu64 "  verifiers claimed %" PRIu64 " declined %" PRIu64,
               c.chainEntriesWalked, c.chainHandlersRun, c.verifierClaims, c.verifierDeclines);
    std::vector<std::pair<uint32_t, uint64_t>> calls(bios.callCounts.begin(), bios.callCounts.end());
    std::stable_sort(calls.begin(), calls.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    for (std::size_t i = 0; i < calls.size() && i < mostCalled; ++i) {
        const uint32_t vector = calls[i].first >> 8;
        const uint32_t function = calls[i].first & 0xFF;
        const char* name = Bios::callName(vector, function);
        appendLine(out, "  %02X(%02X) %-24s x%" PRIu64, vector, function, name ? name : "?", calls[i].second);
    }
    for (const Bios::UnhandledCall& call : bios.unhandledCalls())
        appendLine(out, "  UNHANDLED %02X(%02X) x%" PRIu64, call.vector, call.function, call.count);
}

void eventsReport(const Bios& bios, std::string& out)
{
    for (const Bios::EventRow& row : bios.eventList()) {
        const Bios::Event& e = row.event;
        appendLine(out,
                   "  event %2u class %08X spec %04X mode %04X  %s%s%s  tested %" PRIu64 " delivered %" PRIu64
                   " waited %" PRIu64 " consumed %" PRIu64 " timeouts %" PRIu64 " interrupts let through %" PRIu64,
                   row.index, e.eventClass, e.spec, e.mode, e.open ? "open" : "closed",
                   e.enabled ? " enabled" : " DISABLED", e.ready ? " pending" : "", e.tested, e.delivered, e.waited,
                   e.consumed, e.timeouts, e.interruptsLetThrough);
    }
    // Keyed class << 16 | spec, so the map's order is class, then spec.
    for (const auto& [key, count] : bios.unmatchedDeliveries)
        appendLine(out, "  class %08X spec %04X matched NOTHING x%" PRIu64, uint32_t(key >> 16), uint32_t(key & 0xFFFF),
                   count);
}

} // namespace

bool DebugServer::cmdKernel(const std::vector<std::string>& words, std::string& out, std::string& err)
{
    if (words[0] != "bios" && words[0] != "events")
        return false;
    if (!system)
        err = "no machine attached";
    else if (words[0] == "bios")
        biosReport(system->bios, out);
    else
        eventsReport(system->bios, out);
    return true;
}

} // namespace qv
