#include "platform/gfx/glslang_compiler.h"
#include "render/d3d12/model/d3d12_model_programs.h"
#include "render/d3d12/pipelines/d3d12_dxc_loader.h"
#include "render/d3d12/pipelines/d3d12_program.h"
#include "render/d3d12/pipelines/d3d12_program_compile.h"
#include "render/d3d12/pipelines/d3d12_programs.h"
#include "render/d3d12/rays/d3d12_path_gate.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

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
    programs.createPathPrograms(modelProgramMaker(setup, list, log), true, MicromapAsk{});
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

} // namespace
} // namespace qv
