#include "render/d3d11/model/d3d11_model_environment_key.h"

#include "base/fnv64.h"

#include <array>

namespace qv {

namespace {

// The frame block's mfGround row, and mfEnv's last three values.
constexpr size_t kGroundOffset = 112;
constexpr size_t kGroundBytes = 16;
constexpr size_t kEnvTailOffset = 132;
constexpr size_t kEnvTailBytes = 12;

template <class T>
std::array<uint8_t, sizeof(T)> lowestFirst(T value)
{
    std::array<uint8_t, sizeof(T)> bytes{};
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = uint8_t(uint64_t(value) >> (8 * i));
    return bytes;
}

} // namespace

uint64_t hashBytes(std::span<const uint8_t> bytes, uint64_t state)
{
    for (const uint8_t byte : bytes)
        state = fnv64Step(state, byte);
    return state;
}

uint64_t studioHash(std::span<const uint8_t> studio)
{
    return hashBytes(studio, 0);
}

uint64_t environmentKey(const EnvironmentInputs& inputs)
{
    const std::array<uint8_t, 4> choice = {inputs.lightingChoice, 0, 0, 0};
    uint64_t key = hashBytes(choice, Fnv64::start);
    if (inputs.frameBlock.size() >= kModelFrameBytes) {
        key = hashBytes(inputs.frameBlock.subspan(kGroundOffset, kGroundBytes), key);
        key = hashBytes(inputs.frameBlock.subspan(kEnvTailOffset, kEnvTailBytes), key);
    }
    if (inputs.lightingChoice == 1)
        key = hashBytes(lowestFirst(inputs.studioHash), key);
    return key;
}

} // namespace qv
