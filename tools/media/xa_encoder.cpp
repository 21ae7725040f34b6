#include "xa_encoder.h"

#include <algorithm>
#include <cstdint>

namespace qv {

namespace {

constexpr int32_t k1[4] = {0, 60, 115, 98};
constexpr int32_t k2[4] = {0, 0, -52, -55};
constexpr uint32_t groups = 18;
constexpr uint32_t groupSize = 128;
constexpr uint32_t unitSamples = 28;
constexpr uint32_t unitsPerGroup = 8;

struct Trial {
    int64_t error = 0;
    int8_t nibbles[unitSamples] = {};
    int32_t p1 = 0, p2 = 0;
};

// Decodes as the console would while choosing each nibble; the squared error is summed,
// and the trial given up once it passes the limit.
Trial tryUnit(const int16_t* samples, uint32_t filter, uint32_t shift, int32_t p1, int32_t p2, int64_t limit)
{
    Trial trial;
    const int32_t step = 1 << (12 - shift);
    for (uint32_t j = 0; j < unitSamples; ++j) {
        const int32_t predicted = ((p1 * k1[filter]) >> 6) + ((p2 * k2[filter]) >> 6);
        const int32_t residual = samples[j] - predicted;
        const int32_t rounded = residual >= 0 ? (residual + step / 2) / step : -((-residual + step / 2) / step);
        const int32_t nibble = std::clamp(rounded, -8, 7);
        const int32_t raw = int32_t(int16_t(uint16_t(nibble << 12)));
        const int32_t out = std::clamp((raw >> shift) + predicted, -32768, 32767);
        trial.error += int64_t(out - samples[j]) * (out - samples[j]);
        if (trial.error >= limit)
            return trial;
        trial.nibbles[j] = int8_t(nibble);
        p2 = p1;
        p1 = out;
    }
    trial.p1 = p1;
    trial.p2 = p2;
    return trial;
}

} // namespace

uint8_t XaEncoder::encodeUnit(const int16_t* samples, uint32_t channel, uint8_t* group, uint32_t u)
{
    int32_t* h = history[channel];
    Trial best;
    best.error = INT64_MAX;
    uint8_t header = 0;
    for (uint32_t filter = 0; filter < 4; ++filter) {
        for (uint32_t shift = 0; shift <= 12; ++shift) {
            const Trial trial = tryUnit(samples, filter, shift, h[0], h[1], best.error);
            if (trial.error < best.error) {
                best = trial;
                header = uint8_t(filter << 4 | shift);
            }
        }
    }
    h[0] = best.p1;
    h[1] = best.p2;
    for (uint32_t j = 0; j < unitSamples; ++j) {
        uint8_t& byte = group[16 + 4 * j + u / 2];
        const uint8_t nibble = uint8_t(best.nibbles[j]) & 0xF;
        byte = (u & 1) ? uint8_t((byte & 0x0F) | nibble << 4) : uint8_t((byte & 0xF0) | nibble);
    }
    return header;
}

std::vector<uint8_t> XaEncoder::encodeBlock(const int16_t* left, const int16_t* right)
{
    std::vector<uint8_t> block(blockSize, 0);
    uint32_t taken[2] = {0, 0};
    for (uint32_t g = 0; g < groups; ++g) {
        uint8_t* group = &block[g * groupSize];
        for (uint32_t u = 0; u < unitsPerGroup; ++u) {
            const uint32_t channel = stereo && (u & 1) ? 1 : 0;
            const int16_t* source = channel ? right : left;
            const uint8_t header = encodeUnit(source + taken[channel], channel, group, u);
            taken[channel] += unitSamples;
            // Bytes 4 to 11 hold the eight headers; 0 to 3 and 12 to 15 repeat them.
            group[4 + u] = header;
            group[u < 4 ? u : u + 8] = header;
        }
    }
    return block;
}

std::vector<std::vector<uint8_t>> XaEncoder::encode(const std::vector<int16_t>& left, const std::vector<int16_t>& right)
{
    const uint32_t per = samplesPerBlock();
    const std::size_t count = (left.size() + per - 1) / per;
    std::vector<int16_t> paddedLeft(left);
    std::vector<int16_t> paddedRight(stereo ? right : std::vector<int16_t>());
    paddedLeft.resize(count * per, 0);
    if (stereo)
        paddedRight.resize(count * per, 0);
    std::vector<std::vector<uint8_t>> blocks;
    for (std::size_t b = 0; b < count; ++b)
        blocks.push_back(encodeBlock(&paddedLeft[b * per], stereo ? &paddedRight[b * per] : nullptr));
    return blocks;
}

} // namespace qv
