#include "movie_encoder.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr uint16_t endOfBlock = 0xFE00;
constexpr double pi = 3.14159265358979;

constexpr uint8_t zigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
                                41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
                                30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

double basis(uint32_t frequency, uint32_t position)
{
    const double c = frequency == 0 ? std::sqrt(1.0 / 8.0) : 0.5;
    return c * std::cos((2.0 * position + 1.0) * frequency * pi / 16.0);
}

// The 10-bit value field of a run-length word, held where the decoder reads it back.
uint16_t valueField(int32_t value)
{
    return uint16_t(std::clamp(value, -511, 511) & 0x3FF);
}

// The orthonormal forward DCT; coefficient v * 8 + u has vertical frequency v.
void forwardDct(const double samples[64], double coefficients[64])
{
    for (uint32_t v = 0; v < 8; ++v) {
        for (uint32_t u = 0; u < 8; ++u) {
            double sum = 0;
            for (uint32_t y = 0; y < 8; ++y)
                for (uint32_t x = 0; x < 8; ++x)
                    sum += samples[y * 8 + x] * basis(u, x) * basis(v, y);
            coefficients[v * 8 + u] = sum;
        }
    }
}

struct Yuv {
    double y, cb, cr;
};

// The inverse of the decoder's colour conversion, Y level-shifted by 128.
Yuv toYuv(const uint8_t* pixel)
{
    const double r = pixel[0], g = pixel[1], b = pixel[2];
    const double y = 0.299 * r + 0.587 * g + 0.114 * b;
    return {y - 128.0, (b - y) / 1.772, (r - y) / 1.402};
}

} // namespace

MovieTables movieTables()
{
    MovieTables tables;
    for (uint32_t k = 0; k < 64; ++k) {
        // The DC entry multiplies the DC value directly; the AC entries grow with frequency.
        tables.luminance[k] = uint8_t(k == 0 ? 2 : 8 + k / 2);
        tables.chrominance[k] = uint8_t(k == 0 ? 2 : 10 + k);
    }
    return tables;
}

std::vector<uint32_t> movieSetupWords(const MovieTables& tables)
{
    std::vector<uint32_t> words;
    words.push_back(0x40000001);
    for (const uint8_t* table : {tables.luminance, tables.chrominance})
        for (uint32_t i = 0; i < 64; i += 4)
            words.push_back(uint32_t(table[i]) | uint32_t(table[i + 1]) << 8 | uint32_t(table[i + 2]) << 16 |
                            uint32_t(table[i + 3]) << 24);
    words.push_back(0x60000000);
    // Each pass divides by 8 × 8192; entries of 65536 × c(m) × cos make it the plain transform.
    int16_t idct[64];
    for (uint32_t m = 0; m < 8; ++m)
        for (uint32_t i = 0; i < 8; ++i)
            idct[m * 8 + i] = int16_t(std::lround(65536.0 * basis(m, i)));
    for (uint32_t i = 0; i < 64; i += 2)
        words.push_back(uint32_t(uint16_t(idct[i])) | uint32_t(uint16_t(idct[i + 1])) << 16);
    return words;
}

void encodeBlock(const double samples[64], const uint8_t table[64], uint32_t scale, std::vector<uint16_t>& out)
{
    double coefficients[64];
    forwardDct(samples, coefficients);
    const int32_t dc = int32_t(std::lround(coefficients[0] / table[0]));
    out.push_back(uint16_t(scale << 10 | valueField(dc)));
    uint32_t run = 0;
    for (uint32_t k = 1; k < 64; ++k) {
        // The decoder gives back (value × table × scale + 4) / 8.
        const double step = table[k] * double(scale) / 8.0;
        const int32_t value = std::clamp(int32_t(std::lround(coefficients[zigzag[k]] / step)), -511, 511);
        if (value == 0) {
            ++run;
            continue;
        }
        out.push_back(uint16_t(run << 10 | valueField(value)));
        run = 0;
    }
    out.push_back(endOfBlock);
}

std::vector<uint16_t> encodeMacroblocks(const MoviePicture& picture, const MovieTables& tables, uint32_t scale)
{
    std::vector<uint16_t> out;
    for (uint32_t mx = 0; mx < picture.width / 16; ++mx) {
        for (uint32_t my = 0; my < picture.height / 16; ++my) {
            double luma[4][64];
            double cb[64] = {};
            double cr[64] = {};
            for (uint32_t y = 0; y < 16; ++y) {
                for (uint32_t x = 0; x < 16; ++x) {
                    const uint8_t* pixel = &picture.rgb[3 * ((my * 16 + y) * picture.width + mx * 16 + x)];
                    const Yuv yuv = toYuv(pixel);
                    luma[(x >= 8 ? 1 : 0) + (y >= 8 ? 2 : 0)][(y % 8) * 8 + x % 8] = yuv.y;
                    cb[(y / 2) * 8 + x / 2] += yuv.cb / 4.0;
                    cr[(y / 2) * 8 + x / 2] += yuv.cr / 4.0;
                }
            }
            encodeBlock(cr, tables.chrominance, scale, out);
            encodeBlock(cb, tables.chrominance, scale, out);
            for (const double* block : luma)
                encodeBlock(block, tables.luminance, scale, out);
        }
    }
    return out;
}

} // namespace qv
