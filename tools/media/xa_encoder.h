#pragma once

#include <cstdint>
#include <vector>

namespace qv {

// Encodes 16-bit samples into 4-bit XA-ADPCM audio blocks of 2,304 bytes: 18 sound groups,
// each of 8 units of 28 samples (left and right units alternate in stereo). For each unit the
// filter and shift that decode closest to the samples are chosen, decoding exactly as the
// console does, so the encoder's history follows the decoder's.
class XaEncoder {
public:
    static constexpr uint32_t blockSize = 2304;

    explicit XaEncoder(bool stereo) : stereo(stereo) {}
    // Samples per channel that one block holds: 2,016 in stereo, 4,032 in mono.
    uint32_t samplesPerBlock() const { return stereo ? 2016 : 4032; }
    // One block from samplesPerBlock() samples of the left channel (and of the right in stereo).
    std::vector<uint8_t> encodeBlock(const int16_t* left, const int16_t* right);
    // All of the samples, the last block padded with silence.
    std::vector<std::vector<uint8_t>> encode(const std::vector<int16_t>& left, const std::vector<int16_t>& right);
    // The coding byte of these blocks at 37,800 Hz, or 18,900 Hz when asked.
    uint8_t codingByte(bool halfRate) const { return uint8_t((stereo ? 0x01 : 0x00) | (halfRate ? 0x04 : 0x00)); }

private:
    // Encodes 28 samples into unit u of the group; returns its header byte.
    uint8_t encodeUnit(const int16_t* samples, uint32_t channel, uint8_t* group, uint32_t u);

    bool stereo;
    int32_t history[2][2] = {}; // per channel: the newer, then the older decoded sample
};

} // namespace qv
