#pragma once
// The executor a Direct3D 11 device hands its work to, in the order the device takes it,
// once the work has passed the device's checks: copies, resolves, clears, draws and
// dispatches, and the timestamps of its clock among them. The host's own writes stay on the
// resources' memory and are counted in their write generation; the executor uploads what
// changed before the device's work uses it, and gives the device's newer bytes back before
// the host reads them. An executor is installed into a device for a scope; without one the
// device only records. While installed it counts in the account of the device's adapter
// memory with what it holds.

#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/format.h"
#include "platform/gfx/video_memory.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qv::plat::gfx {

class D3d11Device;

// One clear of a view: a colour (float or whole numbers), or depth and stencil, whole or
// inside rectangles.
struct D3d11Clear {
    enum class Kind : uint8_t { Colour, Integers, DepthStencil };
    Kind kind = Kind::Colour;
    float colour[4] = {};
    uint32_t integers[4] = {};
    uint32_t flags = 0; // kClearDepth, kClearStencil
    float depth = 0.0f;
    uint8_t stencil = 0;
    const D3d11Rect* rects = nullptr;
    uint32_t rectCount = 0;
    // The value as one block of the view's format, as the device wrote it into memory.
    uint8_t block[16] = {};
};

class D3d11Executor : public VideoMemorySource {
public:
    virtual ~D3d11Executor() = default;

    // Makes the resource's memory hold its newest bytes before the host reads it.
    virtual void hostReads(D3d11Resource& resource) = 0;
    // A presented texture's bytes, late: hands the frame's work to the device with a read
    // back of the texture at its end, without waiting for it, and gives the bytes of the newest
    // earlier read back whose work is done, laid out as the texture's memory lays them out.
    // They stay as they are until the texture's next late read. At most `behind` read backs
    // stay pending, this one among them: the oldest beyond is waited for and given. Null when
    // none was given, and when the texture's own memory holds its newest bytes (read back at
    // once when no late read can be had).
    virtual const uint8_t* readLate(D3d11Resource& texture, uint32_t behind) = 0;
    // The bytes of the texture's newest pending late read back, its work waited for, as
    // readLate gives them; null when none is pending.
    virtual const uint8_t* readLatest(D3d11Resource& texture) = 0;
    // Runs `then` once the work handed to the device so far is done: at once when it is, else
    // on a thread of the executor's own. What the executor is given later does not wait for it.
    virtual void whenDone(std::function<void()> then) = 0;
    // A box of null copies the whole subresource.
    virtual void copy(D3d11Resource& destination, uint32_t destinationSub, uint32_t x, uint32_t y, uint32_t z,
                      D3d11Resource& source, uint32_t sourceSub, const Box* box) = 0;
    virtual void resolve(D3d11Resource& destination, uint32_t destinationSub, D3d11Resource& source, uint32_t sourceSub,
                         Format format) = 0;
    virtual void clear(D3d11View& view, const D3d11Clear& clear) = 0;
    // The hidden counter of the read-write view's buffer starts at `count` for the work after.
    virtual void startCounter(D3d11View& view, uint32_t count) = 0;
    virtual void work(const WorkArgs& args, const D3d11BoundState& state) = 0;
    // Whether the device draws into targets of the format (a colour or a depth one) with that
    // many samples.
    virtual bool drawsWithSamples(const FormatInfo& format, uint32_t sampleCount) const = 0;
    // Ticks a second of the device's clock of its work; 0 when it keeps none.
    virtual uint64_t timestampFrequency() const = 0;
    // Records a timestamp at this place in the work: the ticket that reads it, 0 when none
    // could be taken.
    virtual uint64_t writeTimestamp() = 0;
    // The ticket's ticks: Ok once the work before it is done, False while it is not (with
    // `flush`, the work recorded is handed to the device first), InvalidCall when the
    // ticket's answer is gone (taken again by much newer timestamps).
    virtual Result readTimestamp(uint64_t ticket, bool flush, uint64_t& ticks) = 0;
    // The frame's work is handed to the device that runs it.
    virtual void endFrame() = 0;
    // The resource goes: what the executor holds for it goes too.
    virtual void forget(const D3d11Resource& resource) = 0;
    // The executor leaves the device: every newer byte is given back to the resources'
    // memory and everything it holds for them is let go.
    virtual void leave() = 0;
};

// Installs an executor into a device for the scope's lifetime.
class D3d11ExecutorScope {
public:
    D3d11ExecutorScope(D3d11Device& device, D3d11Executor& executor);
    ~D3d11ExecutorScope();
    D3d11ExecutorScope(const D3d11ExecutorScope&) = delete;
    D3d11ExecutorScope& operator=(const D3d11ExecutorScope&) = delete;

private:
    D3d11Device& device_;
    D3d11Executor& executor_;
    D3d11Executor* previous_;
    std::shared_ptr<AdapterMemory> memory_;
};

} // namespace qv::plat::gfx
