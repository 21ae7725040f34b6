#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console/bios.h"
#include "console/cd_audio.h"
#include "console/cdrom.h"
#include "console/disc.h"
#include "console/dma.h"
#include "console/gpu.h"
#include "console/mdec.h"
#include "console/memory_card.h"
#include "console/pad_port.h"
#include "console/spu.h"
#include "console/timers.h"
#include "cpu/bus.h"
#include "cpu/cpu.h"
#include "cpu/io_devices.h"

namespace qv {

class ConsoleCaptureHooks;

// The emulated console: owns every device, routes the device window to them, keeps
// the interrupt controller, advances the devices by the cycles the title has run and
// performs the vertical blank.
// One range of the device window (system.cpp).
struct IoRange;

class System final : private IoDevices {
public:
    // Interrupt controller bits of I_STAT and I_MASK.
    enum Interrupt : uint16_t {
        irqVblank = 1 << 0,
        irqCdrom = 1 << 2,
        irqDma = 1 << 3,
        irqTimer0 = 1 << 4,
        irqTimer1 = 1 << 5,
        irqTimer2 = 1 << 6,
        irqSerial = 1 << 7,
        irqSpu = 1 << 9,
    };
    // The executable state of the last PS-X EXE header read.
    struct ExeState {
        uint32_t entry = 0;
        uint32_t gp = 0;
        uint32_t textAddress = 0;
        uint32_t textSize = 0;
        uint32_t stackAddress = 0;
    };

    System();
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    // The device-register dispatch, for masked addresses 0x1F801000..0x1F802FFF.
    uint32_t readIo(uint32_t address, uint32_t size);
    void writeIo(uint32_t address, uint32_t value, uint32_t size);
    // Advances the devices by CPU cycles; the sound unit only when withSound is set.
    void tick(uint32_t cycles, bool withSound);
    // Advances the devices, sound unit and all, by one instruction's cycles. While they
    // stay short of the devices' next event they are only counted, and run before the
    // devices are next reached (through the device window, unless only to read state that
    // changes at their events; the kernel; an exception; a tick; a vertical blank) or
    // settled. An interpreter that passes every instruction here sees the devices and
    // their interrupts as ticking after each instruction would leave them.
    void pass(uint32_t cycles);
    // Runs the cycles passed and not yet run; due before anything outside the console
    // looks at or changes a device.
    void settle()
    {
        if (owed) {
            const uint64_t cycles = owed;
            owed = 0;
            run(uint32_t(cycles), true);
        }
        quiet = 0;
    }
    // CPU cycles from the last tick before which no device has an event: ticked in any
    // number of pieces shorter than that, the devices end as one tick leaves them.
    uint64_t quietCycles();
    // One console vertical blank.
    void vblank();
    bool interruptPending() const { return (interruptStatus & interruptMask) != 0; }
    // Points the bus, the GTE, the GPU and the DMA at a scene capture, or away from it;
    // the capture keeps what it holds while detached, but not the bus it was handed. The
    // console never owns it.
    void attachCapture(ConsoleCaptureHooks& capture);
    void detachCapture();
    bool captureAttached() const { return cpu.gte.capture != nullptr; }

    // The disc and its program (system_disc.cpp). changeDisc needs the lid open.
    [[nodiscard]] bool loadDisc(const std::string& path, std::string& reason);
    [[nodiscard]] bool changeDisc(const std::string& path, std::string& reason);
    [[nodiscard]] bool bootDisc(std::string& reason);
    [[nodiscard]] bool loadExe(const std::vector<uint8_t>& bytes, std::string& reason);
    // Sets up port 1's card from the card setting: "stub", "none", "blank" (or empty), or
    // a card file's path (system_card.cpp). The message says what port 1 holds; false when
    // the card file was refused (the message says why and is logged), and port 1 is then
    // left empty for the run to go on without a card.
    [[nodiscard]] bool setMemoryCard(const std::string& setting, std::string& message);

    std::string discImagePath;
    Bus bus;
    CPU cpu;
    Disc disc;
    CdRom cdrom;
    Bios bios;
    Gpu gpu;
    Timers timers;
    uint16_t interruptStatus = 0;
    uint16_t interruptMask = 0;
    Dma dma;
    Mdec mdec;
    Spu spu;
    // The CD-ROM controller's audio side: decodes and resamples what it reads for the
    // sound unit's CD input.
    CdAudio cdAudio;
    PadPort pad;
    MemoryCard memoryCards[2];
    uint64_t serialAccesses = 0;
    uint64_t serialWrites = 0;
    uint64_t serialRegisterAccesses[16] = {};
    uint64_t frameCounter = 0;
    std::string bootPath = "PSX.EXE";
    ExeState exe;
    std::map<uint32_t, uint64_t> strayReads;
    std::map<uint32_t, uint64_t> strayWrites;
    std::map<uint32_t, uint64_t> narrowAccesses;
    using IoDevices::effectReads;

private:
    // The bus's accesses to the device window, narrow ones made to the word they lie in
    // where their range is widened.
    uint32_t readDevice(uint32_t address, uint32_t size) override;
    void writeDevice(uint32_t address, uint32_t value, uint32_t size) override;
    bool byteWriteChangesNothing(uint32_t address, uint32_t value) const override;
    // The dispatch of an access whose range of the device window is known.
    uint32_t readRange(const IoRange& range, uint32_t address, uint32_t size);
    void writeRange(const IoRange& range, uint32_t address, uint32_t value, uint32_t size);
    // offset: from the first serial register.
    void countSerial(uint32_t offset);
    uint32_t readSpu(uint32_t offset, uint32_t size);
    void writeSpu(uint32_t offset, uint32_t value, uint32_t size);

    // An access through the window, with the devices run as far as it needs.
    uint32_t readWindow(const IoRange& range, uint32_t address, uint32_t size);
    void writeWindow(const IoRange& range, uint32_t address, uint32_t value, uint32_t size);
    // Every device through the cycles.
    void run(uint32_t cycles, bool withSound);

    ConsoleCaptureHooks* attachedCapture = nullptr;
    // The cycles passed and not yet run, and the quiet cycles measured at the first pass
    // after the devices were last run or reached; 0 until that pass (no cycles are owed
    // then), since the devices may have changed.
    uint64_t owed = 0;
    uint64_t quiet = 0;
};

} // namespace qv
