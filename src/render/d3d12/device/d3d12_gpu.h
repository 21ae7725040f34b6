#pragma once
// The device layer of the Direct3D 12 backend: the device, its one direct queue and
// fence, the one command list with its recycled allocators, the upload rings, the
// descriptor heaps and the view ring, the barrier queues, the placed-texture heaps and
// resource creation. The list opens lazily and is submitted when asked; at most 15
// submissions stay unfinished when a new list opens (none with one frame in flight).
// Anything the GPU may still read (objects, ring pages, view-ring positions, placed
// blocks, pooled textures, allocators) is stamped with the fence value of the work
// recorded so far and given back only when the fence has reached it, and only when this
// layer looks at the fence itself. Used by one thread at a time.

#include "platform/descriptor_heap.h"
#include "platform/events.h"
#include "platform/gfx/device_wait_stop.h"
#include "render/d3d12/device/d3d12_placed_heaps.h"
#include "render/d3d12/device/d3d12_resource_state.h"
#include "render/d3d12/device/d3d12_rt_records.h"
#include "render/d3d12/device/d3d12_texture.h"
#include "render/d3d12/device/d3d12_texture_pool.h"
#include "render/d3d12/device/d3d12_upload_ring.h"
#include "render/d3d12/device/host_ui_slots.h"
#include "render/present/stall_watch.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qv {

struct CityUpload;
struct D3D12Staged;
struct D3D12TexelLevel;
struct LoadedGround;

// An HRESULT as "0x%08lX", for the backend's failure sentences.
std::string hresultText(HRESULT result);

// What the layer has counted; counts and times only grow.
struct D3D12GpuCounters {
    uint64_t framesSubmitted = 0;
    uint64_t allocatorsMade = 1;
    uint64_t waitsSingle = 0;
    uint64_t waitsBounded = 0;
    double waitMs = 0;
    uint64_t fenceWaits = 0;
    uint64_t releasesDone = 0;
    double fenceWaitMs = 0;
    double releaseMs = 0;
    uint64_t slowNoted = 0;
    uint64_t committedTextures = 0;
    double committedMs = 0;
    uint64_t buffersMade = 0;
    uint64_t placedTextures = 0;
    double placedMs = 0;
    uint64_t refusals = 0;
    uint64_t texelBytes = 0;
    double texelMs = 0;
    uint64_t mipBytes = 0;
    double mipMs = 0;
    uint64_t bufferBytes = 0; // written into buffers by updateBuffer
    uint64_t flushes = 0;
    uint64_t barriersQueued = 0;
    uint64_t ringWaits = 0;
    uint64_t roomSubmissions = 0;
    uint64_t ringFailures = 0;
};

// What the device can do, asked once when it is made.
struct D3D12DeviceFeatures {
    uint32_t featureLevel = 0;
    uint32_t shaderModel = 0;
    uint32_t bindingTier = 0;
    uint32_t raytracingTier = 0;
    uint32_t shadingRateTier = 0;
    uint32_t shadingRateTile = 0;
    bool additionalShadingRates = false;
    uint32_t meshShaderTier = 0;
    bool enhancedBarriers = false;
    bool gpuUploadHeaps = false;
    bool atomics64 = false;
    bool typedLoadsRgba32 = false;
    uint32_t sdkVersion = 0;
};

// The debug layer's messages the layer gathered.
struct D3D12DebugMessages {
    std::deque<std::string> recent; // the newest 64
    uint64_t count = 0;
    struct PerId {
        uint64_t count = 0;
        std::string first;
    };
    std::map<uint32_t, PerId> byId;
};

struct D3D12SlowRecord {
    uint64_t frame;
    double ms;
    std::string what;
};

// A named command list and the debug events begun while it was open.
struct D3D12PartRecord {
    uint64_t part;
    std::vector<std::string> events;
};

class D3D12Gpu {
public:
    // The view ring's positions and one list's share of them.
    static constexpr uint64_t ringPositions = 999744;
    static constexpr uint32_t ringListBudget = uint32_t(ringPositions / 2);
    // At most this many submissions stay unfinished when a new list opens. A world picture of
    // the advanced race keeps a software device some half a second, while the game's frames go
    // on handing it two or three submissions each: the bound holds that half second's, so that
    // a list the game's frame opens meanwhile does not wait for the picture (48 made the game's
    // frame wait a quarter of a second every sixteen or so).
    static constexpr uint64_t unfinishedSubmissions = 160;
    static constexpr uint64_t uploadPageBytes = 8388608;
    static constexpr uint64_t texelPageBytes = 33554432;
    static constexpr uint64_t poolLimitBytes = 134217728;

