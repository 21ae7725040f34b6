#pragma once
// What the software devices know of each pixel format: the size of a block (a pixel, or
// a 4 × 4 block of a compressed format), and how a clear colour is written into it.

#include <directx/dxgiformat.h>

#include <cstdint>
#include <string>

namespace qv::plat::gfx {

using Format = DXGI_FORMAT;

// How a format's channels are stored, for writing a clear colour.
enum class ChannelType : uint8_t { None, Typeless, Unorm, Snorm, Uint, Sint, Float };

// The packed layouts that are not plain equal channels.
enum class Packing : uint8_t {
    Plain, // channels of equal width in R, G, B, A order
    Bgra,  // 8-bit channels stored B, G, R, A (or X)
    R10G10B10A2,
    R11G11B10Float,
    Depth24Stencil8,
    Depth32Stencil8, // 32-bit float depth, 8-bit stencil, 24 bits unused
    Compressed,      // block-compressed: no clear
    Other,           // known by its size only
};

struct FormatInfo {
    const char* name = "UNKNOWN";
    uint32_t blockBytes = 0; // bytes of one block; 0 for a format the devices do not know
    uint32_t blockWidth = 1;
    uint32_t blockHeight = 1;
    uint32_t channels = 0;
    uint32_t channelBits = 0;
    ChannelType type = ChannelType::None;
    Packing packing = Packing::Other;
    bool depth = false; // a depth or depth-stencil format

    bool known() const { return blockBytes != 0; }
    bool compressed() const { return packing == Packing::Compressed; }
};

const FormatInfo& formatInfo(Format format);
// The format's name without its family prefix, e.g. "R8G8B8A8_UNORM"; a number for one
// the devices do not know.
std::string formatName(Format format);

// Writes a colour (depth in [0], stencil in [1] for depth formats) as one block of the
// format into `block` (formatInfo(format).blockBytes bytes); false, with the reason,
// for a format a colour cannot be written in.
[[nodiscard]] bool encodeColour(Format format, const float colour[4], uint8_t* block, std::string& reason);
// Reads one block of the format as a colour, the inverse of encodeColour for the colour
// formats a resolve averages (unsigned and signed normalized, float, the packed ones);
// false for any other format.
[[nodiscard]] bool decodeColour(Format format, const uint8_t* block, float colour[4]);
// Writes whole numbers into each channel, cut to the channel's width, as an unordered
// clear with integers does; false for packed and compressed formats.
[[nodiscard]] bool encodeIntegers(Format format, const uint32_t values[4], uint8_t* block, std::string& reason);

} // namespace qv::plat::gfx
