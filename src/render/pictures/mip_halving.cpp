#include "render/pictures/mip_halving.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qv {

namespace {

// sRGB byte to linear light, built once on first use (a local static is safe when several
// encoder threads reach it together).
const std::array<float, 256>& linearOfByte()
{
    static const std::array<float, 256> table = [] {
        std::array<float, 256> values{};
        for (int i = 0; i < 256; ++i) {
            const float v = float(i) / 255.0f;
            values[i] = v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
        }
        return values;
    }();
    return table;
}

uint8_t byteOfLinear(float x)
{
    x = std::clamp(x, 0.0f, 1.0f);
    const float v = x <= 0.0031308f ? x * 12.92f : 1.055f * std::pow(x, 1.0f / 2.4f) - 0.055f;
    return uint8_t(std::clamp(std::floor(v * 255.0f + 0.5f), 0.0f, 255.0f));
}

uint8_t byteOfUnit(float n)
{
    return uint8_t(std::clamp(std::floor((n + 1.0f) * 127.5f + 0.5f), 0.0f, 255.0f));
}

void combine(const uint8_t* q[4], MipFilter filter, uint8_t* out)
{
    switch (filter) {
    case MipFilter::Colour: {
        const auto& linear = linearOfByte();
        for (int c = 0; c < 3; ++c) {
            const float sum = linear[q[0][c]] + linear[q[1][c]] + linear[q[2][c]] + linear[q[3][c]];
            out[c] = byteOfLinear(sum * 0.25f);
        }
        out[3] = uint8_t((q[0][3] + q[1][3] + q[2][3] + q[3][3] + 2) >> 2);
        return;
    }
    case MipFilter::Normal: {
        float n[3] = {};
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 3; ++c)
                n[c] += q[i][c] / 127.5f - 1.0f;
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (length < 1e-9f) {
            n[0] = 0;
            n[1] = 0;
            n[2] = 1;
        } else {
            for (float& v : n)
                v /= length;
        }
        for (int c = 0; c < 3; ++c)
            out[c] = byteOfUnit(n[c]);
        out[3] = 255;
        return;
    }
    case MipFilter::Data:
        for (int c = 0; c < 4; ++c)
            out[c] = uint8_t((q[0][c] + q[1][c] + q[2][c] + q[3][c] + 2) >> 2);
        return;
    }
}

} // namespace

MipFilter mipFilterFromByte(uint8_t value)
{
    if (value == 0)
        return MipFilter::Colour;
    return value == 2 ? MipFilter::Normal : MipFilter::Data;
}

std::vector<uint8_t> halveMipLevel(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height,
                                   MipFilter filter, uint32_t& nextWidth, uint32_t& nextHeight)
{
    nextWidth = std::max(1u, width / 2);
    nextHeight = std::max(1u, height / 2);
    std::vector<uint8_t> out(size_t(nextWidth) * nextHeight * 4);
    for (uint32_t y = 0; y < nextHeight; ++y) {
        const uint32_t rows[2] = {std::min(2 * y, height - 1), std::min(2 * y + 1, height - 1)};
        for (uint32_t x = 0; x < nextWidth; ++x) {
            const uint32_t columns[2] = {std::min(2 * x, width - 1), std::min(2 * x + 1, width - 1)};
            const uint8_t* quad[4];
            for (int i = 0; i < 4; ++i)
                quad[i] = pixels.data() + (size_t(rows[i / 2]) * width + columns[i % 2]) * 4;
            combine(quad, filter, out.data() + (size_t(y) * nextWidth + x) * 4);
        }
    }
    return out;
}

} // namespace qv
