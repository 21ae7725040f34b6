#include "platform/gfx/d3d12_entry.h"

#include <gtest/gtest.h>

namespace qv::plat::gfx {
namespace {

TEST(D3d12EntryTest, TheHighPerformancePreferenceTakesTheSecondCardFirst)
{
    DxgiSetup setup;
    DxgiAdapterDesc card;
    card.description = "Discrete card";
    card.luid = 0x1200000034;
    setup.performanceAdapter = card;
    const Ref<DxgiFactory> factory = DxgiFactory::create(setup);
    struct Case {
        DxgiGpuPreference preference;
        uint32_t index;
        const char* adapter; // null: none
    };
    const Case cases[] = {
        {DxgiGpuPreference::Unspecified, 0, "Quillore software adapter"},
        {DxgiGpuPreference::Unspecified, 1, "Discrete card"},
        {DxgiGpuPreference::HighPerformance, 0, "Discrete card"},
        {DxgiGpuPreference::HighPerformance, 1, "Quillore software adapter"},
        {DxgiGpuPreference::HighPerformance, 2, nullptr},
    };
    for (const Case& c : cases) {
        Ref<DxgiAdapter> adapter;
        const Result result = factory->enumAdapterByGpuPreference(c.index, c.preference, adapter);
        EXPECT_EQ(result, c.adapter ? Result::Ok : Result::NotFound);
        EXPECT_EQ(adapter ? adapter->desc().description : "", c.adapter ? c.adapter : "");
    }
    Ref<DxgiAdapter> found;
    ASSERT_EQ(factory->enumAdapterByLuid(0x1200000034, found), Result::Ok);
    EXPECT_EQ(found->desc().description, "Discrete card");
    EXPECT_EQ(factory->enumAdapterByLuid(0x77, found), Result::NotFound);
    EXPECT_FALSE(found);
}

TEST(D3d12EntryTest, ADeviceReportsTheAdapterItWasMadeOn)
{
    DxgiSetup setup;
    setup.adapter.description = "Integrated";
    setup.adapter.luid = 0x5;
    DxgiAdapterDesc card;
    card.description = "Discrete card";
    card.vendorId = 0x10DE;
    card.dedicatedVideoMemory = uint64_t(6) << 30;
    card.luid = 0x1200000034;
    setup.performanceAdapter = card;
    const D3d12Entry entry(setup, {});
    Ref<DxgiFactory> factory;
    ASSERT_EQ(entry.createFactory(false, factory), Result::Ok);
    Ref<DxgiAdapter> adapter;
    ASSERT_EQ(factory->enumAdapters(1, adapter), Result::Ok);

    ID3D12Device* device = nullptr;
    ASSERT_EQ(entry.createDevice(adapter.get(), D3D_FEATURE_LEVEL_12_0, IID_PPV_ARGS(&device)), S_OK);
    const LUID luid = device->GetAdapterLuid();
    EXPECT_EQ(luid.LowPart, 0x34u);
    EXPECT_EQ(luid.HighPart, 0x12);
    device->Release();
    ASSERT_EQ(entry.createDevice(nullptr, D3D_FEATURE_LEVEL_12_0, IID_PPV_ARGS(&device)), S_OK);
    EXPECT_EQ(device->GetAdapterLuid().LowPart, 0x5u);
    device->Release();

    // No software device reaches 12_2 as its minimum, and an adapter may make none at all.
    EXPECT_EQ(entry.createDevice(nullptr, D3D_FEATURE_LEVEL_12_2, IID_PPV_ARGS(&device)), HRESULT(0x887A0004));
    EXPECT_EQ(device, nullptr);
    setup.adapter.direct3d12 = false;
    EXPECT_EQ(D3d12Entry(setup, {}).createDevice(nullptr, D3D_FEATURE_LEVEL_12_0, IID_PPV_ARGS(&device)),
              HRESULT(0x887A0004));
}

} // namespace
} // namespace qv::plat::gfx
