#include "d3d12_gpu_rig.h"

namespace qv::test {
namespace {

// A device made with the debug layer's removal data (breadcrumbs and page faults), its
// lists named by the layer.
plat::gfx::D3d12Config debugConfig(bool contexts)
{
    plat::gfx::D3d12Config config;
    config.allOptionalFeatures = true;
    config.debug->debugLayer = true;
    config.debug->autoBreadcrumbs = true;
    config.debug->pageFaults = true;
    config.debug->breadcrumbContexts = contexts;
    return config;
}

void libraryRange(D3D12Gpu& gpu)
{
    const uint16_t name[] = {'l', 'i', 'b', 0};
    gpu.list()->BeginEvent(0, name, sizeof name);
    gpu.list()->EndEvent();
}

TEST(D3D12GpuRemovedReportTest, AHealthyDeviceHasNoAccountAndOneWithoutTheDebugLayerSaysHowToGetOne)
{
    D3D12GpuRig rig(true);
    EXPECT_EQ(rig.gpu.reportDeviceRemoved(), "");
    rig.softDevice().removeDevice(DXGI_ERROR_DEVICE_REMOVED);
    EXPECT_EQ(rig.gpu.reportDeviceRemoved(),
              "device removed: 0x887A0005 (DRED's breadcrumbs: renderer.d3d12_debug = on)");
}

TEST(D3D12GpuRemovedReportTest, TheUnfinishedListNamesItsOpenRangesOperationsAndTheFault)
{
    D3D12GpuRig rig(debugConfig(false), true);
    rig.queue->SetName(L"qv direct");
    D3D12Texture buffer;
    std::string error;
    ASSERT_TRUE(rig.gpu.createGpuBuffer(buffer, 4096, 16, false, &error)) << error;
    buffer.resource->SetName(L"instances");

    rig.gpu.beginEvent("sky");
    libraryRange(rig.gpu);
    libraryRange(rig.gpu);
    rig.gpu.beginEvent("water");
    rig.gpu.transition(buffer, d3d12_state::copyDest);
    rig.gpu.flushBarriers();
    rig.gpu.list()->EndEvent();
    rig.gpu.list()->EndEvent();
    rig.gpu.submit(false);
    rig.softDevice().work().scriptFinished(0, 7);
    rig.softDevice().removeDevice(DXGI_ERROR_DEVICE_HUNG, buffer.resource->GetGPUVirtualAddress() + 100);

    char fault[32];
    std::snprintf(fault, sizeof fault, "%llX",
                  static_cast<unsigned long long>(buffer.resource->GetGPUVirtualAddress() + 100));
    const std::string expected = R"report(device removed: 0x887A0006
    DRED: list qv part 1 on queue qv direct: 7 of 11 operations finished
      open ranges: / sky / water
             1 SetMarker
             2 BeginEvent "(a library's, number 1 here)"
             3 EndEvent
             4 BeginEvent "(a library's, number 2 here)"
             5 EndEvent
             6 BeginEvent "water"
      ->     7 SetMarker
             8 Barrier
             9 EndEvent
            10 EndEvent
    DRED: 1 lists kept, 1 not finished by the GPU
    DRED: page fault at GPU address 0x)report" +
                                 std::string(fault) + R"report(
      allocated there: instances)report";
    EXPECT_EQ(rig.gpu.reportDeviceRemoved(), expected);
}

TEST(D3D12GpuRemovedReportTest, OnlyTheFirstFourUnfinishedListsAreShown)
{
    D3D12GpuRig rig(debugConfig(true), true);
    for (int i = 0; i < 6; ++i) {
        rig.gpu.beginEvent("pass");
        rig.gpu.list()->EndEvent();
        rig.gpu.submit(true);
    }
    for (size_t i = 1; i < 6; ++i)
        rig.softDevice().work().scriptFinished(i, 1);
    rig.softDevice().removeDevice(DXGI_ERROR_DEVICE_REMOVED);
    const std::string text = rig.gpu.reportDeviceRemoved();
    EXPECT_NE(text.find("\n    DRED: 6 lists kept, 5 not finished by the GPU (the first 4 shown)"), std::string::npos)
        << text;
    EXPECT_NE(text.find("DRED: list qv part 5 on queue"), std::string::npos) << text;
    EXPECT_EQ(text.find("DRED: list qv part 6 on queue"), std::string::npos) << text;
    // With the contexts on, a range is named by its own text.
    EXPECT_NE(text.find("      ->     1 SetMarker \"pass\""), std::string::npos) << text;
}

} // namespace
} // namespace qv::test
