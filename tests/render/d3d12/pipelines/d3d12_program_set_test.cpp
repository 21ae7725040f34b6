#include "render/d3d12/pipelines/d3d12_program_set.h"

#include "platform/gfx/glslang_compiler.h"
#include "render/d3d12/device/d3d12_gpu_rig.h"
#include "render/d3d12/pipelines/d3d12_pipelines.h"
#include "render/d3d12/pipelines/d3d12_programs.h"
#include "render/shaders/shader_compiler_identity.h"
#include "render/shaders/shader_log.h"
#include "temp_folder.h"
#include "world/render_settings/map_settings.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

constexpr uint8_t kOverlay = 5;
constexpr uint8_t kTerrain = 6;

std::shared_ptr<const plat::gfx::ShaderCompiler> standIn()
{
    return std::make_shared<plat::gfx::GlslangCompiler>();
}

// A folder holding the two files the DXC loader looks for.
void placeDxc(const TempFolder& folder)
{
    folder.write("dxcompiler.dll", "stand-in");
    folder.write("dxil.dll", "stand-in");
}

// One start of the backend's programs: the device layer, its program list and pipelines.
struct ProgramsRun {
    ProgramsRun() : rig(false), pipelines(rig.gpu, programs)
    {
        std::string error;
        EXPECT_TRUE(pipelines.startOnDevice(&error)) << error;
    }
    bool create(const BackendSettings* settings, const DxcLoader& dxc, const std::filesystem::path& cache,
                bool warmsAll = false)
    {
        return set.createPrograms(settings, log, dxc, cache, programs, pipelines, warmsAll, 8, &error);
    }
    size_t fromStore() const
    {
        size_t n = 0;
        for (const ProgramLogEntry& e : set.programLog())
            n += e.fromStore;
        return n;
    }
    void waitForWarm()
    {
        const auto& shared = pipelines.warm().shared();
        ASSERT_TRUE(shared);
        std::unique_lock lock(shared->lock);
        shared->finished.wait(lock, [&] { return shared->done; });
    }

    D3D12GpuRig rig;
    D3D12Programs programs;
    D3D12Pipelines pipelines;
    D3D12ProgramSet set;
    ShaderLog log;
    std::string error;
};

TEST(D3D12ProgramSetTest, EveryProgramIsCompiledOnceAndTheWarmUpTakesItFromTheStore)
{
    TempFolder cache("cache");
    TempFolder bin("bin");
    const DxcLoader dxc(bin.root(), standIn());
    ASSERT_FALSE(dxc.loaded());

    ProgramsRun first;
    ASSERT_TRUE(first.create(nullptr, dxc, cache.root())) << first.error;
    EXPECT_FALSE(first.set.dxil());
    EXPECT_EQ(first.set.status(),
              "DXBC: no dxcompiler.dll beside the program (glslang compiles the programs in its place)");
    ASSERT_EQ(first.set.programLog().size(), 48u);
    EXPECT_EQ(first.fromStore(), 0u);
    EXPECT_EQ(first.programs.programCount(), 48u);
    const D3D12Program* overlayVs = first.set.program(kOverlay, "OverlayVS");
    const D3D12Program* overlayPs = first.set.program(kOverlay, "OverlayPS");
    ASSERT_TRUE(overlayVs && overlayPs);
    EXPECT_EQ(overlayVs->name, "overlay/OverlayVS/vs_5_0/dxbc");
    EXPECT_EQ(overlayVs->kind, ProgramKind::Vertex);
    EXPECT_EQ(first.set.programLog()[16].line.substr(0, 48), "    overlay     OverlayVS              vs_5_0  c");
    EXPECT_EQ(first.programs.inputLayout(first.set.sixElementLayout())->at(5).offset, 36u);
    EXPECT_EQ(first.set.threeElementLayout(), 1u);

    // The first run makes a pipeline of two of its programs and lists it at shutdown.
    D3D12PipelineDesc desc;
    desc.vertexProgram = overlayVs->id;
    desc.pixelProgram = overlayPs->id;
    desc.raster.FillMode = D3D12_FILL_MODE_SOLID;
    desc.raster.CullMode = D3D12_CULL_MODE_NONE;
    desc.targetCount = 1;
    desc.targetFormats[0] = DXGI_FORMAT_R8G8B8A8_UNORM;
    ASSERT_NE(first.pipelines.graphicsPipeline(desc, nullptr), nullptr);
    first.pipelines.stopPipelineWarm();
    first.pipelines.savePipelineList(false);
    ASSERT_TRUE(cache.exists("pipelines-d3d12.list"));

    // The second run takes all 38 from the store, and its warm-up makes the listed
    // pipeline from the stored programs before the frame asks for it.
    ProgramsRun second;
    ASSERT_TRUE(second.create(nullptr, dxc, cache.root())) << second.error;
    EXPECT_EQ(second.fromStore(), 48u);
    second.waitForWarm();
    desc.vertexProgram = second.set.program(kOverlay, "OverlayVS")->id;
    desc.pixelProgram = second.set.program(kOverlay, "OverlayPS")->id;
    ASSERT_NE(second.pipelines.graphicsPipeline(desc, nullptr), nullptr);
    EXPECT_EQ(second.pipelines.counters().takenFromWorker, 1u);
    EXPECT_EQ(second.pipelines.pipelineLog()[0].origin, "from the worker");
    EXPECT_EQ(second.pipelines.warm().workersStarted(), 1u);

    // The upscaling programs are made on first use, once.
    constexpr uint8_t kUpscale = 11;
    second.set.createUpscalePrograms(second.programs);
    const size_t afterUpscale = second.programs.programCount();
    EXPECT_EQ(afterUpscale, 52u);
    ASSERT_NE(second.set.program(kUpscale, "psRrCap"), nullptr);
    EXPECT_EQ(second.set.program(kUpscale, "psRrCap")->name, "upscale/psRrCap/ps_5_0/dxbc");
    second.set.createUpscalePrograms(second.programs);
    EXPECT_EQ(second.programs.programCount(), afterUpscale);

    // With the warm-up switched off nothing is listed or made ahead.
    MapSettings off(std::map<std::string, std::string>{{"renderer.d3d12_pipelines_ahead", "false"}});
    ProgramsRun third;
    ASSERT_TRUE(third.create(&off, dxc, cache.root())) << third.error;
    EXPECT_EQ(third.pipelines.pipelineReport(false), "  pipelines ahead: none (no list was started)\n");
}

