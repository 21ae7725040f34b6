// The debug server's `memory` report on the host's renderer set, over the socket: with the
// Direct3D 11 backend in force, the work of its device on the host's software adapter runs
// on Vulkan and holds video memory, which the report tells as the executor counts it; the
// Direct3D 12 backend's device counts on the same adapter; with the console renderer in
// force no device holds any.
#include "app/startup/host_d3d11.h"
#include "app/startup/info_debug_host.h"
#include "platform/gfx/vk/vulkan_executor.h"
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d12/d3d12_renderer.h"
#include "render/display/classic_renderer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

namespace qv {
namespace {

namespace gfx = plat::gfx;

// The console renderer and both Direct3D backends, made on the host's adapters as the
// program's renderer set makes them.
std::vector<std::unique_ptr<IRenderer>> hostRenderers(HostSetup& setup)
{
    std::vector<std::unique_ptr<IRenderer>> made;
    made.push_back(std::make_unique<ClassicRenderer>());
    made.push_back(test::hostD3D11(setup));
    made.push_back(std::make_unique<D3D12Renderer>(std::make_unique<BackendSettingsSource>(setup.settings),
                                                   std::make_unique<RendererSettingsSource>(setup.settings),
                                                   setup.titleModule, setup.adapters));
    return made;
}

const char* const adapterLine = "video memory on Quillore software adapter: local ([0-9.]+) MB of a ([0-9]+) MB "
                                "budget, non-local ([0-9.]+) MB of ([0-9]+) MB\n";

std::string megabytes(uint64_t bytes, const char* format)
{
    char text[32];
    std::snprintf(text, sizeof text, format, double(bytes) / 1048576.0);
    return text;
}

TEST(MemoryDebugTest, TheDirect3D11DevicesWorkHoldsVideoMemoryOfTheSoftwareAdapter)
{
    test::InfoDebugHost info;
    ASSERT_NO_FATAL_FAILURE(
        info.start("[settings]\nmode = modern\n[renderer]\nbackend = d3d11\n", hostRenderers, "d3d11"));
    const std::string reply = info.line("memory");

    const std::regex shape("process: private [0-9.]+ MB, working set [0-9.]+ MB \\(peak [0-9.]+\\), page faults "
                           "[0-9]+\nhandles [0-9]+, GDI objects 0, USER objects 0\n" +
                           std::string(adapterLine) + "ok\n");
    std::smatch figures;
    ASSERT_TRUE(std::regex_match(reply, figures, shape)) << reply;

    auto& backend = static_cast<D3D11Renderer&>(*info.host.presentation.current());
    ASSERT_TRUE(D3D11HubProbe::executor(backend.impl())) << "the device's work runs on Vulkan";
    const gfx::VideoMemoryInfo local = D3D11HubProbe::executor(backend.impl())->videoMemory(gfx::MemorySegment::Local);
    const gfx::VideoMemoryInfo nonLocal =
        D3D11HubProbe::executor(backend.impl())->videoMemory(gfx::MemorySegment::NonLocal);
    EXPECT_GT(local.currentUsage + nonLocal.currentUsage, 0u);
    EXPECT_EQ(figures[1], megabytes(local.currentUsage, "%.1f"));
    EXPECT_EQ(figures[2], megabytes(local.budget, "%.0f"));
    EXPECT_EQ(figures[3], megabytes(nonLocal.currentUsage, "%.1f"));
    EXPECT_EQ(figures[4], megabytes(nonLocal.budget, "%.0f"));
}

TEST(MemoryDebugTest, TheDirect3D12DevicesWorkCountsOnTheSameAdapter)
{
    test::InfoDebugHost info;
    ASSERT_NO_FATAL_FAILURE(
        info.start("[settings]\nmode = modern\n[renderer]\nbackend = d3d12\n", hostRenderers, "d3d12"));
    const std::string reply = info.line("memory");
    std::smatch figures;
    ASSERT_TRUE(std::regex_search(reply, figures, std::regex(adapterLine))) << reply;
    EXPECT_GT(std::stod(figures[1]), 0.0) << reply;
    EXPECT_GT(std::stod(figures[2]), 0.0) << reply;
}

TEST(MemoryDebugTest, WithTheConsoleRendererInForceNoAdapterHoldsAny)
{
    test::InfoDebugHost info;
    ASSERT_NO_FATAL_FAILURE(info.start("[renderer]\nbackend = classic\n", hostRenderers, "classic"));
    const std::string reply = info.line("memory");
    EXPECT_TRUE(reply.ends_with("\nvideo memory: none on any adapter\nok\n")) << reply;
}

} // namespace
} // namespace qv
