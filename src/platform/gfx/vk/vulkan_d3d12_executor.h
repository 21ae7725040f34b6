#pragma once
// The executor over Vulkan for a Direct3D 12 device: it runs each dispatch and indirect
// execution of a list as the queue runs the list, on the Vulkan device, command recording
// and submissions the Direct3D 11 executor uses too.
//
// A root signature and its programs (compute, or vertex, hull, domain, geometry and pixel)
// make one pipeline layout: every register a program binds is found in the root signature
// (a root constant block, a root view, or a range of a descriptor table visible to the
// program) and gets a binding of its own in one descriptor set. Tables hold buffer views
// (typed and counted ones too), 1D, 2D and 3D textures and 1D and 2D arrays of them, read or
// read-write, multisampled 2D textures and arrays of them, and samplers; a null view is a
// null descriptor where the Vulkan device has them. An array without a bound is sized to
// what its table holds, its unwritten slots null views. The descriptors are read from the
// bound heaps when the work runs, so a list sees its heaps as they are at execution; a
// read-write texture is declared in its view's format, and a read-write volume's view that
// starts past its first slice moves the program's coordinates there, so a layout has a
// pipeline for each set of formats and first slices bound. The first root-constant block of
// a program that fits the 128 bytes every device has for push constants is given as push
// constants; larger blocks, and any further ones, are copied into a ring of constant buffers
// (the recording's staging memory). Every constant block in a descriptor set is bound as a
// read-only storage buffer, which llvmpipe does not compile a program anew for as the values
// its branches test change; a root view's is bound with a dynamic offset, so that draws whose
// blocks lie in one buffer share a set. A draw records no binding the recording holds already.
// Buffers live in memory the host sees: what the host
// wrote since the last upload (the memory's write count, or anything in a heap the CPU
// writes) is copied in before work uses it, and what the work wrote is copied back when the
// host needs it.
//
// The work is ordered by the lists' own barriers: each is recorded where the list has it, as
// a Vulkan barrier of the stages, accesses and layouts its syncs, accesses and layouts map
// to, and each subresource of an image is kept in the layout the barriers left it in. A use
// that finds a subresource in a layout it cannot take, or written (or, for a write, read) by
// earlier work no barrier ordered, gets a barrier of the executor's own, logged once for
// each kind of miss unless Direct3D orders such work itself (a target's draws one after
// another, read-write views' work); so does the executor's own copying of bytes in and out.
// Each recording begins with a full barrier, as Direct3D finishes a list's work before the
// next list's reads. The barriers wait, gathered, for the next work that needs them and are
// recorded in one call before it (a list's barriers of one call in a call apart from another
// list call's); a draw that uses none of the resources they name goes on in the open
// rendering, so a list's barrier between draws into the same targets ends no rendering.
// A target's clear is made inside a rendering: in the open one when it holds the target, else
// held for the rendering of the next draw into it, so that a pass's clears and draws share one.
// On a device that draws on the CPU a timestamp is written at the top of the pipe as the last
// of the work before it: the open rendering is ended after it and a barrier recorded (those
// waiting for the next work, else one of its own), which the rasterising threads reach once
// that work is drawn, so the stamp reads then and before any work after it. Stamps with no
// call of the executor's between them read one instant: the first is written and its ticket
// answers the rest.

#include "platform/gfx/d3d12_executor.h"
#include "platform/gfx/vk/vulkan_bound_commands.h"
#include "platform/gfx/vk/vulkan_d3d12_barriers.h"
#include "platform/gfx/vk/vulkan_memory.h"
#include "platform/gfx/vk/vulkan_pipelines.h"
#include "platform/gfx/vk/vulkan_raster_threads.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace qv::plat::gfx {

class D3d12RootLayout;
class VulkanSamplePlanes;
class VulkanSubmissions;
class DeviceWaitStop;
class VulkanTimestamps;
class VulkanCountQueries;
class VulkanWorkWatch;
union D3d12Descriptor;
struct ShaderBinding;
struct ShaderProgram;

