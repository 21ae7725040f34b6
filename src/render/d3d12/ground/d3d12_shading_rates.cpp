#include "render/d3d12/ground/d3d12_shading_rates.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/ground/d3d12_rate_state.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"

#include <algorithm>

namespace qv {

namespace {

constexpr uint32_t kRateSlot = 1;
constexpr uint32_t kViewSlot = 3;
constexpr uint32_t kPictureSlot = 90;
constexpr uint32_t kStepsReadSlot = 91;
constexpr uint32_t kRatesWereSlot = 92;

bool makePlane(D3D12Gpu& gpu, uint32_t width, uint32_t height, DXGI_FORMAT format, D3D12Texture& out,
               std::string& refusal)
{
    D3D12TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    desc.shaderView = true;
    desc.unordered = true;
    return gpu.createCommittedTexture(desc, out, &refusal);
}

void setRate(D3D12Gpu& gpu, bool imageRate)
{
    const D3D12_SHADING_RATE_COMBINER combiners[2] = {D3D12_SHADING_RATE_COMBINER_PASSTHROUGH,
                                                      imageRate ? D3D12_SHADING_RATE_COMBINER_OVERRIDE
                                                                : D3D12_SHADING_RATE_COMBINER_PASSTHROUGH};
    gpu.list()->RSSetShadingRate(D3D12_SHADING_RATE_1X1, combiners);
}

} // namespace

void D3D12ShadingRates::beginGround(D3D12Gpu& gpu, D3D12Texture& rates)
{
    gpu.openCommandList();
    gpu.transition(rates, d3d12_state::shadingRateImage);
    gpu.flushBarriers();
    gpu.list()->RSSetShadingRateImage(rates.resource.Get());
    setRate(gpu, false);
}

void D3D12ShadingRates::groundPass(D3D12Gpu& gpu, bool coarse)
{
    gpu.openCommandList();
    setRate(gpu, coarse);
}

void D3D12ShadingRates::endGround(D3D12Gpu& gpu)
{
    gpu.openCommandList();
    gpu.list()->RSSetShadingRateImage(nullptr);
    setRate(gpu, false);
}

void D3D12ShadingRates::setPrograms(const D3D12Program* step, const D3D12Program* rate)
{
    step_ = step;
    rate_ = rate;
    programsTried_ = true;
}

void D3D12ShadingRates::programsFailed(const std::string& failure)
{
    step_ = rate_ = nullptr;
    programsTried_ = true;
    note_ = failure;
}

void D3D12ShadingRates::fillConstants(float out[12], uint32_t width, uint32_t height, uint32_t tile,
                                      const float levels[2], bool has4x4, bool shadedBefore)
{
    const uint32_t tilesX = (width + tile - 1) / tile, tilesY = (height + tile - 1) / tile;
    const float block[12] = {float(width),
                             float(height),
                             float(tile),
                             float(tilesX),
                             levels[0],
                             levels[1],
                             has4x4 ? 1.0f : 0.0f,
                             float(tilesY),
                             shadedBefore ? 1.0f : 0.0f,
                             0,
                             0,
                             0};
    std::copy(std::begin(block), std::end(block), out);
}

void D3D12ShadingRates::measure(D3D12Gpu& gpu, D3D12DrawState& drawState, D3D12Texture& picture, uint64_t viewBlock,
                                uint64_t serial, const float levels[2], D3D12RateState& state)
{
    const uint32_t tile = gpu.features().shadingRateTile;
    if (gpu.features().shadingRateTier < 2 || tile == 0 || !picture.resource || !step_ || !rate_)
        return;
    const uint32_t width = picture.width, height = picture.height;
    const uint32_t tilesX = (width + tile - 1) / tile, tilesY = (height + tile - 1) / tile;
    if (!rates_.resource || rates_.width != tilesX || rates_.height != tilesY) {
        steps_ = D3D12Texture{};
        rates_ = D3D12Texture{};
        std::string refusal;
        const char* words = nullptr;
        if (!makePlane(gpu, tilesX, tilesY, DXGI_FORMAT_R32_FLOAT, steps_, refusal))
            words = "the step plane was refused: ";
        else if (!makePlane(gpu, tilesX, tilesY, DXGI_FORMAT_R8_UINT, rates_, refusal))
            words = "the rate image was refused: ";
        if (words) {
            note_ = words + refusal;
            steps_ = D3D12Texture{};
            rates_ = D3D12Texture{};
            measuredWidth_ = measuredHeight_ = 0;
            return;
        }
    }
    const bool shadedBefore = ratesFrame_ == serial;
    float block[12];
    fillConstants(block, width, height, tile, levels, gpu.features().additionalShadingRates, shadedBefore);

    gpu.beginEvent("vrs rates");
    const DrawBindings saved = drawState.bindings();
    drawState.constants[kViewSlot] = viewBlock;
    drawState.constants[kRateSlot] = gpu.uploadConstants(block, sizeof block, 256);

    drawState.textures[kPictureSlot] = &picture;
    drawState.textures[kRatesWereSlot] = shadedBefore ? &rates_ : nullptr;
    drawState.texturesChanged = true;
    drawState.unordered[0] = &steps_;
    if (!drawState.dispatchCompute(step_, tilesX, tilesY, 1))
        note_ = "the steps' dispatch failed";

    std::fill(std::begin(drawState.unordered), std::end(drawState.unordered), nullptr);
    drawState.textures[kPictureSlot] = nullptr;
    drawState.textures[kRatesWereSlot] = nullptr;
    drawState.textures[kStepsReadSlot] = &steps_;
    drawState.unordered[1] = &rates_;
    if (!drawState.dispatchCompute(rate_, (tilesX + 7) / 8, (tilesY + 7) / 8, 1))
        note_ = "the rates' dispatch failed";
    std::fill(std::begin(drawState.unordered), std::end(drawState.unordered), nullptr);
    drawState.setBindings(saved);
    gpu.list()->EndEvent();

    measuredWidth_ = width;
    measuredHeight_ = height;
    ++state.framesMeasured;
}

D3D12Texture* D3D12ShadingRates::groundRates(const D3D12RateState& state, uint32_t width, uint32_t height,
                                             uint64_t serial)
{
    if (!state.shaded || !rates_.resource || measuredWidth_ != width || measuredHeight_ != height)
        return nullptr;
    ratesFrame_ = serial;
    return &rates_;
}

} // namespace qv
