#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "console/card_service.h"

namespace qv {

class Bus;
class CPU;
class Disc;
class Gpu;
class MemoryCard;

// The console's kernel, served in host code: the A0, B0 and C0 call tables, the kernel's
// tables in RAM, its 64 events and interrupt chains, the title's interrupt hook, text
// output, files on disc and card, the C library's string, memory and heap calls, and the
// memory-card service.
class Bios {
public:
    struct UnhandledCall {
        uint32_t vector = 0;
        uint32_t function = 0;
        uint64_t count = 0;
    };
    struct Event {
        uint8_t open = 0;
        uint8_t enabled = 0;
        uint8_t ready = 0;
        uint32_t eventClass = 0;
        uint32_t spec = 0;
        uint32_t mode = 0;
        // Kept and listed; no handler is ever called.
        uint32_t handler = 0;
        uint64_t tested = 0;
        uint64_t delivered = 0;
        uint64_t waited = 0;
        uint64_t consumed = 0;
        uint64_t timeouts = 0;
        uint64_t interruptsLetThrough = 0;
    };
    struct EventRow {
        uint32_t index = 0;
        Event event;
    };
    // Where the guest was when an interrupt entered, or where a return went back to.
    struct ResumePoint {
        uint32_t pc = 0;
        uint32_t nextPc = 0;
        bool inDelaySlot = false;
        bool branchTaken = false;
    };
    struct SavedContext {
        uint32_t regs[32] = {};
        uint32_t hi = 0;
        uint32_t lo = 0;
        uint32_t sr = 0;
        uint32_t cause = 0;
        ResumePoint at;
    };
    struct Counts {
        uint64_t interruptsEntered = 0;
        uint64_t exceptionReturns = 0;
        uint64_t interruptsBlocked = 0;
        uint64_t chainEntriesWalked = 0;
        uint64_t chainHandlersRun = 0;
        uint64_t guestCallsOutOfBudget = 0;
        uint64_t verifierClaims = 0;
        uint64_t verifierDeclines = 0;
    };
    struct FileRecord {
        bool open = false;
        uint32_t firstSector = 0;
        uint32_t size = 0;
        uint32_t position = 0;
        std::string name;
        bool card = false;
        CardFile cardFile;
    };
    struct Allocation {
        uint32_t address = 0;
        uint32_t size = 0;
        bool free = false;
    };

    static constexpr uint32_t eventCount = 64;
    static constexpr uint32_t fileCount = 16;
    static constexpr uint32_t firstEventHandle = 0xF1000000;
    static constexpr uint32_t vblankEventClass = 0xF2000003;

    Bios(Bus& bus, Disc& disc);
    Bios(const Bios&) = delete;
    Bios& operator=(const Bios&) = delete;

    // Serves one call; false (no register changed) when the call is not served.
    bool call(CPU& cpu, uint32_t vector, uint32_t function);
    // The function's name, or null when it has none.
    static const char* callName(uint32_t vector, uint32_t function);
    // Sorted by count, largest first.
    std::vector<UnhandledCall> unhandledCalls() const;
    // The halt of exit, _exit and B0's exit.
    void exit(CPU& cpu, uint32_t code);

    // Lays out the kernel's tables in RAM; done when an executable is loaded.
    void initKernelTables();
    // The kernel's own state back to a console just switched on: no events, no files but the
    // two tty streams, no heap, nothing counted, the card service reset. What the host set
    // (the echo, the stub card and the callbacks) stays.
    void reset();

    void deliverEvent(uint32_t eventClass, uint32_t spec);
    void undeliverEvent(uint32_t eventClass, uint32_t spec);
    std::vector<EventRow> eventList() const;
    const Event& event(uint32_t index) const { return events[index]; }

    // Runs the interrupt chains.
    void dispatchInterrupt(CPU& cpu);
    // The exception entry for lifted code: true when the title's interrupt hook takes
    // the interrupt, with the CPU set up to run it.
    bool enterInterrupt(CPU& cpu);
    // The same for the interpreter, whose own entry has already set EPC and pushed SR.
    bool enterInterruptAtEpc(CPU& cpu);
    bool takeInterrupt(CPU& cpu, const ResumePoint& at);
    // Runs guest code at an address with two arguments and gives its v0.
    uint32_t callGuest(CPU& cpu, uint32_t address, uint32_t a0, uint32_t a1);
    bool inException() const { return exceptionActive; }
    uint32_t hookBuffer() const { return hookEntryBuffer; }