    D3D12Gpu();
    D3D12Gpu(const D3D12Gpu&) = delete;
    D3D12Gpu& operator=(const D3D12Gpu&) = delete;
    ~D3D12Gpu();

    // Holds the device made for the layer, and whether the debug layer was asked with it.
    void holdDevice(ID3D12Device10* device, bool debugFlag);
    // Takes the held device's direct queue and makes what the layer holds of its own: the
    // debug layer's message queue (with the debug flag), the fence, the first allocator,
    // the closed list, the descriptor heaps, the indirect-draw signature and the buffer of
    // zeros. false, with the sentence, when one cannot be made.
    [[nodiscard]] bool makeDeviceObjects(ID3D12CommandQueue* queue, std::string& error);
    // Asks what the device can do and keeps it; false, with "below the floor ...", for a
    // device without shader model 6.6, resource binding tier 3 or enhanced barriers. A
    // passing device makes its upload buffers in GPU upload heaps when it has them.
    [[nodiscard]] bool checkFloor(std::string* error);
    const D3D12DeviceFeatures& features() const { return features_; }
    // Moves the warnings and errors stored in the debug layer's queue into the layer's
    // records; nothing without the debug layer.
    void collectDebugMessages();
    const D3D12DebugMessages& debugMessages() const { return debugMessages_; }
    // Whether the device's messages reach debugMessages() (through its info queue).
    bool collectsMessages() const { return bool(infoQueue_); }
    D3D12_HEAP_TYPE uploadHeapType() const { return uploadHeapType_; }
    // The root signature set on the list for graphics and compute each time it opens.
    void setRootSignature(ID3D12RootSignature* root) { rootSignature_ = root; }
    // Submits the open list as the frame's end, waits for everything, and lets go of every
    // object and page the fence held back.
    void shutdown();

    ID3D12Device10* device() const { return device_.Get(); }
    ID3D12CommandQueue* queue() const { return queue_.Get(); }
    ID3D12GraphicsCommandList7* list() const { return list_.Get(); }
    ID3D12Fence* fence() const { return fence_.Get(); }
    bool debugFlag() const { return debugFlag_; }
    // Indexed draws' arguments, 20 bytes each, for ExecuteIndirect.
    ID3D12CommandSignature* drawSignature() const { return drawSignature_.Get(); }
    const D3D12GpuCounters& counters() const { return counters_; }

    // Command list, submission and the fence.
    void openCommandList();
    // After code outside the system recorded into the open list: the two visible heaps and
    // the root signature are set on it again, and every draw state binds all it draws with
    // anew, its pipeline first.
    void rebindHeaps();
    uint64_t rebinds() const { return rebinds_; }
    uint64_t submit(bool midFrame);
    void waitForFence(uint64_t value);
    void finish();
    // Waits until at most frames (held to 1..2) submitted frames are unfinished: without a
    // limit for a negative budget, not at all for 0, else up to the budget. True at once
    // with one frame in flight (each frame waited for itself) or fewer frames submitted.
    // Waits that keep running out for three seconds are told to the stall reporter once.
    bool waitFramesInFlight(double ms, unsigned frames);
    void releaseLater(D3D12Held<IUnknown> object, D3D12Held<IUnknown> companion = nullptr);
    void noteSlow(double ms, std::string what);
    void beginEvent(const char* name);
    void setOneFrameInFlight(bool one) { oneFrameInFlight_ = one; }
    bool oneFrameInFlight() const { return oneFrameInFlight_; }
    // Told once a stall window when the waits for the frames in flight keep running out.
    void setStallReporter(std::function<void()> reporter) { stallReporter_ = std::move(reporter); }
    // The run's stop: a wait for the fence looks at it every 20 ms and gives up once the run
    // is stopping, the work after it dropped by the executor. None waits as long as it takes.
    void stopWaitsWith(plat::gfx::DeviceWaitStop* stop) { waitStop_ = stop; }
    const std::function<void()>& stallReporter() const { return stallReporter_; }
    void setFrameNumber(uint64_t frame) { frameNumber_ = frame; }
    bool listOpen() const { return listOpen_; }
    uint64_t lastSignaled() const { return lastSignaled_; }
    // The fence value anything released now waits for: the open list's own, else the last.
    uint64_t fenceForRelease() const { return listOpen_ ? lastSignaled_ + 1 : lastSignaled_; }
    const std::array<uint64_t, 2>& frameFence() const { return frameFence_; }
    const std::deque<D3D12SlowRecord>& slowLog() const { return slowLog_; }
    const std::deque<D3D12PartRecord>& parts() const { return parts_; }
    // The account of a removed device: its reason and, with the debug layer, DRED's
    // unfinished lists with their open ranges and operations, and the page fault; empty
    // while the device is healthy.
    std::string reportDeviceRemoved() const;
    size_t deferredCount() const { return deferred_.size(); }

