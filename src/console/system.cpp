#include "console/system.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "console/console_capture_hooks.h"

namespace qv {

namespace {

enum class IoDevice : uint8_t {
    memoryControl,
    serial,
    interruptStatus,
    interruptMask,
    dma,
    timers,
    cdrom,
    gpuData,
    gpuStatus,
    mdecData,
    mdecStatus,
    spu,
    none,
};

} // namespace

// One range of the device window. A range of one address answers only accesses at that
// address; 8- and 16-bit accesses inside the word of a widened range are made to the
// whole word.
struct IoRange {
    uint32_t first;
    uint32_t last;
    IoDevice device;
    bool widened;
};

namespace {

constexpr IoRange ioRanges[] = {
    {0x1F801000, 0x1F80103F, IoDevice::memoryControl, false},
    {0x1F801040, 0x1F80105F, IoDevice::serial, false},
    {0x1F801070, 0x1F801070, IoDevice::interruptStatus, true},
    {0x1F801074, 0x1F801074, IoDevice::interruptMask, true},
    {0x1F801080, 0x1F8010FF, IoDevice::dma, true},
    {0x1F801100, 0x1F80112F, IoDevice::timers, true},
    {0x1F801800, 0x1F801803, IoDevice::cdrom, false},
    {0x1F801810, 0x1F801810, IoDevice::gpuData, true},
    {0x1F801814, 0x1F801814, IoDevice::gpuStatus, true},
    {0x1F801820, 0x1F801820, IoDevice::mdecData, true},
    {0x1F801824, 0x1F801824, IoDevice::mdecStatus, true},
    {0x1F801C00, 0x1F801FFF, IoDevice::spu, false},
};
constexpr IoRange unmapped = {0, 0xFFFFFFFF, IoDevice::none, false};

constexpr uint32_t windowFirst = 0x1F801000;
constexpr uint32_t windowWords = 0x400;
constexpr uint8_t noRange = uint8_t(std::size(ioRanges));

// The range of each word of the window, so that an access finds its device in one step.
constexpr std::array<uint8_t, windowWords> rangeOfWord = [] {
    std::array<uint8_t, windowWords> words{};
    words.fill(noRange);
    for (uint8_t i = 0; i < noRange; ++i)
        for (uint32_t address = ioRanges[i].first; address <= ioRanges[i].last; address += 4)
            words[(address - windowFirst) >> 2] = i;
    return words;
}();

// Every range starts on a word and ends on a word's last byte or at its one address.
const IoRange& ioRangeOf(uint32_t address)
{
    const uint32_t offset = address - windowFirst;
    if (offset < windowWords * 4) {
        const uint8_t index = rangeOfWord[offset >> 2];
        if (index != noRange && address <= ioRanges[index].last)
            return ioRanges[index];
    }
    return unmapped;
}

// Reads that change nothing and show only what the devices change at their events or at
// accesses; the others take from a FIFO or follow a running clock. Tested on every access,
// so by a mask of the devices.
constexpr uint32_t stateDevices = 1u << uint32_t(IoDevice::memoryControl) | 1u << uint32_t(IoDevice::interruptStatus) |
                                  1u << uint32_t(IoDevice::interruptMask) | 1u << uint32_t(IoDevice::dma) |
                                  1u << uint32_t(IoDevice::gpuStatus) | 1u << uint32_t(IoDevice::none);

bool showsState(IoDevice device, uint32_t offset)
{
    if (device == IoDevice::cdrom)
        return CdRom::showsState(offset);
    return (stateDevices >> uint32_t(device)) & 1;
}

constexpr uint32_t vblankEventClass = 0xF2000003;
constexpr uint32_t vblankEventSpec = 2;

} // namespace

System::System() : cpu(bus), cdrom(disc), bios(bus, disc), dma(bus, gpu)
{
    dma.connect(&cdrom, &mdec, &spu);
    cdrom.connect(&spu, &frameCounter);
    cdAudio.connect(&spu);
    cdrom.connectAudio(&cdAudio);
    mdec.connect(&frameCounter);
    bios.connect(&gpu, &memoryCards[0], &memoryCards[1]);
    bus.setIoHandlers(this);
    cpu.biosTrap = [this](CPU& c, uint32_t vector, uint32_t function) {
        settle();
        return bios.call(c, vector, function);
    };
    cpu.exceptionHook = [this](CPU& c) {
        settle();
        return bios.enterInterruptAtEpc(c);
    };
    bios.advance = [this](uint32_t cycles, bool withSound) { tick(cycles, withSound); };
    bios.interruptPending = [this] { return interruptPending(); };
}

System::~System() = default;

void System::attachCapture(ConsoleCaptureHooks& capture)
{
    cpu.gte.capture = &capture;
    gpu.attachCapture(&capture);
    dma.capture = &capture;
    bus.attachCapture(&capture);
    capture.takeBus(&bus);
    attachedCapture = &capture;
}

void System::detachCapture()
{
    if (attachedCapture)
        attachedCapture->takeBus(nullptr);
    attachedCapture = nullptr;
    cpu.gte.capture = nullptr;
    gpu.attachCapture(nullptr);
    dma.capture = nullptr;
    bus.attachCapture(nullptr);
}

// A narrow access goes by the range of its word: no range starts inside a word, and a
// range of one address is widened.
uint32_t System::readDevice(uint32_t address, uint32_t size)
{
    if (size == 4)
        return readIo(address, size);
    const uint32_t word = address & ~3u;
    const IoRange& range = ioRangeOf(word);
    if (!range.widened)
        return readWindow(range, address, size);
    ++narrowAccesses[word];
    return readWindow(range, word, 4) >> (8 * (address & 3));
}

void System::writeDevice(uint32_t address, uint32_t value, uint32_t size)
{
    if (size == 4) {
        writeIo(address, value, size);
        return;
    }
    const uint32_t word = address & ~3u;
    const IoRange& range = ioRangeOf(word);
    if (!range.widened) {
        writeWindow(range, address, value, size);
        return;
    }
    ++narrowAccesses[word];
    const uint32_t mask = size == 1 ? 0xFF : 0xFFFF;
    writeWindow(range, word, (value & mask) << (8 * (address & 3)), 4);
}

bool System::byteWriteChangesNothing(uint32_t address, uint32_t value) const
{
    const IoRange& range = ioRangeOf(address);
    return range.device == IoDevice::cdrom && cdrom.writeChangesNothing(address - range.first, uint8_t(value));
}

void System::countSerial(uint32_t offset)
{
    ++serialAccesses;
    ++serialRegisterAccesses[offset >> 1];
}

uint32_t System::readIo(uint32_t address, uint32_t size)
{
    return readWindow(ioRangeOf(address), address, size);
}

void System::writeIo(uint32_t address, uint32_t value, uint32_t size)
{
    writeWindow(ioRangeOf(address), address, value, size);
}

// What a read that only shows state shows stays as it is until a device's next event,
// so the devices need not be run for it. For any other access they are settled first.
// Inlined, with the handlers below, into the three accesses that reach a range, so that
// each finds its device's handler without another call.
[[gnu::always_inline]] inline uint32_t System::readWindow(const IoRange& range, uint32_t address, uint32_t size)
{
    if (!showsState(range.device, address - range.first)) {
        ++effectReads;
        settle();
    }
    return readRange(range, address, size);
}

[[gnu::always_inline]] inline void System::writeWindow(const IoRange& range, uint32_t address, uint32_t value,
                                                       uint32_t size)
{
    settle();
    writeRange(range, address, value, size);
}

[[gnu::always_inline]] inline uint32_t System::readRange(const IoRange& range, uint32_t address, uint32_t size)
{
    const uint32_t offset = address - range.first;
    switch (range.device) {
    case IoDevice::memoryControl: return 0;
    case IoDevice::serial: countSerial(offset); return pad.readRegister(offset);
    case IoDevice::interruptStatus: return interruptStatus;
    case IoDevice::interruptMask: return interruptMask;
    case IoDevice::dma: return dma.readRegister(address);
    case IoDevice::timers: return timers.readRegister(offset);
    case IoDevice::cdrom: return cdrom.readRegister(offset);
    case IoDevice::gpuData: return gpu.readData();
    case IoDevice::gpuStatus: return gpu.readStatus();
    case IoDevice::mdecData: return mdec.readData();
    case IoDevice::mdecStatus: return mdec.readStatus();
    case IoDevice::spu: return readSpu(offset, size);
    case IoDevice::none: break;
    }
    ++strayReads[address];
    return 0;
}

[[gnu::always_inline]] inline void System::writeRange(const IoRange& range, uint32_t address, uint32_t value,
                                                      uint32_t size)
{
    const uint32_t offset = address - range.first;
    switch (range.device) {
    case IoDevice::memoryControl: return;
    case IoDevice::serial:
        countSerial(offset);
        ++serialWrites;
        pad.writeRegister(offset, value);
        return;
    case IoDevice::interruptStatus: interruptStatus &= uint16_t(value); return;
    case IoDevice::interruptMask: interruptMask = uint16_t(value); return;
    case IoDevice::dma: dma.writeRegister(address, value); return;
    case IoDevice::timers: timers.writeRegister(offset, value); return;
    case IoDevice::cdrom: cdrom.writeRegister(offset, uint8_t(value)); return;
    case IoDevice::gpuData: gpu.writeGp0(value, 0, 0); return;
    case IoDevice::gpuStatus: gpu.writeGp1(value); return;
    case IoDevice::mdecData: mdec.writeCommand(value); return;
    case IoDevice::mdecStatus: mdec.writeControl(value); return;
    case IoDevice::spu: writeSpu(offset, value, size); return;
    case IoDevice::none: break;
    }
    ++strayWrites[address];
}

uint32_t System::readSpu(uint32_t offset, uint32_t size)
{
    if (size == 4)
        return uint32_t(spu.readRegister(offset + 2)) << 16 | spu.readRegister(offset);
    if (size == 1)
        return (spu.readRegister(offset & ~1u) >> (8 * (offset & 1))) & 0xFF;
    return spu.readRegister(offset);
}

void System::writeSpu(uint32_t offset, uint32_t value, uint32_t size)
{
    if (size == 4) {
        spu.writeRegister(offset, uint16_t(value));
        spu.writeRegister(offset + 2, uint16_t(value >> 16));
    } else if (size == 1) {
        const uint32_t half = offset & ~1u;
        const uint16_t old = spu.readRegister(half);
        const uint16_t merged = (offset & 1) ? uint16_t((old & 0x00FF) | (value & 0xFF) << 8)
                                             : uint16_t((old & 0xFF00) | (value & 0xFF));
        spu.writeRegister(half, merged);
    } else {
        spu.writeRegister(offset, uint16_t(value));
    }
}

void System::tick(uint32_t cycles, bool withSound)
{
    settle();
    run(cycles, withSound);
}

// Cycles short of the quiet ones, counted in any number of passes, leave the devices as
// one run of them all does; the pass that reaches the quiet cycles runs on its own, as
// its own tick would.
void System::pass(uint32_t cycles)
{
    if (quiet == 0)
        quiet = quietCycles();
    if (owed + cycles < quiet) {
        owed += cycles;
        return;
    }
    settle();
    run(cycles, true);
}

void System::run(uint32_t cycles, bool withSound)
{
    timers.tick(cycles, interruptStatus);
    cdrom.tick(cycles, interruptStatus);
    dma.tick(cycles, interruptStatus);
    pad.tick(cycles, interruptStatus);
    if (withSound)
        spu.tick(cycles, interruptStatus);
    bios.cardService().tick(cycles);
}

uint64_t System::quietCycles()
{
    // The sound unit raises its interrupt at the sample that reaches its address, and
    // makes at most so many samples a tick.
    constexpr uint64_t samplesAtOnce = 4096;
    if ((spu.control() & 0x8040) == 0x8040)
        return 0;
    uint64_t quiet = samplesAtOnce * Spu::cyclesPerSample;
    quiet = std::min(quiet, timers.cyclesToEvent());
    quiet = std::min(quiet, cdrom.cyclesToEvent());
    quiet = std::min(quiet, pad.cyclesToEvent());
    for (uint32_t left : dma.countdown)
        if (left)
            quiet = std::min<uint64_t>(quiet, left);
    const CardService& cards = bios.cardService();
    if (cards.requestInFlight() && cards.countdown() >= 0)
        quiet = std::min<uint64_t>(quiet, uint64_t(cards.countdown()));
    return quiet;
}

void System::vblank()
{
    settle();
    ++frameCounter;
    gpu.vblank();
    interruptStatus |= irqVblank;
    gpu.invertField();
    bios.cardService().vblank();
    bios.deliverEvent(vblankEventClass, vblankEventSpec);
}

} // namespace qv
