#include "platform/gfx/format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace qv::plat::gfx {

namespace {

using C = ChannelType;
using P = Packing;

struct Row {
    Format format;
    FormatInfo info;
};

constexpr FormatInfo plain(const char* name, uint32_t channels, uint32_t bits, ChannelType type)
{
    return {name, channels * bits / 8, 1, 1, channels, bits, type, P::Plain, false};
}

constexpr FormatInfo packed(const char* name, uint32_t bytes, Packing packing, ChannelType type, bool depth = false)
{
    return {name, bytes, 1, 1, 0, 0, type, packing, depth};
}

constexpr FormatInfo block(const char* name, uint32_t bytes)
{
    return {name, bytes, 4, 4, 0, 0, C::None, P::Compressed, false};
}

constexpr FormatInfo depthPlain(const char* name, uint32_t bits, ChannelType type)
{
    return {name, bits / 8, 1, 1, 1, bits, type, P::Plain, true};
}

constexpr Row kRows[] = {
    {DXGI_FORMAT_R32G32B32A32_TYPELESS, plain("R32G32B32A32_TYPELESS", 4, 32, C::Typeless)},
    {DXGI_FORMAT_R32G32B32A32_FLOAT, plain("R32G32B32A32_FLOAT", 4, 32, C::Float)},
    {DXGI_FORMAT_R32G32B32A32_UINT, plain("R32G32B32A32_UINT", 4, 32, C::Uint)},
    {DXGI_FORMAT_R32G32B32A32_SINT, plain("R32G32B32A32_SINT", 4, 32, C::Sint)},
    {DXGI_FORMAT_R32G32B32_TYPELESS, plain("R32G32B32_TYPELESS", 3, 32, C::Typeless)},
    {DXGI_FORMAT_R32G32B32_FLOAT, plain("R32G32B32_FLOAT", 3, 32, C::Float)},
    {DXGI_FORMAT_R32G32B32_UINT, plain("R32G32B32_UINT", 3, 32, C::Uint)},
    {DXGI_FORMAT_R32G32B32_SINT, plain("R32G32B32_SINT", 3, 32, C::Sint)},
    {DXGI_FORMAT_R16G16B16A16_TYPELESS, plain("R16G16B16A16_TYPELESS", 4, 16, C::Typeless)},
    {DXGI_FORMAT_R16G16B16A16_FLOAT, plain("R16G16B16A16_FLOAT", 4, 16, C::Float)},
    {DXGI_FORMAT_R16G16B16A16_UNORM, plain("R16G16B16A16_UNORM", 4, 16, C::Unorm)},
    {DXGI_FORMAT_R16G16B16A16_UINT, plain("R16G16B16A16_UINT", 4, 16, C::Uint)},
    {DXGI_FORMAT_R16G16B16A16_SNORM, plain("R16G16B16A16_SNORM", 4, 16, C::Snorm)},
    {DXGI_FORMAT_R16G16B16A16_SINT, plain("R16G16B16A16_SINT", 4, 16, C::Sint)},
    {DXGI_FORMAT_R32G32_TYPELESS, plain("R32G32_TYPELESS", 2, 32, C::Typeless)},
    {DXGI_FORMAT_R32G32_FLOAT, plain("R32G32_FLOAT", 2, 32, C::Float)},
    {DXGI_FORMAT_R32G32_UINT, plain("R32G32_UINT", 2, 32, C::Uint)},
    {DXGI_FORMAT_R32G32_SINT, plain("R32G32_SINT", 2, 32, C::Sint)},
    {DXGI_FORMAT_R32G8X24_TYPELESS, packed("R32G8X24_TYPELESS", 8, P::Depth32Stencil8, C::Typeless)},
    {DXGI_FORMAT_D32_FLOAT_S8X24_UINT, packed("D32_FLOAT_S8X24_UINT", 8, P::Depth32Stencil8, C::Float, true)},
    {DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS, packed("R32_FLOAT_X8X24_TYPELESS", 8, P::Depth32Stencil8, C::Float)},
    {DXGI_FORMAT_X32_TYPELESS_G8X24_UINT, packed("X32_TYPELESS_G8X24_UINT", 8, P::Depth32Stencil8, C::Uint)},
    {DXGI_FORMAT_R10G10B10A2_TYPELESS, packed("R10G10B10A2_TYPELESS", 4, P::R10G10B10A2, C::Typeless)},
    {DXGI_FORMAT_R10G10B10A2_UNORM, packed("R10G10B10A2_UNORM", 4, P::R10G10B10A2, C::Unorm)},
    {DXGI_FORMAT_R10G10B10A2_UINT, packed("R10G10B10A2_UINT", 4, P::R10G10B10A2, C::Uint)},
    {DXGI_FORMAT_R11G11B10_FLOAT, packed("R11G11B10_FLOAT", 4, P::R11G11B10Float, C::Float)},
    {DXGI_FORMAT_R8G8B8A8_TYPELESS, plain("R8G8B8A8_TYPELESS", 4, 8, C::Typeless)},
    {DXGI_FORMAT_R8G8B8A8_UNORM, plain("R8G8B8A8_UNORM", 4, 8, C::Unorm)},
    {DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, plain("R8G8B8A8_UNORM_SRGB", 4, 8, C::Unorm)},
    {DXGI_FORMAT_R8G8B8A8_UINT, plain("R8G8B8A8_UINT", 4, 8, C::Uint)},
    {DXGI_FORMAT_R8G8B8A8_SNORM, plain("R8G8B8A8_SNORM", 4, 8, C::Snorm)},
    {DXGI_FORMAT_R8G8B8A8_SINT, plain("R8G8B8A8_SINT", 4, 8, C::Sint)},
    {DXGI_FORMAT_R16G16_TYPELESS, plain("R16G16_TYPELESS", 2, 16, C::Typeless)},
    {DXGI_FORMAT_R16G16_FLOAT, plain("R16G16_FLOAT", 2, 16, C::Float)},
    {DXGI_FORMAT_R16G16_UNORM, plain("R16G16_UNORM", 2, 16, C::Unorm)},
    {DXGI_FORMAT_R16G16_UINT, plain("R16G16_UINT", 2, 16, C::Uint)},
    {DXGI_FORMAT_R16G16_SNORM, plain("R16G16_SNORM", 2, 16, C::Snorm)},
    {DXGI_FORMAT_R16G16_SINT, plain("R16G16_SINT", 2, 16, C::Sint)},
    {DXGI_FORMAT_R32_TYPELESS, plain("R32_TYPELESS", 1, 32, C::Typeless)},
    {DXGI_FORMAT_D32_FLOAT, depthPlain("D32_FLOAT", 32, C::Float)},
    {DXGI_FORMAT_R32_FLOAT, plain("R32_FLOAT", 1, 32, C::Float)},
    {DXGI_FORMAT_R32_UINT, plain("R32_UINT", 1, 32, C::Uint)},
    {DXGI_FORMAT_R32_SINT, plain("R32_SINT", 1, 32, C::Sint)},
    {DXGI_FORMAT_R24G8_TYPELESS, packed("R24G8_TYPELESS", 4, P::Depth24Stencil8, C::Typeless)},
    {DXGI_FORMAT_D24_UNORM_S8_UINT, packed("D24_UNORM_S8_UINT", 4, P::Depth24Stencil8, C::Unorm, true)},
    {DXGI_FORMAT_R24_UNORM_X8_TYPELESS, packed("R24_UNORM_X8_TYPELESS", 4, P::Depth24Stencil8, C::Unorm)},
    {DXGI_FORMAT_X24_TYPELESS_G8_UINT, packed("X24_TYPELESS_G8_UINT", 4, P::Depth24Stencil8, C::Uint)},
    {DXGI_FORMAT_R8G8_TYPELESS, plain("R8G8_TYPELESS", 2, 8, C::Typeless)},
    {DXGI_FORMAT_R8G8_UNORM, plain("R8G8_UNORM", 2, 8, C::Unorm)},
    {DXGI_FORMAT_R8G8_UINT, plain("R8G8_UINT", 2, 8, C::Uint)},
    {DXGI_FORMAT_R8G8_SNORM, plain("R8G8_SNORM", 2, 8, C::Snorm)},
    {DXGI_FORMAT_R8G8_SINT, plain("R8G8_SINT", 2, 8, C::Sint)},
    {DXGI_FORMAT_R16_TYPELESS, plain("R16_TYPELESS", 1, 16, C::Typeless)},
    {DXGI_FORMAT_R16_FLOAT, plain("R16_FLOAT", 1, 16, C::Float)},
    {DXGI_FORMAT_D16_UNORM, depthPlain("D16_UNORM", 16, C::Unorm)},
    {DXGI_FORMAT_R16_UNORM, plain("R16_UNORM", 1, 16, C::Unorm)},
    {DXGI_FORMAT_R16_UINT, plain("R16_UINT", 1, 16, C::Uint)},
    {DXGI_FORMAT_R16_SNORM, plain("R16_SNORM", 1, 16, C::Snorm)},
    {DXGI_FORMAT_R16_SINT, plain("R16_SINT", 1, 16, C::Sint)},
    {DXGI_FORMAT_R8_TYPELESS, plain("R8_TYPELESS", 1, 8, C::Typeless)},
    {DXGI_FORMAT_R8_UNORM, plain("R8_UNORM", 1, 8, C::Unorm)},
    {DXGI_FORMAT_R8_UINT, plain("R8_UINT", 1, 8, C::Uint)},
    {DXGI_FORMAT_R8_SNORM, plain("R8_SNORM", 1, 8, C::Snorm)},
    {DXGI_FORMAT_R8_SINT, plain("R8_SINT", 1, 8, C::Sint)},
    {DXGI_FORMAT_A8_UNORM, packed("A8_UNORM", 1, P::Other, C::Unorm)},
    {DXGI_FORMAT_R9G9B9E5_SHAREDEXP, packed("R9G9B9E5_SHAREDEXP", 4, P::Other, C::Float)},
    {DXGI_FORMAT_BC1_TYPELESS, block("BC1_TYPELESS", 8)},
    {DXGI_FORMAT_BC1_UNORM, block("BC1_UNORM", 8)},
    {DXGI_FORMAT_BC1_UNORM_SRGB, block("BC1_UNORM_SRGB", 8)},
    {DXGI_FORMAT_BC2_TYPELESS, block("BC2_TYPELESS", 16)},
    {DXGI_FORMAT_BC2_UNORM, block("BC2_UNORM", 16)},
    {DXGI_FORMAT_BC2_UNORM_SRGB, block("BC2_UNORM_SRGB", 16)},
    {DXGI_FORMAT_BC3_TYPELESS, block("BC3_TYPELESS", 16)},
    {DXGI_FORMAT_BC3_UNORM, block("BC3_UNORM", 16)},
    {DXGI_FORMAT_BC3_UNORM_SRGB, block("BC3_UNORM_SRGB", 16)},
    {DXGI_FORMAT_BC4_TYPELESS, block("BC4_TYPELESS", 8)},
    {DXGI_FORMAT_BC4_UNORM, block("BC4_UNORM", 8)},
    {DXGI_FORMAT_BC4_SNORM, block("BC4_SNORM", 8)},
    {DXGI_FORMAT_BC5_TYPELESS, block("BC5_TYPELESS", 16)},
    {DXGI_FORMAT_BC5_UNORM, block("BC5_UNORM", 16)},
    {DXGI_FORMAT_BC5_SNORM, block("BC5_SNORM", 16)},
    {DXGI_FORMAT_B5G6R5_UNORM, packed("B5G6R5_UNORM", 2, P::Other, C::Unorm)},
    {DXGI_FORMAT_B5G5R5A1_UNORM, packed("B5G5R5A1_UNORM", 2, P::Other, C::Unorm)},
    {DXGI_FORMAT_B8G8R8A8_UNORM, packed("B8G8R8A8_UNORM", 4, P::Bgra, C::Unorm)},
    {DXGI_FORMAT_B8G8R8X8_UNORM, packed("B8G8R8X8_UNORM", 4, P::Bgra, C::Unorm)},
    {DXGI_FORMAT_B8G8R8A8_TYPELESS, packed("B8G8R8A8_TYPELESS", 4, P::Bgra, C::Typeless)},
    {DXGI_FORMAT_B8G8R8A8_UNORM_SRGB, packed("B8G8R8A8_UNORM_SRGB", 4, P::Bgra, C::Unorm)},
    {DXGI_FORMAT_B8G8R8X8_TYPELESS, packed("B8G8R8X8_TYPELESS", 4, P::Bgra, C::Typeless)},
    {DXGI_FORMAT_B8G8R8X8_UNORM_SRGB, packed("B8G8R8X8_UNORM_SRGB", 4, P::Bgra, C::Unorm)},
    {DXGI_FORMAT_BC6H_TYPELESS, block("BC6H_TYPELESS", 16)},
    {DXGI_FORMAT_BC6H_UF16, block("BC6H_UF16", 16)},
    {DXGI_FORMAT_BC6H_SF16, block("BC6H_SF16", 16)},
    {DXGI_FORMAT_BC7_TYPELESS, block("BC7_TYPELESS", 16)},
    {DXGI_FORMAT_BC7_UNORM, block("BC7_UNORM", 16)},
    {DXGI_FORMAT_BC7_UNORM_SRGB, block("BC7_UNORM_SRGB", 16)},
    {DXGI_FORMAT_B4G4R4A4_UNORM, packed("B4G4R4A4_UNORM", 2, P::Other, C::Unorm)},
};

// The table by format number; formats it does not list stay unknown.
struct FormatTable {
    std::array<FormatInfo, 128> byNumber{};
    FormatTable()
    {
        for (const Row& row : kRows)
            byNumber[size_t(row.format)] = row.info;
    }
};

const FormatTable kTable;

uint16_t toHalf(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const int32_t exponent = int32_t((bits >> 23) & 0xFF) - 127 + 15;
    uint32_t mantissa = bits & 0x7FFFFFu;
    if (((bits >> 23) & 0xFF) == 0xFF)
        return uint16_t(sign | 0x7C00u | (mantissa ? 0x200u : 0));
    if (exponent >= 31)
        return uint16_t(sign | 0x7C00u);
    if (exponent <= 0) {
        if (exponent < -10)
            return uint16_t(sign);
        mantissa |= 0x800000u;
        const uint32_t shift = uint32_t(14 - exponent);
        uint32_t half = mantissa >> shift;
        if ((mantissa >> (shift - 1)) & 1u)
            ++half;
        return uint16_t(sign | half);
    }
    uint32_t half = sign | (uint32_t(exponent) << 10) | (mantissa >> 13);
    if (mantissa & 0x1000u)
        ++half; // round half up; a carry moves into the exponent as it should
    return uint16_t(half);
}

// The unsigned small floats of R11G11B10: no sign, 5-bit exponent, `bits` of mantissa.
uint32_t toSmallFloat(float value, uint32_t bits)
{
    if (!(value > 0.0f))
        return 0;
    const uint16_t half = toHalf(value);
    return uint32_t(half & 0x7FFFu) >> (10 - bits);
}

float fromHalf(uint32_t half)
{
    const uint32_t sign = (half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1Fu;
    const uint32_t mantissa = half & 0x3FFu;
    if (exponent == 0) {
        const float value = std::ldexp(float(mantissa), -24);
        return sign ? -value : value;
    }
    const uint32_t bits = sign | (exponent == 31 ? 0x7F800000u | (mantissa << 13)
                                                 : ((exponent + 127 - 15) << 23) | (mantissa << 13));
    float value = 0;
    std::memcpy(&value, &bits, 4);
    return value;
}

// An unsigned small float of R11G11B10 back: its bits put where a half's would be.
float fromSmallFloat(uint32_t value, uint32_t bits)
{
    return fromHalf((value << (10 - bits)) & 0x7FFFu);
}

uint64_t take(const uint8_t* at, uint32_t bytes)
{
    uint64_t value = 0;
    for (uint32_t i = 0; i < bytes; ++i)
        value |= uint64_t(at[i]) << (8 * i);
    return value;
}

uint32_t unorm(float value, uint32_t bits)
{
    const float clamped = std::clamp(std::isnan(value) ? 0.0f : value, 0.0f, 1.0f);
    const double top = double((uint64_t(1) << bits) - 1);
    return uint32_t(std::lround(double(clamped) * top));
}

int32_t snorm(float value, uint32_t bits)
{
    const float clamped = std::clamp(std::isnan(value) ? 0.0f : value, -1.0f, 1.0f);
    const double top = double((uint64_t(1) << (bits - 1)) - 1);
    return int32_t(std::lround(double(clamped) * top));
}

void put(uint8_t* at, uint64_t value, uint32_t bytes)
{
    for (uint32_t i = 0; i < bytes; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

uint64_t floatChannel(float value, ChannelType type, uint32_t bits)
{
    const uint64_t mask = bits >= 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
    switch (type) {
    case C::Unorm: return unorm(value, bits);
    case C::Snorm: return uint64_t(uint32_t(snorm(value, bits))) & mask;
    case C::Uint: return uint64_t(std::clamp(value, 0.0f, float(mask)));
    case C::Sint: return uint64_t(uint32_t(int32_t(value))) & mask;
    case C::Float:
        if (bits == 16)
            return toHalf(value);
        {
            uint32_t word = 0;
            std::memcpy(&word, &value, 4);
            return word;
        }
    default: return 0;
    }
}

} // namespace

const FormatInfo& formatInfo(Format format)
{
    static const FormatInfo unknown{};
    const auto number = uint32_t(format);
    return number < kTable.byNumber.size() ? kTable.byNumber[number] : unknown;
}

std::string formatName(Format format)
{
    const FormatInfo& info = formatInfo(format);
    return info.known() ? info.name : "format " + std::to_string(uint32_t(format));
}

bool encodeColour(Format format, const float colour[4], uint8_t* block, std::string& reason)
{
    const FormatInfo& info = formatInfo(format);
    switch (info.packing) {
    case P::Plain:
        if (info.type == C::Typeless)
            break;
        for (uint32_t c = 0; c < info.channels; ++c)
            put(block + c * info.channelBits / 8, floatChannel(colour[c], info.type, info.channelBits),
                info.channelBits / 8);
        return true;
    case P::Bgra:
        if (info.type == C::Typeless)
            break;
        block[0] = uint8_t(unorm(colour[2], 8));
        block[1] = uint8_t(unorm(colour[1], 8));
        block[2] = uint8_t(unorm(colour[0], 8));
        block[3] = uint8_t(unorm(colour[3], 8));
        return true;
    case P::R10G10B10A2:
        if (info.type != C::Unorm)
            break;
        put(block,
            unorm(colour[0], 10) | unorm(colour[1], 10) << 10 | unorm(colour[2], 10) << 20 | unorm(colour[3], 2) << 30,
            4);
        return true;
    case P::R11G11B10Float:
        put(block, toSmallFloat(colour[0], 6) | toSmallFloat(colour[1], 6) << 11 | toSmallFloat(colour[2], 5) << 22, 4);
        return true;
    case P::Depth24Stencil8:
        put(block, unorm(colour[0], 24) | (uint32_t(std::clamp(colour[1], 0.0f, 255.0f)) << 24), 4);
        return true;
    case P::Depth32Stencil8:
        put(block, floatChannel(colour[0], C::Float, 32), 4);
        put(block + 4, uint32_t(std::clamp(colour[1], 0.0f, 255.0f)), 4);
        return true;
    default: break;
    }
    reason = "a colour cannot be written in " + formatName(format);
    return false;
}

bool decodeColour(Format format, const uint8_t* block, float colour[4])
{
    const FormatInfo& info = formatInfo(format);
    colour[0] = colour[1] = colour[2] = 0.0f;
    colour[3] = 1.0f;
    switch (info.packing) {
    case P::Plain: {
        const uint32_t bits = info.channelBits;
        const uint32_t bytes = bits / 8;
        const bool floats = info.type == C::Float && (bits == 16 || bits == 32);
        if (!floats && info.type != C::Unorm && info.type != C::Snorm)
            return false;
        for (uint32_t c = 0; c < info.channels; ++c) {
            const uint64_t word = take(block + c * bytes, bytes);
            if (info.type == C::Unorm) {
                colour[c] = float(double(word) / double((uint64_t(1) << bits) - 1));
            } else if (info.type == C::Snorm) {
                const int64_t value = int64_t(word << (64 - bits)) >> (64 - bits);
                colour[c] = std::max(-1.0f, float(double(value) / double((uint64_t(1) << (bits - 1)) - 1)));
            } else if (bits == 16) {
                colour[c] = fromHalf(uint32_t(word));
            } else {
                const uint32_t bitsOf = uint32_t(word);
                std::memcpy(&colour[c], &bitsOf, 4);
            }
        }
        return true;
    }
    case P::Bgra:
        if (info.type == C::Typeless)
            return false;
        colour[0] = float(block[2]) / 255.0f;
        colour[1] = float(block[1]) / 255.0f;
        colour[2] = float(block[0]) / 255.0f;
        colour[3] = float(block[3]) / 255.0f;
        return true;
    case P::R10G10B10A2: {
        if (info.type != C::Unorm)
            return false;
        const uint64_t word = take(block, 4);
        for (uint32_t c = 0; c < 3; ++c)
            colour[c] = float((word >> (10 * c)) & 0x3FFu) / 1023.0f;
        colour[3] = float(word >> 30) / 3.0f;
        return true;
    }
    case P::R11G11B10Float: {
        const uint64_t word = take(block, 4);
        colour[0] = fromSmallFloat(uint32_t(word & 0x7FFu), 6);
        colour[1] = fromSmallFloat(uint32_t((word >> 11) & 0x7FFu), 6);
        colour[2] = fromSmallFloat(uint32_t(word >> 22), 5);
        return true;
    }
    default: return false;
    }
}

bool encodeIntegers(Format format, const uint32_t values[4], uint8_t* block, std::string& reason)
{
    const FormatInfo& info = formatInfo(format);
    if (info.packing != P::Plain) {
        reason = "whole numbers cannot be written in " + formatName(format);
        return false;
    }
    for (uint32_t c = 0; c < info.channels; ++c)
        put(block + c * info.channelBits / 8, values[c], info.channelBits / 8);
    return true;
}

} // namespace qv::plat::gfx
