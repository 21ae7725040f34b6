#include "render/d3d12/ground/d3d12_ground_dump.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/pictures/texture_export.h"

#include <algorithm>
#include <cstring>

namespace qv {

void GroundDump::file(const std::string& name, const std::vector<uint8_t>& bytes, uint32_t width, uint32_t rows,
                      uint32_t bytesPerTexel)
{
    listing_ += exportTextureFile(folder_, name, bytes, width, rows, bytesPerTexel);
}

void GroundDump::texture(D3D12Texture& t, uint32_t bytesPerTexel, const std::string& name, bool levels, bool layers)
{
    if (!t.resource)
        return;
    const uint32_t layerCount = layers ? t.slices : 1;
    const uint32_t levelCount = levels ? t.mipLevels : 1;
    for (uint32_t s = 0; s < layerCount; ++s)
        for (uint32_t l = 0; l < levelCount; ++l) {
            std::string fileName = name;
            if (layers && t.slices > 1)
                fileName += "_s" + std::to_string(s);
            if (levels)
                fileName += "_l" + std::to_string(l);
            std::vector<uint8_t> bytes;
            uint32_t width = 0;
            uint32_t rows = 0;
            std::string failure;
            if (readSubresource(gpu_, t, l + s * t.mipLevels, bytesPerTexel, bytes, width, rows, failure))
                file(fileName, bytes, width, rows, bytesPerTexel);
            else
                listing_ += "  " + fileName + ": " + failure + "\n";
        }
}

std::vector<uint8_t> GroundDump::buffer(D3D12Texture& slot, const std::string& name, uint64_t offset, uint64_t count)
{
    if (!slot.isBuffer || !slot.resource)
        return {};
    const uint64_t n = offset < slot.byteSize ? std::min(slot.byteSize - offset, count) : 0;
    if (n == 0) {
        file(name, {}, 0, 1, 1);
        return {};
    }
    std::vector<uint8_t> bytes;
    std::string failure;
    if (!readBuffer(gpu_, slot, offset, n, bytes, failure)) {
        listing_ += "  " + name + ": " + failure + "\n";
        return {};
    }
    file(name, bytes, uint32_t(n), 1, 1);
    return bytes;
}

void GroundDump::hostList(const void* data, size_t bytes, size_t count, const std::string& name)
{
    const size_t n = count * 16 <= bytes ? count * 16 : bytes & ~size_t(3);
    const auto* first = static_cast<const uint8_t*>(data);
    exportBlockFile(first, n, name);
}

void GroundDump::exportBlockFile(const void* data, size_t bytes, const std::string& name)
{
    const auto* first = static_cast<const uint8_t*>(data);
    const std::vector<uint8_t> copy(first, first + bytes);
    file(name, copy, uint32_t(bytes), 1, 1);
}

std::vector<ForestBand> forestBands(const std::vector<uint8_t>& countBytes)
{
    static constexpr uint64_t kCapacities[4] = {262144, 262144, 262144, 393216};
    std::vector<ForestBand> bands;
    if (countBytes.size() < 16)
        return bands;
    uint64_t before = 0;
    for (uint32_t b = 0; b < 4; ++b) {
        uint32_t word = 0;
        std::memcpy(&word, &countBytes[b * 4], 4);
        const uint64_t trees = std::min<uint64_t>(kCapacities[b], word);
        bands.push_back({"fTrees_b" + std::to_string(b), 64 * before, 64 * trees});
        before += kCapacities[b];
    }
    return bands;
}

} // namespace qv