TEST(D3D12ProgramSetTest, TheCodeFormAndTheFlagsReadFromTheSettings)
{
    TempFolder cache("cache");
    TempFolder bin("bin");
    placeDxc(bin);
    const DxcLoader dxc(bin.root(), standIn());
    ASSERT_TRUE(dxc.loaded()) << dxc.error();

    MapSettings strict({{"renderer.strict_shaders", "yes"}, {"renderer.d3d12_shaders", "DXBC"}});
    ProgramsRun run;
    ASSERT_TRUE(run.create(&strict, dxc, cache.root())) << run.error;
    EXPECT_TRUE(run.set.dxil());
    EXPECT_EQ(run.set.status(), "DXIL from dxcompiler unknown dxil unknown -HV 2018 -O3 -Gis, IEEE-strict "
                                "(renderer.strict_shaders, for comparisons)");
    EXPECT_EQ(run.set.program(kOverlay, "OverlayPS")->name, "overlay/OverlayPS/ps_5_0/dxil");
    EXPECT_NE(run.set.programLog()[1].line.find(" ps_6_6  "), std::string::npos) << run.set.programLog()[1].line;

    MapSettings dxbc({{"renderer.d3d12_shaders", "dxbc"},
                      {"renderer.shader_debug_info", "yes"},
                      {"renderer.shader_defines", "QV_EXTRA=2"},
                      {"renderer.shader_defines_b", " B = 1 "}});
    ProgramsRun other;
    ASSERT_TRUE(other.create(&dxbc, dxc, cache.root())) << other.error;
    EXPECT_FALSE(other.set.dxil());
    EXPECT_EQ(other.set.status(), "DXBC (renderer.d3d12_shaders = dxbc), with debug info (renderer.shader_debug_info, "
                                  "for profiling), with renderer.shader_defines (for experiments)");
    EXPECT_EQ(other.set.definesB(), " B = 1 ");
    EXPECT_EQ(other.fromStore(), 0u);
    // The define lines are the shared log's, which the other backend compiles with and the
    // programs report prints, and the programs were compiled with them.
    EXPECT_EQ(other.log.shaderDefines, "#define QV_EXTRA 2\n");
    EXPECT_EQ(other.set.setup().settings.defines, other.log.shaderDefines);
    EXPECT_EQ(run.log.shaderDefines, "");
}

