// The presentation self-test drawing the backend's own final composite through the Vulkan
// executor on lavapipe: its PASS line, a setup step refused, and a composite made to fail.
#include "render/d3d11/device/d3d11_presentation_check.h"
#include "render/d3d11/sun/d3d11_sun_show.h"
#include "render/shaders/shader_log.h"

#include "platform/vulkan_fixture.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qv {
namespace {

using namespace plat::gfx;

class D3D11PresentationCheckTest : public plat::gfx::test::VulkanFixture {
protected:
    void SetUp() override
    {
        VulkanFixture::SetUp();
        folderPath = folder.root();
        shaders = ShaderLogHandle{&folderPath, std::make_shared<ShaderLog>()};
        std::string error;
        ASSERT_TRUE(show.create(*device, shaders, error)) << error;
    }
    std::string run() { return presentationSelfTest(*device, *context, show.vertexProgram(), show.finalProgram()); }

    qv::test::TempFolder folder;
    std::filesystem::path folderPath;
    ShaderLogHandle shaders;
    D3D11SunShow show;
};

TEST_F(D3D11PresentationCheckTest, TheBackendsCompositePasses)
{
    EXPECT_EQ(run(), "presentation: PASS; actual GPU composite: HUD independent of exposure and curve, finite world "
                     "tone map, exposure response, visible/occluded sun, the three film curves against the CPU and "
                     "painted texels through each and back; failures 0 (0 in the film curves)\n");
}

TEST_F(D3D11PresentationCheckTest, SetupFailuresNameTheirStep)
{
    EXPECT_EQ(presentationSelfTest(*device, *context, nullptr, show.finalProgram()),
              "presentation: FAIL (context/shader)\n");
    const struct {
        const char* call;
        const char* line;
    } steps[] = {
        {"createDeferredContext", "presentation: FAIL (context/shader)\n"},
        {"createSamplerState", "presentation: FAIL (sampler)\n"},
        {"createRenderTargetView", "presentation: FAIL (target)\n"},
    };
    for (const auto& step : steps) {
        device->script().refuseCall(step.call);
        EXPECT_EQ(run(), step.line) << step.call;
        device->script().clear();
    }
}

TEST_F(D3D11PresentationCheckTest, ACompositeThatMissesTheHudIsCountedThere)
{
    // The tone map's own program in place of the composite: no HUD, no sun test, no curves.
    Ref<D3d11Shader> bright = Ref<D3d11Shader>::share(const_cast<D3d11Shader*>(show.program("psBright")));
    const std::string line = presentationSelfTest(*device, *context, show.vertexProgram(), bright.get());
    EXPECT_EQ(line.find("presentation: FAIL; actual GPU composite:"), 0u) << line;
    EXPECT_EQ(line.find("failures 0 "), std::string::npos) << line;
}

} // namespace
} // namespace qv
