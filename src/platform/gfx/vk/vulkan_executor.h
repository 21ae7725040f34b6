#pragma once
// The executor over Vulkan: it runs each copy, resolve, clear, draw and dispatch of a
// Direct3D 11 device as the device takes it, recording into one command buffer that is
// submitted at each present, or sooner when the host reads what the work wrote.
//
// Every resource it meets gets an image (textures, always in the general layout) or a
// buffer (in memory the host sees). What the host wrote since the last upload (the
// resource's write generation) is uploaded before the work uses it; a buffer still in use
// by recorded work gets a new version instead, so every draw sees the bytes bound when it
// was made. What the work writes marks the resource newer than its memory, and is read
// back when the host reads; a multisampled texture's samples move between its memory's
// sample planes and the image through the executor's own programs (vulkan_sample_planes.h).
// Work that reads what earlier work wrote, or writes what it read, waits for it behind a
// barrier.

#include "platform/gfx/d3d11_executor.h"
#include "platform/gfx/vk/spirv_rewrite.h"
#include "platform/gfx/vk/vulkan_bound_commands.h"
#include "platform/gfx/vk/vulkan_device.h"
#include "platform/gfx/vk/vulkan_memory.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace qv::plat::gfx {

class VulkanPipelines;
class VulkanSamplePlanes;
class VulkanSubmissions;
class DeviceWaitStop;
class VulkanTimestamps;
class VulkanWorkWatch;
struct VulkanPipeline;

class VulkanExecutor final : public D3d11Executor {
public:
    // False, with the reason, when there is no Vulkan device to run on.
    // `threads`: what the program named of the software driver's rasterising threads.
    [[nodiscard]] static bool open(std::unique_ptr<VulkanExecutor>& out, std::string& reason,
                                   const SoftwareRasterThreads& threads = {});
    ~VulkanExecutor() override;

    const VulkanDevice& device() const { return *device_; }
    // The run's stop the waits for the device's work ask, held by the caller while given.
    void stopWaitsWith(DeviceWaitStop* stop);
    VulkanPipelines& pipelines() { return *pipelines_; }
    // Draws and dispatches run, and those that could not be.
    uint64_t executed() const { return executed_; }
    uint64_t skipped() const { return skipped_; }
    // Submits what was recorded and waits until it is done.
    [[nodiscard]] bool finish(std::string& reason);

    void hostReads(D3d11Resource& resource) override;
    const uint8_t* readLate(D3d11Resource& texture, uint32_t behind) override;
    const uint8_t* readLatest(D3d11Resource& texture) override;
    void whenDone(std::function<void()> then) override;
    void copy(D3d11Resource& destination, uint32_t destinationSub, uint32_t x, uint32_t y, uint32_t z,
              D3d11Resource& source, uint32_t sourceSub, const Box* box) override;
    void resolve(D3d11Resource& destination, uint32_t destinationSub, D3d11Resource& source, uint32_t sourceSub,
                 Format format) override;
    void clear(D3d11View& view, const D3d11Clear& clear) override;
    void startCounter(D3d11View& view, uint32_t count) override;
    void work(const WorkArgs& args, const D3d11BoundState& state) override;
    bool drawsWithSamples(const FormatInfo& format, uint32_t sampleCount) const override;
    uint64_t timestampFrequency() const override;
    uint64_t writeTimestamp() override;
    Result readTimestamp(uint64_t ticket, bool flush, uint64_t& ticks) override;
    void endFrame() override;
    void forget(const D3d11Resource& resource) override;
    void leave() override;
    // What the executor's buffers and images hold of the Vulkan device's memory.
    VideoMemoryInfo videoMemory(MemorySegment segment) const override { return device_->memoryFigures(segment); }

private:
    struct BufferVersion {
        VulkanBuffer buffer;
        uint64_t lastUse = 0; // the recording that last used it
    };
    // A clear of a whole image not recorded yet: the next rendering into all of it clears it
    // as it begins, in the tiles the device draws on all its threads, with no barrier of its
    // own; any other use records it first as the image's clear.
    struct PendingClear {
        VkImageAspectFlags aspects = 0;
        VkClearValue value{};
    };
    // A view's part of an image, as a key.
    using ViewKey = std::tuple<VkFormat, VkImageViewType, VkImageAspectFlags, uint32_t, uint32_t, uint32_t, uint32_t>;
    struct Tracked {
        D3d11Resource* resource = nullptr;
        bool buffer = false;
        BufferVersion current;
        std::vector<BufferVersion> spare;
        VulkanBuffer counter; // the hidden count of a counted read-write buffer
        VulkanImage image;
        VkFormat format = VK_FORMAT_UNDEFINED;
        VkImageAspectFlags aspects = 0;
        std::map<ViewKey, VkImageView> views;
        std::map<std::tuple<VkBuffer, VkFormat, uint64_t, uint64_t>, VkBufferView> bufferViews;
        // A presented texture's late read backs: kept buffers, each with the recording it was
        // last copied in, and those whose bytes are not given yet, oldest first.
        std::vector<VulkanBuffer> late;
        std::vector<uint64_t> lateSerial;
        std::vector<size_t> latePending;
        uint64_t uploaded = UINT64_MAX; // the host generation last uploaded
        uint64_t writeEpoch = 0;        // the barrier epoch of its last write, and read
        uint64_t readEpoch = 0;
        std::optional<PendingClear> pendingClear;
    };
    // One resource a piece of work reads or writes.
    struct Use {
        Tracked* tracked;
        bool writes;
    };

