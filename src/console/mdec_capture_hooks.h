#pragma once

#include <cstdint>

namespace qv {

// What the DMA tells an attached scene capture about the MDEC's output: each block of
// decoded pixels it moved to RAM, with the decode it came from. The capture implements
// it and is attached through Dma::capture; the DMA never owns it.
class MdecCaptureHooks {
public:
    // words words from address, of the decode numbered decodeId whose input hashed to
    // fingerprint, with the decode's macroblock count and output depth.
    virtual void recordMdecOutput(uint32_t address, uint32_t words, uint64_t decodeId, uint64_t fingerprint,
                                  uint32_t macroblocks, uint32_t depth) = 0;

protected:
    ~MdecCaptureHooks() = default;
};

} // namespace qv
