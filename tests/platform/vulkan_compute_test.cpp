// Compute programs run through the Vulkan executor on lavapipe against their C++ twins, and
// append buffers whose counters start at the counts given, and matrices within records
// read as Direct3D packs them.
#include "vulkan_fixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

namespace qv::plat::gfx {
namespace {

// A 64-point FFT of each row of complex numbers, one group a row, in shared memory: the
// twin of a direct discrete Fourier transform.
constexpr const char* kFft = R"(
cbuffer Fft : register(b0) {
    float4 fftSign; // x: -1 forward, +1 inverse
};
StructuredBuffer<float2> fftIn : register(t0);
RWStructuredBuffer<float2> fftOut : register(u0);

groupshared float2 fftRow[64];

uint reverse6(uint i)
{
    return reversebits(i) >> 26;
}

[numthreads(64, 1, 1)]
void csFft(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    const uint i = thread.x;
    const uint row = group.x * 64;
    fftRow[reverse6(i)] = fftIn[row + i];
    GroupMemoryBarrierWithGroupSync();
    [unroll] for (uint half = 1; half < 64; half <<= 1) {
        const uint k = i & (half - 1);
        float2 a = float2(0, 0), b = float2(0, 0);
        if (i < 32) {
            const uint j = (i / half) * half * 2 + k;
            const float angle = fftSign.x * 3.14159265358979 * float(k) / float(half);
            const float2 w = float2(cos(angle), sin(angle));
            const float2 odd = fftRow[j + half];
            b = float2(odd.x * w.x - odd.y * w.y, odd.x * w.y + odd.y * w.x);
            a = fftRow[j];
        }
        GroupMemoryBarrierWithGroupSync();
        if (i < 32) {
            const uint j = (i / half) * half * 2 + k;
            fftRow[j] = a + b;
            fftRow[j + half] = a - b;
        }
        GroupMemoryBarrierWithGroupSync();
    }
    fftOut[row + i] = fftRow[i];
}
)";

class VulkanComputeTest : public test::VulkanFixture {};

TEST_F(VulkanComputeTest, FftOfEachRowMatchesTheDirectTransformWithin1e4)
{
    constexpr uint32_t kRows = 8, kPoints = 64;
    std::vector<std::array<float, 2>> input(kRows * kPoints);
    uint32_t seed = 7;
    for (auto& value : input)
        for (float& part : value) {
            seed = seed * 1664525u + 1013904223u;
            part = float(seed >> 8) / float(1u << 24) - 0.5f;
        }
    const Ref<D3d11Shader> fft = compile(ShaderStage::Compute, kFft, "csFft");
    const std::array<float, 4> sign = {-1, 0, 0, 0};
    const Ref<D3d11Buffer> block = buffer(16, kBindConstantBuffer, sign.data());
    const uint32_t bytes = uint32_t(input.size() * 8);
    const Ref<D3d11Buffer> source = buffer(bytes, kBindShaderResource, input.data(), D3d11Usage::Default,
                                           kMiscBufferStructured, 8);
    const Ref<D3d11Buffer> result = buffer(bytes, kBindUnorderedAccess, nullptr, D3d11Usage::Default,
                                           kMiscBufferStructured, 8);
    const Ref<D3d11Buffer> staging = [&] {
        Ref<D3d11Buffer> out;
        EXPECT_EQ(device->createBuffer({bytes, D3d11Usage::Staging, 0, kCpuRead, 0, 0}, nullptr, out), Result::Ok);
        return out;
    }();
    Ref<D3d11ShaderResourceView> sourceView;
    Ref<D3d11UnorderedAccessView> resultView;
    ASSERT_EQ(device->createShaderResourceView(*source, nullptr, sourceView), Result::Ok);
    ASSERT_EQ(device->createUnorderedAccessView(*result, nullptr, resultView), Result::Ok);
    context->setShader(ShaderStage::Compute, fft.get());
    context->setConstantBuffers(ShaderStage::Compute, 0, 1, std::array{block.get()}.data());
    context->setShaderResources(ShaderStage::Compute, 0, 1, std::array{sourceView.get()}.data());
    context->setComputeUnordered(0, 1, std::array{resultView.get()}.data());
    context->dispatch(kRows, 1, 1);
    context->copyResource(*staging, *result);
    D3d11Mapped mapped;
    ASSERT_EQ(context->map(*staging, 0, D3d11MapKind::Read, mapped), Result::Ok);
    std::vector<std::array<float, 2>> got(input.size());
    std::memcpy(got.data(), mapped.data, bytes);
    context->unmap(*staging, 0);

    double worst = 0;
    for (uint32_t row = 0; row < kRows; ++row)
        for (uint32_t k = 0; k < kPoints; ++k) {
            std::complex<double> sum;
            for (uint32_t n = 0; n < kPoints; ++n) {
                const auto& x = input[row * kPoints + n];
                sum += std::complex<double>(x[0], x[1]) * std::polar(1.0, -2.0 * M_PI * k * n / kPoints);
            }
            const auto& y = got[row * kPoints + k];
            // The sums reach a few units; compare each part to the twin's relative to the row's size.
            worst = std::max({worst, std::abs(y[0] - sum.real()) / kPoints, std::abs(y[1] - sum.imag()) / kPoints});
        }
    EXPECT_LT(worst, 1e-4);
}

// A texture read and rewritten in place, then summed row by row by a second pass that reads
// it as a texture.
constexpr const char* kTwoPasses = R"(
RWTexture2D<float> stepTexels : register(u0);
[numthreads(8, 8, 1)]
void csTwice(uint3 id : SV_DispatchThreadID)
{
    stepTexels[id.xy] = stepTexels[id.xy] * 2.0 + 1.0;
}

Texture2D<float> sumTexels : register(t0);
RWStructuredBuffer<float> sumRows : register(u0);
[numthreads(8, 1, 1)]
void csRowSums(uint3 id : SV_DispatchThreadID)
{
    float sum = 0.0;
    for (int x = 0; x < 8; ++x)
        sum += sumTexels.Load(int3(x, id.x, 0));
    sumRows[id.x] = sum;
}
)";

