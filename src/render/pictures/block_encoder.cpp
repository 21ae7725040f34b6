#include "render/pictures/block_encoder.h"

#include <algorithm>
#include <cmath>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

namespace {

constexpr int kBc7Weights[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};
constexpr uint8_t kBc4IndexOfStep[8] = {1, 7, 6, 5, 4, 3, 2, 0};
constexpr uint32_t kThreadedBlocks = 256;

// Writes `count` bits of value at bit `at`, bits numbered from the lowest of byte 0.
void putBits(uint8_t* block, int& at, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i, ++at)
        if ((value >> i) & 1u)
            block[at >> 3] |= uint8_t(1u << (at & 7));
}

// The principal axis of the texels' spread by power iteration on their covariance.
void principalAxis(const double cov[4][4], double axis[4])
{
    int start = 0;
    for (int c = 1; c < 4; ++c)
        if (cov[c][c] > cov[start][start])
            start = c;
    double v[4];
    for (int c = 0; c < 4; ++c)
        v[c] = cov[start][c];
    for (int round = 0; round < 8; ++round) {
        double next[4] = {};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                next[r] += cov[r][c] * v[c];
        const double length = std::sqrt(next[0] * next[0] + next[1] * next[1] + next[2] * next[2] + next[3] * next[3]);
        if (length < 1e-12)
            break;
        for (int c = 0; c < 4; ++c)
            v[c] = next[c] / length;
    }
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
    for (int c = 0; c < 4; ++c)
        axis[c] = length < 1e-12 ? 0.5 : v[c] / length;
}

// Refits both endpoints to the kept indices by least squares; false when the system is
// singular (every texel on one index).
bool leastSquaresEndpoints(const uint8_t texels[64], const std::array<uint8_t, 16>& indices, double out[2][4])
{
    double sxx = 0, sww = 0, sxw = 0;
    double px[4] = {}, pw[4] = {};
    for (int k = 0; k < 16; ++k) {
        const double w = kBc7Weights[indices[k]] / 64.0;
        const double x = 1.0 - w;
        sxx += x * x;
        sww += w * w;
        sxw += x * w;
        for (int c = 0; c < 4; ++c) {
            px[c] += x * texels[k * 4 + c];
            pw[c] += w * texels[k * 4 + c];
        }
    }
    const double det = sww * sxx - sxw * sxw;
    if (std::fabs(det) < 1e-9)
        return false;
    for (int c = 0; c < 4; ++c) {
        out[0][c] = (sww * px[c] - sxw * pw[c]) / det;
        out[1][c] = (sxx * pw[c] - sxw * px[c]) / det;
    }
    return true;
}

void buildPalette(const Bc7Endpoints& endpoints, int16_t palette[16][4])
{
    for (int c = 0; c < 4; ++c) {
        const int e0 = endpoints.values[0][c] << 1 | endpoints.pBits[0];
        const int e1 = endpoints.values[1][c] << 1 | endpoints.pBits[1];
        for (int i = 0; i < 16; ++i)
            palette[i][c] = int16_t((e0 * (64 - kBc7Weights[i]) + e1 * kBc7Weights[i] + 32) >> 6);
    }
}

// The lowest error of the 16 and its index, the first on a tie.
int nearestEntry(const int32_t errors[16], int32_t& best)
{
    int index = 0;
    best = errors[0];
    for (int i = 1; i < 16; ++i)
        if (errors[i] < best) {
            best = errors[i];
            index = i;
        }
    return index;
}

} // namespace

int64_t pickBc7IndicesScalar(const uint8_t texels[64], const Bc7Endpoints& endpoints, uint8_t indices[16])
{
    int16_t palette[16][4];
    buildPalette(endpoints, palette);
    int64_t total = 0;
    for (int k = 0; k < 16; ++k) {
        int32_t errors[16];
        for (int i = 0; i < 16; ++i) {
            int32_t error = 0;
            for (int c = 0; c < 4; ++c) {
                const int32_t d = int32_t(texels[k * 4 + c]) - palette[i][c];
                error += d * d;
            }
            errors[i] = error;
        }
        int32_t best = 0;
        indices[k] = uint8_t(nearestEntry(errors, best));
        total += best;
    }
    return total;
}

