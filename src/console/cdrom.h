#pragma once

#include <cstdint>

namespace qv {

class Disc;
class Spu;

// The CD-ROM controller: four byte ports banked by an index, its interrupts and the
// data FIFO that DMA channel 3 reads.
class CdRom {
public:
    explicit CdRom(Disc& disc);

    uint8_t readRegister(uint32_t port);
    void writeRegister(uint32_t port, uint8_t value);
    uint32_t dmaRead();
    // Advances the drive; sets bit 2 of interruptBits on an interrupt edge.
    void tick(uint32_t cycles, uint16_t& interruptBits);
    void reset();
    void openLid();
    void closeLid();
    bool lidOpen() const { return lid; }

    // Wired by the console after construction: the sound unit for CD audio and the
    // console's frame counter.
    void connect(Spu* spu, const uint64_t* frameCounter);

private:
    Disc* disc;
    Spu* spu = nullptr;
    const uint64_t* frameCounter = nullptr;
    uint8_t index = 0;
    bool lid = false;
};

} // namespace qv
