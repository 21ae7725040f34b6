#pragma once
// The mip chain with its two programs made on the pipeline rig, and a draw state, drawn
// through the Vulkan executor on lavapipe while the rig lives.

#include "d3d12_pipeline_rig.h"
#include "platform/gfx/d3d12_executor.h"
#include "platform/gfx/vk/vulkan_d3d12_executor.h"
#include "render/d3d12/pipelines/d3d12_draw_state.h"
#include "render/d3d12/pipelines/d3d12_fixed_programs.h"
#include "render/d3d12/pipelines/d3d12_mip_chain.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <memory>

namespace qv::test {

class MipChainRig : public ::testing::Test {
protected:
    void SetUp() override
    {
        const D3D12CompileSetup setup{cache.root(), {}, nullptr};
        ASSERT_TRUE(programs.make(setup, false, r.programs, log)) << programs.failure();
        chain.setPrograms(programs.program(0), programs.program(1), D3D12MipChain::makeSampler(r.rig.gpu),
                          programs.program(2));
        std::string reason;
        ASSERT_TRUE(plat::gfx::VulkanD3d12Executor::open(executor, reason)) << reason;
        scope = std::make_unique<plat::gfx::D3d12ExecutorScope>(r.rig.softDevice(), *executor);
    }
    void TearDown() override { scope.reset(); }

    TempFolder cache;
    PipelineRig r;
    ProgramLog log;
    D3D12FixedPrograms programs{{{9, "vsMip", "vs_5_0"}, {9, "psMip", "ps_5_0"}, {9, "psMipThree", "ps_5_0"}}};
    D3D12DrawState state{r.rig.gpu, r.pipelines};
    D3D12MipChain chain;
    std::unique_ptr<plat::gfx::VulkanD3d12Executor> executor;
    std::unique_ptr<plat::gfx::D3d12ExecutorScope> scope;
};

} // namespace qv::test
