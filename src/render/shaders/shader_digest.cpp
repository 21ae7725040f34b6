#include "render/shaders/shader_digest.h"

namespace qv {

void hash128Update(uint64_t lanes[2], const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint64_t a = lanes[0];
    uint64_t b = lanes[1];
    for (size_t i = 0; i < size; ++i) {
        a = (a ^ bytes[i]) * 0x100000001b3ull;
        const uint64_t x = (b ^ bytes[i]) * 0xff51afd7ed558ccdull;
        b = x ^ (x >> 29);
    }
    lanes[0] = a;
    lanes[1] = b;
}

void ShaderDigest::addWord(const void* data, size_t size)
{
    uint8_t length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = uint8_t(uint64_t(size) >> (8 * i));
    hash128Update(lanes, length, sizeof length);
    hash128Update(lanes, data, size);
}

} // namespace qv