    // Resources.
    void freeViews(D3D12Texture& texture);
    [[nodiscard]] bool createGpuBuffer(D3D12Texture& out, uint64_t size, uint32_t stride, bool unordered,
                                       std::string* error);
    D3D12HostBuffer createUploadBuffer(uint64_t size, std::string* error);
    D3D12HostBuffer createStagingBuffer(uint64_t size, std::string* error);
    D3D12HostBuffer createReadbackBuffer(uint64_t size, std::string* error);
    [[nodiscard]] bool createCommittedTexture(const D3D12TextureDesc& desc, D3D12Texture& out, std::string* error);
    [[nodiscard]] bool createPlacedTexture(const D3D12TextureDesc& desc, D3D12Texture& out);
    [[nodiscard]] bool textureFromPixels(const void* pixels, uint32_t width, uint32_t height, D3D12Texture& out);
    // A plain one-sample texture (no target, depth or unordered view) goes back to the pool
    // for textureFromPixels, stamped with the work recorded so far, while the pool holds at
    // most 128 MiB; others are emptied.
    void poolTexture(D3D12Texture&& texture);
    const D3D12TexturePool& texturePool() const { return texturePool_; }
    // Copies a staged upload into its texture or buffer, then hands the staging buffer to
    // the fence; the staged record is left empty.
    // Stages level 0 of each of `layers` layers (source + i × layerStride, rows rowPitch
    // apart) into subresource i × levels, all in one staging buffer of the record; or a
    // buffer's bytes. Safe from several threads, each with its own record; false with the
    // record's error ("nothing to stage", or the staging buffer's refusal).
    [[nodiscard]] bool stageTexelLevels(const void* source, uint32_t rowPitch, uint32_t width, uint32_t height,
                                        uint32_t bytesPerTexel, uint32_t layers, uint64_t layerStride, uint32_t levels,
                                        D3D12Staged& staged);
    [[nodiscard]] bool stageBytes(const void* bytes, uint64_t size, D3D12Staged& staged);
    // The levels in order in one staging buffer: each at the running total rounded up to
    // the copy placement (512 bytes), its rows at the copy pitch (256 bytes); false, with
    // "nothing to stage" or the buffer's refusal, when there are no texels.
    [[nodiscard]] bool stageTexels(const std::vector<D3D12TexelLevel>& levels, D3D12Staged& staged);
    // The designed city's upload filled from the ground, each byte array staged into its
    // record of `buffers` and each texture's level list into its record of `textures`;
    // every record keeps its own outcome.
    void stageCity(const LoadedGround& ground, CityUpload& upload, std::vector<D3D12Staged>& buffers,
                   std::vector<D3D12Staged>& textures);
    // An upload already filled, staged the same way.
    void stageCityParts(const CityUpload& upload, std::vector<D3D12Staged>& buffers,
                        std::vector<D3D12Staged>& textures);
    // Writes bytes into a device buffer at the offset through the upload ring (a page of
    // their own past 8 MiB); false, recording nothing, for no resource, no bytes, a range
    // past the buffer or no staging room.
    [[nodiscard]] bool updateBuffer(D3D12Texture& buffer, uint64_t offset, const void* bytes, uint64_t length);
    void commitStagedTexture(D3D12Texture& texture, D3D12Staged& staged);
    void commitStagedBuffer(D3D12Texture& buffer, D3D12Staged& staged);
    void setUploadHeapType(D3D12_HEAP_TYPE type) { uploadHeapType_ = type; }
    // Textures larger than this many bytes are refused (0: none are).
    void setRefusalThreshold(uint64_t bytes) { refuseAbove_ = bytes; }
    uint64_t refusalThreshold() const { return refuseAbove_; }
    const std::deque<std::string>& refusals() const { return refusalTexts_; }

