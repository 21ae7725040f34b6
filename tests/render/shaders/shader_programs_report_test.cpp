#include "render/shaders/shader_compiler_identity.h"
#include "render/shaders/shader_defines.h"
#include "render/shaders/shader_programs_report.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

CompileResult resultOf(bool ok, bool fromStore, bool stored, bool replaced, double ms, size_t size)
{
    CompileResult result;
    result.ok = ok;
    result.fromStore = fromStore;
    result.stored = stored;
    result.replaced = replaced;
    result.ms = ms;
    result.code.resize(size);
    return result;
}

TEST(ShaderProgramsReportTest, Golden)
{
    const std::filesystem::path folder = "/cache/shader-cache";
    ShaderLogHandle handle{&folder, std::make_shared<ShaderLog>()};
    ShaderLog& log = *handle.log;
    log.strictShaders = true;
    log.shaderDebugInfo = true;
    log.note(0, "vs", "vs_5_0", resultOf(true, true, false, false, 0.5, 1200));
    log.note(0, "ps", "ps_5_0", resultOf(true, false, true, true, 12.25, 3400));
    log.note(14, "psMovie", "ps_5_0", resultOf(false, false, false, false, 3.0, 0));
    log.note(6, "vsPatch", "vs_5_0", resultOf(true, false, false, false, 3.0, 5000));
    log.note(6, "psPatchFarNoWater", "ps_5_0", resultOf(true, false, true, false, 1.0, 100));
    log.workerStarted = true;
    log.workerReady = true;
    log.workerThreads = 3;
    log.workerPrograms = 34;
    log.workerReadyMs = 250.0;
    log.shaderDefines = commonDefines("A, B=2");
    const std::string report = shaderProgramsStatus(handle);

    const std::string expected =
        "shaders: " + d3dCompilerVersion() +
        ", flags 0xA001 (IEEE-strict: renderer.strict_shaders, for comparisons; with debug info: "
        "renderer.shader_debug_info); store /cache/shader-cache\n"
        "  renderer.shader_defines, for experiments - every program compiled after: #define A 1;#define B 2;\n"
        "  at device creation: 3 of its 41 programs asked for - 1 from the store, 1 compiled here (1 replacing a file "
        "the store rejected), 1 failed; 15.8 ms in all\n"
        "  for the overlay: 0 of its 8 programs asked for - 0 from the store, 0 compiled here, 0 failed; 0.0 ms in "
        "all\n"
        "  on the advanced ground's worker: 1 of its 32 programs asked for - 0 from the store, 1 compiled here (some "
        "could not be stored), 0 failed; 3.0 ms in all\n"
        "    on 3 worker threads, ready 250.0 ms after it started\n"
        "  when a model is first drawn: 0 of its 34 programs asked for - 0 from the store, 0 compiled here, 0 failed; "
        "0.0 ms in all\n"
        "  1 compiled that the build's list does not name (render/shaders/d3d11_shader_programs, kShaderPrograms):\n"
        "    terrain psPatchFarNoWater ps_5_0\n"
        "  each program, slowest first:\n"
        "    psx_vram    ps                     ps_5_0  replaced      12.2 ms     3400 B\n"
        "    movie       psMovie                ps_5_0  FAILED         3.0 ms        0 B\n"
        "    terrain     vsPatch                vs_5_0  compiled       3.0 ms     5000 B\n"
        "    terrain     psPatchFarNoWater      ps_5_0  compiled       1.0 ms      100 B\n"
        "    psx_vram    vs                     vs_5_0  store          0.5 ms     1200 B\n";
    EXPECT_EQ(report, expected);
}

TEST(ShaderProgramsReportTest, AProgramMadeAgainCountsOnceAsItsLatestCompileLeftIt)
{
    const std::filesystem::path folder = "f";
    ShaderLogHandle handle{&folder, std::make_shared<ShaderLog>()};
    // The sun chain's vertex program refused by the first device, then made by a second from the store.
    handle.log->note(1, "vs", "vs_5_0", resultOf(false, false, false, false, 2.0, 0));
    handle.log->note(1, "vs", "vs_5_0", resultOf(true, true, false, false, 0.5, 900));
    handle.log->note(1, "psFinalFilm", "ps_5_0", resultOf(true, false, true, false, 1.5, 4000));
    const std::string report = shaderProgramsStatus(handle);
    EXPECT_NE(report.find("  at device creation: 2 of its 41 programs asked for - 1 from the store, 1 compiled here, "
                          "0 failed; 4.0 ms in all\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("  0 compiled that the build's list does not name"), std::string::npos) << report;
}

TEST(ShaderProgramsReportTest, FlagNotes)
{
    struct Case {
        bool strict;
        bool debugInfo;
        const char* flags;
    };
    const Case cases[] = {
        {false, false, "flags 0x8000; store"},
        {true, false, "flags 0xA000 (IEEE-strict: renderer.strict_shaders, for comparisons); store"},
        {false, true, "flags 0x8001 (with debug info: renderer.shader_debug_info, for profiling); store"},
    };
    const std::filesystem::path folder = "f";
    for (const Case& c : cases) {
        ShaderLogHandle handle{&folder, std::make_shared<ShaderLog>()};
        handle.log->strictShaders = c.strict;
        handle.log->shaderDebugInfo = c.debugInfo;
        const std::string report = shaderProgramsStatus(handle);
        EXPECT_NE(report.find(c.flags), std::string::npos) << report;
        EXPECT_NE(report.find("  0 compiled that the build's list does not name (render/shaders/d3d11_shader_programs, "
                              "kShaderPrograms)\n  each program, slowest first:\n"),
                  std::string::npos);
    }
}

} // namespace
} // namespace qv
