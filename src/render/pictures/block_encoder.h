#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace qv {

// Host-side block compression of model textures: every 4x4 block of an RGBA8 image
// becomes one BC7 mode 6 block, or for two-channel normal maps one BC5 block (a BC4
// block of red, then one of green).

// Two quantised mode 6 endpoints: 7-bit channels R, G, B, A and one p-bit each.
struct Bc7Endpoints {
    std::array<std::array<int, 4>, 2> values{};
    std::array<int, 2> pBits{};
};

// The best quantisation found so far for one block; `error` only ever falls.
struct Bc7Choice {
    Bc7Endpoints endpoints;
    std::array<uint8_t, 16> indices{};
    int64_t error = INT64_MAX;
};

// One block of an image and where its blocks go: the rows of blocks a worker encodes.
struct BlockEncodeJob {
    const uint8_t* pixels = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t blocksX = 0;
    bool twoChannel = false;
    uint8_t* out = nullptr;
};

// Texels are 16 RGBA quadruples, texel k at row k / 4 and column k % 4 of the block.
std::array<uint8_t, 16> encodeBc7Block(const uint8_t texels[64]);
std::array<uint8_t, 8> encodeBc4Block(const uint8_t values[16]);

// Tries the four p-bit pairs on the two real endpoints and keeps a trial in `best` only
// when its error is strictly smaller than the one kept.
void quantizeBc7Endpoints(const uint8_t texels[64], const double endpoints[2][4], Bc7Choice& best);
// Each texel's nearest palette entry (lowest index on a tie); gives the summed error. Uses
// vector instructions where the build has them; the scalar form gives the same answer.
int64_t pickBc7Indices(const uint8_t texels[64], const Bc7Endpoints& endpoints, uint8_t indices[16]);
int64_t pickBc7IndicesScalar(const uint8_t texels[64], const Bc7Endpoints& endpoints, uint8_t indices[16]);

void encodeBlockRows(const BlockEncodeJob& job, uint32_t firstRow, uint32_t endRow);
// ceil(width / 4) x ceil(height / 4) blocks of 16 bytes, rows of blocks from the top.
// threads 0 means one per hardware thread; images under 256 blocks stay on this thread.
std::vector<uint8_t> encodeImageBlocks(const uint8_t* pixels, uint32_t width, uint32_t height, bool twoChannel,
                                       unsigned threads);

} // namespace qv
