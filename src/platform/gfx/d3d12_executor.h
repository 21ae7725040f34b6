#pragma once
// The executor a Direct3D 12 device hands its lists' draws, dispatches and indirect
// executions to, as a queue runs the lists, with the state bound for each. The executor's
// work runs behind the host: a list done is handed to the device without a wait, and a
// resource's memory is brought up to date only when the host needs it: before the device's
// own copies, clears and resolves on that resource's memory, a map, the swap chain's present
// of its back buffer, and a queue's signal of a fence for what lies in heaps the CPU reads.
// What the host wrote meanwhile (the memory's write count) is uploaded before the
// executor's work uses it. The lists' barriers reach the executor in their places among the
// work, each in the enhanced barriers' terms. An executor is installed into a device for a
// scope; without one the device records. While installed it counts in the account of the
// device's adapter memory with what it holds.

#include "platform/gfx/d3d12_work.h"
#include "platform/gfx/format.h"
#include "platform/gfx/transfer.h"
#include "platform/gfx/video_memory.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv::plat::gfx {

class D3d12Device;
class D3d12Resource;

// One barrier of a list: a legacy transition, unordered-access or aliasing barrier, or an
// enhanced one, in the enhanced barriers' terms. A barrier naming no resource orders all of
// them (a global barrier, an aliasing barrier, an unordered-access barrier of every view).
struct D3d12ListBarrier {
    D3d12Resource* resource = nullptr;
    // The subresources, as barriers count them (plane by plane); none for every one.
    std::vector<uint32_t> subresources;
    D3D12_BARRIER_SYNC syncBefore = D3D12_BARRIER_SYNC_ALL, syncAfter = D3D12_BARRIER_SYNC_ALL;
    D3D12_BARRIER_ACCESS accessBefore = D3D12_BARRIER_ACCESS_COMMON, accessAfter = D3D12_BARRIER_ACCESS_COMMON;
    // A texture's layout after the barrier, when it moves one.
    bool moves = false;
    D3D12_BARRIER_LAYOUT layoutAfter = D3D12_BARRIER_LAYOUT_COMMON;
};

// A clear of a target's subresources, within the rectangles given or whole when none are: a
// render target's colour, written in its view's format, or the planes of a depth target named.
struct D3d12TargetClear {
    std::vector<uint32_t> subresources; // as barriers count them (plane by plane)
    std::vector<D3D12_RECT> areas;
    DXGI_FORMAT viewFormat = DXGI_FORMAT_UNKNOWN;    // a colour clear's
    D3D12_CLEAR_FLAGS planes = D3D12_CLEAR_FLAGS(0); // a depth clear's; none for a colour clear
    float colour[4] = {};                            // a colour clear's
    float depth = 0.0f;                              // a depth clear's
    uint8_t stencil = 0;
};

// A copy of a list's: a range of a buffer's bytes; a box of a texture's subresource (all of it
// without a box) to (x, y, z) of another's, either side a footprint in a buffer instead; or
// every subresource of a resource to another of its shape.
struct D3d12Copy {
    enum class Kind : uint8_t { Bytes, Region, Whole };
    Kind kind = Kind::Bytes;
    D3d12Resource* to = nullptr;
    D3d12Resource* from = nullptr;
    uint64_t toOffset = 0, fromOffset = 0, size = 0; // bytes
    uint32_t toSub = 0, fromSub = 0;
    std::optional<Footprint> toFootprint, fromFootprint;
    uint32_t x = 0, y = 0, z = 0;
    std::optional<Box> box;
};

class D3d12Executor : public VideoMemorySource {
public:
    virtual ~D3d12Executor() = default;

