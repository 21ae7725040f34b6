#include "platform/gfx/glslang_compiler.h"
#include "render/d3d12/model/d3d12_model_programs.h"
#include "render/d3d12/pipelines/d3d12_dxc_loader.h"
#include "render/d3d12/pipelines/d3d12_program.h"
#include "render/d3d12/pipelines/d3d12_program_compile.h"
#include "render/d3d12/pipelines/d3d12_programs.h"
#include "render/d3d12/rays/d3d12_path_gate.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qv {
namespace {

// The path programs take inline ray queries, which glslang's HLSL front end does not: here
// the set is refused at its first program with the compiler's words, and the gate says so.
TEST(PathProgramsTest, WithoutRayQueriesTheSetIsRefusedWithTheCompilersWords)
{
    test::TempFolder cache("cache");
    test::TempFolder bin("bin");
    // The loader finds the two files and compiles with glslang in DXC's place.
    bin.write("dxcompiler.dll", "stand-in");
    bin.write("dxil.dll", "stand-in");
    const DxcLoader dxc(bin.root(), std::make_shared<plat::gfx::GlslangCompiler>());
    ASSERT_TRUE(dxc.loaded()) << dxc.error();
    const D3D12CompileSetup setup{cache.root(), {}, &dxc};
    D3D12Programs list;
    ProgramLog log;
    D3D12ModelPrograms programs;
    testing::internal::CaptureStdout();
    programs.createPathPrograms(modelProgramMaker(setup, 0, list, log), true, MicromapAsk{});
    testing::internal::GetCapturedStdout();
    const std::string failure = programs.pathFailure();
    EXPECT_EQ(failure.rfind("program psModelPt: shader psModelPt: ", 0), 0u) << failure;
    EXPECT_NE(failure.find("'RaytracingAccelerationStructure' is ray-tracing acceleration structures"),
              std::string::npos);
    EXPECT_EQ(programs.path("csPathSub"), nullptr);

    PathSettings settings;
    settings.asked = settings.rayTracing = settings.advancedMode = true;
    PathGateFrame frame;
    frame.dxil = frame.inlineRays = frame.advancedWorld = frame.opaqueLitByFrame = true;
    frame.programs = programs.path("psModelPt") && programs.path("csPath");
    frame.programsFailure = failure;
    PathTracerGate gate;
    ModelFrame block;
    gate.gate(settings, frame, block);
    EXPECT_EQ(gate.reason(), "its programs: " + failure);
}

// A compiler that keeps the texts it is given and makes nothing of them.
class KeptProgramTexts : public plat::gfx::ShaderCompiler {
public:
    const std::string& identity() const override { return identity_; }
    bool compile(const plat::gfx::CompileRequest& request, plat::gfx::CompiledShader&,
                 std::string& reason) const override
    {
        texts.emplace_back(request.source);
        reason = "kept";
        return false;
    }
    mutable std::vector<std::string> texts;

private:
    std::string identity_ = "kept texts";
};

// The path programs' texts as compiled ask the hardware for each ray on a device of tier
// 1.1 and above, and walk the host's tree on every other.
TEST(PathProgramsTest, TheHardwareQueryIsChosenByTheDevicesTier)
{
    test::TempFolder bin("bin");
    bin.write("dxcompiler.dll", "stand-in");
    bin.write("dxil.dll", "stand-in");
    for (const auto& [tier, hardware] : {std::pair{uint32_t(D3D12_RAYTRACING_TIER_NOT_SUPPORTED), false},
                                         {uint32_t(D3D12_RAYTRACING_TIER_1_0), false},
                                         {uint32_t(D3D12_RAYTRACING_TIER_1_1), true},
                                         {uint32_t(D3D12_RAYTRACING_TIER_1_2), true}}) {
        SCOPED_TRACE(tier);
        test::TempFolder cache("cache");
        auto kept = std::make_shared<KeptProgramTexts>();
        const DxcLoader dxc(bin.root(), kept);
        const D3D12CompileSetup setup{cache.root(), {}, &dxc};
        D3D12Programs list;
        ProgramLog log;
        D3D12ModelPrograms programs;
        testing::internal::CaptureStdout();
        programs.createPathPrograms(modelProgramMaker(setup, tier, list, log), true, MicromapAsk{});
        testing::internal::GetCapturedStdout();
        ASSERT_FALSE(kept->texts.empty());
        for (const std::string& text : kept->texts)
            EXPECT_EQ(text.find("#define QV_RT_HARDWARE 1\n") != std::string::npos, hardware);
    }
}

// A compiler whose every program comes back as bytes no reflection reads.
class UnreadablePrograms : public plat::gfx::ShaderCompiler {
public:
    const std::string& identity() const override { return identity_; }
    bool compile(const plat::gfx::CompileRequest&, plat::gfx::CompiledShader& out, std::string&) const override
    {
        out.blob = {'N', 'O', 'T', ' ', 'A', ' ', 'P', 'R', 'O', 'G', 'R', 'A', 'M', 0, 0, 0};
        return true;
    }

private:
    std::string identity_ = "unreadable programs";
};

// Made as DXIL, a program DXC would not reflect is refused in DXC's words before the list
// takes it, in the model programs (the first ends them) and in each ray-query program.
TEST(PathProgramsTest, ADxilProgramDxcWouldNotReflectIsRefusedInItsWords)
{
    test::TempFolder cache("cache");
    test::TempFolder bin("bin");
    bin.write("dxcompiler.dll", "stand-in");
    bin.write("dxil.dll", "stand-in");
    const DxcLoader dxc(bin.root(), std::make_shared<UnreadablePrograms>());
    ASSERT_TRUE(dxc.loaded()) << dxc.error();
    plat::gfx::ShaderProgram reflected;
    EXPECT_FALSE(dxc.reflect({'N', 'O'}, reflected));
    const D3D12CompileSetup setup{cache.root(), {}, &dxc};
    D3D12Programs list;
    ProgramLog log;
    D3D12ModelPrograms programs;
    testing::internal::CaptureStdout();
    programs.createRayQueryPrograms(modelProgramMaker(setup, 0, list, log), true, MicromapAsk{});
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(programs.failure(), "program vsModel: DXC would not reflect it");
    EXPECT_EQ(printed, "d3d12: the model pass cannot start: program vsModel: DXC would not reflect it\n");
    EXPECT_NE(programs.rayFailure().find("program csModelRtDepth: DXC would not reflect it"), std::string::npos)
        << programs.rayFailure();
    EXPECT_EQ(programs.ray("csModelRtDepth"), nullptr);
    EXPECT_EQ(list.programCount(), 0u) << "no program the reflection refused is listed";
}

} // namespace
} // namespace qv
