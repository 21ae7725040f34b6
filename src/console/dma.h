#pragma once

#include <cstdint>
#include <vector>

namespace qv {

class Bus;
class CdRom;
class Gpu;
class Mdec;
class MdecCaptureHooks;
class Spu;

// The seven-channel DMA controller. A transfer moves all its words at the moment the
// guest starts it; only its completion flag and interrupt wait, by a time that grows
// with its length.
class Dma {
public:
    enum Channel : uint32_t { mdecIn, mdecOut, gpu, cdrom, spu, unused, orderingTable, channelCount };

    struct Registers {
        uint32_t madr = 0;
        uint32_t bcr = 0;
        uint32_t chcr = 0;
    };
    struct CdTransfer {
        uint32_t address = 0;
        uint32_t words = 0;
    };
    struct Counts {
        uint64_t transfers = 0;
        uint64_t words = 0;
        uint64_t perChannel[channelCount] = {};
        uint64_t flagged[channelCount] = {};
        uint64_t notEnabled[channelCount] = {};
        uint64_t noInterrupt[channelCount] = {};
        uint64_t delayed = 0;
    };

    Dma(Bus& bus, Gpu& gpu);

    // Registers by the low byte of the address (0x80..0xFF).
    uint32_t readRegister(uint32_t address) const;
    void writeRegister(uint32_t address, uint32_t value);
    // Counts completions down; sets bit 3 of interruptStatus when one raises the DMA
    // interrupt.
    void tick(uint32_t cycles, uint16_t& interruptStatus);
    void runChannel(uint32_t channel);

    // Wired by the console after construction.
    void connect(CdRom* cdrom, Mdec* mdec, Spu* spu);

    Registers channels[channelCount];
    uint32_t dpcr = 0x07654321;
    uint32_t dicr = 0;
    Counts counts;
    // The first channel-3 transfers, for the debug server.
    std::vector<CdTransfer> cdLog;
    uint32_t countdown[channelCount] = {};
    // Not owned; null while no scene capture is attached.
    MdecCaptureHooks* capture = nullptr;

private:
    uint32_t blockWords(uint32_t channel) const;
    // Returns the words moved.
    uint32_t runGpuChannel();
    uint32_t dicrWithMaster() const;

    Bus* bus;
    Gpu* gpuUnit;
    CdRom* cdromUnit = nullptr;
    Mdec* mdecUnit = nullptr;
    Spu* spuUnit = nullptr;
};

} // namespace qv
