// The water's wave spectrum on the Direct3D 11 device: when it is built and built again, what
// a refusal leaves, and the two programs run through the Vulkan executor against the same
// arithmetic on the processor.
#include "d3d11_ground_probe.h"
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/model/world_read_back.h"
#include "render/d3d11/renderer_fixture.h"
#include "render/image/wave_twin.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

namespace gfx = plat::gfx;
using test::WaveTwin;

class D3D11WaveSpectrumTest : public D3D11RendererFixture {
protected:
    void SetUp() override
    {
        D3D11RendererFixture::SetUp();
        renderer = make();
        start(*renderer);
        impl = &renderer->impl();
        D3D11HubProbe::options(*impl).waterMode = WaterMode::physical;
        D3D11HubProbe::options(*impl).spectrumWaves = true;
        D3D11HubProbe::options(*impl).cascades = 3;
    }

    // The two programs made as the batch would hand them over.
    void makePrograms()
    {
        const char* entries[2] = {"csWaveRow", "csWaveCol"};
        for (size_t i = 0; i < 2; ++i) {
            gfx::Ref<gfx::ShaderBlob> blob;
            std::string error;
            ASSERT_TRUE(impl->compileShader(7, entries[i], "cs_5_0", blob, &error)) << error;
            ASSERT_EQ(D3D11HubProbe::device(*impl)->createShader(
                          gfx::ShaderStage::Compute, blob->data(), blob->size(),
                          test::groundState(D3D11HubProbe::ground(*impl)).wavePrograms[i]),
                      gfx::Result::Ok);
        }
    }

    std::unique_ptr<D3D11Renderer> renderer;
    D3D11Renderer::Impl* impl = nullptr;
};

TEST_F(D3D11WaveSpectrumTest, BuiltOnceForItsSettingsAndAgainWhenOneOfThemChanges)
{
    D3D11GroundState& w = test::groundState(D3D11HubProbe::ground(*impl));
    EXPECT_FALSE(D3D11HubProbe::ground(*impl).createWaveSpectrum(impl->groundFace()))
        << "neither programs nor a finished batch";
    makePrograms();
    ASSERT_TRUE(D3D11HubProbe::ground(*impl).createWaveSpectrum(impl->groundFace()));
    const gfx::D3d11Texture2D* first = w.waves[0].amplitudes.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(w.waveConstants.cascadeCount, 3u);
    EXPECT_NE(w.waves[2].fields[2], nullptr);

    D3D11HubProbe::options(*impl).roughness = 0.2f;
    D3D11HubProbe::options(*impl).drift = 3.0f;
    ASSERT_TRUE(D3D11HubProbe::ground(*impl).createWaveSpectrum(impl->groundFace()));
    EXPECT_EQ(w.waves[0].amplitudes.get(), first) << "roughness and drift do not shape the spectrum";

    D3D11HubProbe::options(*impl).waterWind += 1.0f;
    const uint64_t key = w.spectrumKey;
    ASSERT_TRUE(D3D11HubProbe::ground(*impl).createWaveSpectrum(impl->groundFace()));
    EXPECT_NE(w.waves[0].amplitudes.get(), first) << "the wind's direction does";
    EXPECT_NE(w.spectrumKey, key);

    // Each keyed setting moves the key.
    struct Change {
        const char* name;
        void (*apply)(RendererOptions&);
    };
    const Change changes[] = {
        {"wind speed", [](RendererOptions& o) { o.windSpeed += 1; }},
        {"steepness", [](RendererOptions& o) { o.steepness += 0.1f; }},
        {"seed", [](RendererOptions& o) { o.shore.seed ^= 0x40000000u; }},
        {"swell", [](RendererOptions& o) { o.swell += 1; }},
        {"swell length", [](RendererOptions& o) { o.swellLength += 1; }},
        {"swell direction", [](RendererOptions& o) { o.swellDir += 1; }},
        {"swell band", [](RendererOptions& o) { o.swellBand += 0.1f; }},
        {"swell spread", [](RendererOptions& o) { o.swellSpread += 1; }},
        {"smallest", [](RendererOptions& o) { o.smallest += 0.1f; }},
        {"spread", [](RendererOptions& o) { o.spread += 1; }},
        {"spectrum", [](RendererOptions& o) { o.jonswap = !o.jonswap; }},
        {"fetch", [](RendererOptions& o) { o.fetch += 1; }},
        {"cascades", [](RendererOptions& o) { o.cascades = 2; }},
    };
    for (const Change& change : changes) {
        RendererOptions changed = D3D11HubProbe::options(*impl);
        change.apply(changed);
        EXPECT_NE(waveSettingsKey(changed), waveSettingsKey(D3D11HubProbe::options(*impl))) << change.name;
    }
}

TEST_F(D3D11WaveSpectrumTest, OffUnlessTheWaterAndItsWavesAskForIt)
{
    makePrograms();
    D3D11HubProbe::options(*impl).spectrumWaves = false; // "analytic" or "trains"
    EXPECT_FALSE(D3D11HubProbe::ground(*impl).createWaveSpectrum(impl->groundFace()));
    D3D11HubProbe::options(*impl).spectrumWaves = true;
    D3D11HubProbe::options(*impl).waterMode = WaterMode::modern;
    EXPECT_FALSE(D3D11HubProbe::ground(*impl).createWaveSpectrum(impl->groundFace()));
    EXPECT_TRUE(test::groundState(D3D11HubProbe::ground(*impl)).spectrumError.empty());
    EXPECT_FALSE(test::groundState(D3D11HubProbe::ground(*impl)).spectrumBuilt);
}

