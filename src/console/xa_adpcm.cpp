#include "console/xa_adpcm.h"

#include <algorithm>

namespace qv {

namespace {

constexpr int32_t k1[4] = {0, 60, 115, 98};
constexpr int32_t k2[4] = {0, 0, -52, -55};
constexpr uint32_t groups = 18;
constexpr uint32_t groupSize = 128;
constexpr uint32_t samplesPerUnit = 28;
constexpr size_t mostSamples = groups * 8 * samplesPerUnit;

} // namespace

XaDecoder::XaDecoder()
{
    decodedLeft.reserve(mostSamples);
    decodedRight.reserve(mostSamples);
}

void XaDecoder::clearHistory()
{
    history[0][0] = history[0][1] = history[1][0] = history[1][1] = 0;
}

void XaDecoder::decode(const uint8_t* block, uint8_t coding)
{
    decodedLeft.clear();
    decodedRight.clear();
    const bool isStereo = stereo(coding);
    const bool wide = eightBit(coding);
    const uint32_t units = wide ? 4 : 8;
    for (uint32_t g = 0; g < groups; ++g) {
        const uint8_t* group = block + g * groupSize;
        for (uint32_t u = 0; u < units; ++u) {
            const uint8_t header = group[4 + u];
            uint32_t shift = header & 0xF;
            if (shift > 12)
                shift = 9;
            const uint32_t filter = (header >> 4) & 3;
            const uint32_t channel = isStereo && (u & 1) ? 1 : 0;
            // The history in locals: kept in the decoder, each sample's would be stored and
            // read straight back by the next, lengthening the chain from one to the next.
            int32_t newer = history[channel][0], older = history[channel][1];
            const int32_t f0 = k1[filter], f1 = k2[filter];
            std::vector<int16_t>& out = channel ? decodedRight : decodedLeft;
            for (uint32_t j = 0; j < samplesPerUnit; ++j) {
                int16_t raw;
                if (wide) {
                    raw = int16_t(uint16_t(group[16 + 4 * j + u] << 8));
                } else {
                    const uint8_t byte = group[16 + 4 * j + u / 2];
                    raw = int16_t(uint16_t(((u & 1) ? byte >> 4 : byte & 0xF) << 12));
                }
                const int32_t s = std::clamp((int32_t(raw) >> shift) + ((older * f1) >> 6) + ((newer * f0) >> 6),
                                             -32768, 32767);
                older = newer;
                newer = s;
                out.push_back(int16_t(s));
            }
            history[channel][0] = newer;
            history[channel][1] = older;
        }
    }
    if (!isStereo)
        decodedRight = decodedLeft;
}

} // namespace qv
