#pragma once
// What both kinds of flip-model swap chain over the host window are: a description, the
// window its pictures go to, and the factory that made it; the checks a new chain passes;
// the present's checks, scripted codes and count, with the frame statistics that count
// gives; the remaking of the buffers at a resize, refused while anything outside the chain
// holds one of them; and the chain's DXGI 1.3 side (the frame latency and its object). Each
// kind keeps its own buffers, how a present shows its back buffer and when a frame's room
// comes back. The window must outlive the chain, as a real window outlives the chains that
// present to it.

#include "platform/gfx/dxgi_frame_latency.h"
#include "platform/gfx/dxgi_presentation.h"
#include "platform/gfx/dxgi_types.h"
#include "platform/gfx/ref_counted.h"
#include "platform/gfx/result.h"
#include "platform/surface.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace qv::plat::gfx {

class DxgiFactory;

class DxgiSwapChainBase : public RefCounted, private DxgiFrameLatency {
public:
    ~DxgiSwapChainBase() override;

    Result present(uint32_t syncInterval, uint32_t flags);
    // 0 buffers, a width or height of 0 and an unknown format keep what the chain has.
    // Refused while anything outside the chain holds one of its buffers.
    Result resizeBuffers(uint32_t count, uint32_t width, uint32_t height, Format format, uint32_t flags);
    const DxgiSwapChainDesc& desc() const { return desc_; }

    // The chain's DXGI 1.3 side; NoInterface, and none, when its factory's DXGI is older.
    Result queryFrameLatency(DxgiFrameLatency*& out);

    Result lastPresentCount(uint32_t& count) const;
    // FrameStatisticsDisjoint until the first present.
    Result frameStatistics(DxgiFrameStatistics& out) const { return log_.frameStatistics(out); }

    // The test's side: codes the next presents answer, in order (a failure shows nothing).
    std::deque<Result> presentCodes;
    uint64_t presents() const { return log_.presents; }
    uint64_t tearingPresents() const { return log_.tearingPresents; }
    uint32_t lastSyncInterval() const { return log_.lastInterval; }

protected:
    DxgiSwapChainBase(Ref<DxgiFactory> factory, const DxgiSwapChainDesc& desc, Window& window);

    // The checks a chain passes before it is made: "the device was removed", a problem of
    // the kind's own (empty when none), then the description's; a width or height of 0
    // takes the window's client size.
    static Result checkNew(bool deviceRemoved, const std::string& kindProblem, const DxgiFactory& factory,
                           DxgiSwapChainDesc& desc, Window& window, std::string& reason);
    // Gives out the chain once its buffers are made; the reason tells why they are not.
    template <class Chain>
    static Result adoptMade(Chain* made, Ref<Chain>& out, std::string& reason)
    {
        Ref<Chain> chain = Ref<Chain>::adopt(made);
        const Result code = static_cast<DxgiSwapChainBase&>(*chain).makeBuffers(reason);
        if (succeeded(code))
            out = chain;
        return code;
    }

    // Each buffer's references, for bufferReferences.
    template <class Buffer>
    static std::vector<uint32_t> referencesOf(const std::vector<Ref<Buffer>>& buffers)
    {
        std::vector<uint32_t> references;
        for (const Ref<Buffer>& buffer : buffers)
            references.push_back(buffer->refCount());
        return references;
    }

    Window& window() { return window_; }
    uint32_t latency() const { return latency_; }
    const std::shared_ptr<FrameLatencyWaitable>& waitable() const { return waitable_; }

private:
    Result setMaximumFrameLatency(uint32_t frames) override;
    uint32_t maximumFrameLatency() const override { return latency_; }
    std::shared_ptr<FrameLatencyWaitable> frameLatencyWaitable() const override { return waitable_; }

    virtual bool deviceRemoved() const = 0;
    // Makes the buffers the description asks for, in place of any the chain had.
    virtual Result makeBuffers(std::string& reason) = 0;
    // Each buffer's references, the chain's own among them.
    virtual std::vector<uint32_t> bufferReferences() const = 0;
    // What the chain does before a resize may take its buffers away.
    virtual void beforeResize() {}
    // Shows the back buffer's picture as this kind of chain shows it, and moves on to the
    // next frame.
    virtual void showBackBuffer() = 0;
    // Gives the frame's room back once its work is done.
    virtual void giveRoomBack() = 0;

    Ref<DxgiFactory> factory_;
    DxgiSwapChainDesc desc_;
    Window& window_;
    uint32_t latency_ = 1;
    std::shared_ptr<FrameLatencyWaitable> waitable_;
    PresentLog log_;
};

} // namespace qv::plat::gfx
