#include "render/d3d12/carry/d3d12_eight_bit_probe.h"

#include "render/d3d12/carry/d3d12_upscale_set.h"
#include "render/d3d12/carry/d3d12_world_carry.h"
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace qv {
namespace {

constexpr uint32_t kProbeRow = 1024;

std::string familyName(int32_t family)
{
    if (family == 32)
        return "as it is";
    return std::to_string(family % 16 + 9) + (family < 16 ? " bits up" : " bits down");
}

float familyDivisor(int32_t family)
{
    if (family < 16)
        return std::ldexp(1.0f, family + 9);
    if (family < 32)
        return -std::ldexp(1.0f, family - 16 + 9);
    return 0.0f;
}

} // namespace

std::vector<EightBitProbe> readbackProbeTable()
{
    std::vector<EightBitProbe> probes;
    probes.reserve(size_t(kEightBitFamilies) * 255 * 2);
    const auto level = [](float v) { return int32_t(std::floor(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f)); };
    for (int32_t family = 0; family < kEightBitFamilies; ++family)
        for (int32_t i = 0; i < 255; ++i) {
            float below = 0, above = 0;
            if (family == 32) {
                // The smallest float that rounds to the next level as it is.
                float e = float((i + 0.5) / 255.0);
                while (level(e) > i)
                    e = std::nextafter(e, 0.0f);
                while (level(e) <= i)
                    e = std::nextafter(e, 2.0f);
                below = std::nextafter(std::nextafter(e, 0.0f), 0.0f);
                above = std::nextafter(e, 2.0f);
            } else {
                // The first point of the grid at the boundary between the levels or above it
                // (up), or strictly above it (down), from whole numbers.
                const uint64_t h = uint64_t(1) << (family % 16 + 9);
                const uint64_t down = family < 16 ? 0 : 1;
                const uint64_t steps = (h * uint64_t(i + 1) - h / 2 + down + 254) / 255;
                above = float(double(steps) / double(h));
                below = std::nextafter(above, 0.0f);
            }
            probes.push_back({below, family, i});
            probes.push_back({above, family, i + 1});
        }
    return probes;
}

RoundingRecord checkReadbackProbes(const std::vector<EightBitProbe>& probes, const std::vector<uint8_t>& codes)
{
    RoundingRecord result;
    result.measured = true;
    if (codes.size() < probes.size()) {
        result.text = "too few levels read back";
        return result;
    }
    std::vector<int64_t> firstMiss(kEightBitFamilies, -1);
    for (size_t k = 0; k < probes.size(); ++k) {
        const int32_t family = probes[k].family;
        if (family >= 0 && family < kEightBitFamilies && firstMiss[size_t(family)] < 0 &&
            codes[k] != probes[k].expected)
            firstMiss[size_t(family)] = int64_t(k);
    }
    for (int32_t family = 0; family < kEightBitFamilies; ++family)
        if (firstMiss[size_t(family)] < 0) {
            result.found = true;
            result.family = family;
            result.divisor = familyDivisor(family);
            return result;
        }
    for (int32_t family = 0; family < kEightBitFamilies; ++family) {
        const EightBitProbe& miss = probes[size_t(firstMiss[size_t(family)])];
        char line[160];
        std::snprintf(line, sizeof line, "%s%s %.9g at %d, not %d", result.text.empty() ? "" : "; ",
                      familyName(family).c_str(), double(miss.value), int(codes[size_t(firstMiss[size_t(family)])]),
                      int(miss.expected));
        result.text += line;
    }
    return result;
}

RoundingRecord probeEightBitRounding(D3D12Gpu& gpu, D3D12DrawState& state, const D3D12Program* vertex,
                                     const D3D12Program* pixel, const FixedState* fixed)
{
    RoundingRecord result;
    result.measured = true;
    if (!vertex || !pixel || !fixed) {
        result.text = "no probe program";
        return result;
    }
    const std::vector<EightBitProbe> probes = readbackProbeTable();
    const uint32_t rows = uint32_t((probes.size() + kProbeRow - 1) / kProbeRow);
    std::vector<float> values(size_t(rows) * kProbeRow, 0.0f);
    for (size_t k = 0; k < probes.size(); ++k)
        values[k] = probes[k].value;

    // The values are read where they are staged, as a structured buffer of floats.
    const uint64_t bytes = values.size() * sizeof(float);
    gpu.openCommandList();
    const D3D12RingSpan span = bytes > (uint64_t(8) << 20) ? gpu.stageOwnPage(bytes, false)
                                                           : gpu.stageInRing(gpu.uploadRing(), bytes, 256, false);
    D3D12Texture buffer;
    if (span)
        std::memcpy(span.cpu, values.data(), bytes);
    if (!span || !gpu.makeBufferView(buffer, span.resource, span.offset, uint32_t(values.size()), 4)) {
        result.text = "the probes' buffer: the upload ring would not take it";
        return result;
    }
    D3D12TextureDesc desc;
    desc.width = kProbeRow;
    desc.height = rows;
    desc.format = DXGI_FORMAT_B8G8R8A8_UNORM;
    desc.renderTarget = true;
    D3D12Texture target;
    std::string error;
    if (!gpu.createCommittedTexture(desc, target, &error)) {
        result.text = "the eight-bit target: " + error;
        return result;
    }
    UpscaleBlock block;
    block.mode[1] = float(kProbeRow);
    FixedState words = *fixed;
    for (D3D12_RENDER_TARGET_BLEND_DESC& b : words.blend.RenderTarget)
        b.RenderTargetWriteMask = D3D12_COLOR_WRITE_ENABLE_ALL;
    const D3D12_RECT all = {0, 0, LONG(kProbeRow), LONG(rows)};
    prepareFullScreenPass(gpu, state, words, vertex, pixel, &target, nullptr, all, block);
    state.depthStencil = D3D12_DEPTH_STENCIL_DESC{};
    state.textures[90] = &buffer;
    state.texturesChanged = true;
    const bool drew = state.drawInstanced(3, 1, 0);
    state.textures[90] = nullptr;
    state.targets[0] = nullptr;
    state.texturesChanged = true;
    state.targetsChanged = true;
    if (!drew) {
        result.text = "the probes' draw: " + state.failure;
        return result;
    }
    std::vector<uint8_t> texels;
    uint32_t pitch = 0;
    if (!gpu.readPlaneRect(target, 0, 0, kProbeRow, rows, texels, pitch)) {
        result.text = "the readback would not map";
        return result;
    }
    // Every channel holds the code; the first byte of each pixel is read.
    std::vector<uint8_t> codes;
    codes.reserve(probes.size());
    for (size_t k = 0; k < probes.size() && (k / kProbeRow) * pitch + (k % kProbeRow) * 4 < texels.size(); ++k)
        codes.push_back(texels[(k / kProbeRow) * pitch + (k % kProbeRow) * 4]);
    return checkReadbackProbes(probes, codes);
}

} // namespace qv
