#include "platform/gfx/vk/vulkan_count_queries.h"

#include "platform/gfx/vk/vulkan_submissions.h"

namespace qv::plat::gfx {

namespace {

// Vulkan writes the statistics in the order of their bits, which is Direct3D 12's order of
// its eleven counts: input vertices and primitives, vertex shader runs, geometry shader runs
// and primitives, clipper runs and primitives out, pixel shader runs, hull, domain and
// compute shader runs.
constexpr VkQueryPipelineStatisticFlags kStatistics =
    VK_QUERY_PIPELINE_STATISTIC_INPUT_ASSEMBLY_VERTICES_BIT |
    VK_QUERY_PIPELINE_STATISTIC_INPUT_ASSEMBLY_PRIMITIVES_BIT |
    VK_QUERY_PIPELINE_STATISTIC_VERTEX_SHADER_INVOCATIONS_BIT |
    VK_QUERY_PIPELINE_STATISTIC_GEOMETRY_SHADER_INVOCATIONS_BIT |
    VK_QUERY_PIPELINE_STATISTIC_GEOMETRY_SHADER_PRIMITIVES_BIT | VK_QUERY_PIPELINE_STATISTIC_CLIPPING_INVOCATIONS_BIT |
    VK_QUERY_PIPELINE_STATISTIC_CLIPPING_PRIMITIVES_BIT | VK_QUERY_PIPELINE_STATISTIC_FRAGMENT_SHADER_INVOCATIONS_BIT |
    VK_QUERY_PIPELINE_STATISTIC_TESSELLATION_CONTROL_SHADER_PATCHES_BIT |
    VK_QUERY_PIPELINE_STATISTIC_TESSELLATION_EVALUATION_SHADER_INVOCATIONS_BIT |
    VK_QUERY_PIPELINE_STATISTIC_COMPUTE_SHADER_INVOCATIONS_BIT;

} // namespace

VulkanCountQueries::VulkanCountQueries(const VulkanDevice& device, VulkanSubmissions& submissions)
    : device_(device), submissions_(submissions)
{}

VulkanCountQueries::~VulkanCountQueries()
{
    // The submissions go first and wait for the work that counts into the queries.
    for (Ring& r : rings_)
        if (r.pool)
            vkDestroyQueryPool(device_.device(), r.pool, nullptr);
}

bool VulkanCountQueries::make(Kind kind, std::string& reason)
{
    Ring& r = ring(kind);
    auto info = vulkanInfo<VkQueryPoolCreateInfo>(VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO);
    info.queryType = kind == Kind::Occlusion ? VK_QUERY_TYPE_OCCLUSION : VK_QUERY_TYPE_PIPELINE_STATISTICS;
    info.queryCount = kind == Kind::Occlusion ? kOcclusionQueries : kStatisticsQueries;
    info.pipelineStatistics = kind == Kind::Statistics ? kStatistics : 0;
    const VkResult result = vkCreateQueryPool(device_.device(), &info, nullptr, &r.pool);
    if (result != VK_SUCCESS) {
        r.pool = VK_NULL_HANDLE;
        reason = std::string("the Vulkan device made no ") +
                 (kind == Kind::Occlusion ? "occlusion" : "pipeline statistics") + " queries (" +
                 vulkanResultText(result) + ")";
        return false;
    }
    r.size = info.queryCount;
    return true;
}

bool VulkanCountQueries::start(std::string& reason)
{
    const VkPhysicalDeviceFeatures& f = device_.features();
    if (f.occlusionQueryPrecise && !make(Kind::Occlusion, reason))
        return false;
    if (f.pipelineStatisticsQuery && f.geometryShader && f.tessellationShader && !make(Kind::Statistics, reason))
        return false;
    return true;
}

uint64_t VulkanCountQueries::begin(VkCommandBuffer commands, Kind kind)
{
    Ring& r = ring(kind);
    if (!r.pool || r.running != 0)
        return 0;
    const auto query = uint32_t(r.written % r.size);
    // Query commands on one query run in the order they were handed to the queue, so the
    // reset follows whatever read the query's last answer.
    vkCmdResetQueryPool(commands, r.pool, query, 1);
    vkCmdBeginQuery(commands, r.pool, query, kind == Kind::Occlusion ? VK_QUERY_CONTROL_PRECISE_BIT : 0);
    submissions_.markUsed();
    r.running = ++r.written;
    r.runningSerial = submissions_.serial();
    return r.running;
}

void VulkanCountQueries::end(VkCommandBuffer commands, Kind kind, uint64_t ticket)
{
    Ring& r = ring(kind);
    if (!r.pool || ticket == 0 || r.running != ticket)
        return;
    if (r.runningSerial == submissions_.serial())
        vkCmdEndQuery(commands, r.pool, uint32_t((ticket - 1) % r.size));
    r.running = 0;
}

void VulkanCountQueries::endRunning(VkCommandBuffer commands)
{
    for (Ring& r : rings_) {
        if (r.running != 0 && r.runningSerial == submissions_.serial())
            vkCmdEndQuery(commands, r.pool, uint32_t((r.running - 1) % r.size));
        r.running = 0;
    }
}

bool VulkanCountQueries::copy(VkCommandBuffer commands, Kind kind, uint64_t ticket, VkBuffer buffer,
                              uint64_t offset) const
{
    const Ring& r = ring(kind);
    if (!r.pool || ticket == 0 || ticket > r.written || r.written - ticket >= r.size || ticket == r.running)
        return false;
    const uint32_t bytes = answerBytes(kind);
    vkCmdCopyQueryPoolResults(commands, r.pool, uint32_t((ticket - 1) % r.size), 1, buffer, offset, bytes,
                              VK_QUERY_RESULT_64_BIT | VK_QUERY_RESULT_WAIT_BIT);
    return true;
}

} // namespace qv::plat::gfx
