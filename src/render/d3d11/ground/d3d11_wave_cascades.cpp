// The water's wave spectrum on the device: each cascade's initial amplitudes from the water
// model, its transform scratch and its three fields, made again whenever a setting that
// shapes the sea changes; and once a frame the two programs that advance the spectrum to
// the time and transform its rows, then transform its columns and pack the fields.
#include "render/d3d11/ground/d3d11_ground.h"

#include "world/ground/terrain_stage.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace qv {

namespace gfx = plat::gfx;

namespace {

constexpr uint32_t kScratchElements = kWaveSide * kWaveSide * 4;
constexpr std::array<const char*, 2> kWaveEntries{"csWaveRow", "csWaveCol"};

bool makeWaveField(gfx::D3d11Device& device, gfx::Ref<gfx::D3d11Texture2D>& texture,
                   gfx::Ref<gfx::D3d11UnorderedAccessView>& write, gfx::Ref<gfx::D3d11ShaderResourceView>& read)
{
    gfx::D3d11Texture2DDesc desc;
    desc.width = kWaveSide;
    desc.height = kWaveSide;
    desc.mipLevels = 9;
    desc.format = DXGI_FORMAT_R16G16B16A16_FLOAT;
    desc.bindFlags = gfx::kBindUnorderedAccess | gfx::kBindRenderTarget | gfx::kBindShaderResource;
    if (gfx::failed(device.createTexture2D(desc, nullptr, texture)))
        return false;
    gfx::D3d11ViewDesc level0;
    level0.dimension = gfx::D3d11ViewDimension::Texture2D;
    level0.firstMip = 0;
    return gfx::succeeded(device.createUnorderedAccessView(*texture, &level0, write)) &&
           gfx::succeeded(device.createShaderResourceView(*texture, nullptr, read));
}

} // namespace

bool D3D11Ground::createWaveSpectrum(const D3D11GroundFace& face)
{
    D3D11Ground& w = *this;
    if (!face.device || face.options.waterMode != WaterMode::physical || !face.options.spectrumWaves ||
        !w.spectrumError.empty() || !(w.wavePrograms[1] || w.batch.finished()))
        return false;
    const uint64_t key = waveSettingsKey(face.options);
    if (w.spectrumBuilt && w.spectrumKey == key)
        return true;
    const auto started = std::chrono::steady_clock::now();
    WaterWaves::prepare(face.options, *face.scene.terrain, w.waveField, w.waveConstants);
    const auto refuse = [&](const char* text) {
        w.spectrumError = text;
        return false;
    };
    for (uint32_t i = 0; i < w.waveConstants.cascadeCount; ++i) {
        D3D11Ground::WaveCascadeSet& set = w.waves[i];
        set = {};
        gfx::D3d11Texture2DDesc desc;
        desc.width = kWaveSide;
        desc.height = kWaveSide;
        desc.format = DXGI_FORMAT_R32G32B32A32_FLOAT;
        desc.usage = gfx::D3d11Usage::Immutable;
        desc.bindFlags = gfx::kBindShaderResource;
        const gfx::D3d11InitialData amplitudes{w.waveField.cascades[i].spectrum.data(), kWaveSide * 16, 0};
        if (w.waveField.cascades[i].spectrum.size() != size_t(kWaveSide) * kWaveSide * 4 ||
            gfx::failed(face.device->createTexture2D(desc, &amplitudes, set.amplitudes)) ||
            gfx::failed(face.device->createShaderResourceView(*set.amplitudes, nullptr, set.amplitudesRead)))
            return refuse("the spectrum's amplitudes were refused");
        const gfx::D3d11BufferDesc scratch{kScratchElements * 8,       gfx::D3d11Usage::Default,
                                           gfx::kBindUnorderedAccess,  0,
                                           gfx::kMiscBufferStructured, 8};
        gfx::D3d11ViewDesc every;
        every.dimension = gfx::D3d11ViewDimension::Buffer;
        every.elementCount = kScratchElements;
        if (gfx::failed(face.device->createBuffer(scratch, nullptr, set.scratch)) ||
            gfx::failed(face.device->createUnorderedAccessView(*set.scratch, &every, set.scratchWrite)))
            return refuse("the transform's scratch was refused");
        if (!makeWaveField(*face.device, set.fields[0], set.fieldWrites[0], set.fieldReads[0]))
            return refuse("the slope cascades were refused");
        for (size_t f = 1; f < 3; ++f)
            if (!makeWaveField(*face.device, set.fields[f], set.fieldWrites[f], set.fieldReads[f]))
                return refuse("the displacement cascades were refused");
    }
    if (!w.wavePrograms[1]) {
        std::array<gfx::Ref<gfx::ShaderBlob>, 2> blobs;
        for (size_t i = 0; i < kWaveEntries.size(); ++i) {
            std::string error;
            if (!w.batch.program(7, kWaveEntries[i], "cs_5_0", blobs[i], &error)) {
                w.spectrumError = "the spectrum's shaders did not compile: " + error;
                std::printf("d3d11: %s\n", w.spectrumError.c_str());
                return false;
            }
        }
        for (size_t i = 0; i < blobs.size(); ++i)
            (void)face.device->createShader(gfx::ShaderStage::Compute, blobs[i]->data(), blobs[i]->size(),
                                            w.wavePrograms[i]);
    }
    if (!w.waveBlock) {
        const gfx::D3d11BufferDesc block{48, gfx::D3d11Usage::Dynamic, gfx::kBindConstantBuffer, gfx::kCpuWrite, 0, 0};
        (void)face.device->createBuffer(block, nullptr, w.waveBlock);
    }
    if (!w.waterSampler)
        w.waterSampler = anisotropicSampler(*face.device, gfx::D3d11Address::Wrap);
    w.spectrumKey = key;
    w.spectrumBuilt = true;
    w.spectrumSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return true;
}

