#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// A film picture in 8-bit or 10-bit planes: luma width × height, each chroma plane half that
// each way (4:2:0) or the same (4:4:4). Width and height are multiples of 64, or of 8 below 64.
struct FilmPlanes {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 8;
    bool full444 = false;
    std::vector<uint16_t> y;
    std::vector<uint16_t> u;
    std::vector<uint16_t> v;
};

// What writing a film frame made: its AV1 data (a temporal delimiter, a sequence header and
// the frame) and how many 8 × 8 blocks held more than eight colours in a plane, whose
// rarest colours were written as their nearest kept one.
struct FilmFrame {
    std::vector<uint8_t> data;
    uint32_t blocksApproximated = 0;
};

// Writes the planes as an AV1 key frame whose every 8 × 8 block is a palette block with no
// residual: each block's samples are exactly its palette's colours, up to eight per plane.
// Fails with a reason when the size is not one the writer codes.
[[nodiscard]] bool writeFilmKeyFrame(const FilmPlanes& planes, FilmFrame& out, std::string& reason);

// The frames in an IVF file with the AV1 fourcc, at `rate` frames a second.
std::vector<uint8_t> writeIvf(const std::vector<std::vector<uint8_t>>& frames, uint32_t width, uint32_t height,
                              uint32_t rate);

// RGB pixels (width × height, row by row) into BT.709 limited-range 4:2:0 planes; each chroma
// sample is that of the top-left pixel of its two-by-two, so no colour is made that the
// picture does not hold.
FilmPlanes filmPlanesFromRgb(const std::vector<uint8_t>& rgb, uint32_t width, uint32_t height);

} // namespace qv
