#include "render/d3d12/pipelines/d3d12_fixed_programs.h"

#include "d3d12_pipeline_rig.h"
#include "render/d3d12/pipelines/d3d12_draw_state.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

TEST(D3D12FixedProgramsTest, EachSetIsMadeOnceAndKeepsItsFirstFailure)
{
    TempFolder cache;
    const D3D12CompileSetup setup{cache.root(), {}, nullptr};
    D3D12Programs programs;
    ProgramLog log;
    // Names from the log, as the program set gives them.
    programs.setNameHook([&log](const ProgramDigest& digest) {
        for (auto e = log.rbegin(); e != log.rend(); ++e)
            if (e->digest == digest)
                return e->name;
        return std::string();
    });
    for (auto entries : {D3D12FixedPrograms::motionEntries(), D3D12FixedPrograms::shadingRateEntries(),
                         D3D12FixedPrograms::upscaleEntries()}) {
        D3D12FixedPrograms set(entries);
        ASSERT_TRUE(set.make(setup, false, programs, log)) << set.failure();
        const size_t made = log.size();
        EXPECT_TRUE(set.make(setup, false, programs, log));
        EXPECT_EQ(log.size(), made); // nothing compiled again
        EXPECT_EQ(set.program(entries.size() - 1)->name,
                  programKey(entries.back().group, entries.back().entry, entries.back().target, false));
    }
    EXPECT_EQ(programs.programCount(), 15u);

    // A set whose second program does not compile fails once, and is not tried again.
    D3D12FixedPrograms broken({{10, "vsMotion", "vs_5_0"}, {10, "noSuchEntry", "ps_5_0"}});
    EXPECT_FALSE(broken.make(setup, false, programs, log));
    EXPECT_EQ(broken.failure().rfind("program noSuchEntry: ", 0), 0u) << broken.failure();
    const size_t tried = log.size();
    EXPECT_FALSE(broken.make(setup, false, programs, log));
    EXPECT_EQ(log.size(), tried);

    // A list stops at its first failure, with the compiler's text unchanged.
    const ProgramEntry list[] = {{10, "psMotion", "ps_5_0"}, {10, "missing", "ps_5_0"}, {10, "vsMotion", "vs_5_0"}};
    const D3D12Program* places[3] = {};
    const std::string failure = makeProgramList(setup, false, programs, log, list, places, 3);
    EXPECT_EQ(failure.rfind("shader missing: ", 0), 0u) << failure;
    EXPECT_NE(places[0], nullptr);
    EXPECT_EQ(places[2], nullptr);
}

TEST(D3D12FixedProgramsTest, RrVariantsAreRegisteredForTheirBases)
{
    PipelineRig r;
    TempFolder cache;
    const D3D12CompileSetup setup{cache.root(), {}, nullptr};
    ProgramLog log;
    D3D12DrawState state(r.rig.gpu, r.pipelines);
    D3D12RrPrograms rr;
    std::array<const D3D12Program*, D3D12RrPrograms::baseCount> bases{};
    bases[0] = r.pixel; // the patch program stands for the world's
    ASSERT_TRUE(rr.make(setup, false, r.programs, log, bases, false, state)) << rr.failure();
    for (size_t i = 0; i < D3D12RrPrograms::baseCount; ++i)
        ASSERT_NE(rr.variant(i), nullptr) << i;
    EXPECT_EQ(rr.variant(8), nullptr);
    // Only a variant that writes six targets stands in for its base, as the twins do.
    EXPECT_EQ(rr.variant(0)->targetOutputs, 6u);
    EXPECT_EQ(state.variants.size(), size_t(rr.variant(0)->targetOutputs == 6));
    const size_t made = log.size();
    bases[1] = r.vertex;
    ASSERT_TRUE(rr.make(setup, false, r.programs, log, bases, false, state));
    EXPECT_EQ(log.size(), made); // the eight are made once
    EXPECT_EQ(state.variants.size(),
              size_t(rr.variant(0)->targetOutputs == 6) + size_t(rr.variant(1)->targetOutputs == 6));
}

} // namespace
} // namespace qv::test
