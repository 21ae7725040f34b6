#pragma once
// What the executor's recording has bound so far: the pipelines, descriptor sets, vertex
// and index buffers and dynamic states a command buffer holds. A draw that binds what is
// bound already records nothing, so the device does not take the same state again for
// every draw. The record holds for one command buffer (its serial) and is dropped when
// other work binds states of its own into it.

#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/vk/spirv_rewrite.h"
#include "platform/gfx/vk/vulkan_device.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace qv::plat::gfx {

class VulkanBoundCommands {
public:
    VulkanBoundCommands() = default;

    // One bind point's pipeline and sets.
    struct Point {
        VkPipeline pipeline = VK_NULL_HANDLE;
        std::array<VkDescriptorSetLayout, kStageSets> layouts{};
        std::array<std::optional<std::vector<uint64_t>>, kStageSets> sets;
    };
    // The dynamic states and buffer bindings of draws, as the values recorded.
    struct Draws {
        std::optional<std::array<float, 6>> viewport;
        std::optional<std::array<int64_t, 4>> scissor;
        std::optional<std::array<float, 4>> blend;
        std::optional<uint32_t> stencil;
        // A vertex buffer's handle, offset, bytes (0: all from the offset on) and stride.
        std::array<std::optional<std::array<uint64_t, 4>>, kVertexSlots> vertex;
        std::optional<std::array<uint64_t, 3>> index;
    };

    // Starts afresh when the recording is another than the one the record was made for.
    void follow(uint64_t serial)
    {
        if (serial != serial_)
            *this = VulkanBoundCommands(serial);
    }
    // Other work bound states of its own: nothing bound can be trusted.
    void drop() { *this = VulkanBoundCommands(serial_); }

    Point& point(bool compute) { return compute ? compute_ : graphics_; }
    Draws& draws() { return draws_; }
    // The pipeline layout's handle and the values pushed last under it.
    std::optional<std::vector<uint64_t>>& pushed() { return pushed_; }

    // Whether the pipeline needs binding. Its sets stay trusted while the set layouts they
    // were bound under are the pipeline's too: pipeline layouts made of the same set
    // layouts are compatible, so binding one disturbs none of them.
    static bool bindsPipeline(Point& point, VkPipeline pipeline,
                              const std::array<VkDescriptorSetLayout, kStageSets>& layouts)
    {
        if (point.pipeline == pipeline)
            return false;
        point.pipeline = pipeline;
        if (point.layouts != layouts) {
            point.layouts = layouts;
            point.sets = {};
        }
        return true;
    }
    // Whether a set of these contents needs binding at the set number.
    static bool bindsSet(Point& point, uint32_t set, const std::vector<uint64_t>& contents)
    {
        return changes(point.sets[set], contents);
    }
    // A Vulkan handle as a word of a record.
    template <class Handle>
    static uint64_t word(Handle handle)
    {
        return uint64_t(reinterpret_cast<uintptr_t>(handle));
    }
    // Whether a value needs recording: it differs from the one held, or none is.
    template <class Value>
    static bool changes(std::optional<Value>& held, const Value& value)
    {
        if (held && *held == value)
            return false;
        held = value;
        return true;
    }

private:
    explicit VulkanBoundCommands(uint64_t serial) : serial_(serial) {}

    uint64_t serial_ = 0;
    Point graphics_;
    Point compute_;
    Draws draws_;
    std::optional<std::vector<uint64_t>> pushed_;
};

} // namespace qv::plat::gfx