TEST_F(VulkanComputeTest, ATextureRewrittenInPlaceIsReadByTheNextPass)
{
    std::vector<float> texels(64);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = float(i) * 0.25f;
    const D3d11InitialData initial{texels.data(), 32, 0};
    Ref<D3d11Texture2D> grid;
    ASSERT_EQ(
        device->createTexture2D(
            test::textureDesc(8, 8, DXGI_FORMAT_R32_FLOAT, kBindUnorderedAccess | kBindShaderResource), &initial, grid),
        Result::Ok);
    const Ref<D3d11Buffer> rows = buffer(32, kBindUnorderedAccess, nullptr, D3d11Usage::Default, kMiscBufferStructured,
                                         4);
    Ref<D3d11UnorderedAccessView> gridWrite, rowsWrite;
    Ref<D3d11ShaderResourceView> gridRead;
    ASSERT_EQ(device->createUnorderedAccessView(*grid, nullptr, gridWrite), Result::Ok);
    ASSERT_EQ(device->createShaderResourceView(*grid, nullptr, gridRead), Result::Ok);
    ASSERT_EQ(device->createUnorderedAccessView(*rows, nullptr, rowsWrite), Result::Ok);

    context->setShader(ShaderStage::Compute, compile(ShaderStage::Compute, kTwoPasses, "csTwice").get());
    context->setComputeUnordered(0, 1, std::array{gridWrite.get()}.data());
    context->dispatch(1, 1, 1);
    context->setComputeUnordered(0, 1, std::array{rowsWrite.get()}.data());
    context->setShader(ShaderStage::Compute, compile(ShaderStage::Compute, kTwoPasses, "csRowSums").get());
    context->setShaderResources(ShaderStage::Compute, 0, 1, std::array{gridRead.get()}.data());
    context->dispatch(1, 1, 1);

    Ref<D3d11Buffer> staging;
    ASSERT_EQ(device->createBuffer({32, D3d11Usage::Staging, 0, kCpuRead, 0, 0}, nullptr, staging), Result::Ok);
    context->copyResource(*staging, *rows);
    D3d11Mapped mapped;
    ASSERT_EQ(context->map(*staging, 0, D3d11MapKind::Read, mapped), Result::Ok);
    float sums[8];
    std::memcpy(sums, mapped.data, sizeof sums);
    context->unmap(*staging, 0);
    for (int y = 0; y < 8; ++y) {
        float expected = 0;
        for (int x = 0; x < 8; ++x)
            expected += texels[y * 8 + x] * 2.0f + 1.0f;
        EXPECT_EQ(sums[y], expected) << "row " << y;
    }
}