// The shape of an image view: one slice as a 2D view, or `slices` (0 for every one left)
// as a 2D array view; a cube's six faces as a cube view, or `slices` faces as a cube
// array view; `mips` levels (UINT32_MAX: every one). A `target`'s view of a volume is a
// 2D view of the level's depth slice.
struct ImageViewShape {
    uint32_t slices = 1;
    bool array = false;
    bool cube = false;
    uint32_t mips = 1;
    bool target = false;

    // One slice of one level drawn into.
    static ImageViewShape targetSlice() { return {.target = true}; }
};

class VulkanD3d12Executor final : public D3d12Executor {
public:
    // False, with the reason, when there is no Vulkan device to run on.
    // `threads`: what the program named of the software driver's rasterising threads.
    [[nodiscard]] static bool open(std::unique_ptr<VulkanD3d12Executor>& out, std::string& reason,
                                   const SoftwareRasterThreads& threads = {});
    ~VulkanD3d12Executor() override;

    const VulkanDevice& device() const { return *device_; }
    // The run's stop the waits for the device's work ask, held by the caller while given.
    void stopWaitsWith(DeviceWaitStop* stop);
    // Work run, and work that could not be.
    uint64_t executed() const { return executed_; }
    uint64_t skipped() const { return skipped_; }
    // Root-constant blocks given as push constants, and through the ring.
    uint64_t pushedBlocks() const { return pushedBlocks_; }
    uint64_t ringBlocks() const { return ringBlocks_; }
    // Resources whose bytes the work wrote were given back to their memory, for the host.
    uint64_t broughtBack() const { return broughtBack_; }
    // The list's copies run on the device, its resolves, and the buffer fills.
    uint64_t copied() const { return copied_; }
    uint64_t resolved() const { return resolved_; }
    uint64_t filled() const { return filled_; }
    // Uses the executor ordered because no barrier of the list did.
    uint64_t unbarriered() const { return unbarriered_; }
    // Renderings begun, and draws recorded: draws into the same targets with nothing between
    // them that must lie outside a rendering share one.
    uint64_t renderings() const { return renderings_; }
    // Clears of targets recorded inside the rendering of the next draw into them, where a
    // rendering of their own would have been begun and ended.
    uint64_t clearsHeld() const { return clearsHeld_; }
    uint64_t draws() const { return draws_; }
    // Bindings a draw or dispatch did not record as the recording held them bound already:
    // pipelines, pushed blocks, descriptor sets (none made or written), dynamic states and
    // vertex and index buffers.
    uint64_t boundAlready() const { return boundAlready_; }
    // The descriptor pools its recordings hold: as many as the busiest recording needs.
    size_t descriptorPools() const;
    // The layout a subresource of the resource's image is in (or is to be made in) after the
    // work and barriers recorded so far; undefined for one the executor holds no layouts for.
    VkImageLayout layoutOf(const D3d12Resource& resource, uint32_t subresource);

