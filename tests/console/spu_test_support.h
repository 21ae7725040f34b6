#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "console/spu.h"

namespace spu_test {

// Writes bytes into sound RAM through the data port, from byteAddress (a multiple of 8).
inline void load(qv::Spu& spu, uint32_t byteAddress, const std::vector<uint8_t>& bytes)
{
    spu.writeRegister(0x1A6, uint16_t(byteAddress / 8));
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        spu.writeRegister(0x1A8, uint16_t(bytes[i] | bytes[i + 1] << 8));
}

// One 16-byte ADPCM block: header (shift, filter), flags and 28 signed nibbles.
inline std::vector<uint8_t> adpcmBlock(uint8_t header, uint8_t flags, const std::array<int, 28>& nibbles)
{
    std::vector<uint8_t> block(16, 0);
    block[0] = header;
    block[1] = flags;
    for (size_t i = 0; i < 28; ++i)
        block[2 + i / 2] |= uint8_t((nibbles[i] & 0xF) << ((i & 1) ? 4 : 0));
    return block;
}

// Mixes n output samples; returns the interrupt bits the unit raised.
inline uint16_t run(qv::Spu& spu, uint32_t samples)
{
    uint16_t bits = 0;
    while (samples > 0) {
        const uint32_t now = samples < 4096 ? samples : 4096;
        spu.tick(now * qv::Spu::cyclesPerSample, bits);
        samples -= now;
    }
    return bits;
}

// Takes every waiting pair out of the ring.
inline std::vector<int16_t> drain(qv::Spu& spu)
{
    std::vector<int16_t> pairs(2 * spu.samplesQueued());
    pairs.resize(2 * spu.takeSamples(pairs.data(), pairs.size() / 2));
    return pairs;
}

// A hall-like reverb layout in the upper sound RAM: the 32 registers from 0x1C0 on.
inline constexpr uint16_t hallReverb[32] = {
    0x00E3, 0x00A9, 0x6F60, 0x4FA8, 0xBCE0, 0x4510, 0xBEF0, 0xB4C0, 0x5280, 0x4EC0, 0x0904,
    0x076B, 0x0824, 0x065F, 0x07A2, 0x0616, 0x076C, 0x05ED, 0x05EC, 0x042E, 0x050F, 0x0305,
    0x0462, 0x02B7, 0x042F, 0x0265, 0x0264, 0x01B2, 0x0100, 0x0080, 0x5000, 0x5000,
};

inline int16_t ramHalf(const qv::Spu& spu, uint32_t byteAddress)
{
    const uint8_t* ram = spu.soundRam();
    return int16_t(ram[byteAddress] | ram[byteAddress + 1] << 8);
}

} // namespace spu_test
