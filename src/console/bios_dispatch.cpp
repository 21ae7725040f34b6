#include <algorithm>
#include <cstdio>
#include <iterator>

#include "console/bios.h"
#include "cpu/bus.h"
#include "cpu/cpu.h"
#include "cpu/registers.h"

namespace qv {

using namespace reg;

namespace {

struct CallNameRow {
    uint32_t key;
    const char* name;
};

// Every named function of the three tables, by vector << 8 | number, in key order.
constexpr CallNameRow callNames[] = {
    {0xA000, "FileOpen"},
    {0xA001, "FileSeek"},
    {0xA002, "FileRead"},
    {0xA003, "FileWrite"},
    {0xA004, "FileClose"},
    {0xA006, "exit"},
    {0xA013, "setjmp"},
    {0xA014, "longjmp"},
    {0xA015, "strcat"},
    {0xA016, "strncat"},
    {0xA017, "strcmp"},
    {0xA018, "strncmp"},
    {0xA019, "strcpy"},
    {0xA01A, "strncpy"},
    {0xA01B, "strlen"},
    {0xA01C, "index"},
    {0xA01D, "rindex"},
    {0xA01E, "strchr"},
    {0xA01F, "strrchr"},
    {0xA025, "toupper"},
    {0xA026, "tolower"},
    {0xA027, "bcopy"},
    {0xA028, "bzero"},
    {0xA029, "bcmp"},
    {0xA02A, "memcpy"},
    {0xA02B, "memset"},
    {0xA02C, "memmove"},
    {0xA02D, "memcmp"},
    {0xA02E, "memchr"},
    {0xA02F, "rand"},
    {0xA030, "srand"},
    {0xA033, "malloc"},
    {0xA034, "free"},
    {0xA037, "calloc"},
    {0xA038, "realloc"},
    {0xA039, "InitHeap"},
    {0xA03A, "_exit"},
    {0xA03C, "putchar"},
    {0xA03E, "puts"},
    {0xA03F, "printf"},
    {0xA040, "SystemError"},
    {0xA043, "Exec"},
    {0xA044, "FlushCache"},
    {0xA046, "GPU_dw"},
    {0xA047, "gpu_send_dma"},
    {0xA048, "SendGP1Command"},
    {0xA049, "GPU_cw"},
    {0xA04A, "GPU_cwp"},
    {0xA04B, "send_gpu_linked_list"},
    {0xA04C, "gpu_abort_dma"},
    {0xA04D, "GetGPUStatus"},
    {0xA04E, "gpu_sync"},
    {0xA051, "LoadExec"},
    {0xA070, "_bu_init"},
    {0xA071, "_96_init"},
    {0xA072, "CdRemove"},
    {0xA099, "EnterCriticalSection"},
    {0xA09F, "SetMemSize"},
    {0xA0A0, "WarmBoot"},
    {0xA0AB, "_card_info"},
    {0xA0AC, "_card_load_dir"},
    {0xA0AD, "set_card_auto_format"},
    {0xA0AF, "card_write_test"},
    {0xB000, "alloc_kernel_memory"},
    {0xB007, "DeliverEvent"},
    {0xB008, "OpenEvent"},
    {0xB009, "CloseEvent"},
    {0xB00A, "WaitEvent"},
    {0xB00B, "TestEvent"},
    {0xB00C, "EnableEvent"},
    {0xB00D, "DisableEvent"},
    {0xB012, "InitPad"},
    {0xB013, "StartPad"},
    {0xB014, "StopPad"},
    {0xB017, "ReturnFromException"},
    {0xB018, "ResetEntryInt"},
    {0xB019, "HookEntryInt"},
    {0xB020, "UnDeliverEvent"},
    {0xB032, "FileOpen"},
    {0xB033, "FileSeek"},
    {0xB034, "FileRead"},
    {0xB035, "FileWrite"},
    {0xB036, "FileClose"},
    {0xB038, "exit"},
    {0xB03D, "putchar"},
    {0xB03F, "puts"},
    {0xB042, "firstfile"},
    {0xB043, "nextfile"},
    {0xB045, "erase"},
    {0xB047, "AddDrv"},
    {0xB04A, "InitCARD"},
    {0xB04B, "StartCARD"},
    {0xB04C, "StopCARD"},
    {0xB04D, "_card_info_subfunc"},
    {0xB04E, "_card_write"},
    {0xB04F, "_card_read"},
    {0xB050, "_new_card"},
    {0xB056, "GetC0Table"},
    {0xB057, "GetB0Table"},
    {0xB058, "_card_chan"},
    {0xB05B, "ChangeClearPad"},
    {0xB05C, "_card_status"},
    {0xB05D, "_card_wait"},
    {0xC000, "EnqueueTimerAndVblankIrqs"},
    {0xC001, "EnqueueSyscallHandler"},
    {0xC002, "SysEnqIntRP"},
    {0xC003, "SysDeqIntRP"},
    {0xC007, "InstallExceptionHandlers"},
    {0xC008, "SysInitMemory"},
    {0xC00A, "ChangeClearRCnt"},
    {0xC00C, "InitDefInt"},
    {0xC012, "InstallDevices"},
    {0xC01C, "AdjustA0Table"},
};

// Calls served by doing nothing but answering 0.
constexpr uint32_t noOps[] = {0xA044, 0xA04C, 0xA04E, 0xA071, 0xA072, 0xA099, 0xA09F, 0xB012, 0xB013, 0xB014, 0xB018,
                              0xB047, 0xB048, 0xB05B, 0xC000, 0xC001, 0xC007, 0xC00A, 0xC00C, 0xC012, 0xC01C};

// The highest function number of each vector's table.
bool inTable(uint32_t vector, uint32_t function)
{
    switch (vector) {
    case 0xA0: return function <= 0xAF;
    case 0xB0: return function <= 0x5D;
    case 0xC0: return function <= 0x1C;
    default: return false;
    }
}

} // namespace

Bios::Bios(Bus& bus, Disc& disc) : bus(&bus), disc(&disc), cards(bus)
{
    cards.deliver = [this](uint32_t eventClass, uint32_t spec) { deliverEvent(eventClass, spec); };
    cards.undeliver = [this](uint32_t eventClass, uint32_t spec) { undeliverEvent(eventClass, spec); };
    reset();
}

void Bios::reset()
{
    cards.reset();
    ttyCapture.clear();
    counts = {};
    lastEntry = {};
    lastReturn = {};
    for (std::map<uint32_t, uint64_t>* tally :
         {&callCounts, &unservedCalls, &testEventCallers, &guestCalls, &interruptEntries, &interruptPatterns})
        tally->clear();
    unmatchedDeliveries.clear();
    seed = 1;
    hookEntryBuffer = 0;
    std::fill(std::begin(chainHeads), std::end(chainHeads), 0u);
    inGuestCall = false;
    waitSlot = -1;
    cyclesWaited = 0;
    waitRa = 0;
    waitSp = 0;
    exceptionActive = false;
    saved = {};
    heapStart = 0;
    heapSize = 0;
    heapCursor = 0;
    heapRecords.clear();
    std::fill(std::begin(files), std::end(files), FileRecord{});
    std::fill(std::begin(events), std::end(events), Event{});
    files[0].open = files[1].open = true;
    files[0].name = files[1].name = "tty00:";
}

void Bios::connect(Gpu* unit, MemoryCard* port1, MemoryCard* port2)
{
    gpu = unit;
    cards.attachCards(port1, port2);
}

const char* Bios::callName(uint32_t vector, uint32_t function)
{
    if (!inTable(vector, function))
        return nullptr;
    const uint32_t key = vector << 8 | function;
    const auto row = std::lower_bound(std::begin(callNames), std::end(callNames), key,
                                      [](const CallNameRow& r, uint32_t k) { return r.key < k; });
    return row != std::end(callNames) && row->key == key ? row->name : nullptr;
}

bool Bios::call(CPU& cpu, uint32_t vector, uint32_t function)
{
    const uint32_t counted = vector << 8 | (function & 0xFF);
    ++callCounts[counted];
    bool served = false;
    if (inTable(vector, function)) {
        uint32_t key = vector << 8 | function;
        // B0:32 to B0:36 are the file calls of A0:00 to A0:04.
        if (key >= 0xB032 && key <= 0xB036)
            key = 0xA000 + (key - 0xB032);
        if (!(stubCard && serveStubCard(cpu, key, served)))
            served = serveCore(cpu, key) || serveCard(cpu, key) || serveGpu(cpu, key) || serveEvents(cpu, key) ||
                     serveInterrupts(cpu, key) || serveText(cpu, key) || serveFiles(cpu, key) ||
                     serveStrings(cpu, key) || serveMemory(cpu, key) || serveHeap(cpu, key);
    }
    if (!served)
        ++unservedCalls[counted];
    return served;
}

std::vector<Bios::UnhandledCall> Bios::unhandledCalls() const
{
    std::vector<UnhandledCall> list;
    for (const auto& [key, count] : unservedCalls)
        list.push_back({key >> 8, key & 0xFF, count});
    std::stable_sort(list.begin(), list.end(),
                     [](const UnhandledCall& x, const UnhandledCall& y) { return x.count > y.count; });
    return list;
}

void Bios::exit(CPU& cpu, uint32_t code)
{
    char text[64];
    std::snprintf(text, sizeof text, "BIOS exit(%d) from %08X", int(int32_t(code)), unsigned(cpu.regs[ra]));
    cpu.halted = true;
    cpu.errorText = text;
}

bool Bios::serveCore(CPU& cpu, uint32_t key)
{
    uint32_t* r = cpu.regs;
    if (std::find(std::begin(noOps), std::end(noOps), key) != std::end(noOps)) {
        r[v0] = 0;
        return true;
    }
    switch (key) {
    case 0xA006:
    case 0xA03A:
    case 0xB038: exit(cpu, r[a0]); return true;
    case 0xA013: {
        const uint32_t saved[12] = {r[ra],     r[sp],     r[fp],     r[s0],     r[s0 + 1], r[s0 + 2],
                                    r[s0 + 3], r[s0 + 4], r[s0 + 5], r[s0 + 6], r[s0 + 7], r[gp]};
        for (uint32_t i = 0; i < 12; ++i)
            bus->write32(r[a0] + 4 * i, saved[i]);
        r[v0] = 0;
        return true;
    }
    case 0xA014: {
        static constexpr uint8_t order[12] = {ra,     sp,     fp,     s0,     s0 + 1, s0 + 2,
                                              s0 + 3, s0 + 4, s0 + 5, s0 + 6, s0 + 7, gp};
        const uint32_t buffer = r[a0];
        for (uint32_t i = 0; i < 12; ++i)
            r[order[i]] = bus->read32(buffer + 4 * i);
        r[v0] = r[a1];
        return true;
    }
    case 0xA02F:
        seed = seed * 1103515245u + 12345u;
        r[v0] = (seed >> 16) & 0x7FFF;
        return true;
    case 0xA030:
        seed = r[a0];
        r[v0] = 0;
        return true;
    case 0xA040:
        cpu.halted = true;
        cpu.errorText = "BIOS SystemError";
        return true;
    case 0xA043: exec(cpu); return true;
    case 0xA051: loadExec(cpu); return true;
    case 0xB056: r[v0] = 0x674; return true;
    case 0xB057: r[v0] = 0x874; return true;
    default: return false;
    }
}

} // namespace qv
