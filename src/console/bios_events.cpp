#include "console/bios.h"
#include "cpu/cpu.h"
#include "cpu/instruction_math.h"
#include "cpu/registers.h"

namespace qv {

using namespace reg;

namespace {

constexpr uint32_t waitStep = 1024;
// Two console frames and one step more; a card's file events get 120 frames.
constexpr uint64_t waitBudget = 1129984;
constexpr uint64_t cardFileWaitBudget = 67737600;
constexpr uint32_t cardFileEventClass = 0xF0000003;
constexpr size_t testCallerLimit = 64;

bool validHandle(uint32_t handle)
{
    return (handle & 0xFFC0) == 0;
}

} // namespace

void Bios::deliverEvent(uint32_t eventClass, uint32_t spec)
{
    bool matched = false;
    for (Event& e : events) {
        if (e.open && e.enabled && e.eventClass == eventClass && e.spec == spec) {
            e.ready = 1;
            ++e.delivered;
            matched = true;
        }
    }
    if (!matched)
        ++unmatchedDeliveries[uint64_t(eventClass) << 16 | spec];
}

void Bios::undeliverEvent(uint32_t eventClass, uint32_t spec)
{
    for (Event& e : events)
        if (e.open && e.enabled && e.ready && e.eventClass == eventClass && e.spec == spec)
            e.ready = 0;
}

std::vector<Bios::EventRow> Bios::eventList() const
{
    std::vector<EventRow> rows;
    for (uint32_t i = 0; i < eventCount; ++i)
        if (events[i].open || events[i].tested || events[i].waited)
            rows.push_back({i, events[i]});
    return rows;
}

void Bios::waitEvent(CPU& cpu)
{
    uint32_t* r = cpu.regs;
    if (!validHandle(r[a0])) {
        r[v0] = 0;
        return;
    }
    const int32_t index = int32_t(r[a0] & 0x3F);
    Event& e = events[index];
    const bool resumed = waitSlot == index && waitRa == r[ra] && waitSp == r[sp];
    if (!resumed) {
        ++e.waited;
        cyclesWaited = 0;
    }
    waitSlot = -1;
    const uint64_t budget = e.eventClass == cardFileEventClass ? cardFileWaitBudget : waitBudget;
    while (!e.ready) {
        if (cyclesWaited >= budget)
            break;
        if (interruptPending && interruptPending() && interruptsEnabled(cpu.cop0[cop0::status]) &&
            hookEntryBuffer != 0 && !exceptionActive && !inGuestCall) {
            // Let the interrupt through; the caller delivers it and calls again.
            ++e.interruptsLetThrough;
            cyclesWaited += waitStep;
            waitSlot = index;
            waitRa = r[ra];
            waitSp = r[sp];
            cpu.interruptRequested = true;
            return;
        }
        if (!advance)
            break;
        advance(waitStep, false);
        cyclesWaited += waitStep;
    }
    if (e.ready) {
        e.ready = 0;
        ++e.consumed;
    } else {
        ++e.timeouts;
    }
    r[v0] = 1;
}

bool Bios::serveEvents(CPU& cpu, uint32_t key)
{
    uint32_t* r = cpu.regs;
    const uint32_t handle = r[a0];
    Event* e = validHandle(handle) ? &events[handle & 0x3F] : nullptr;
    switch (key) {
    case 0xB007:
        deliverEvent(r[a0], r[a1]);
        r[v0] = 0;
        return true;
    case 0xB020:
        undeliverEvent(r[a0], r[a1]);
        r[v0] = 0;
        return true;
    case 0xB008:
        for (uint32_t i = 0; i < eventCount; ++i) {
            if (!events[i].open) {
                events[i] = Event{};
                events[i].open = 1;
                events[i].eventClass = r[a0];
                events[i].spec = r[a1];
                events[i].mode = r[a2];
                events[i].handler = r[a3];
                r[v0] = firstEventHandle | i;
                return true;
            }
        }
        r[v0] = 0xFFFFFFFF;
        return true;
    case 0xB009:
        if (e)
            e->open = 0;
        r[v0] = 1;
        return true;
    case 0xB00A: waitEvent(cpu); return true;
    case 0xB00B: {
        if (e)
            ++e->tested;
        const auto known = testEventCallers.find(r[ra]);
        if (known != testEventCallers.end())
            ++known->second;
        else if (testEventCallers.size() < testCallerLimit)
            testEventCallers[r[ra]] = 1;
        if (e && e->ready) {
            e->ready = 0;
            ++e->consumed;
            r[v0] = 1;
        } else {
            r[v0] = 0;
        }
        return true;
    }
    case 0xB00C:
    case 0xB00D:
        if (e)
            e->enabled = key == 0xB00C;
        r[v0] = 1;
        return true;
    default: return false;
    }
}

} // namespace qv
