#pragma once
// How this GPU rounds a float into an eight-bit code, measured once: values on either side
// of every code boundary of 33 candidate rules are drawn into an eight-bit target and read
// back, and the first rule all of whose values land on their codes is the one it follows.
// The decode of pictures the GPU wrote uses the rule's divisor.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class D3D12Gpu;
struct D3D12DrawState;
struct D3D12Program;
struct FixedState;

// One value to draw, the rule it tests (0 to 32) and the code it should become.
struct EightBitProbe {
    float value = 0;
    int32_t family = 0;
    int32_t expected = 0;
};
static_assert(sizeof(EightBitProbe) == 12);

struct RoundingRecord {
    bool measured = false;
    bool found = false;
    int32_t family = -1;
    float divisor = 0; // 2^(k + 9) for rules 0 to 15, -2^(k - 7) for 16 to 31, 0 for the exact one
    std::string text;  // why the measure failed, or which probes missed when no rule held
};

inline constexpr int32_t kEightBitFamilies = 33;

// For each rule, the value just below and the value at each of its 255 boundaries: 16,830
// probes by rule, then by level, the one below before the one above.
std::vector<EightBitProbe> readbackProbeTable();
// The first rule whose probes all read back their codes; else each rule's first miss.
RoundingRecord checkReadbackProbes(const std::vector<EightBitProbe>& probes, const std::vector<uint8_t>& codes);

// Draws the probes through the programs into an eight-bit target and judges what reads
// back; every failed step ends it with its sentence.
RoundingRecord probeEightBitRounding(D3D12Gpu& gpu, D3D12DrawState& state, const D3D12Program* vertex,
                                     const D3D12Program* pixel, const FixedState* fixed);

} // namespace qv
