// The water's wave spectrum on the Direct3D 11 device: when it is built and built again, what
// a refusal leaves, and the four programs run through the Vulkan executor against the same
// arithmetic on the processor.
#include "render/d3d11/d3d11_impl.h"
#include "renderer_fixture.h"
#include "world_read_back.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace qv {
namespace {

namespace gfx = plat::gfx;
using Complex = std::complex<float>;

class D3D11WaveSpectrumTest : public D3D11RendererFixture {
protected:
    void SetUp() override
    {
        D3D11RendererFixture::SetUp();
        renderer = make();
        start(*renderer);
        impl = &renderer->impl();
        impl->options.waterMode = WaterMode::physical;
        impl->options.spectrumWaves = true;
        impl->options.cascades = 3;
    }

    // The four programs made as the batch would hand them over.
    void makePrograms()
    {
        const char* entries[4] = {"csWaveTime", "csWaveRow", "csWaveCol", "csWavePack"};
        for (size_t i = 0; i < 4; ++i) {
            gfx::Ref<gfx::ShaderBlob> blob;
            std::string error;
            ASSERT_TRUE(impl->compileShader(7, entries[i], "cs_5_0", blob, &error)) << error;
            ASSERT_EQ(impl->device->createShader(gfx::ShaderStage::Compute, blob->data(), blob->size(),
                                                 impl->world.wavePrograms[i]),
                      gfx::Result::Ok);
        }
    }

    std::unique_ptr<D3D11Renderer> renderer;
    D3D11Renderer::Impl* impl = nullptr;
};

TEST_F(D3D11WaveSpectrumTest, BuiltOnceForItsSettingsAndAgainWhenOneOfThemChanges)
{
    D3D11World& w = impl->world;
    EXPECT_FALSE(impl->createWaveSpectrum()) << "neither programs nor a finished batch";
    makePrograms();
    ASSERT_TRUE(impl->createWaveSpectrum());
    const gfx::D3d11Texture2D* first = w.waves[0].amplitudes.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(w.waveConstants.cascadeCount, 3u);
    EXPECT_NE(w.waves[2].fields[2], nullptr);

    impl->options.roughness = 0.2f;
    impl->options.drift = 3.0f;
    ASSERT_TRUE(impl->createWaveSpectrum());
    EXPECT_EQ(w.waves[0].amplitudes.get(), first) << "roughness and drift do not shape the spectrum";

    impl->options.waterWind += 1.0f;
    const uint64_t key = w.spectrumKey;
    ASSERT_TRUE(impl->createWaveSpectrum());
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
        RendererOptions changed = impl->options;
        change.apply(changed);
        EXPECT_NE(waveSettingsKey(changed), waveSettingsKey(impl->options)) << change.name;
    }
}

TEST_F(D3D11WaveSpectrumTest, OffUnlessTheWaterAndItsWavesAskForIt)
{
    makePrograms();
    impl->options.spectrumWaves = false; // "analytic" or "trains"
    EXPECT_FALSE(impl->createWaveSpectrum());
    impl->options.spectrumWaves = true;
    impl->options.waterMode = WaterMode::modern;
    EXPECT_FALSE(impl->createWaveSpectrum());
    EXPECT_TRUE(impl->world.spectrumError.empty());
    EXPECT_FALSE(impl->world.spectrumBuilt);
}

TEST_F(D3D11WaveSpectrumTest, OneCascadeMakesOnlyItsOwnObjects)
{
    makePrograms();
    impl->options.cascades = 1;
    ASSERT_TRUE(impl->createWaveSpectrum());
    const D3D11World& w = impl->world;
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
        impl->world.spectrumError.clear();
        impl->world.spectrumBuilt = false;
        gfx::FailureScript& script = impl->device->script();
        script.clear();
        if (c.format != DXGI_FORMAT_UNKNOWN)
            script.refuseFormat(c.format);
        if (c.bind)
            script.refuseBindFlags(c.bind);
        EXPECT_FALSE(impl->createWaveSpectrum()) << c.message;
        EXPECT_EQ(impl->world.spectrumError, c.message);
        script.clear();
        EXPECT_FALSE(impl->createWaveSpectrum()) << "a failed spectrum stays off";
    }
}

// The programs' arithmetic on the processor, in 32-bit floats as they do it.
struct WaveTwin {
    std::array<std::vector<Complex>, 4> planes;

    void evaluate(const std::vector<float>& h0, float length, float time, float drift, float chop)
    {
        for (auto& plane : planes)
            plane.assign(kWaveSide * kWaveSide, {});
        const float dk = 6.28318530718f / std::max(0.0001f, length);
        for (uint32_t y = 0; y < kWaveSide; ++y)
            for (uint32_t x = 0; x < kWaveSide; ++x) {
                const float kx = (x < 128 ? float(x) : float(x) - 256.0f) * dk;
                const float kz = (y < 128 ? float(y) : float(y) - 256.0f) * dk;
                const float* a = &h0[(size_t((y + 128) % 256) * 256 + (x + 128) % 256) * 4];
                const float k = std::sqrt(kx * kx + kz * kz);
                const float omega = std::sqrt(std::max(1e-6f, 9.80665f * k)) * drift;
                const Complex e(std::cos(omega * time), std::sin(omega * time));
                const Complex h = Complex(a[0], a[1]) * e + Complex(a[2], a[3]) * std::conj(e);
                const float q = chop / std::max(1e-6f, k);
                const size_t at = size_t(y) * 256 + x;
                planes[0][at] = Complex(-kz, kx) * h;
                planes[1][at] = h * (1.0f + chop * kx / std::max(1e-6f, k));
                planes[2][at] = Complex(0.0f, q * (kx * kx - kz)) * h;
                planes[3][at] = Complex(q * kz * kz, q * kx * kz) * h;
            }
    }