    // The formatted text of a printf whose format is at the address.
    std::string printf(CPU& cpu, uint32_t format);
    std::string readString(uint32_t address, uint32_t limit) const;
    void writeBytes(uint32_t address, const uint8_t* bytes, uint32_t count);

    // Wired by the console after construction.
    void connect(Gpu* gpu, MemoryCard* port1, MemoryCard* port2);
    CardService& cardService() { return cards; }
    const FileRecord& file(uint32_t descriptor) const { return files[descriptor]; }
    const std::vector<Allocation>& allocations() const { return heapRecords; }

    // The console's clock and interrupt test, installed by the console.
    std::function<void(uint32_t cycles, bool withSound)> advance;
    std::function<bool()> interruptPending;
    // Runs guest code at an address with two arguments and gives its v0; the host
    // installs its call of lifted code.
    std::function<uint32_t(uint32_t address, uint32_t a0, uint32_t a1)> runGuest;
    // Told every pc the BIOS hands control to.
    std::function<void(uint32_t pc)> onTransfer;

    // Echo of the title's text to standard output.
    bool ttyEcho = true;
    // Everything the title printed; only the debug server clears it.
    std::string ttyCapture;
    // Set by the console when the memory card configured is the stub.
    bool stubCard = false;

    Counts counts;
    ResumePoint lastEntry;
    ResumePoint lastReturn;
    std::map<uint32_t, uint64_t> callCounts;
    std::map<uint32_t, uint64_t> unservedCalls;
    std::map<uint32_t, uint64_t> testEventCallers;
    std::map<uint64_t, uint64_t> unmatchedDeliveries;
    std::map<uint32_t, uint64_t> guestCalls;
    std::map<uint32_t, uint64_t> interruptEntries;
    std::map<uint32_t, uint64_t> interruptPatterns;

private:
    // One serve function per concern; each answers false for a call not its own. The
    // key is vector << 8 | function.
    bool serveCore(CPU& cpu, uint32_t key);
    bool serveStubCard(CPU& cpu, uint32_t key, bool& served);
    bool serveCard(CPU& cpu, uint32_t key);
    bool serveGpu(CPU& cpu, uint32_t key);
    bool serveEvents(CPU& cpu, uint32_t key);
    bool serveInterrupts(CPU& cpu, uint32_t key);
    bool serveText(CPU& cpu, uint32_t key);
    bool serveFiles(CPU& cpu, uint32_t key);
    bool serveStrings(CPU& cpu, uint32_t key);
    bool serveMemory(CPU& cpu, uint32_t key);
    bool serveHeap(CPU& cpu, uint32_t key);

    void exec(CPU& cpu);
    void loadExec(CPU& cpu);
    void transferTo(CPU& cpu, uint32_t pc);
    void sendGp0(uint32_t address);
    void waitEvent(CPU& cpu);
    void returnFromException(CPU& cpu);
    uint32_t interpretGuest(CPU& cpu, uint32_t address, uint32_t a0, uint32_t a1);
    void print(const std::string& text);
    void fileOpen(CPU& cpu);
    void fileRead(CPU& cpu);
    void copyMemory(uint32_t destination, uint32_t source, uint32_t count);
    void fillMemory(uint32_t address, uint8_t value, uint32_t count);
    uint32_t malloc(uint32_t request);
    void freeAt(uint32_t address);
    bool validDescriptor(uint32_t fd) const;
    // The slot of an address in the bus's per-word maps; false outside RAM and scratchpad.
    static bool busWordIndex(uint32_t address, uint32_t& index);

    Bus* bus;
    Disc* disc;
    CardService cards;
    Gpu* gpu = nullptr;
    uint32_t seed = 1;
    uint32_t hookEntryBuffer = 0;
    uint32_t chainHeads[4] = {};
    bool inGuestCall = false;
    int32_t waitSlot = -1;
    uint64_t cyclesWaited = 0;
    uint32_t waitRa = 0;
    uint32_t waitSp = 0;
    bool exceptionActive = false;
    SavedContext saved;
    uint32_t heapStart = 0;
    uint32_t heapSize = 0;
    // Wider than an address, so that an allocation that ends at 4 GiB cannot wrap it.
    uint64_t heapCursor = 0;
    std::vector<Allocation> heapRecords;
    FileRecord files[fileCount];
    Event events[eventCount];
};

} // namespace qv