    VulkanExecutor() = default;
    // The resource's state, made when first met; null when the device cannot hold it.
    Tracked* track(D3d11Resource& resource);
    [[nodiscard]] bool makeImage(Tracked& t, std::string& reason);
    // Uploads the host's changes; false when the resource cannot be used.
    [[nodiscard]] bool prepare(Tracked& t);
    [[nodiscard]] bool uploadImage(Tracked& t, std::string& reason);
    void uploadBuffer(Tracked& t);
    // Reads the resources back into their memory, with one wait for all of them.
    void readBack(const std::vector<Tracked*>& newer);
    struct Readback;
    [[nodiscard]] bool recordReadback(Tracked& t, Readback& out, std::string& reason);
    [[nodiscard]] bool completeReadback(const Readback& readback, std::string& reason);
    // Records the texture's copy into a late buffer no pending read back holds, made when
    // first needed, and counts it pending.
    [[nodiscard]] bool recordLate(Tracked& t, std::string& reason);
    // Gives the bytes of the newest of the `among` oldest pending late read backs whose work
    // is done, or of the oldest of them that leaves no more than `left` pending, waiting for
    // its work; those older go unshown. Sets `given` to them when any was, else to null.
    [[nodiscard]] bool giveLate(Tracked& t, size_t among, size_t left, const uint8_t*& given, std::string& reason);
    // Waits behind a barrier when the resource was written (or, for a write, read) since
    // the last one; then counts the use.
    void use(Tracked& t, bool writes);
    // Counts the use, as use() does, of a resource with no clear pending.
    void stamp(Tracked& t, bool writes);
    // Keeps a clear of the whole image pending; false when it is not one kept so.
    [[nodiscard]] bool keepClear(Tracked& t, const D3d11View& view, const VkClearValue& value,
                                 VkImageAspectFlags aspects);
    // Records the image's pending clear, when it has one, as a clear of the image.
    void recordPendingClear(Tracked& t);
    void barrier();
    void endRendering();
    void retire(Tracked& t);
    VkImageView imageView(Tracked& t, const D3d11View& view, bool target);
    VkBufferView bufferView(Tracked& t, const D3d11View& view);
    void fillImage(Tracked& t, uint32_t subresource, const Box& box, const uint8_t* block, uint32_t blockBytes);
    // A multisampled image takes no copy from a buffer: the rectangles of its target view are
    // cleared to the colour inside a rendering of that view alone.
    void clearSampledRects(Tracked& t, const D3d11View& view, const D3d11Clear& clear);
    void fail(const std::string& reason);

    [[nodiscard]] bool draw(const WorkArgs& args, const D3d11BoundState& state, std::string& reason);
    [[nodiscard]] bool dispatch(const WorkArgs& args, const D3d11BoundState& state, std::string& reason);
    // Tracks and uploads what the bound programs read and write; false when one cannot be.
    [[nodiscard]] bool gather(const D3d11BoundState& state, bool compute, std::vector<Use>& uses,
                              StorageFormats& storage, std::string& reason);
    // Waits behind one barrier when any use needs it, then counts every use.
    void settle(const std::vector<Use>& uses);
    [[nodiscard]] bool bind(const D3d11BoundState& state, const VulkanPipeline& pipeline, bool compute,
                            std::string& reason);
    void beginRendering(const D3d11BoundState& state, const std::vector<uint64_t>& views);
    // Records the draw's viewport, scissor, blend constants, stencil reference and buffers
    // where they differ from what the recording holds.
    void recordDrawStates(const D3d11BoundState& state);

    std::unique_ptr<VulkanDevice> device_;
    std::unique_ptr<VulkanSubmissions> submissions_;
    std::unique_ptr<VulkanPipelines> pipelines_;
    std::unique_ptr<VulkanSamplePlanes> planes_;
    std::unique_ptr<VulkanTimestamps> timestamps_;
    std::unique_ptr<VulkanWorkWatch> watch_;
    VulkanBoundCommands bound_;
    std::unordered_map<const D3d11Resource*, std::unique_ptr<Tracked>> tracked_;
    std::recursive_mutex lock_;
    uint64_t epoch_ = 1;
    // The targets of the rendering begun, by view; empty when none is.
    bool rendering_ = false;
    std::vector<uint64_t> renderingViews_;
    uint64_t executed_ = 0;
    uint64_t skipped_ = 0;
    std::set<std::string> failures_;
};

} // namespace qv::plat::gfx