TEST(D3D12ProgramSetTest, WarmUpThreadsAndTheGroundFilter)
{
    const std::pair<unsigned, uint32_t> threads[] = {{0, 1}, {2, 1}, {8, 2}, {15, 3}, {64, 4}};
    for (const auto& [hardware, workers] : threads)
        EXPECT_EQ(D3D12ProgramSet::warmThreads(hardware), workers) << hardware;
    PipelineListEntry e;
    e.names = {"overlay/FullVS/vs_5_0/dxil", "terrain/psPatch/ps_5_0/dxil"};
    EXPECT_FALSE(D3D12ProgramSet::warmsWithoutGround(e));
    e.names = {"water_fft/cs/cs_5_0/dxil"};
    EXPECT_FALSE(D3D12ProgramSet::warmsWithoutGround(e));
    e.names = {"overlay/FullVS/vs_5_0/dxil", "-"};
    EXPECT_TRUE(D3D12ProgramSet::warmsWithoutGround(e));
}

TEST(D3D12DxcLoaderTest, TheLoaderSaysWhatIsMissing)
{
    TempFolder bin;
    EXPECT_EQ(DxcLoader(bin.root(), standIn()).error(),
              "no dxcompiler.dll beside the program (glslang compiles the programs in its place)");
    bin.write("dxcompiler.dll", "x");
    const DxcLoader unsigned_(bin.root(), standIn());
    EXPECT_EQ(unsigned_.error(), "no dxil.dll beside dxcompiler.dll: its programs would be unsigned");
    const CompileResult result = unsigned_.compile(bin.root(), "float4 ps() : SV_Target { return 1; }", "ps", "ps_5_0",
                                                   {});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "DXC is not loaded: no dxil.dll beside dxcompiler.dll: its programs would be unsigned");
    EXPECT_EQ(result.ms, 0.0);
    bin.write("dxil.dll", "x");
    EXPECT_EQ(DxcLoader(bin.root(), nullptr).error(), "dxcompiler.dll would not make a compiler");
    const DxcLoader loaded(bin.root(), standIn());
    EXPECT_TRUE(loaded.error().empty());
    EXPECT_EQ(loaded.arguments({true, true, ""}),
              "dxcompiler unknown dxil unknown -HV 2018 -O3 -Gis -Zi -Qembed_debug");
}

TEST(D3D12DxcLoaderTest, AProgramIsTakenFromTheStoreUntilItsDefinesChange)
{
    TempFolder cache("cache");
    TempFolder bin("bin");
    placeDxc(bin);
    const DxcLoader dxc(bin.root(), standIn());
    D3D12CompileSetup setup{cache.root(), {}, &dxc};
    ProgramLog log;
    std::vector<uint8_t> code;
    std::string error;
    for (int run = 0; run < 2; ++run)
        ASSERT_TRUE(compileD3D12Program(setup, kOverlay, "OverlayPS", "ps_5_0", true, code, log, &error)) << error;
    setup.settings.defines = "#define QV_SOMETHING 1\n";
    ASSERT_TRUE(compileD3D12Program(setup, kOverlay, "OverlayPS", "ps_5_0", true, code, log, &error)) << error;
    ASSERT_EQ(log.size(), 3u);
    EXPECT_FALSE(log[0].fromStore);
    EXPECT_TRUE(log[1].fromStore);
    EXPECT_FALSE(log[2].fromStore);
    EXPECT_NE(log[1].line.find("  store    "), std::string::npos) << log[1].line;
    EXPECT_EQ(log[1].name, "overlay/OverlayPS/ps_5_0/dxil");
    EXPECT_EQ(log[2].digest, programDigest(code));

    // The store lookup finds the program by its name with the same defines, and nothing
    // else.
    ProgramResolverState state{cache.root(), dxc.arguments(setup.settings), d3dCompilerVersion(), 0x8000,
                               setup.settings.defines};
    std::vector<uint8_t> found;
    EXPECT_TRUE(resolveStoredProgram(state, "overlay/OverlayPS/ps_5_0/dxil", found));
    EXPECT_EQ(found, code);
    EXPECT_TRUE(resolveStoredProgram(state, "overlay/OverlayPS/ps_6_6/dxil", found)); // the same profile for DXC
    const char* const misses[] = {"overlay/OverlayPS/ps_5_0", "nothing/OverlayPS/ps_5_0/dxil",
                                  "overlay/OverlayPS/ps_5_0/spirv", "overlay/OverlayVS/vs_5_0/dxil",
                                  "overlay/OverlayPS/ps_5_0/dxbc"};
    for (const char* key : misses)
        EXPECT_FALSE(resolveStoredProgram(state, key, found)) << key;
    state.dxcArguments.clear();
    EXPECT_FALSE(resolveStoredProgram(state, "overlay/OverlayPS/ps_5_0/dxil", found));
}

