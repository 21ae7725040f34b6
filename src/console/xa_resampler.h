#pragma once

#include <cstdint>

namespace qv {

// Turns 37,800 Hz XA audio into 44,100 Hz: every six input pairs give seven output
// pairs, each a 29-tap sum over the last 32 inputs of its channel.
class XaResampler {
public:
    XaResampler() { clear(); }
    void clear();
    // Takes one input pair; true when seven outputs are due (read them with output).
    bool push(int16_t left, int16_t right);
    void output(uint32_t k, int16_t& left, int16_t& right) const;

private:
    // Each input twice, 32 apart, so that the 32 entries from ringIndex on lie in one run.
    alignas(16) int16_t rings[2][64];
    uint32_t ringIndex;
    uint32_t phase;
};

} // namespace qv
