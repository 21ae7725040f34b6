#include "render/d3d12/ground/d3d12_wave_cascades.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"
#include "world/render_settings/renderer_options.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <chrono>

namespace qv {

namespace {

constexpr uint32_t kBlockBytes = 48;

// The texture of the spectrum's side made, or the device's words after the part's own
// ("...: reason").
bool makeTexture(D3D12Gpu& gpu, uint32_t side, DXGI_FORMAT format, uint32_t levels, bool fields, D3D12Texture& out,
                 std::string& refusal)
{
    D3D12TextureDesc desc;
    desc.width = side;
    desc.height = side;
    desc.mipLevels = levels;
    desc.format = format;
    desc.shaderView = true;
    desc.renderTarget = fields;
    desc.unordered = fields;
    return gpu.createCommittedTexture(desc, out, &refusal);
}

std::string withReason(const char* words, const std::string& reason)
{
    return reason.empty() ? std::string(words) : std::string(words) + ": " + reason;
}

} // namespace

bool D3D12WaveSpectrum::makeWaveSpectrum(D3D12Gpu& gpu, const RendererOptions& options, const TerrainStage& stage)
{
    if (options.waterMode != WaterMode::physical || !options.spectrumWaves || !reason_.empty() ||
        std::any_of(programs_.begin(), programs_.end(), [](const D3D12Program* p) { return p == nullptr; }))
        return false;
    const uint64_t key = waveSettingsKey(options);
    if (made_ && key == key_)
        return true;
    const auto started = std::chrono::steady_clock::now();
    WaterWaves::prepare(options, stage, field_, constants_);
    const auto refuse = [&](std::string words) {
        reason_ = std::move(words);
        ++refused_;
        return false;
    };
    // Each field has a level for every halving of the side down to one texel.
    const uint32_t side = field_.side;
    const uint32_t levels = uint32_t(std::bit_width(side));
    for (uint32_t i = 0; i < constants_.cascadeCount && i < kWaveCascades; ++i) {
        Cascade& c = cascades_[i];
        c = Cascade{};
        std::string refusal;
        const std::vector<float>& spectrum = field_.cascades[i].spectrum;
        const void* level = spectrum.data();
        const uint32_t pitch = side * 16;
        if (spectrum.size() != size_t(side) * side * 4 ||
            !makeTexture(gpu, side, DXGI_FORMAT_R32G32B32A32_FLOAT, 1, false, c.amplitudes, refusal) ||
            !gpu.uploadMips(c.amplitudes, &level, &pitch, 1, nullptr))
            return refuse(withReason("the spectrum's amplitudes were refused", refusal));
        // Four planes of side x side complex values of two floats.
        if (!gpu.createGpuBuffer(c.scratch, side * side * 4 * 8, 8, true, &refusal))
            return refuse("the transform's scratch was refused: " + refusal);
        if (!makeTexture(gpu, side, DXGI_FORMAT_R16G16B16A16_FLOAT, levels, true, c.slope, refusal))
            return refuse("the slope cascades were refused: " + refusal);
        if (!makeTexture(gpu, side, DXGI_FORMAT_R16G16B16A16_FLOAT, levels, true, c.shape, refusal) ||
            !makeTexture(gpu, side, DXGI_FORMAT_R16G16B16A16_FLOAT, levels, true, c.fold, refusal))
            return refuse("the displacement cascades were refused: " + refusal);
    }
    if (sampler_ == 0) {
        D3D12_SAMPLER_DESC desc{};
        desc.Filter = D3D12_FILTER_ANISOTROPIC;
        desc.AddressU = desc.AddressV = desc.AddressW = D3D12_TEXTURE_ADDRESS_MODE_WRAP;
        desc.MaxAnisotropy = 8;
        desc.ComparisonFunc = D3D12_COMPARISON_FUNC_NEVER;
        desc.MaxLOD = FLT_MAX;
        sampler_ = gpu.createSampler(desc);
        if (sampler_ == 0)
            return refuse("out of samplers");
    }
    key_ = key;
    made_ = true;
    buildSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ++builds_;
    return true;
}

void D3D12WaveSpectrum::drawWaterWaves(D3D12Gpu& gpu, D3D12DrawState& drawState, D3D12Pipelines& pipelines,
                                       D3D12MipChain& chains, float time, const RendererOptions& options)
{
    if (!made_)
        return;
    ID3D12GraphicsCommandList7* list = nullptr;
    const auto event = [&](const char* name) {
        gpu.beginEvent(name);
        list = gpu.list();
    };
    event("water waves");
    const DrawBindings saved = drawState.bindings();
    drawState.clearBindings();
    // The transforms run a line a thread, eight lines a group: the rows of each of the four
    // planes, then the columns, each column's thread taking its four planes and packing them.
    const uint32_t side = field_.side;
    const uint32_t groups[2][2] = {{side / 8, 4}, {side / 8, 1}};
    for (uint32_t i = 0; i < constants_.cascadeCount && i < kWaveCascades; ++i) {
        if (!active_[i])
            continue;
        Cascade& c = cascades_[i];
        const std::array<float, 12> block = waveBlock(constants_.cascadeSizes[i], time, i, options);
        lastBlocks_[i] = block;
        drawState.constants[0] = gpu.uploadConstants(block.data(), kBlockBytes,
                                                     std::max(256u, programs_[0]->constantSizes[0]));
        drawState.textures[0] = &c.amplitudes;
        drawState.texturesChanged = true;
        D3D12Texture* writes[4] = {&c.scratch, &c.slope, &c.shape, &c.fold};
        std::copy(std::begin(writes), std::end(writes), drawState.unordered);
        event("water waves transforms");
        for (size_t p = 0; p < programs_.size(); ++p)
            if (!drawState.dispatchCompute(programs_[p], groups[p][0], groups[p][1], 1))
                ++refused_;
        list->EndEvent();
        std::fill(std::begin(drawState.unordered), std::end(drawState.unordered), nullptr);
        drawState.textures[0] = nullptr;
        drawState.texturesChanged = true;
        event("water waves chains");
        // The three fields share their shape: each level of the three is drawn at once.
        if (!chains.makeThree(gpu, pipelines, drawState, {&c.slope, &c.shape, &c.fold}))
            ++refused_;
        list->EndEvent();
        ++transformed_;
    }
    drawState.setBindings(saved);
    list->EndEvent();
    ++frames_;
}

} // namespace qv