#if defined(__SSE2__)
int64_t pickBc7Indices(const uint8_t texels[64], const Bc7Endpoints& endpoints, uint8_t indices[16])
{
    alignas(16) int16_t palette[16][4];
    buildPalette(endpoints, palette);
    __m128i entries[8];
    for (int r = 0; r < 8; ++r)
        entries[r] = _mm_load_si128(reinterpret_cast<const __m128i*>(palette[2 * r]));
    int64_t total = 0;
    for (int k = 0; k < 16; ++k) {
        const uint8_t* t = texels + k * 4;
        const __m128i texel = _mm_setr_epi16(t[0], t[1], t[2], t[3], t[0], t[1], t[2], t[3]);
        alignas(16) int32_t errors[16];
        for (int r = 0; r < 8; r += 2) {
            // Each register holds two entries; madd leaves two half sums per entry.
            const __m128i d0 = _mm_sub_epi16(entries[r], texel);
            const __m128i d1 = _mm_sub_epi16(entries[r + 1], texel);
            const __m128i m0 = _mm_madd_epi16(d0, d0);
            const __m128i m1 = _mm_madd_epi16(d1, d1);
            const __m128i s0 = _mm_add_epi32(_mm_shuffle_epi32(m0, _MM_SHUFFLE(2, 0, 2, 0)),
                                             _mm_shuffle_epi32(m0, _MM_SHUFFLE(3, 1, 3, 1)));
            const __m128i s1 = _mm_add_epi32(_mm_shuffle_epi32(m1, _MM_SHUFFLE(2, 0, 2, 0)),
                                             _mm_shuffle_epi32(m1, _MM_SHUFFLE(3, 1, 3, 1)));
            _mm_store_si128(reinterpret_cast<__m128i*>(errors + 2 * r), _mm_unpacklo_epi64(s0, s1));
        }
        int32_t best = 0;
        indices[k] = uint8_t(nearestEntry(errors, best));
        total += best;
    }
    return total;
}
#else
int64_t pickBc7Indices(const uint8_t texels[64], const Bc7Endpoints& endpoints, uint8_t indices[16])
{
    return pickBc7IndicesScalar(texels, endpoints, indices);
}
#endif

void quantizeBc7Endpoints(const uint8_t texels[64], const double endpoints[2][4], Bc7Choice& best)
{
    static constexpr int kPairs[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const auto& pair : kPairs) {
        Bc7Endpoints trial;
        for (int j = 0; j < 2; ++j) {
            trial.pBits[j] = pair[j];
            for (int c = 0; c < 4; ++c) {
                const double e = std::clamp(endpoints[j][c], 0.0, 255.0);
                const int q = int(std::floor((e - pair[j]) * 0.5 + 0.5));
                trial.values[j][c] = std::clamp(q, 0, 127);
            }
        }
        uint8_t indices[16];
        const int64_t error = pickBc7Indices(texels, trial, indices);
        if (error < best.error) {
            best.error = error;
            best.endpoints = trial;
            std::copy(indices, indices + 16, best.indices.begin());
        }
    }
}

std::array<uint8_t, 16> encodeBc7Block(const uint8_t texels[64])
{
    double mean[4] = {};
    for (int k = 0; k < 16; ++k)
        for (int c = 0; c < 4; ++c)
            mean[c] += texels[k * 4 + c];
    for (double& m : mean)
        m *= 0.0625;
    double cov[4][4] = {};
    for (int k = 0; k < 16; ++k)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                cov[r][c] += (texels[k * 4 + r] - mean[r]) * (texels[k * 4 + c] - mean[c]);
    double axis[4];
    principalAxis(cov, axis);

    double tMin = 1e30, tMax = -1e30;
    for (int k = 0; k < 16; ++k) {
        double t = 0;
        for (int c = 0; c < 4; ++c)
            t += (texels[k * 4 + c] - mean[c]) * axis[c];
        tMin = std::min(tMin, t);
        tMax = std::max(tMax, t);
    }
    double ends[2][4];
    for (int c = 0; c < 4; ++c) {
        ends[0][c] = mean[c] + tMin * axis[c];
        ends[1][c] = mean[c] + tMax * axis[c];
    }
    Bc7Choice choice;
    quantizeBc7Endpoints(texels, ends, choice);
    for (int round = 0; round < 2 && choice.error > 0; ++round) {
        if (!leastSquaresEndpoints(texels, choice.indices, ends))
            break;
        const int64_t before = choice.error;
        quantizeBc7Endpoints(texels, ends, choice);
        if (choice.error >= before)
            break;
    }

    // The anchor texel's index must have its high bit clear: swapping the endpoints
    // mirrors every index.
    if (choice.indices[0] >= 8) {
        std::swap(choice.endpoints.values[0], choice.endpoints.values[1]);
        std::swap(choice.endpoints.pBits[0], choice.endpoints.pBits[1]);
        for (uint8_t& index : choice.indices)
            index = uint8_t(15 - index);
    }

    std::array<uint8_t, 16> block{};
    int at = 0;
    putBits(block.data(), at, 1u << 6, 7);
    for (int c = 0; c < 4; ++c)
        for (int j = 0; j < 2; ++j)
            putBits(block.data(), at, uint32_t(choice.endpoints.values[j][c]), 7);
    putBits(block.data(), at, uint32_t(choice.endpoints.pBits[0]), 1);
    putBits(block.data(), at, uint32_t(choice.endpoints.pBits[1]), 1);
    putBits(block.data(), at, choice.indices[0], 3);
    for (int k = 1; k < 16; ++k)
        putBits(block.data(), at, choice.indices[k], 4);
    return block;
}