    // Placed-texture heaps.
    void reclaimPlaced(uint64_t completed);
    // A texture's block is freed under the fence of the work recorded so far; the heap it
    // is in is answered (held) as the companion its resource is released with.
    D3D12Held<IUnknown> freePlacedBlock(const D3D12PlacedBlock& block);
    const D3D12PlacedHeaps& placedHeaps() const { return placed_; }
    // The heaps' account, one line without its newline; and the operations noted as slow,
    // the first line without its indent.
    std::string placedTexturesReport() const;
    std::string slowReport() const;

    // Upload rings and staging.
    D3D12RingSpan stageInRing(D3D12UploadRing& ring, uint64_t size, uint64_t alignment, bool texel);
    D3D12RingSpan stageOwnPage(uint64_t size, bool texel);
    D3D12_GPU_VIRTUAL_ADDRESS uploadConstants(const void* data, uint32_t size, uint32_t minimum);
    [[nodiscard]] bool stageArray(D3D12Texture& view, const std::vector<std::array<uint8_t, 16>>& items);
    // False when the texture is missing or its rows found no room to be staged in.
    bool uploadTexels(D3D12Texture& texture, const void* source, int32_t sourceRowPitch, uint32_t x, uint32_t y,
                      uint32_t width, uint32_t rows, uint32_t bytesPerTexel, uint32_t subresource);
    [[nodiscard]] bool uploadMips(D3D12Texture& texture, const void* const* data, const uint32_t* rowPitches,
                                  uint32_t count, const uint64_t* slicePitches);
    // Gives back what the GPU has finished with: the rings' pages and the view ring's room.
    void retireFinished();
    D3D12UploadRing& uploadRing() { return uploadRing_; }
    D3D12UploadRing& texelRing() { return texelRing_; }
    D3D12UploadRing& ownPageRing() { return ownPageRing_; }
    // The three rings' totals: the frames' ring, the texel pages and the pages made for one
    // request.
    std::array<D3D12RingTotal, 3> ringTotals() const
    {
        return {uploadRing_.total(), texelRing_.total(), ownPageRing_.total()};
    }
    D3D12_GPU_VIRTUAL_ADDRESS zeroBufferAddress() const;

    // Descriptors, the view ring and samplers.
    [[nodiscard]] bool makeDescriptorHeaps(std::string* error);
    [[nodiscard]] bool allocCpuView(D3D12Texture& structure, std::string* error);
    [[nodiscard]] bool makeBufferView(D3D12Texture& view, ID3D12Resource* buffer, uint64_t offset, uint32_t count,
                                      uint32_t stride);
    uint32_t createSampler(const D3D12_SAMPLER_DESC& desc);
    [[nodiscard]] bool allocRingViews(uint32_t count, D3D12_CPU_DESCRIPTOR_HANDLE* cpu,
                                      D3D12_GPU_DESCRIPTOR_HANDLE* gpu);
    [[nodiscard]] bool makeViewTable(const D3D12Texture* const* textures, uint32_t count, uint32_t* first);
    // Before a draw that takes n ring positions: submits the list mid-frame when n would
    // pass its share of the ring.
    void reserveRingViews(uint32_t count);
    D3D12_CPU_DESCRIPTOR_HANDLE viewHandle(uint32_t slot) const { return cpuHandle(Heap::Views, slot); }
    D3D12_CPU_DESCRIPTOR_HANDLE targetHandle(uint32_t slot) const { return cpuHandle(Heap::Targets, slot); }
    D3D12_CPU_DESCRIPTOR_HANDLE depthHandle(uint32_t slot) const { return cpuHandle(Heap::Depth, slot); }
    D3D12_CPU_DESCRIPTOR_HANDLE samplerHandle(uint32_t slot) const { return cpuHandle(Heap::Samplers, slot); }
    const D3D12_SAMPLER_DESC* samplerDesc(uint32_t slot) const;
    uint32_t defaultSampler() const { return defaultSampler_; }
    // The shader-visible sampler heap the draw state writes its sampler tables into.
    ID3D12DescriptorHeap* samplerTableHeap() const { return gpuSamplers_.Get(); }
    // The shader-visible view heap: the view ring, then the block lent to the host interface.
    ID3D12DescriptorHeap* viewTableHeap() const { return gpuViews_.Get(); }
    uint32_t viewIncrement() const { return increments_[size_t(Heap::Views)]; }
    // The view slots lent to the host interface, over the view heap; made on first use.
    HostUiSlots& hostUiSlots();
    uint64_t ringHead() const { return ringHead_; }
    uint64_t ringTail() const { return ringTail_; }
    uint32_t ringListUse() const { return ringListUse_; }