void D3D11Ground::runWaterWaves(const D3D11GroundFace& face, float time)
{
    D3D11Ground& w = *this;
    if (!w.spectrumBuilt || !w.wavePrograms[1])
        return;
    // Eight lines a group: the rows of the four planes, then the columns, packed.
    const uint32_t groups[2][2] = {{kWaveSide / 8, 4}, {kWaveSide / 8, 1}};
    // The last frame's water left the wave fields bound for reading in registers 32 to 40;
    // their mip chains are drawn into below, and a texture bound for reading and output at
    // once is a draw the device refuses.
    std::array<gfx::D3d11ShaderResourceView*, 3 * kWaveCascades> unread{};
    for (const gfx::ShaderStage stage : {gfx::ShaderStage::Vertex, gfx::ShaderStage::Pixel})
        face.context->setShaderResources(stage, 32, uint32_t(unread.size()), unread.data());
    for (uint32_t i = 0; i < w.waveConstants.cascadeCount && i < kWaveCascades; ++i) {
        if (!w.waveUpdates[i])
            continue;
        D3D11Ground::WaveCascadeSet& set = w.waves[i];
        const std::array<float, 12> block = qv::waveBlock(w.waveConstants.cascadeSizes[i], time, i, face.options);
        w.lastWaveBlocks[i] = block;
        face.uploadBuffer(w.waveBlock.get(), block.data(), sizeof block);
        gfx::D3d11Buffer* constants = w.waveBlock.get();
        face.context->setConstantBuffers(gfx::ShaderStage::Compute, 0, 1, &constants);
        gfx::D3d11ShaderResourceView* amplitudes = set.amplitudesRead.get();
        face.context->setShaderResources(gfx::ShaderStage::Compute, 0, 1, &amplitudes);
        gfx::D3d11UnorderedAccessView* writes[4] = {set.scratchWrite.get(), set.fieldWrites[0].get(),
                                                    set.fieldWrites[1].get(), set.fieldWrites[2].get()};
        face.context->setComputeUnordered(0, 4, writes);
        for (size_t p = 0; p < w.wavePrograms.size(); ++p) {
            face.context->setShader(gfx::ShaderStage::Compute, w.wavePrograms[p].get());
            face.context->dispatch(groups[p][0], groups[p][1], 1);
        }
        gfx::D3d11UnorderedAccessView* none[4] = {};
        face.context->setComputeUnordered(0, 4, none);
        gfx::D3d11ShaderResourceView* noRead = nullptr;
        face.context->setShaderResources(gfx::ShaderStage::Compute, 0, 1, &noRead);
        // The three fields share their shape: each level of the three is drawn at once.
        face.mipChain.buildThree(face.context.get(), {set.fields[0].get(), set.fields[1].get(), set.fields[2].get()});
    }
    face.context->setShader(gfx::ShaderStage::Compute, nullptr);
}

} // namespace qv
