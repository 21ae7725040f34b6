#include <algorithm>

#include "base/bytes.h"
#include "base/fnv64.h"
#include "console/mdec.h"

// The picture decoder's macroblock path: run-length blocks dequantised into
// coefficients, the two-pass inverse DCT, and YUV to RGB packed into output words.
namespace qv {

namespace {

constexpr uint16_t endOfBlock = 0xFE00;

constexpr uint8_t zigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
                                41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
                                30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

int32_t signExtend10(uint32_t value)
{
    return int32_t(value << 22) >> 22;
}

int16_t clampCoefficient(int32_t value)
{
    return int16_t(std::clamp(value, -1024, 1023));
}

// sum / 8192 to the nearest whole number, halves toward zero, alike for both signs: a
// division truncating toward zero after adding 4095 would lift every negative sum by up to 1.
int64_t scaledDown(int64_t sum)
{
    return sum >= 0 ? (sum + 4095) / 8192 : -((4095 - sum) / 8192);
}

uint8_t clampByte(int32_t value)
{
    return uint8_t(std::clamp(value, 0, 255));
}

} // namespace

bool Mdec::nextHalfword(uint16_t& half)
{
    if (position >= input.size() * 2)
        return false;
    half = uint16_t(input[position / 2] >> (16 * (position % 2)));
    ++position;
    return true;
}

bool Mdec::decodeBlock(Block& block, const uint8_t* table, uint64_t& hash)
{
    std::fill(std::begin(block), std::end(block), 0);
    uint16_t half = endOfBlock;
    while (half == endOfBlock)
        if (!nextHalfword(half))
            return false;
    hash = fnv64Step(hash, half);
    const uint32_t q = half >> 10;
    const int32_t dc = signExtend10(half & 0x3FF);
    block[0] = clampCoefficient(q == 0 ? dc * 2 : dc * table[0]);
    uint32_t k = 0;
    for (;;) {
        if (!nextHalfword(half))
            return false;
        hash = fnv64Step(hash, half);
        if (half == endOfBlock)
            return true;
        k += (half >> 10) + 1;
        if (k > 63)
            return true;
        const int32_t value = signExtend10(half & 0x3FF);
        if (q == 0)
            block[k] = clampCoefficient(value * 2);
        else
            block[zigzag[k]] = clampCoefficient((value * table[k] * int32_t(q) + 4) / 8);
        // The last position filled, the block is whole: the next halfword is the next
        // block's first (an end code there is skipped before that block's DC word).
        if (k == 63)
            return true;
    }
}

void Mdec::decodeAvailable()
{
    const bool colour = depth == 2 || depth == 3;
    for (;;) {
        const std::size_t start = position;
        uint64_t hash = current.inputHash;
        bool complete = true;
        if (colour) {
            for (int i = 0; i < 6 && complete; ++i)
                complete = decodeBlock(blocks[i], i < 2 ? chrominance : luminance, hash);
        } else {
            complete = decodeBlock(blocks[2], luminance, hash);
        }
        if (!complete) {
            position = start;
            return;
        }
        current.inputHash = hash;
        if (colour) {
            for (Block& block : blocks)
                idct(block);
            convertMacroblock();
        } else {
            idct(blocks[2]);
            convertMonoBlock();
        }
        ++current.macroblocks;
    }
}

void Mdec::idct(Block& block) const
{
    for (int pass = 0; pass < 2; ++pass) {
        int16_t result[64];
        for (int r = 0; r < 8; ++r) {
            for (int c = 0; c < 8; ++c) {
                int64_t sum = 0;
                for (int m = 0; m < 8; ++m)
                    sum += int64_t(idctTable[m * 8 + c] / 8) * block[m * 8 + r];
                result[r * 8 + c] = int16_t(std::clamp<int64_t>(scaledDown(sum), -32768, 32767));
            }
        }
        std::copy(std::begin(result), std::end(result), block);
    }
}

void Mdec::convertMacroblock()
{
    uint8_t rgb[256 * 3];
    const Block& cr = blocks[0];
    const Block& cb = blocks[1];
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const Block& luma = blocks[2 + (x >= 8 ? 1 : 0) + (y >= 8 ? 2 : 0)];
            const int32_t lum = luma[(y % 8) * 8 + x % 8] + 128;
            const int32_t red = cr[(y / 2) * 8 + x / 2];
            const int32_t blue = cb[(y / 2) * 8 + x / 2];
            uint8_t* pixel = rgb + 3 * (y * 16 + x);
            pixel[0] = clampByte(lum + (1402 * red) / 1000);
            pixel[1] = clampByte(lum - (344 * blue) / 1000 - (714 * red) / 1000);
            pixel[2] = clampByte(lum + (1772 * blue) / 1000);
        }
    }
    packPixels(rgb, 256);
    ++tally.macroblocks;
    tally.blocksOut += 6;
}

void Mdec::convertMonoBlock()
{
    uint8_t rgb[64 * 3];
    for (int i = 0; i < 64; ++i) {
        const int32_t v = blocks[2][i];
        const uint8_t grey = v < -128 ? 0 : v >= 128 ? 255 : uint8_t(v + 128);
        rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = grey;
    }
    packPixels(rgb, 64);
    ++tally.macroblocks;
    ++tally.blocksOut;
}

void Mdec::packPixels(const uint8_t* rgb, std::size_t pixels)
{
    if (depth == 2) {
        // Whole macroblocks and blocks fill whole words: 768 and 192 bytes.
        for (std::size_t i = 0; i + 3 < pixels * 3; i += 4)
            output.push_back(le32(rgb + i));
        return;
    }
    const uint32_t forced = setBit15 ? 0x8000 : 0;
    auto pack15 = [&](std::size_t p) {
        const uint8_t* px = rgb + 3 * p;
        return uint32_t(px[0] >> 3) | uint32_t(px[1] >> 3) << 5 | uint32_t(px[2] >> 3) << 10 | forced;
    };
    for (std::size_t p = 0; p + 1 < pixels; p += 2)
        output.push_back(pack15(p) | pack15(p + 1) << 16);
}

} // namespace qv
