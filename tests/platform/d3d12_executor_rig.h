#pragma once
// A Direct3D 12 rig whose device runs its lists' work on the Vulkan executor (lavapipe in
// the tests), installed for the rig's lifetime; `executor` is null when no Vulkan device
// opens.
#include "d3d12_fixture.h"

#include "platform/gfx/d3d12_executor.h"
#include "platform/gfx/vk/vulkan_d3d12_executor.h"

#include <memory>

namespace qv::plat::gfx::test {

class D3d12VulkanRig : public D3d12Rig {
public:
    explicit D3d12VulkanRig(const D3d12Config& config = {}) : D3d12Rig(config)
    {
        std::string reason;
        EXPECT_TRUE(VulkanD3d12Executor::open(executor, reason)) << reason;
        if (executor)
            scope = std::make_unique<D3d12ExecutorScope>(soft(), *executor);
    }
    ~D3d12VulkanRig() { scope.reset(); }

    // A resource's memory as the work left it: the executor brings it up to date only when
    // the host reads, as it does for a copy, a map or a present.
    const Resource& memoryAfterWork(ID3D12Resource* resource)
    {
        D3d12Resource& held = *asResource(resource);
        if (executor)
            executor->hostReads(held);
        return held.memory();
    }

    std::unique_ptr<VulkanD3d12Executor> executor;
    std::unique_ptr<D3d12ExecutorScope> scope;
};

} // namespace qv::plat::gfx::test