TEST_F(VulkanComputeTest, AnAppendBufferCountsOnFromTheCountItsViewIsBoundWith)
{
    // Each thread appends its number plus the program's base; the records land from the
    // counter on, in any order among one dispatch's threads.
    constexpr const char* kAppend = R"(
cbuffer Base : register(b0) {
    uint4 base;
};
AppendStructuredBuffer<uint> appended : register(u0);
[numthreads(4, 1, 1)]
void csAppend(uint3 id : SV_DispatchThreadID)
{
    appended.Append(base.x + id.x);
}
)";
    std::vector<uint32_t> untouched(16, 0xEEEEEEEE);
    const Ref<D3d11Buffer> records = buffer(64, kBindUnorderedAccess, untouched.data(), D3d11Usage::Default,
                                            kMiscBufferStructured, 4);
    Ref<D3d11UnorderedAccessView> view;
    ASSERT_EQ(device->createUnorderedAccessView(*records, nullptr, view), Result::Ok);
    const Ref<D3d11Buffer> base = buffer(16, kBindConstantBuffer, nullptr, D3d11Usage::Dynamic);
    context->setShader(ShaderStage::Compute, compile(ShaderStage::Compute, kAppend, "csAppend").get());
    context->setConstantBuffers(ShaderStage::Compute, 0, 1, std::array{base.get()}.data());
    const auto dispatch = [&](uint32_t first, uint32_t count) {
        D3d11Mapped mapped;
        ASSERT_EQ(context->map(*base, 0, D3d11MapKind::WriteDiscard, mapped), Result::Ok);
        std::memcpy(mapped.data, &first, 4);
        context->unmap(*base, 0);
        context->setComputeUnordered(0, 1, std::array{view.get()}.data(), &count);
        context->dispatch(1, 1, 1);
    };
    dispatch(100, 5);          // records 5 to 8
    dispatch(200, UINT32_MAX); // the count kept: 9 to 12
    dispatch(300, 0);          // started again: 0 to 3

    Ref<D3d11Buffer> staging;
    ASSERT_EQ(device->createBuffer({64, D3d11Usage::Staging, 0, kCpuRead, 0, 0}, nullptr, staging), Result::Ok);
    context->copyResource(*staging, *records);
    D3d11Mapped mapped;
    ASSERT_EQ(context->map(*staging, 0, D3d11MapKind::Read, mapped), Result::Ok);
    std::vector<uint32_t> got(16);
    std::memcpy(got.data(), mapped.data, 64);
    context->unmap(*staging, 0);
    for (uint32_t start : {0u, 5u, 9u})
        std::sort(got.begin() + start, got.begin() + start + 4);
    EXPECT_EQ(got, (std::vector<uint32_t>{300, 301, 302, 303, 0xEEEEEEEE, 100, 101, 102, 103, 200, 201, 202, 203,
                                          0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE}));
}

TEST_F(VulkanComputeTest, MatricesInAnArrayWithinARecordAreReadAsDirect3DPacksThem)
{
    // Records of 56 bytes: a float, two 3 × 2 matrices column after column (six floats each,
    // the columns 12 bytes apart), a float. Each thread writes its record's floats in the
    // order a, the matrices row after row, b.
    constexpr const char* kMatrices = R"(
struct Record {
    float a;
    float3x2 m[2];
    float b;
};
StructuredBuffer<Record> records : register(t0);
RWStructuredBuffer<float> floats : register(u0);
[numthreads(2, 1, 1)]
void csMatrices(uint3 id : SV_DispatchThreadID)
{
    const Record r = records[id.x];
    uint at = id.x * 14;
    floats[at++] = r.a;
    for (uint k = 0; k < 2; ++k)
        for (uint row = 0; row < 3; ++row)
            for (uint column = 0; column < 2; ++column)
                floats[at++] = r.m[k][row][column];
    floats[at] = r.b;
}
)";
    std::vector<float> input(28);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = float(i + 1);
    const Ref<D3d11Buffer> records = buffer(uint32_t(input.size() * 4), kBindShaderResource, input.data(),
                                            D3d11Usage::Default, kMiscBufferStructured, 56);
    const Ref<D3d11Buffer> floats = buffer(28 * 4, kBindUnorderedAccess, nullptr, D3d11Usage::Default,
                                           kMiscBufferStructured, 4);
    Ref<D3d11ShaderResourceView> read;
    Ref<D3d11UnorderedAccessView> written;
    ASSERT_EQ(device->createShaderResourceView(*records, nullptr, read), Result::Ok);
    ASSERT_EQ(device->createUnorderedAccessView(*floats, nullptr, written), Result::Ok);
    context->setShader(ShaderStage::Compute, compile(ShaderStage::Compute, kMatrices, "csMatrices").get());
    context->setShaderResources(ShaderStage::Compute, 0, 1, std::array{read.get()}.data());
    context->setComputeUnordered(0, 1, std::array{written.get()}.data());
    context->dispatch(1, 1, 1);

    Ref<D3d11Buffer> staging;
    ASSERT_EQ(device->createBuffer({28 * 4, D3d11Usage::Staging, 0, kCpuRead, 0, 0}, nullptr, staging), Result::Ok);
    context->copyResource(*staging, *floats);
    D3d11Mapped mapped;
    ASSERT_EQ(context->map(*staging, 0, D3d11MapKind::Read, mapped), Result::Ok);
    std::vector<float> got(28);
    std::memcpy(got.data(), mapped.data, 28 * 4);
    context->unmap(*staging, 0);
    // Record n's floats are 14n + 1 to 14n + 14; m[k] row r column c is float 1 + 6k + 3c + r
    // of it.
    std::vector<float> expected;
    for (int n = 0; n < 2; ++n) {
        const float first = float(14 * n + 1);
        expected.push_back(first);
        for (int k = 0; k < 2; ++k)
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 2; ++column)
                    expected.push_back(first + float(1 + 6 * k + 3 * column + row));
        expected.push_back(first + 13);
    }
    EXPECT_EQ(got, expected);
}

} // namespace
} // namespace qv::plat::gfx