    [[nodiscard]] bool work(D3d12Device& device, const WorkArgs& args, const D3d12Snapshot& state,
                            std::string& reason) override;
    void barriers(const std::vector<D3d12ListBarrier>& group) override;
    [[nodiscard]] bool clearTarget(D3d12Resource& resource, const D3d12TargetClear& clear) override;
    [[nodiscard]] bool copy(const D3d12Copy& copy) override;
    [[nodiscard]] bool resolve(D3d12Resource& to, uint32_t toSub, D3d12Resource& from, uint32_t fromSub,
                               Format format) override;
    [[nodiscard]] bool fillBuffer(D3d12Resource& buffer, uint64_t offset, uint64_t size, uint32_t word) override;
    bool drawsWithSamples(const FormatInfo& format, uint32_t sampleCount) const override;
    uint64_t timestampFrequency() const override;
    uint64_t writeTimestamp() override;
    [[nodiscard]] bool resolveTimestamps(const std::vector<uint64_t>& tickets, D3d12Resource& buffer,
                                         uint64_t offset) override;
    bool counts(Count kind) const override;
    uint64_t beginCount(Count kind) override;
    void endCount(Count kind, uint64_t ticket) override;
    [[nodiscard]] bool resolveCounts(Count kind, const std::vector<uint64_t>& tickets, D3d12Resource& buffer,
                                     uint64_t offset) override;
    void sync() override;
    void submit() override;
    void whenDone(std::function<void()> then) override;
    void hostReads(D3d12Resource& resource) override;
    void hostOverwrites(D3d12Resource& resource) override;
    void hostWaits() override;
    void forget(const D3d12Resource& resource) override;
    void leave() override;
    // What the executor's buffers and images hold of the Vulkan device's memory.
    VideoMemoryInfo videoMemory(MemorySegment segment) const override { return device_->memoryFigures(segment); }

private:
    struct Tracked {
        D3d12Resource* resource = nullptr;
        VulkanBuffer buffer; // a buffer's, or a texture's
        VulkanImage image;
        VulkanBuffer back; // an image's bytes as the work left them, on their way to the memory (or in it)
        VkFormat format = VK_FORMAT_UNDEFINED;
        // By format, aspect, mip, slice, an array view's slices (0 for a 2D view), view type
        // and levels.
        std::map<std::tuple<VkFormat, VkImageAspectFlags, uint32_t, uint32_t, uint32_t, VkImageViewType, uint32_t>,
                 VkImageView>
            views;
        // A buffer's typed views by format, first byte and bytes.
        std::map<std::tuple<VkFormat, uint64_t, uint64_t>, VkBufferView> texels;
        uint64_t uploaded = UINT64_MAX; // the memory's write count last uploaded
        uint64_t uploadedRound = 0;     // the list run it was uploaded in
        uint64_t usedSerial = 0;        // the last recording whose work uses it
        bool newer = false;             // the work wrote it, and the memory does not hold it yet
        bool handedOver = false;        // its host bytes were given up once the device held them, or are kept
        uint64_t heldIn = 0;            // the batch of waiting barriers that names it
        VkImageUsageFlags usage = 0;    // an image's
        // By subresource (a buffer has one): its layout; what the last barrier on it ordered
        // the work before for; the writes and the reads' stages since, the uses made since
        // (VulkanUseKind bits) and the last use.
        struct Part {
            VkImageLayout layout = VK_IMAGE_LAYOUT_GENERAL;
            VulkanScope visible = kAllWork;
            VulkanScope written;
            VkPipelineStageFlags2 read = VK_PIPELINE_STAGE_2_NONE;
            uint32_t since = 0;
            VulkanUseKind last = VulkanUseKind::Sampled;
            // What a barrier after the work so far waits for: the stages the last barrier
            // ordered (so the two chain) and those used since; and every write, so that a
            // layout change waits for the writes an earlier barrier made visible.
            VulkanScope waited() const
            {
                return {visible.stages | written.stages | read, written.access | VK_ACCESS_2_MEMORY_WRITE_BIT};
            }
            // A barrier moved it to the layout and orders what came before for `after`.
            void ordered(VkImageLayout to, const VulkanScope& after)
            {
                *this = {to, after, {}, VK_PIPELINE_STAGE_2_NONE, 0, last};
            }
        };
        std::vector<Part> parts;
        // The index of an image's part of the level and slice, each kept within the image's.
        uint32_t partOf(uint32_t mip, uint32_t slice) const;
    };
    // Where a binding of the program takes its descriptors from.
    struct Source {
        // Root constants as push constants, or in the ring of constant buffers.
        enum class Kind : uint8_t { Pushed, Constants, RootView, Table };
        Kind kind = Kind::Table;
        uint32_t parameter = 0;
        uint32_t first = 0; // a table's descriptor of the binding's first register
        // A root view's constant block, bound with its offset given at each bind, so that draws
        // whose blocks lie in one buffer share a set.
        bool dynamic = false;
    };
    // One program of a pipeline: where each of its bindings takes its descriptors from, the
    // first of the set's bindings it has, and its SPIR-V with the bindings moved there.
    struct Stage {
        std::unique_ptr<ShaderProgram> program;
        std::vector<Source> sources;    // by the program's binding
        std::vector<uint32_t> counts;   // by the program's binding: its descriptors (an unbounded array's as sized)
        std::vector<uint32_t> counters; // by the program's binding: its counter's, or UINT32_MAX
        std::vector<uint32_t> words;
        uint32_t firstBinding = 0;
        VkShaderStageFlagBits bit = VK_SHADER_STAGE_COMPUTE_BIT;
    };
    // A table's range without a bound that a program's array reads: the root parameter, the
    // array's first descriptor in the table, and the most descriptors the range leaves it.
    struct Unbounded {
        uint32_t parameter = 0;
        uint32_t first = 0;
        uint32_t most = UINT32_MAX;
    };
    struct Pipeline {
        VkPipelineLayout layout = VK_NULL_HANDLE;
        VkDescriptorSetLayout set = VK_NULL_HANDLE;
        bool graphics = false;
        VulkanTargets targets; // what a graphics pipeline draws into
        std::vector<Stage> stages;
        uint32_t dynamicBlocks = 0; // root views' constant blocks bound with dynamic offsets
        uint32_t pushBytes = 0;     // of the block in push constants, and the stage it is for
        VkShaderStageFlagBits pushStage = VK_SHADER_STAGE_COMPUTE_BIT;
        // The pipelines of the stages by the formats their read-write textures are declared
        // in (one a binding of each stage in turn, 0 where the program's own holds), then the
        // slices their read-write volumes' views start at (likewise, 0 for the first).
        std::map<std::vector<uint32_t>, VkPipeline> made;
        // The arrays without a bound, stage after stage, and the descriptors each was sized to.
        std::vector<Unbounded> unbounded;
        std::vector<uint32_t> sizes;
    };
    // What a draw found its pipeline by: the objects it was drawn with (numbers their device
    // never gives twice; forgotten when the executor leaves a device), so that the bytes are gathered only when a
    // pipeline state, root signature, topology and targets first meet; and the arrays without a bound of those bytes
    // with the pipeline found for each sizing of them.
    struct DrawnKey {
        const void* device = nullptr; // the numbers are its device's, and one executor serves many
        uint64_t pipelineState = 0;
        uint64_t rootSignature = 0;
        uint32_t topology = 0;
        VulkanTargets targets;
        bool operator==(const DrawnKey&) const = default;
    };
    struct DrawnKeyHash {
        size_t operator()(const DrawnKey& key) const;
    };
    struct Drawn {
        const std::vector<Unbounded>* arrays = nullptr;
        std::vector<std::pair<std::vector<uint32_t>, Pipeline*>> bySizes;
    };
    struct Bound;
    // The rendering the last draw left open: its targets' views and layouts, the depth
    // target's store and the area; the next draw into the same goes into it. Its targets'
    // subresources and uses are kept for the barrier that orders its draws before their next.
    struct Rendering {
        struct Target {
            Tracked* t = nullptr;
            VulkanUseKind kind = VulkanUseKind::ColourTarget;
            uint32_t mip = 0, slice = 0;
        };
        uint64_t serial = 0; // the recording it is open in; 0 when none is
        std::vector<Target> targets;
        std::vector<VkImageView> colour;
        std::vector<VkImageLayout> colourLayouts;
        VkImageView depth = VK_NULL_HANDLE;
        VkImageLayout depthLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        VkAttachmentStoreOp depthStore = VK_ATTACHMENT_STORE_OP_STORE;
        bool stencil = false;
        uint32_t width = 0, height = 0;
        // Whether the target's subresource is one of its targets.
        bool holds(const Target& target) const;
        bool sameTargets(const Rendering& other) const
        {
            return colour == other.colour && colourLayouts == other.colourLayouts && depth == other.depth &&
                   depthLayout == other.depthLayout && depthStore == other.depthStore && stencil == other.stencil &&
                   width == other.width && height == other.height;
        }
    };

