#pragma once

#include <cstdint>

namespace qv {

// The picture decoder: a command/data port and a control/status port, fed by DMA
// channel 0 and read by channel 1.
class Mdec {
public:
    void writeCommand(uint32_t word);
    uint32_t readData();
    void writeControl(uint32_t value);
    uint32_t readStatus() const;
    void reset();
    // The output depth of the current decode (2 = 24-bit).
    uint32_t depthCode() const { return depth; }

    // Wired by the console: its frame counter, which decodes are stamped with.
    void connect(const uint64_t* frameCounter);

private:
    const uint64_t* frameCounter = nullptr;
    uint32_t depth = 0;
};

} // namespace qv