TEST_F(D3D11WaveSpectrumTest, OneCascadeMakesOnlyItsOwnObjects)
{
    makePrograms();
    D3D11HubProbe::options(*impl).cascades = 1;
    ASSERT_TRUE(D3D11HubProbe::ground(*impl).createWaveSpectrum(impl->groundFace()));
    const D3D11GroundState& w = test::groundState(D3D11HubProbe::ground(*impl));
    EXPECT_NE(w.waves[0].scratch, nullptr);
    EXPECT_EQ(w.waves[1].amplitudes, nullptr);
    EXPECT_EQ(w.waves[2].scratch, nullptr);
}

TEST_F(D3D11WaveSpectrumTest, ARefusalLeavesItsWordsAndTheWavesOff)
{
    makePrograms();
    struct Case {
        gfx::Format format;
        uint32_t bind;
        const char* message;
    };
    const Case cases[] = {
        {DXGI_FORMAT_R32G32B32A32_FLOAT, 0, "the spectrum's amplitudes were refused"},
        {DXGI_FORMAT_UNKNOWN, gfx::kBindUnorderedAccess, "the transform's scratch was refused"},
    };
    for (const Case& c : cases) {
        test::groundState(D3D11HubProbe::ground(*impl)).spectrumError.clear();
        test::groundState(D3D11HubProbe::ground(*impl)).spectrumBuilt = false;
        gfx::FailureScript& script = D3D11HubProbe::device(*impl)->script();
        script.clear();
        if (c.format != DXGI_FORMAT_UNKNOWN)
            script.refuseFormat(c.format);
        if (c.bind)
            script.refuseBindFlags(c.bind);
        EXPECT_FALSE(D3D11HubProbe::ground(*impl).createWaveSpectrum(impl->groundFace())) << c.message;
        EXPECT_EQ(test::groundState(D3D11HubProbe::ground(*impl)).spectrumError, c.message);
        script.clear();
        EXPECT_FALSE(D3D11HubProbe::ground(*impl).createWaveSpectrum(impl->groundFace()))
            << "a failed spectrum stays off";
    }
}

TEST_F(D3D11WaveSpectrumTest, TheTransformsMatchTheirTwinOnTheProcessor)
{
    makePrograms();
    D3D11HubProbe::options(*impl).cascades = 2;
    D3D11HubProbe::options(*impl).drift = 1.5f;
    D3D11HubProbe::options(*impl).chop = 0.8f;
    ASSERT_TRUE(D3D11HubProbe::ground(*impl).createWaveSpectrum(impl->groundFace()));
    const float time = 7.25f;
    D3D11HubProbe::ground(*impl).runWaterWaves(impl->groundFace(), time);
    D3D11GroundState& w = test::groundState(D3D11HubProbe::ground(*impl));
    EXPECT_EQ(w.lastWaveBlocks[1][1], w.waveConstants.cascadeSizes[1]);
    EXPECT_EQ(w.lastWaveBlocks[0][7], 1.5f);

    for (uint32_t c = 0; c < 2; ++c) {
        WaveTwin twin;
        twin.evaluate(w.waveField.cascades[c].spectrum, w.waveConstants.cascadeSizes[c], time, 1.5f, 0.8f);
        twin.transformAll();
        const std::vector<uint8_t> bytes = test::readBackBuffer(*D3D11HubProbe::device(*impl),
                                                                *D3D11HubProbe::context(*impl), *w.waves[c].scratch);
        ASSERT_EQ(bytes.size(), size_t(4) * 65536 * 8);
        const auto* got = reinterpret_cast<const float*>(bytes.data());
        for (uint32_t p = 0; p < 4; ++p) {
            const WaveTwin::Distance d = twin.planeDistance(p, got + size_t(p) * 65536 * 2);
            EXPECT_GT(d.largest, 1e-3) << "cascade " << c << " plane " << p << " holds a sea";
            EXPECT_LE(d.worst, 1e-4 * std::max(1.0, d.largest)) << "cascade " << c << " plane " << p;
        }
        // The packed fields, as half floats.
        const std::vector<uint8_t> slope = test::readBackLevel0(
            *D3D11HubProbe::device(*impl), *D3D11HubProbe::context(*impl), *w.waves[c].fields[0], 8);
        const std::vector<uint8_t> fold = test::readBackLevel0(
            *D3D11HubProbe::device(*impl), *D3D11HubProbe::context(*impl), *w.waves[c].fields[2], 8);
        const double worst = twin.packedDistance(reinterpret_cast<const uint16_t*>(slope.data()),
                                                 reinterpret_cast<const uint16_t*>(fold.data()));
        EXPECT_LE(worst, 2e-3) << "cascade " << c << ": within a half float's rounding";
    }
    EXPECT_EQ(w.waves[2].scratch, nullptr) << "the third cascade is not in use";
}

} // namespace
} // namespace qv
