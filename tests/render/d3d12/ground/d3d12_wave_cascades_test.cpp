// The water's wave spectrum on the Direct3D 12 device: built once a key, a refusal's words,
// and the two programs run through the Vulkan executor against the processor's twin.
#include "render/d3d12/ground/d3d12_wave_cascades.h"

#include "render/d3d12/device/d3d12_readbacks.h"
#include "render/d3d12/pipelines/d3d12_mip_chain_rig.h"
#include "render/image/wave_twin.h"
#include "render/present/software_defaults.h"
#include "render/shaders/shader_sources.h"
#include "world/ground/terrain_stage.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

#include <bit>

namespace qv::test {
namespace {

class D3D12WaveSpectrumTest : public MipChainRig {
protected:
    void SetUp() override
    {
        MipChainRig::SetUp();
        options.waterMode = WaterMode::physical;
        options.spectrumWaves = true;
        options.cascades = 3;
        const char* entries[2] = {"csWaveRow", "csWaveCol"};
        for (size_t i = 0; i < 2; ++i) {
            std::vector<uint8_t> code;
            std::string error;
            ASSERT_TRUE(compileShaderText(buildShaderSources(7), entries[i], "cs_5_0", 0, code, error)) << error;
            programs[i] = r.programs.addProgram(std::move(code), &error);
            ASSERT_NE(programs[i], nullptr) << error;
        }
        waves.setPrograms(programs);
    }

    std::vector<uint8_t> scratch(const D3D12WaveSpectrum& spectrum, uint32_t cascade)
    {
        std::vector<uint8_t> bytes;
        std::string failure;
        auto& buffer = const_cast<D3D12Texture&>(spectrum.cascade(cascade).scratch);
        EXPECT_TRUE(readBuffer(r.rig.gpu, buffer, 0, buffer.byteSize, bytes, failure)) << failure;
        return bytes;
    }

