#pragma once
// Reading the world's device objects back as the host reads them: through a staging copy
// mapped for reading.
#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace qv::test {

inline std::vector<uint8_t> readBackBuffer(plat::gfx::D3d11Device& device, plat::gfx::D3d11Context& context,
                                           plat::gfx::D3d11Buffer& buffer)
{
    using namespace plat::gfx;
    const D3d11BufferDesc desc{buffer.desc().byteWidth, D3d11Usage::Staging, 0, kCpuRead, 0, 0};
    Ref<D3d11Buffer> staging;
    EXPECT_EQ(device.createBuffer(desc, nullptr, staging), Result::Ok);
    if (!staging)
        return {};
    context.copyResource(*staging, buffer);
    D3d11Mapped mapped;
    EXPECT_EQ(context.map(*staging, 0, D3d11MapKind::Read, mapped), Result::Ok);
    std::vector<uint8_t> bytes(mapped.data, mapped.data + desc.byteWidth);
    context.unmap(*staging, 0);
    return bytes;
}

// A texture's description as a staging copy the host maps for reading.
inline plat::gfx::D3d11Texture2DDesc stagingDesc(plat::gfx::D3d11Texture2DDesc desc)
{
    desc.usage = plat::gfx::D3d11Usage::Staging;
    desc.bindFlags = 0;
    desc.cpuAccess = plat::gfx::kCpuRead;
    desc.miscFlags = 0;
    return desc;
}

// Level 0 of a staging texture mapped for reading, its rows tightly packed.
inline std::vector<uint8_t> packedLevel0(plat::gfx::D3d11Context& context, plat::gfx::D3d11Texture2D& staging,
                                         uint32_t texelBytes)
{
    using namespace plat::gfx;
    const D3d11Texture2DDesc desc = staging.desc();
    D3d11Mapped mapped;
    EXPECT_EQ(context.map(staging, 0, D3d11MapKind::Read, mapped), Result::Ok);
    std::vector<uint8_t> bytes(size_t(desc.width) * desc.height * texelBytes);
    for (uint32_t y = 0; y < desc.height; ++y)
        std::memcpy(bytes.data() + size_t(y) * desc.width * texelBytes, mapped.data + size_t(y) * mapped.rowPitch,
                    size_t(desc.width) * texelBytes);
    context.unmap(staging, 0);
    return bytes;
}

// Level 0 of a 2D texture, rows tightly packed.
inline std::vector<uint8_t> readBackLevel0(plat::gfx::D3d11Device& device, plat::gfx::D3d11Context& context,
                                           plat::gfx::D3d11Texture2D& texture, uint32_t texelBytes)
{
    using namespace plat::gfx;
    const D3d11Texture2DDesc desc = stagingDesc(texture.desc());
    Ref<D3d11Texture2D> staging;
    EXPECT_EQ(device.createTexture2D(desc, nullptr, staging), Result::Ok);
    if (!staging)
        return {};
    context.copyResource(*staging, texture);
    return packedLevel0(context, *staging, texelBytes);
}

// A box of level 0 of a single-sampled 2D texture (its texels left..right-1 by top..bottom-1),
// rows tightly packed: a test that looks at a part of a large target copies only that part.
inline std::vector<uint8_t> readBackBox(plat::gfx::D3d11Device& device, plat::gfx::D3d11Context& context,
                                        plat::gfx::D3d11Texture2D& texture, uint32_t texelBytes,
                                        const plat::gfx::Box& box)
{
    using namespace plat::gfx;
    D3d11Texture2DDesc desc = stagingDesc(texture.desc());
    desc.width = box.right - box.left;
    desc.height = box.bottom - box.top;
    desc.mipLevels = 1;
    desc.arraySize = 1;
    Ref<D3d11Texture2D> staging;
    EXPECT_EQ(device.createTexture2D(desc, nullptr, staging), Result::Ok);
    if (!staging)
        return {};
    const Box region{box.left, box.top, 0, box.right, box.bottom, 1};
    context.copySubresourceRegion(*staging, 0, 0, 0, 0, texture, 0, &region);
    return packedLevel0(context, *staging, texelBytes);
}

inline float halfToFloat(uint16_t h)
{
    const uint32_t sign = uint32_t(h >> 15) << 31;
    const uint32_t exponent = (h >> 10) & 31;
    const uint32_t mantissa = h & 1023;
    float value;
    if (exponent == 0)
        value = float(mantissa) * (1.0f / 16777216.0f);
    else if (exponent == 31)
        value = mantissa ? NAN : INFINITY;
    else {
        const uint32_t bits = ((exponent + 112) << 23) | (mantissa << 13);
        std::memcpy(&value, &bits, 4);
    }
    return sign ? -value : value;
}

} // namespace qv::test