    // Barriers, copies and resolves.
    void transition(D3D12Texture& texture, const D3D12ResourceState& state);
    void flushBarriers();
    void barrierAfterBuild(D3D12Texture& structure);
    // Queues a barrier for one mip level of a texture over all its slices.
    void queueMipBarrier(D3D12Texture& texture, uint32_t mip, D3D12_BARRIER_LAYOUT layoutBefore,
                         D3D12_BARRIER_SYNC syncBefore, D3D12_BARRIER_ACCESS accessBefore,
                         D3D12_BARRIER_LAYOUT layoutAfter, D3D12_BARRIER_SYNC syncAfter,
                         D3D12_BARRIER_ACCESS accessAfter);
    void copyTexture(D3D12Texture& destination, uint32_t x, uint32_t y, D3D12Texture& source, const D3D12_BOX* box);
    void copyBufferToHost(D3D12HostBuffer& host, uint64_t hostOffset, D3D12Texture& buffer, uint64_t bufferOffset,
                          uint64_t bytes);
    void copyTextureToHost(D3D12HostBuffer& host, D3D12Texture& texture, uint32_t rowPitch, uint32_t subresource);
    void resolveTexture(D3D12Texture& destination, D3D12Texture& source, DXGI_FORMAT format,
                        uint32_t destinationSubresource);
    [[nodiscard]] bool clearUavUint(D3D12Texture& texture, const uint32_t values[4]);
    // Reads a rectangle of a 32-bit or a four-float texture's first level back, after the GPU
    // has finished everything before: rows of `pitch` bytes (width × 4, or × 16, up to a
    // multiple of 256), height rows. For single pixels a person asks for: it waits for the GPU.
    [[nodiscard]] bool readPlaneRect(D3D12Texture& texture, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                                     std::vector<uint8_t>& bytes, uint32_t& pitch);