    std::array<const D3D12Program*, 2> programs{};
    RendererOptions options;
    TerrainStage stage{TerrainStageTasks{}};
    D3D12WaveSpectrum waves;
};

// At the full side and at the smaller one a device that draws on the CPU takes, whose
// textures, levels, groups and planes all follow the field's side.
TEST_F(D3D12WaveSpectrumTest, TheTransformsMatchTheirTwinOnTheProcessorAtEachSide)
{
    options.drift = 1.5f;
    options.chop = 0.8f;
    for (const uint32_t side : {kWaveSide, SoftwareDefaults::kWaveSide}) {
        SCOPED_TRACE(side);
        options.waveSide = side;
        D3D12WaveSpectrum spectrum;
        spectrum.setPrograms(programs);
        ASSERT_TRUE(spectrum.makeWaveSpectrum(r.rig.gpu, options, stage)) << spectrum.reason();
        ASSERT_EQ(spectrum.cascadeCount(), 3u);
        ASSERT_EQ(spectrum.field().side, side);
        spectrum.setActive(0, true);
        spectrum.setActive(1, true); // the third stays inactive
        const float time = 7.25f;
        const uint64_t chainsBefore = chain.chainsMade();
        const uint64_t workBefore = executor->executed();
        spectrum.drawWaterWaves(r.rig.gpu, state, r.pipelines, chain, time, options);
        EXPECT_EQ(spectrum.cascadesTransformed(), 2u);
        EXPECT_EQ(spectrum.frames(), 1u);
        EXPECT_EQ(spectrum.failures(), 0u);
        EXPECT_EQ(chain.chainsMade() - chainsBefore, 6u) << "three fields' chains for each cascade transformed";
        EXPECT_EQ(spectrum.lastBlocks()[1][0], float(side));
        EXPECT_EQ(spectrum.lastBlocks()[1][1], spectrum.constants().cascadeSizes[1]);
        EXPECT_EQ(spectrum.lastBlocks()[0][2], time);
        EXPECT_EQ(spectrum.lastBlocks()[0][7], 1.5f);
        EXPECT_EQ(spectrum.lastBlocks()[0][8], 0.8f);
        EXPECT_EQ(spectrum.cascade(0).slope.width, side);
        EXPECT_EQ(spectrum.cascade(0).slope.mipLevels, uint32_t(std::bit_width(side)));

        const size_t texels = size_t(side) * side;
        for (uint32_t c = 0; c < 2; ++c) {
            WaveTwin twin;
            twin.side = side;
            twin.evaluate(spectrum.field().cascades[c].spectrum, spectrum.constants().cascadeSizes[c], time, 1.5f,
                          0.8f);
            twin.transformAll();
            const std::vector<uint8_t> bytes = scratch(spectrum, c);
            ASSERT_EQ(bytes.size(), 4 * texels * 8);
            const auto* got = reinterpret_cast<const float*>(bytes.data());
            for (uint32_t p = 0; p < 4; ++p) {
                const WaveTwin::Distance d = twin.planeDistance(p, got + size_t(p) * texels * 2);
                EXPECT_GT(d.largest, 1e-3) << "cascade " << c << " plane " << p << " holds a sea";
                EXPECT_LE(d.worst, 1e-4 * std::max(1.0, d.largest)) << "cascade " << c << " plane " << p;
            }
            // The packed fields, as half floats, written by csWaveCol as storage textures.
            std::vector<uint8_t> slope, fold;
            uint32_t width = 0, rows = 0;
            std::string failure;
            ASSERT_TRUE(readSubresource(r.rig.gpu, const_cast<D3D12Texture&>(spectrum.cascade(c).slope), 0, 8, slope,
                                        width, rows, failure))
                << failure;
            ASSERT_TRUE(readSubresource(r.rig.gpu, const_cast<D3D12Texture&>(spectrum.cascade(c).fold), 0, 8, fold,
                                        width, rows, failure))
                << failure;
            ASSERT_EQ(slope.size(), 8 * texels);
            const double worst = twin.packedDistance(reinterpret_cast<const uint16_t*>(slope.data()),
                                                     reinterpret_cast<const uint16_t*>(fold.data()));
            EXPECT_LE(worst, 2e-3) << "cascade " << c << ": within a half float's rounding";
        }
        EXPECT_EQ(executor->skipped(), 0u) << "every dispatch and chain draw ran";
        const uint32_t levels = uint32_t(std::bit_width(side));
        EXPECT_EQ(executor->executed() - workBefore, 2u * (2 + levels - 1))
            << "a cascade's two transforms and a draw a level of its three chains";
        const std::vector<uint8_t> idle = scratch(spectrum, 2);
        EXPECT_TRUE(std::all_of(idle.begin(), idle.end(), [](uint8_t b) { return b == 0; }))
            << "an inactive cascade is not transformed";
    }
}

TEST_F(D3D12WaveSpectrumTest, BuiltOnceForItsKeyAndItsCascadesHeldToOneToThree)
{
    EXPECT_FALSE(D3D12WaveSpectrum().makeWaveSpectrum(r.rig.gpu, options, stage)) << "no programs";
    ASSERT_TRUE(waves.makeWaveSpectrum(r.rig.gpu, options, stage)) << waves.reason();
    EXPECT_EQ(waves.builds(), 1u);
    EXPECT_NE(waves.sampler(), 0u);
    const D3D12_SAMPLER_DESC* sampler = r.rig.gpu.samplerDesc(waves.sampler());
    ASSERT_NE(sampler, nullptr);
    EXPECT_EQ(sampler->Filter, D3D12_FILTER_ANISOTROPIC);
    EXPECT_EQ(sampler->MaxAnisotropy, 8u);
    EXPECT_EQ(sampler->AddressW, D3D12_TEXTURE_ADDRESS_MODE_WRAP);
    EXPECT_EQ(waves.cascade(2).fold.mipLevels, 9u);
    EXPECT_EQ(waves.cascade(0).scratch.byteSize, 2097152u);

    const ID3D12Resource* first = waves.cascade(0).amplitudes.resource.Get();
    options.drift = 4.0f; // read by the transforms, not keyed
    options.chop = 2.0f;
    ASSERT_TRUE(waves.makeWaveSpectrum(r.rig.gpu, options, stage));
    EXPECT_EQ(waves.builds(), 1u);
    EXPECT_EQ(waves.cascade(0).amplitudes.resource.Get(), first);

    struct Case {
        int32_t asked;
        uint32_t made;
    };
    for (const Case c : {Case{0, 1}, Case{5, 3}, Case{2, 2}}) {
        options.cascades = c.asked;
        ASSERT_TRUE(waves.makeWaveSpectrum(r.rig.gpu, options, stage)) << c.asked;
        EXPECT_EQ(waves.cascadeCount(), c.made) << c.asked;
    }
    EXPECT_EQ(waves.builds(), 4u);

    options.spectrumWaves = false; // "trains" or "analytic"
    EXPECT_FALSE(waves.makeWaveSpectrum(r.rig.gpu, options, stage));
    options.spectrumWaves = true;
    options.waterMode = WaterMode::modern;
    EXPECT_FALSE(waves.makeWaveSpectrum(r.rig.gpu, options, stage));
    EXPECT_TRUE(waves.reason().empty());
}

TEST_F(D3D12WaveSpectrumTest, ARefusalKeepsItsWordsAndTheSpectrumOff)
{
    r.rig.softDevice().script().refuseFormat(DXGI_FORMAT_R16G16B16A16_FLOAT);
    EXPECT_FALSE(waves.makeWaveSpectrum(r.rig.gpu, options, stage));
    EXPECT_EQ(waves.reason().rfind("the slope cascades were refused: ", 0), 0u) << waves.reason();
    r.rig.softDevice().script().clear();
    EXPECT_FALSE(waves.makeWaveSpectrum(r.rig.gpu, options, stage)) << "a failed spectrum stays off";
    EXPECT_FALSE(waves.made());

    D3D12WaveSpectrum other;
    other.setPrograms({r.compute, r.compute});
    r.rig.softDevice().script().refuseFormat(DXGI_FORMAT_R32G32B32A32_FLOAT);
    EXPECT_FALSE(other.makeWaveSpectrum(r.rig.gpu, options, stage));
    EXPECT_EQ(other.reason().rfind("the spectrum's amplitudes were refused: ", 0), 0u) << other.reason();
    r.rig.softDevice().script().clear();

    // A full sampler heap.
    D3D12_SAMPLER_DESC sampler{};
    sampler.Filter = D3D12_FILTER_MIN_MAG_MIP_POINT;
    sampler.AddressU = sampler.AddressV = sampler.AddressW = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
    for (int i = 0; i < 4096 && r.rig.gpu.createSampler(sampler) != 0; ++i) {
    }
    D3D12WaveSpectrum third;
    third.setPrograms({r.compute, r.compute});
    EXPECT_FALSE(third.makeWaveSpectrum(r.rig.gpu, options, stage));
    EXPECT_EQ(third.reason(), "out of samplers");
}

} // namespace
} // namespace qv::test