// The warm-up's lookup is made from the run's own compile set-up: what the run stored in
// either form is found by its name, and only with the flags and defines it was made with.
TEST(D3D12DxcLoaderTest, TheResolverFindsWhatTheRunsCompilesStored)
{
    TempFolder cache("cache");
    TempFolder bin("bin");
    placeDxc(bin);
    const DxcLoader dxc(bin.root(), standIn());
    D3D12CompileSetup setup{cache.root(), {true, false, "#define QV_SOMETHING 1\n"}, &dxc};
    ProgramLog log;
    std::vector<uint8_t> dxil, dxbc;
    std::string error;
    ASSERT_TRUE(compileD3D12Program(setup, kOverlay, "OverlayPS", "ps_5_0", true, dxil, log, &error)) << error;
    ASSERT_TRUE(compileD3D12Program(setup, kOverlay, "OverlayPS", "ps_5_0", false, dxbc, log, &error)) << error;

    std::vector<uint8_t> found;
    const auto lookup = programResolver(setup);
    ASSERT_TRUE(lookup("overlay/OverlayPS/ps_5_0/dxil", found));
    EXPECT_EQ(found, dxil);
    ASSERT_TRUE(lookup("overlay/OverlayPS/ps_5_0/dxbc", found));
    EXPECT_EQ(found, dxbc);

    // Without DXC only the DXBC program is there to find.
    const DxcLoader missing(cache.root(), standIn());
    ASSERT_FALSE(missing.loaded());
    D3D12CompileSetup withoutDxc = setup;
    withoutDxc.dxc = &missing;
    EXPECT_FALSE(programResolver(withoutDxc)("overlay/OverlayPS/ps_5_0/dxil", found));
    EXPECT_TRUE(programResolver(withoutDxc)("overlay/OverlayPS/ps_5_0/dxbc", found));

    // Other flags or defines than the compiles': nothing.
    D3D12CompileSetup notStrict = setup;
    notStrict.settings.strict = false;
    EXPECT_FALSE(programResolver(notStrict)("overlay/OverlayPS/ps_5_0/dxbc", found));
    EXPECT_FALSE(programResolver(notStrict)("overlay/OverlayPS/ps_5_0/dxil", found));
    D3D12CompileSetup otherDefines = setup;
    otherDefines.settings.defines.clear();
    EXPECT_FALSE(programResolver(otherDefines)("overlay/OverlayPS/ps_5_0/dxbc", found));
}

TEST(D3D12DxcLoaderTest, FailuresNameTheEntry)
{
    TempFolder cache;
    const DxcLoader none(cache.root(), standIn());
    const D3D12CompileSetup setup{cache.root(), {}, &none};
    D3D12Programs programs;
    ProgramLog log;
    const D3D12Program* out = nullptr;
    std::string error = makeProgram(setup, kTerrain, "noSuchEntry", "ps_5_0", false, programs, log, out);
    EXPECT_EQ(error.rfind("program noSuchEntry (ps_5_0): ", 0), 0u) << error;
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].line.find("FAILED"), std::string::npos);
    std::vector<uint8_t> code;
    EXPECT_FALSE(compileD3D12Program(setup, kOverlay, "OverlayPS", "ps_5_0", true, code, log, &error));
    EXPECT_EQ(error, "shader OverlayPS: DXC is not loaded: no dxcompiler.dll beside the program (glslang compiles the "
                     "programs in its place)");

    const char* const profiles[][2] = {{"ps_5_0", "ps_6_6"},
                                       {"vs_5_0", "vs_6_6"},
                                       {"ps_6_9", "ps_6_9"},
                                       {"cs", "cs_6_6"},
                                       {"", "_6_6"}};
    for (const auto& p : profiles)
        EXPECT_EQ(dxilProfile(p[0]), p[1]) << p[0];
    EXPECT_EQ(programKey(12, "csVrsStep", "cs_5_0", true), "vrs/csVrsStep/cs_5_0/dxil");
}

} // namespace
} // namespace qv::test