    // Runs a draw, dispatch or indirect execution; false, with the reason, for one it cannot.
    [[nodiscard]] virtual bool work(D3d12Device& device, const WorkArgs& args, const D3d12Snapshot& state,
                                    std::string& reason) = 0;
    // Orders the work after a group of barriers after the work before them, as they say.
    virtual void barriers(const std::vector<D3d12ListBarrier>& group) = 0;
    // Clears subresources of a target on the device, in the work's order, the memory left
    // alone. False when the host has to.
    [[nodiscard]] virtual bool clearTarget(D3d12Resource& resource, const D3d12TargetClear& clear) = 0;
    // Copies on the device, in the work's order, the memory left alone. False, with nothing
    // recorded, when the host has to (a copy the device's commands do not take as it is).
    [[nodiscard]] virtual bool copy(const D3d12Copy& copy) = 0;
    // Resolves a multisampled texture's subresource into a single-sampled one's on the device
    // (each texel the mean of its samples), in the work's order, the memory left alone. False,
    // with nothing recorded, when the host has to (a depth texture, formats or sizes apart).
    [[nodiscard]] virtual bool resolve(D3d12Resource& to, uint32_t toSub, D3d12Resource& from, uint32_t fromSub,
                                       Format format) = 0;
    // Fills `size` bytes of a buffer from `offset` on with a 32-bit word on the device, in the
    // work's order, the memory left alone. False, with nothing recorded, when the host has to.
    [[nodiscard]] virtual bool fillBuffer(D3d12Resource& buffer, uint64_t offset, uint64_t size, uint32_t word) = 0;
    // Whether the device draws into targets of the format (a colour or a depth one) with that
    // many samples.
    virtual bool drawsWithSamples(const FormatInfo& format, uint32_t sampleCount) const = 0;
    // Ticks a second of the device's clock of its work; 0 when it keeps none.
    virtual uint64_t timestampFrequency() const = 0;
    // Records a timestamp at this place in the work: the ticket that reads it, 0 when none
    // could be taken.
    virtual uint64_t writeTimestamp() = 0;
    // Copies the tickets' ticks, 8 bytes apiece from `offset` on, into the buffer in the
    // work's order, the memory left alone; a ticket of 0 leaves its 8 bytes as they are.
    // False, with nothing recorded, when a ticket's answer is gone or the buffer cannot be held.
    [[nodiscard]] virtual bool resolveTimestamps(const std::vector<uint64_t>& tickets, D3d12Resource& buffer,
                                                 uint64_t offset) = 0;
    // The counting queries: an occlusion query counts the samples that passed, a pipeline
    // statistics query Direct3D 12's eleven counts of the work between its ends.
    enum class Count : uint8_t { Occlusion, Statistics };
    // Whether the device counts the kind.
    virtual bool counts(Count kind) const = 0;
    // Begins a query of the kind at this place in the work: the ticket that ends and reads it,
    // 0 when none could be taken (the kind not counted, or one of it still running).
    virtual uint64_t beginCount(Count kind) = 0;
    // Ends the ticket's query at this place in the work.
    virtual void endCount(Count kind, uint64_t ticket) = 0;
    // Copies the tickets' answers (8 bytes an occlusion query, 88 a statistics one) from
    // `offset` on into the buffer in the work's order; a ticket of 0 leaves its bytes as they
    // are. False, with nothing recorded, when an answer is gone or the buffer cannot be held.
    [[nodiscard]] virtual bool resolveCounts(Count kind, const std::vector<uint64_t>& tickets, D3d12Resource& buffer,
                                             uint64_t offset) = 0;
    // Finishes the work handed over and gives every byte it wrote back to the memory.
    virtual void sync() = 0;
    // Hands the work recorded so far to the device, without waiting for it.
    virtual void submit() = 0;
    // Runs `then` once the work handed over so far is done (a queue's signal of a fence):
    // at once when it is, else later on a thread of the executor's own, in the order given.
    // Whatever still waits has run by the time the executor has left.
    virtual void whenDone(std::function<void()> then) = 0;
    // Makes the resource's memory hold the bytes the work wrote, before the host reads it.
    virtual void hostReads(D3d12Resource& resource) = 0;
    // The host is about to write every byte of the resource: what the work wrote need not
    // come back, and the host's bytes are uploaded before the next work uses them.
    virtual void hostOverwrites(D3d12Resource& resource) = 0;
    // Makes every resource in a heap the CPU reads hold the bytes the work wrote by the time
    // the work handed over next is done (as a fence signalled after it sees): a buffer that
    // lies in its resource's own pages takes them as the work runs, the others are brought
    // back now, waiting for the work.
    virtual void hostWaits() = 0;
    // The resource goes: what the executor holds for it goes too.
    virtual void forget(const D3d12Resource& resource) = 0;
    // The executor leaves the device: its bytes are given back and everything it holds for
    // the device's objects is let go.
    virtual void leave() = 0;
};

// Installs an executor into a device for the scope's lifetime, holding the device as long.
// Scopes of one device may end in any order: the newest executor still installed runs.
class D3d12ExecutorScope {
public:
    D3d12ExecutorScope(D3d12Device& device, D3d12Executor& executor);
    ~D3d12ExecutorScope();
    D3d12ExecutorScope(const D3d12ExecutorScope&) = delete;
    D3d12ExecutorScope& operator=(const D3d12ExecutorScope&) = delete;

private:
    D3d12Device& device_;
    D3d12Executor& executor_;
};

} // namespace qv::plat::gfx