    // Ray-tracing structures, all inline-queried: built on the one list with one shared
    // scratch buffer that only grows. Each fails with a sentence in error (when given).
    // The record becomes a committed unordered-access buffer of size bytes for a structure
    // of the named level ("top", "bottom", "micromap", "compacted"); its old resource is
    // released later.
    [[nodiscard]] bool createAccelerationBuffer(uint64_t size, D3D12Texture& texture, const std::string& level,
                                                std::string* error);
    // Builds one structure; the destination is reused when allowed and it is a large
    // enough unordered-access buffer with a view slot, else made anew (with a view slot
    // when makeView).
    [[nodiscard]] bool buildStructure(const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS& inputs,
                                      D3D12Texture& destination, const std::string& level, std::string* error,
                                      bool reuse, bool makeView);
    // Builds a bottom level at a 256-aligned offset of a pool buffer; the caller places one
    // barrier over the pool after its last build and counts the pool's bytes.
    [[nodiscard]] bool buildInPool(const RtGeometry* geometries, uint32_t count, D3D12Texture& pool, uint64_t offset,
                                   std::string* error);
    [[nodiscard]] bool buildMicromaps(const void* data, uint64_t bytes,
                                      const D3D12_RAYTRACING_OPACITY_MICROMAP_DESC* descs, uint32_t count,
                                      D3D12Texture& destination, std::string* error);
    [[nodiscard]] bool buildTopStructure(const RtInstance* instances, uint32_t count, D3D12Texture& destination,
                                         std::string* error, bool reuse);
    // Builds a staged world mesh's bottom level into its own result buffer and asks for its
    // compacted size (a failure of the asking goes into the mesh's reason only).
    [[nodiscard]] bool buildStagedMesh(RtStagedMesh& mesh, D3D12Texture& destination, std::string* error);
    // A staged mesh that will not be built gives its buffers back under the fence.
    void dropStagedMesh(RtStagedMesh& mesh);
    [[nodiscard]] bool askCompactedSize(D3D12Texture& structure, RtCompactQuery& query, std::string* error);
    // true once the query's answer was consumed, whatever came of it; false while the GPU
    // has not passed it or nothing is pending. compacted tells whether the structure moved.
    [[nodiscard]] bool compactStructure(RtCompactQuery& query, D3D12Texture& structure, bool& compacted,
                                        std::string* error);
    // Copies the textures' shader views into consecutive view-ring slots; first is the
    // first slot's index in the shader-visible heap.
    [[nodiscard]] bool makeShaderViewTable(const D3D12Texture* const* textures, uint32_t count, uint32_t* first);
    // A render-target view of one slice and level of a texture array in the render-target
    // heap: its slot, 0 when the heap has none left. giveTargetView hands a slot back.
    uint32_t makeSliceTargetView(const D3D12Texture& texture, uint32_t slice, uint32_t level);
    void giveTargetView(uint32_t& slot) { giveSlot(Heap::Targets, slot); }
    // A depth view of one slice of a depth texture array in the depth heap: its slot, 0
    // when the heap has none left. giveDepthView hands a slot back.
    uint32_t makeSliceDepthView(const D3D12Texture& texture, uint32_t slice);
    void giveDepthView(uint32_t& slot) { giveSlot(Heap::Depth, slot); }
    // A CPU view slot holding a two-dimensional array shader view of one level of the
    // texture, all its slices; 0 without a resource or a free slot. giveShaderView frees it.
    uint32_t makeLevelShaderView(const D3D12Texture& texture, uint32_t level);
    void giveShaderView(uint32_t& slot) { giveSlot(Heap::Views, slot); }
    // A raw view of count 32-bit words of the buffer.
    [[nodiscard]] bool makeRawView(D3D12Texture& record, ID3D12Resource* buffer, uint32_t count);
    const D3D12RtCounters& rtCounters() const { return rtCounters_; }
    // A pool's maker counts the bytes it holds, and takes them off when the pool goes.
    void countStructureBytes(uint64_t bytes) { rtCounters_.bytesHeld += bytes; }
    void forgetStructureBytes(uint64_t bytes) { rtCounters_.bytesHeld -= std::min(bytes, rtCounters_.bytesHeld); }
    const D3D12Texture& rtScratch() const { return rtScratch_; }

    // Swap-chain buffers and samplers.
    // The texture takes a swap chain's buffer, with a render-target view numbered 1 to 1024
    // (the last freed number first); false when every number is in use.
    [[nodiscard]] bool wrapBackBuffer(D3D12Held<ID3D12Resource> resource, D3D12Texture& texture);
    // The sampler like `sampler` with its level-of-detail bias moved by `bias` (the sum held
    // to -16 .. 15.99), made once for each pair; the sampler itself for a bias of 0, an
    // unknown sampler or one that cannot be made.
    uint32_t biasedSampler(uint32_t sampler, float bias);
    const std::vector<D3D12_TEXTURE_BARRIER>& queuedTextureBarriers() const { return textureBarriers_; }
    const std::vector<D3D12_BUFFER_BARRIER>& queuedBufferBarriers() const { return bufferBarriers_; }

private:
    enum class Heap { Views, Targets, Depth, Samplers };
    // The visible heaps and the root signature on the open list.
    void setHeapsAndRoot();
    struct Deferred {
        uint64_t fence;
        D3D12Held<IUnknown> companion;
        D3D12Held<IUnknown> object;
    };

