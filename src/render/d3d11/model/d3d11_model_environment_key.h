#pragma once
// The key of the model pass's lighting environment: the cubes and coefficients are captured
// again only when it changes. It hashes what the capture reads: the lighting choice, the
// frame block's ground and environment rows (not the environment's first value, which only
// the prefilter reads) and the studio under the studio's lighting. This backend draws no
// linear world, so no atmosphere enters the key.

#include <cstdint>
#include <span>

namespace qv {

constexpr size_t kModelFrameBytes = 2240;
constexpr size_t kModelStudioBytes = 1088;

// The 64-bit FNV-1a step over bytes, from the given state.
uint64_t hashBytes(std::span<const uint8_t> bytes, uint64_t state);

// The studio block's hash: FNV-1a from 0 over its bytes.
uint64_t studioHash(std::span<const uint8_t> studio);

struct EnvironmentInputs {
    uint8_t lightingChoice = 1;          // 0 the stage's sky and sun, 1 the studio, 2 the furnace
    std::span<const uint8_t> frameBlock; // the ModelFrame block, kModelFrameBytes
    uint64_t studioHash = 0;
};

uint64_t environmentKey(const EnvironmentInputs& inputs);

} // namespace qv