    // A clear of one target's subresource waiting for the rendering of the next draw into it:
    // recorded inside that rendering when it fits, else in a rendering of its own before any
    // other use of the target, a timestamp, a command outside renderings or a submission.
    struct HeldClear {
        Rendering alone; // the rendering it takes of its own
        VkClearAttachment attachment{};
        std::vector<VkClearRect> rects;
    };

    VulkanD3d12Executor() = default;
    // The pipeline layout of the state's pipeline state and root signature, drawing into
    // targets of the formats (none for a dispatch).
    void noteDrawn(const DrawnKey& key, const std::vector<Unbounded>& arrays, const std::vector<uint32_t>& sizes,
                   Pipeline* pipeline);
    [[nodiscard]] bool pipeline(const D3d12Snapshot& state, const VulkanTargets& targets, Pipeline*& out,
                                std::string& reason);
    [[nodiscard]] bool makePipeline(const D3d12Snapshot& state, const VulkanTargets& targets, Pipeline& out,
                                    std::string& reason);
    [[nodiscard]] bool makeStage(const D3d12Snapshot& state, const D3D12_SHADER_BYTECODE& code, ShaderStage expected,
                                 const D3d12RootLayout& root, Pipeline& out,
                                 std::vector<VkDescriptorSetLayoutBinding>& layoutBindings, std::string& reason);
    // The descriptors an array without a bound is sized to: those of the bound table from the
    // array's first to its last written one, rounded up to a power of two so that a table
    // filling up remakes few pipelines, and no more than the heap and the range hold.
    static uint32_t heldCount(const D3d12Snapshot& state, const Unbounded& array);
    // The layout's pipeline with its read-write textures declared in the formats (as
    // Pipeline::made keeps them), made the first time they are bound.
    [[nodiscard]] bool variant(const D3d12Snapshot& state, Pipeline& p, const std::vector<uint32_t>& formats,
                               VkPipeline& out, std::string& reason);
    // The buffer or image of the resource, with the host's newest bytes; null, with the
    // reason, when it cannot be held. An image's upload is recorded, so no rendering may be
    // begun.
    Tracked* prepare(D3d12Resource& resource, std::string& reason);
    // Records the copies `copies` makes into the buffer (its Vulkan buffer given) among the
    // work, the memory left alone, for the host to read as any bytes the work wrote; false
    // when the buffer cannot be held or a copy was not made.
    [[nodiscard]] bool copyAnswers(D3d12Resource& buffer, const std::function<bool(VkCommandBuffer, VkBuffer)>& copies);
    // The entry of a resource, its parts in the layout it was made in; no buffer or image yet.
    Tracked& track(D3d12Resource& resource);
    [[nodiscard]] bool makeBuffer(Tracked& t, std::string& reason);
    [[nodiscard]] bool makeImage(Tracked& t, std::string& reason);
    // The current recording, for a command that lies outside a rendering: an open rendering
    // is ended first, and the waiting barriers recorded. Each begins with a full barrier,
    // due before its first work, after which the work before is done for everything after.
    VkCommandBuffer recording();
    // The current recording for a command a rendering may hold (binding, push constants),
    // leaving an open rendering open.
    VkCommandBuffer bindingRecording();
    // Ends the open rendering, if any, and records the waiting barriers; before a submission
    // and any command outside a rendering. Their call orders the rendering's draws before
    // its targets' next uses as such targets too, so that a draw back into them after other
    // targets' wants no call of its own.
    void endRendering();
    // Ends the open rendering as endRendering() does, the clears held left held.
    void closeRendering();
    // Begins the draw's rendering unless the one open has the same targets and no waiting
    // barrier is due before the draw; the clears held for its targets are recorded first inside
    // it (a draw asks only once heldClearsFit says they fit), the others left held.
    void beginRendering(VkCommandBuffer commands, const Rendering& wanted);
    // Whether every clear held for a target of the rendering fits it: of its size, and drawn
    // into as such (a depth target written, so that its clear is stored).
    bool heldClearsFit(const Rendering& wanted, bool depthWritten) const;
    // Records the clears held, each in a rendering of its own.
    void recordHeldClears();
    // Records the clears held when one names the resource, before another use of it.
    void recordHeldClearsOf(const Tracked& t);
    // Adds barriers of the resource's to those waiting, recording those first when they name
    // it already; `due`: before the next work whatever it uses.
    void wait(Tracked& t, VulkanBarriers& barriers, bool due);
    // Whether a draw's use of the target's subresource follows the open rendering's draws in
    // that rendering's own order: the target is in a layout the use takes, only used as such
    // a target since its last barrier, and named by no waiting barrier.
    bool drawnInOpen(const Tracked& t, VulkanUseKind kind, uint32_t mip, uint32_t slice) const;
    // Orders a use of the subresources (levels from `mip`, slices from `layer`; a buffer's
    // one part) after the work before, moving them to a layout the use takes; the layout
    // they are in for it. A target's use `inOpenRendering` follows the rendering's draws
    // before it in the rendering's own order, and wants no barrier after them.
    VkImageLayout use(Tracked& t, const VulkanUse& use, uint32_t mip = 0, uint32_t mips = UINT32_MAX,
                      uint32_t layer = 0, uint32_t layers = UINT32_MAX, bool inOpenRendering = false);
    // Moves every subresource of the image to `layout` for the executor's own commands in
    // `scope` (of a buffer: orders them), after all work before; and back, before all work
    // after. The barriers wait: the executor's commands after ownUse take a recording() that
    // records them.
    void ownUse(Tracked& t, VkImageLayout layout, const VulkanScope& scope);
    void ownUseDone(Tracked& t, VkImageLayout layout, const VulkanScope& scope);
    // After a copy or a fill into it: where its newest bytes are.
    void deviceWrote(Tracked& t);
    void uploadImage(Tracked& t);
    // Fills an image whose memory was never written with the zeros it holds, on the device;
    // false for a format only copies fill.
    bool clearUnwritten(Tracked& t);
    // Clears the rectangles of the image's subresources (mip, slice), each whole when none are
    // given, as the attachment says: its colour through a target's view in the format, or its
    // depth and stencil planes.
    [[nodiscard]] bool clearAreas(Tracked& t, const std::set<std::pair<uint32_t, uint32_t>>& levels,
                                  const VkClearAttachment& attachment, DXGI_FORMAT format,
                                  const std::vector<D3D12_RECT>& areas);
    void handOver(Tracked& t);
    // Waits for the work recorded that uses a buffer lying in its resource's own pages.
    void awaitShared(const Tracked& t);
    // Copies the host's bytes into a buffer: straight in when no work that uses the buffer
    // is still to run, else through staging memory in the recording.
    void uploadBuffer(Tracked& t);
    // The resource a table's view descriptor for the binding names (a buffer's or a
    // texture's, read-write or not), prepared; none for a null view the device binds as a
    // null descriptor. False, with the reason, for another descriptor or one it cannot bind.
    [[nodiscard]] bool viewedResource(const D3d12Descriptor* d, const ShaderBinding& b, bool writes, bool buffer,
                                      Tracked*& out, std::string& reason);
    // The view of a table's texture descriptor for the binding, read-write or not: none for a
    // null view where the device takes null descriptors, a read-write view's storage format
    // into `format`, and a read-write volume view's first slice into `slice` (the view then
    // holds every slice). False, with the reason, for a descriptor that is no such view.
    // The use is ordered for the program's stages, and its layout goes into `layout`.
    [[nodiscard]] bool viewImage(const D3d12Descriptor* d, const ShaderBinding& b, bool writes,
                                 VkPipelineStageFlags2 stages, VkImageView& out, VkImageLayout& layout,
                                 uint32_t& format, uint32_t& slice, std::string& reason);
    // The typed view of a table's buffer descriptor for the binding, as viewImage gives an
    // image's: none for a null view, a read-write view's storage format into `format`.
    // Writes the counter the table's read-write view gives into the set's binding.
    // The counter is found by its address among the device's buffers.
    [[nodiscard]] bool bindCounter(D3d12Device& device, const D3d12Descriptor* d, const ShaderBinding& b,
                                   uint32_t binding, VkPipelineStageFlags2 stages, Bound& bound, std::string& reason);
    [[nodiscard]] bool viewTexels(const D3d12Descriptor* d, const ShaderBinding& b, bool writes,
                                  VkPipelineStageFlags2 stages, VkBufferView& out, uint32_t& format,
                                  std::string& reason);
    // A view of one level from the slice on, of the shape.
    VkImageView imageView(Tracked& t, DXGI_FORMAT format, uint32_t mip, uint32_t slice, ImageViewShape shape = {});
    // Records a draw: its targets, pipeline, bindings, buffers and the draw itself.
    [[nodiscard]] bool draw(D3d12Device& device, const WorkArgs& args, const D3d12Snapshot& state, std::string& reason);
    // The buffer an image's bytes come back to the host in.
    [[nodiscard]] bool makeBack(Tracked& t, uint64_t bytes, std::string& reason);
    // Waits for the work and gives what it wrote into the resources back to their memory.
    void bringBack(const std::vector<Tracked*>& newer);
    // One command of an indirect execution: the root arguments it runs with (the list's,
    // changed by the command's own) and where its dispatch's numbers lie.
    struct IndirectCommand {
        std::vector<D3d12RootArgument> arguments;
        uint64_t dispatchAt = 0; // the draw's or dispatch's numbers
    };
    // Whether an indirect execution is of draws alone that the device runs from the argument
    // (and count) buffer as they lie, with no root argument to set between them.
    bool drawsOnDevice(const WorkArgs& args, const D3d12Snapshot& state) const;
    // The commands an indirect execution runs: its most, or fewer as its count buffer says,
    // read from the argument buffer as the command signature lays them out.
    [[nodiscard]] bool indirectCommands(const WorkArgs& args, const D3d12Snapshot& state,
                                        std::vector<IndirectCommand>& out, std::string& reason);
    [[nodiscard]] bool bind(D3d12Device& device, const D3d12Snapshot& state,
                            const std::vector<D3d12RootArgument>& arguments, Pipeline& pipeline, std::string& reason);
    void destroy(Pipeline& pipeline);
    // The `index`-th descriptor of the table at a GPU handle, in the heaps set; null when
    // none holds it.
    static const D3d12Descriptor* tableDescriptor(const D3d12Snapshot& state, uint64_t table, uint32_t index);
    static void release(const VulkanDevice& device, Tracked& t);

