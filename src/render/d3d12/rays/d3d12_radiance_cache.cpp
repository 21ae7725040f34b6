#include "render/d3d12/rays/d3d12_radiance_cache.h"

#include "base/fnv64.h"

#include <algorithm>

namespace qv {
namespace {

constexpr float kLeastRay = 1.7320508f;
constexpr uint64_t kEntryLife = 64; // frames an entry lives without being filled

} // namespace

void D3D12RadianceCache::prepare(const RadianceCacheSettings& settings, const RadianceCacheFrame& frame,
                                 RadianceCacheDevice& device, ModelFrame& block)
{
    block.mfSharc0 = block.mfSharc1 = block.mfSharc2 = {};
    block.mfSharc3 = {};
    block.mfCache = {std::max(kLeastRay, settings.leastRay), std::max(kLeastRay, settings.moverRay),
                     float(settings.fill + 8 * settings.view), 0.0f};
    on_ = false;
    cellScale_ = settings.scale;
    moverCells_ = std::max(kLeastRay, settings.moverRay);
    if (!frame.lightEachPixel && !frame.pathTracer)
        reason_ = "no light at each pixel this frame";
    else if (!settings.on)
        reason_ = "debug.rt_cache off";
    else if (frame.heap && !frame.atomics64)
        reason_ = "the device cannot do 64-bit atomics on what the heap names";
    else if (!frame.programs)
        reason_ = "its programs were not made";
    else
        reason_.clear();
    if (!reason_.empty())
        return;
    if (!device.buffersExist()) {
        std::string why;
        if (!device.makeBuffers(why)) {
            reason_ = "its buffers: " + why;
            return;
        }
    }
    if (countsToCopy_) {
        countsFence_ = device.copyCounts();
        countsToCopy_ = false;
        countsCopied_ = true;
    }

    Fnv64 hash;
    hash.byte(frame.pathTracer ? 1 : 0);
    if (frame.pathTracer) {
        hash.u32(settings.fill);
        hash.u32(frame.matte ? 1 : 0);
        hash.u32(frame.noSun ? 1 : 0);
        hash.u32(frame.noSky ? 1 : 0);
    } else {
        hash.byte(0x63);
    }
    hash.f32(block.mfDbg[0]);
    hash.f32(settings.scale);
    std::string why;
    bool onlyWhenFilled = true;
    if (resetAsked_)
        why = "asked (renderer info cache reset)";
    else if (keyKnown_ && key_ != hash.value)
        why = "what fills it changed (the path tracer on or off, its fill, a study's switch or the grid's scale)";
    else if (updatesSinceReset_ > 0 && frame.frameNumber > lastUpdateFrame_ + kEntryLife) {
        why = "nothing filled it for longer than an entry lives";
        onlyWhenFilled = false;
    }
    if (!why.empty() && (!onlyWhenFilled || updatesSinceReset_ > 0)) {
        device.clearBuffers();
        updatesSinceReset_ = 0;
        cameraKnown_ = false;
        ++resets_;
        lastReset_ = why;
    }
    key_ = hash.value;
    keyKnown_ = true;
    resetAsked_ = false;

    bool withCounts = false;
    if (countsAsked_ && frame.pathTracer) {
        std::string failure;
        if (!device.countsExist() && !device.makeCounts(failure)) {
            countsFailure_ = "    its counts: their buffers could not be made (" + failure + ")\n";
        } else {
            device.clearCounts();
            countsFailure_.clear();
            withCounts = true;
        }
        countsAsked_ = false;
    }

    uint32_t index = 0;
    if (!device.viewTable(index, withCounts)) {
        reason_ = "no room for its views in the frame's heap";
        return;
    }
    if (withCounts) {
        block.mfCache[3] = float(index + 3);
        countsToCopy_ = true;
    }
    const double s = block.mfDepth[2] > 0.0f ? double(block.mfDepth[2]) : 1.0;
    const std::array<double, 3>& last = cameraKnown_ ? lastCamera_ : frame.camera;
    block.mfSharc0 = {float(index), float(index + 1), float(index + 2), float(kCapacity)};
    block.mfSharc1 = float4Of(frame.camera[0] * s, frame.camera[1] * s, frame.camera[2] * s, settings.scale);
    block.mfSharc2 = float4Of(last[0] * s, last[1] * s, last[2] * s, 32.0);
    block.mfSharc3 = {64.0f, 1000000.0f, settings.beyondFirst ? 1.0f : 0.0f, 0.0f};
    lastCamera_ = frame.camera;
    cameraKnown_ = true;
    on_ = true;
}

void D3D12RadianceCache::countUpdate(uint64_t frameNumber)
{
    ++updatesSinceReset_;
    lastUpdateFrame_ = frameNumber;
}

} // namespace qv
