#include "console/system.h"

#include "console/console_capture_hooks.h"

namespace qv {

namespace {

System* running = nullptr;

bool inRange(uint32_t address, uint32_t first, uint32_t last)
{
    return address >= first && address <= last;
}

// 8- and 16-bit accesses to these registers are widened to their whole word.
bool widened(uint32_t address)
{
    return inRange(address, 0x1F801070, 0x1F801077) || inRange(address, 0x1F801080, 0x1F80112F) ||
           inRange(address, 0x1F801810, 0x1F801817) || inRange(address, 0x1F801820, 0x1F801827);
}

constexpr uint32_t vblankEventClass = 0xF2000003;
constexpr uint32_t vblankEventSpec = 2;

} // namespace

System* runningSystem()
{
    return running;
}

void setRunningSystem(System* system)
{
    running = system;
}

System::System()
    : cpu(bus), cdrom(disc), bios(bus, disc), dma(bus, gpu)
{
    dma.connect(&cdrom, &mdec, &spu);
    cdrom.connect(&spu, &frameCounter);
    cdAudio.connect(&spu);
    cdrom.connectAudio(&cdAudio);
    mdec.connect(&frameCounter);
    bios.connect(&gpu, &memoryCards[0], &memoryCards[1]);
    bus.setIoHandlers([this](uint32_t address, uint32_t size) { return readNarrowable(address, size); },
                      [this](uint32_t address, uint32_t value, uint32_t size) {
                          writeNarrowable(address, value, size);
                      });
    cpu.biosTrap = [this](CPU& c, uint32_t vector, uint32_t function) { return bios.call(c, vector, function); };
    cpu.exceptionHook = [this](CPU& c) { return bios.enterInterruptAtEpc(c); };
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
}

void System::detachCapture()
{
    cpu.gte.capture = nullptr;
    gpu.attachCapture(nullptr);
    dma.capture = nullptr;
    bus.attachCapture(nullptr);
}

uint32_t System::readNarrowable(uint32_t address, uint32_t size)
{
    if (size < 4 && widened(address)) {
        const uint32_t word = address & ~3u;
        ++narrowAccesses[word];
        return readIo(word, 4) >> (8 * (address & 3));
    }
    return readIo(address, size);
}

void System::writeNarrowable(uint32_t address, uint32_t value, uint32_t size)
{
    if (size < 4 && widened(address)) {
        const uint32_t word = address & ~3u;
        ++narrowAccesses[word];
        const uint32_t mask = size == 1 ? 0xFF : 0xFFFF;
        writeIo(word, (value & mask) << (8 * (address & 3)), 4);
        return;
    }
    writeIo(address, value, size);
}

void System::countSerial(uint32_t address)
{
    ++serialAccesses;
    ++serialRegisterAccesses[(address - 0x1F801040) >> 1];
}

uint32_t System::readIo(uint32_t address, uint32_t size)
{
    if (inRange(address, 0x1F801000, 0x1F80103F))
        return 0;
    if (inRange(address, 0x1F801040, 0x1F80105F)) {
        countSerial(address);
        return pad.readRegister(address - 0x1F801040);
    }
    if (address == 0x1F801070)
        return interruptStatus;
    if (address == 0x1F801074)
        return interruptMask;
    if (inRange(address, 0x1F801080, 0x1F8010FF))
        return dma.readRegister(address);
    if (inRange(address, 0x1F801100, 0x1F80112F))
        return timers.readRegister(address - 0x1F801100);
    if (inRange(address, 0x1F801800, 0x1F801803))
        return cdrom.readRegister(address & 3);
    if (address == 0x1F801810)
        return gpu.readData();
    if (address == 0x1F801814)
        return gpu.readStatus();
    if (address == 0x1F801820)
        return mdec.readData();
    if (address == 0x1F801824)
        return mdec.readStatus();
    if (inRange(address, 0x1F801C00, 0x1F801FFF))
        return readSpu(address - 0x1F801C00, size);
    ++strayReads[address];
    return 0;
}

void System::writeIo(uint32_t address, uint32_t value, uint32_t size)
{
    if (inRange(address, 0x1F801000, 0x1F80103F))
        return;
    if (inRange(address, 0x1F801040, 0x1F80105F)) {
        countSerial(address);
        pad.writeRegister(address - 0x1F801040, value);
        return;
    }
    if (address == 0x1F801070) {
        interruptStatus &= uint16_t(value);
        return;
    }
    if (address == 0x1F801074) {
        interruptMask = uint16_t(value);
        return;
    }
    if (inRange(address, 0x1F801080, 0x1F8010FF)) {
        dma.writeRegister(address, value);
        return;
    }
    if (inRange(address, 0x1F801100, 0x1F80112F)) {
        timers.writeRegister(address - 0x1F801100, value);
        return;
    }
    if (inRange(address, 0x1F801800, 0x1F801803)) {
        cdrom.writeRegister(address & 3, uint8_t(value));
        return;
    }
    switch (address) {
    case 0x1F801810:
        gpu.writeGp0(value, 0, 0);
        return;
    case 0x1F801814:
        gpu.writeGp1(value);
        return;
    case 0x1F801820:
        mdec.writeCommand(value);
        return;
    case 0x1F801824:
        mdec.writeControl(value);
        return;
    default:
        break;
    }
    if (inRange(address, 0x1F801C00, 0x1F801FFF)) {
        writeSpu(address - 0x1F801C00, value, size);
        return;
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
    timers.tick(cycles, interruptStatus);
    cdrom.tick(cycles, interruptStatus);
    dma.tick(cycles, interruptStatus);
    pad.tick(cycles, interruptStatus);
    if (withSound)
        spu.tick(cycles, interruptStatus);
    bios.cardService().tick(cycles);
}

void System::vblank()
{
    ++frameCounter;
    gpu.vblank();
    interruptStatus |= irqVblank;
    gpu.invertField();
    bios.cardService().vblank();
    bios.deliverEvent(vblankEventClass, vblankEventSpec);
}

} // namespace qv