std::array<uint8_t, 8> encodeBc4Block(const uint8_t values[16])
{
    const int high = *std::max_element(values, values + 16);
    const int low = *std::min_element(values, values + 16);
    std::array<uint8_t, 8> block{};
    block[0] = uint8_t(high);
    block[1] = uint8_t(low);
    if (high == low)
        return block;
    uint64_t bits = 0;
    for (int k = 0; k < 16; ++k) {
        const int step = std::clamp((14 * values[k] + high - 15 * low) / (2 * (high - low)), 0, 7);
        bits |= uint64_t(kBc4IndexOfStep[step]) << (3 * k);
    }
    for (int i = 0; i < 6; ++i)
        block[2 + i] = uint8_t(bits >> (8 * i));
    return block;
}

void encodeBlockRows(const BlockEncodeJob& job, uint32_t firstRow, uint32_t endRow)
{
    uint8_t texels[64];
    for (uint32_t by = firstRow; by < endRow; ++by) {
        for (uint32_t bx = 0; bx < job.blocksX; ++bx) {
            for (uint32_t k = 0; k < 16; ++k) {
                const uint32_t x = std::min(4 * bx + k % 4, job.width - 1);
                const uint32_t y = std::min(4 * by + k / 4, job.height - 1);
                const uint8_t* texel = job.pixels + (size_t(y) * job.width + x) * 4;
                std::copy(texel, texel + 4, texels + k * 4);
            }
            uint8_t* out = job.out + (size_t(job.blocksX) * by + bx) * 16;
            if (job.twoChannel) {
                uint8_t red[16], green[16];
                for (int k = 0; k < 16; ++k) {
                    red[k] = texels[k * 4];
                    green[k] = texels[k * 4 + 1];
                }
                const auto redBlock = encodeBc4Block(red);
                const auto greenBlock = encodeBc4Block(green);
                std::copy(redBlock.begin(), redBlock.end(), out);
                std::copy(greenBlock.begin(), greenBlock.end(), out + 8);
            } else {
                const auto block = encodeBc7Block(texels);
                std::copy(block.begin(), block.end(), out);
            }
        }
    }
}

std::vector<uint8_t> encodeImageBlocks(const uint8_t* pixels, uint32_t width, uint32_t height, bool twoChannel,
                                       unsigned threads)
{
    if (width == 0 || height == 0)
        return {};
    const uint32_t blocksX = (width + 3) / 4;
    const uint32_t blocksY = (height + 3) / 4;
    std::vector<uint8_t> out(size_t(blocksX) * blocksY * 16, 0);
    const BlockEncodeJob job{pixels, width, height, blocksX, twoChannel, out.data()};
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    const uint32_t count = std::min(blocksY, threads);
    if (count > 1 && uint64_t(blocksX) * blocksY >= kThreadedBlocks) {
        std::vector<std::thread> workers;
        workers.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t first = uint32_t(uint64_t(blocksY) * i / count);
            const uint32_t end = uint32_t(uint64_t(blocksY) * (i + 1) / count);
            workers.emplace_back([&job, first, end] { encodeBlockRows(job, first, end); });
        }
        for (std::thread& worker : workers)
            worker.join();
    } else {
        encodeBlockRows(job, 0, blocksY);
    }
    return out;
}

} // namespace qv
