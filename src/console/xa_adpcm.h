#pragma once

#include <cstdint>
#include <vector>

namespace qv {

// Decodes XA-ADPCM audio blocks: 2,304 bytes of 18 sound groups, 4-bit or 8-bit,
// mono or stereo, at 37,800 or 18,900 Hz as the block's coding byte says.
class XaDecoder {
public:
    static constexpr uint32_t blockSize = 2304;

    XaDecoder();
    // Replaces the decoded lists with the block's samples; a mono block's right list is
    // a copy of its left.
    void decode(const uint8_t* block, uint8_t coding);
    void clearHistory();
    std::vector<int16_t>& left() { return decodedLeft; }
    std::vector<int16_t>& right() { return decodedRight; }

    static bool stereo(uint8_t coding) { return (coding & 3) == 1; }
    static bool eightBit(uint8_t coding) { return ((coding >> 4) & 3) == 1; }
    static uint32_t sampleRate(uint8_t coding) { return ((coding >> 2) & 3) == 1 ? 18900 : 37800; }

private:
    int32_t history[2][2] = {}; // per channel: the newer, then the older output
    std::vector<int16_t> decodedLeft;
    std::vector<int16_t> decodedRight;
};

} // namespace qv