    uint32_t takeSlot(Heap heap);
    void giveSlot(Heap heap, uint32_t& slot);
    D3D12_CPU_DESCRIPTOR_HANDLE cpuHandle(Heap heap, uint32_t slot) const;
    ID3D12DescriptorHeap* cpuHeap(Heap heap) const;
    void reclaimRings(uint64_t completed);
    void releaseStaging(D3D12Staged& staged);
    D3D12HostBuffer makeHostBuffer(uint64_t size, D3D12_HEAP_TYPE heap, bool map, HRESULT& result);
    void stampRing(uint64_t v, bool midFrame);
    bool waitOnEvent(uint64_t value);
    D3D12RingSpan stage(uint64_t size, uint64_t alignment);

    bool oneFrameInFlight_ = false;
    std::function<void()> stallReporter_;
    plat::gfx::DeviceWaitStop* waitStop_ = nullptr;
    StallWatch framesStall_;
    std::deque<Deferred> deferred_;
    D3D12Held<ID3D12Device10> device_;
    D3D12Held<ID3D12CommandQueue> queue_;
    D3D12Held<ID3D12Fence> fence_;
    D3D12Held<ID3D12InfoQueue> infoQueue_;
    D3D12DeviceFeatures features_;
    D3D12DebugMessages debugMessages_;
    plat::Event fenceEvent_{plat::Event::Reset::automatic};
    uint64_t lastSignaled_ = 0;
    uint64_t rebinds_ = 0;
    bool listOpen_ = false;
    bool lastMidFrame_ = false;
    std::array<uint64_t, 2> frameFence_{};
    std::deque<std::pair<uint64_t, D3D12Held<ID3D12CommandAllocator>>> allocators_;
    D3D12Held<ID3D12CommandAllocator> currentAllocator_;
    D3D12Held<ID3D12GraphicsCommandList7> list_;
    D3D12Held<ID3D12RootSignature> rootSignature_;
    D3D12Held<ID3D12CommandSignature> drawSignature_;
    std::deque<D3D12SlowRecord> slowLog_;
    uint64_t frameNumber_ = 0;
    bool debugFlag_ = false;
    uint64_t partCounter_ = 0;
    bool naming_ = false;
    std::deque<D3D12PartRecord> parts_;
    D3D12GpuCounters counters_;

    // Resources.
    D3D12TexturePool texturePool_;
    D3D12_HEAP_TYPE uploadHeapType_ = D3D12_HEAP_TYPE_UPLOAD;
    uint64_t refuseAbove_ = 0;
    std::deque<std::string> refusalTexts_;

    // Upload rings.
    D3D12UploadRing uploadRing_{true};
    D3D12UploadRing texelRing_{true};
    D3D12UploadRing ownPageRing_{false};
    D3D12HostBuffer zeroBuffer_;

    // Descriptors and the view ring.
    std::array<D3D12Held<ID3D12DescriptorHeap>, 4> cpuHeaps_;
    D3D12Held<ID3D12DescriptorHeap> gpuViews_;
    D3D12Held<ID3D12DescriptorHeap> gpuSamplers_;
    std::array<uint32_t, 4> increments_{};
    std::unique_ptr<plat::DescriptorHeap> hostUiHeap_;
    std::unique_ptr<HostUiSlots> hostUiSlots_;
    std::array<std::vector<uint32_t>, 4> freeSlots_;
    std::array<uint32_t, 4> nextSlots_{};
    uint64_t ringHead_ = 0;
    uint64_t ringTail_ = 0;
    uint64_t midFramePosition_ = 0;
    bool ringLastMidFrame_ = false;
    std::deque<std::pair<uint64_t, uint64_t>> ringStamps_;
    uint32_t ringListUse_ = 0;
    uint32_t defaultSampler_ = 0;
    std::map<uint32_t, D3D12_SAMPLER_DESC> samplers_;
    std::map<std::pair<float, uint32_t>, uint32_t> biasedSamplers_;

    // Barriers.
    std::vector<D3D12_TEXTURE_BARRIER> textureBarriers_;
    std::vector<D3D12_BUFFER_BARRIER> bufferBarriers_;

    // Ray-tracing structures.
    [[nodiscard]] bool ensureScratch(uint64_t need, std::string* error);
    void barrierOnScratch();
    D3D12Texture rtScratch_;
    bool scratchInUse_ = false;
    D3D12RtCounters rtCounters_;

    // Placed-texture heaps.
    D3D12PlacedHeaps placed_;
    std::vector<D3D12Held<ID3D12Heap>> heaps_;
};

} // namespace qv