    static void transform(Complex* line, size_t step)
    {
        Complex work[256];
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t reversed = 0;
            for (uint32_t b = 0; b < 8; ++b)
                reversed |= ((i >> b) & 1u) << (7 - b);
            work[reversed] = line[i * step];
        }
        for (uint32_t s = 1; s <= 8; ++s) {
            const uint32_t m = 1u << s, half = m / 2;
            for (uint32_t t = 0; t < 128; ++t) {
                const uint32_t j = t % half;
                const uint32_t i0 = ((t >> (s - 1)) << s) + j, i1 = i0 + half;
                const float angle = 6.28318530718f * float(j) / float(m);
                const Complex u = work[i0], v = work[i1] * Complex(std::cos(angle), std::sin(angle));
                work[i0] = u + v;
                work[i1] = u - v;
            }
        }
        for (uint32_t i = 0; i < 256; ++i)
            line[i * step] = work[i];
    }

    void transformAll()
    {
        for (auto& plane : planes) {
            for (uint32_t row = 0; row < 256; ++row)
                transform(plane.data() + size_t(row) * 256, 1);
            for (uint32_t column = 0; column < 256; ++column)
                transform(plane.data() + column, 256);
        }
    }
};

TEST_F(D3D11WaveSpectrumTest, TheTransformsMatchTheirTwinOnTheProcessor)
{
    makePrograms();
    impl->options.cascades = 2;
    impl->options.drift = 1.5f;
    impl->options.chop = 0.8f;
    ASSERT_TRUE(impl->createWaveSpectrum());
    const float time = 7.25f;
    impl->runWaterWaves(time);
    D3D11World& w = impl->world;
    EXPECT_EQ(w.lastWaveBlocks[1][1], w.waveConstants.cascadeSizes[1]);
    EXPECT_EQ(w.lastWaveBlocks[0][7], 1.5f);

    for (uint32_t c = 0; c < 2; ++c) {
        WaveTwin twin;
        twin.evaluate(w.waveField.cascades[c].spectrum, w.waveConstants.cascadeSizes[c], time, 1.5f, 0.8f);
        twin.transformAll();
        const std::vector<uint8_t> bytes = test::readBackBuffer(*impl->device, *impl->context, *w.waves[c].scratch);
        ASSERT_EQ(bytes.size(), size_t(4) * 65536 * 8);
        const auto* got = reinterpret_cast<const float*>(bytes.data());
        for (uint32_t p = 0; p < 4; ++p) {
            double largest = 0, worst = 0;
            for (size_t i = 0; i < 65536; ++i) {
                const Complex want = twin.planes[p][i];
                largest = std::max(largest, double(std::abs(want)));
                worst = std::max({worst, std::abs(double(got[(p * 65536 + i) * 2]) - want.real()),
                                  std::abs(double(got[(p * 65536 + i) * 2 + 1]) - want.imag())});
            }
            EXPECT_GT(largest, 1e-3) << "cascade " << c << " plane " << p << " holds a sea";
            EXPECT_LE(worst, 1e-4 * std::max(1.0, largest)) << "cascade " << c << " plane " << p;
        }
        // The packed fields, as half floats.
        const std::vector<uint8_t> slope = test::readBackLevel0(*impl->device, *impl->context, *w.waves[c].fields[0],
                                                                8);
        const std::vector<uint8_t> fold = test::readBackLevel0(*impl->device, *impl->context, *w.waves[c].fields[2], 8);
        const auto* slopes = reinterpret_cast<const uint16_t*>(slope.data());
        const auto* folds = reinterpret_cast<const uint16_t*>(fold.data());
        double worst = 0;
        for (size_t i = 0; i < 65536; i += 97) {
            const Complex s = twin.planes[0][i], e = twin.planes[2][i], f = twin.planes[3][i];
            const float jacobian = (1 + e.imag()) * (1 + f.real()) - f.imag() * f.imag();
            const float want[3] = {s.real(), s.imag(), jacobian};
            const float seen[3] = {test::halfToFloat(slopes[i * 4]), test::halfToFloat(slopes[i * 4 + 1]),
                                   test::halfToFloat(folds[i * 4 + 1])};
            for (int k = 0; k < 3; ++k)
                worst = std::max(worst, std::abs(double(seen[k]) - want[k]) / std::max(1.0, double(std::abs(want[k]))));
        }
        EXPECT_LE(worst, 2e-3) << "cascade " << c << ": within a half float's rounding";
    }
    EXPECT_EQ(w.waves[2].scratch, nullptr) << "the third cascade is not in use";
}

} // namespace
} // namespace qv