    // Queues may run their lists on threads of their own; one runs on the executor at a time.
    std::recursive_mutex lock_;
    std::unique_ptr<VulkanDevice> device_;
    std::unique_ptr<VulkanSubmissions> submissions_;
    std::unique_ptr<VulkanWorkWatch> watch_;
    std::unique_ptr<VulkanPipelines> samplers_; // only its samplers are used
    std::unique_ptr<VulkanSamplePlanes> planes_;
    std::unique_ptr<VulkanTimestamps> timestamps_;
    std::unique_ptr<VulkanCountQueries> counts_;
    std::unordered_map<const D3d12Resource*, Tracked> tracked_;
    // Pipelines by their program's and root signature's bytes (and the sizes of their arrays
    // without a bound), and the arrays without a bound that the pipelines of those bytes have.
    std::map<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>, Pipeline> pipelines_;
    std::map<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>, std::vector<Unbounded>> unbounded_;
    // The pipelines draws found, by the objects they were drawn with.
    std::unordered_map<DrawnKey, Drawn, DrawnKeyHash> drawn_;
    uint64_t rounds_ = 1; // the lists run so far, and syncs
    uint64_t executed_ = 0;
    uint64_t skipped_ = 0;
    uint64_t pushedBlocks_ = 0;
    uint64_t ringBlocks_ = 0;
    uint64_t broughtBack_ = 0;
    uint64_t copied_ = 0;
    uint64_t resolved_ = 0;
    uint64_t filled_ = 0;
    uint64_t unbarriered_ = 0;
    // The calls made of the executor (but for its stamps), and the last stamp written: its
    // ticket, its recording and the calls made before it.
    uint64_t calls_ = 0;
    struct LastStamp {
        uint64_t ticket = 0;
        uint64_t serial = 0;
        uint64_t calls = 0;
    };
    LastStamp lastStamp_;
    uint64_t orderedSerial_ = 0; // the recording that begins with its full barrier
    // The barriers due before the work that needs them; their batch, the one Tracked::heldIn
    // names; whether the next draw records them first whatever it uses; whether they hold a
    // list's.
    VulkanBarriers waiting_;
    uint64_t batch_ = 1;
    bool waitingDue_ = false;
    bool waitingList_ = false;
    Rendering open_;
    std::vector<HeldClear> heldClears_;
    uint64_t clearsHeld_ = 0; // clears recorded inside the rendering of the draw after them
    uint64_t renderings_ = 0;
    uint64_t draws_ = 0;
    uint64_t boundAlready_ = 0;
    // What the current recording holds bound, and at each point (graphics, compute) the set
    // bound last with its dynamic offsets.
    VulkanBoundCommands bound_;
    std::array<std::pair<VkDescriptorSet, std::vector<uint32_t>>, 2> boundSets_{};
    std::set<std::string> failures_;
    std::set<std::string> misses_; // the uses without a barrier logged
};

} // namespace qv::plat::gfx
