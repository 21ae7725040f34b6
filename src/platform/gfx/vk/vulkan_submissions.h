#pragma once
// The executor's command recording and its submissions: one command buffer records at a
// time; a submission hands it to the queue and begins the next in the oldest slot whose work
// is done. Three slots take turns, so that the host records a frame while the device draws
// the one before and the present of a third waits for nothing; where more are in flight
// (several submissions a frame) another slot is made, up to eight, past which a submission
// waits for the oldest. A count on the device follows the work done, for waits on other
// threads. What the recorded work reads while it runs (staging bytes, descriptor sets,
// objects let go meanwhile) is kept with its recording until the work is done. Given the
// run's stop, the waits on the recording thread wait in bounded turns and give up once the
// run is stopping: the work not yet handed over is then dropped, not waited for.

#include "platform/gfx/device_wait_stop.h"
#include "platform/gfx/vk/vulkan_memory.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv::plat::gfx {

// Bytes in memory the host sees for one piece of recorded work.
struct VulkanStaging {
    VkBuffer buffer = VK_NULL_HANDLE;
    uint64_t offset = 0;
    uint8_t* bytes = nullptr;
};

// Records a barrier after which every command waits for every write recorded before it.
void recordFullBarrier(VkCommandBuffer commands);
// Records a barrier after which every command waits for every command before it to finish,
// no memory made visible.
void recordExecutionBarrier(VkCommandBuffer commands);
// Records the move of a new image's aspects into the general layout, where the Direct3D 11
// executor's images stay from their first use to their last.
void recordToGeneral(VkCommandBuffer commands, VkImage image, VkImageAspectFlags aspects);

class VulkanSubmissions {
public:
    explicit VulkanSubmissions(const VulkanDevice& device) : device_(device) {}
    ~VulkanSubmissions();
    VulkanSubmissions(const VulkanSubmissions&) = delete;
    VulkanSubmissions& operator=(const VulkanSubmissions&) = delete;

    // The stop the waits ask, held by the caller for as long as this lives; none waits as
    // long as the work takes.
    void stopWith(DeviceWaitStop* stop) { stop_ = stop; }
    // Makes the command pools and begins the first recording.
    [[nodiscard]] bool start(std::string& reason);
    VkCommandBuffer commands() const { return slots_[current_].commands; }
    // The number of the recording; work recorded now is done once completed() reaches it.
    uint64_t serial() const { return slots_[current_].serial; }
    uint64_t completed();
    // Whether anything was recorded since the last submission.
    bool recorded() const { return slots_[current_].used; }
    void markUsed() { slots_[current_].used = true; }

    [[nodiscard]] bool stage(uint64_t size, VulkanStaging& out, std::string& reason);
    [[nodiscard]] bool descriptorSet(VkDescriptorSetLayout layout, VkDescriptorSet& out, std::string& reason);
    // The descriptor pools the recordings hold, for the reports and the tests.
    size_t descriptorPools() const;
    // Runs once the recording's work is done.
    void keep(std::function<void()> release) { slots_[current_].releases.push_back(std::move(release)); }
    // Records the last work of every recording as it is handed over, outside a rendering.
    void closeWith(std::function<void(VkCommandBuffer)> closing) { closing_ = std::move(closing); }

    // Hands the recording to the queue and begins the next. Once the run is stopping, a
    // recording is dropped in place of being handed over, and a wait for a slot gives up with
    // the slot's work still running; both are refused with a reason.
    [[nodiscard]] bool submit(std::string& reason);
    // Submits what was recorded and waits until every submission is done.
    [[nodiscard]] bool finish(std::string& reason);
    // Waits until the work of the recording numbered `serial` is done, submitting it when it
    // is the one recording now; later work goes on.
    [[nodiscard]] bool waitFor(uint64_t serial, std::string& reason);
    // The number of the last recording handed to the queue (0 before the first).
    uint64_t handedOver() const { return handedOver_; }
    // Waits until the work of the recording numbered `serial`, handed over, is done. It reads
    // only the count the queue's work leaves as it finishes, so any thread may wait.
    void awaitDone(uint64_t serial) const;

private:
    struct Slot {
        VkCommandPool pool = VK_NULL_HANDLE;
        VkCommandBuffer commands = VK_NULL_HANDLE;
        VkFence fence = VK_NULL_HANDLE;
        uint64_t serial = 0;
        bool pending = false;
        bool used = false;
        // Blocks of equal size, filled in order: the recording fills block `blocksUsed` - 1,
        // and those it took are kept for the slot's next recording.
        std::vector<VulkanBuffer> staging;
        size_t blocksUsed = 0;
        std::vector<VulkanBuffer> dedicated; // pieces larger than a block
        uint64_t stagingUsed = 0;
        // Reset with the recording and used again in order: sets come from the pool at
        // `poolInUse` until it is full, then from the next, and only past the last is one made.
        std::vector<VkDescriptorPool> descriptorPools;
        size_t poolInUse = 0;
        std::vector<std::function<void()>> releases;
    };

    static constexpr size_t kFirstSlots = 3;
    static constexpr size_t kMostSlots = 8;

    [[nodiscard]] bool makeSlot(Slot& slot, std::string& reason);
    [[nodiscard]] bool begin(std::string& reason);
    // Waits for the slot's work; false when the run began stopping first.
    [[nodiscard]] bool awaitSlot(Slot& slot);
    [[nodiscard]] bool awaitSlots(uint64_t upTo, std::string& reason);
    void recycle(Slot& slot);
    [[nodiscard]] bool newDescriptorPool(Slot& slot, std::string& reason);

    const VulkanDevice& device_;
    std::vector<Slot> slots_;
    size_t current_ = 0;
    uint64_t nextSerial_ = 1;
    uint64_t completed_ = 0;
    uint64_t handedOver_ = 0;
    // Counts the recordings whose work is done: each submission sets it to its number.
    VkSemaphore done_ = VK_NULL_HANDLE;
    std::function<void(VkCommandBuffer)> closing_;
    DeviceWaitStop* stop_ = nullptr;
};

} // namespace qv::plat::gfx
