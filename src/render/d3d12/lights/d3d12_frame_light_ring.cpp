#include "render/d3d12/lights/d3d12_frame_light_ring.h"

#include <algorithm>
#include <bit>

namespace qv {

namespace {

float bits(uint32_t value)
{
    return std::bit_cast<float>(value);
}

} // namespace

std::vector<float> neighborOffsetEntries(const std::vector<int8_t>& pattern)
{
    std::vector<float> entries;
    entries.reserve(pattern.size() / 2 * 4);
    for (size_t k = 0; k + 1 < pattern.size(); k += 2)
        entries.insert(entries.end(), {std::max(-1.0f, float(pattern[k]) / 127.0f),
                                       std::max(-1.0f, float(pattern[k + 1]) / 127.0f), 0.0f, 0.0f});
    return entries;
}

void FrameLightRing::standDown(ModelFrame& block)
{
    if (inForce_ != LampShadowMode::Rtxdi)
        return;
    inForce_ = LampShadowMode::Strongest;
    block.mfRtxdi5[3] = bits(uint32_t(inForce_));
}

void FrameLightRing::noteReservoirsWritten()
{
    inputArray_ ^= 1u;
    reservoirsHoldFrame_ = true;
    ++restirFrames_;
}

bool FrameLightRing::drawRestirDi(const FrameLightFrame& frame, const RtxdiLibrary& library, FrameLightDevice& device)
{
    if (!frame.lightEachPixel && !frame.pathTracer) {
        reason_ = "no light at each pixel by ray this frame (renderer.rt_gi), whose guides are its surfaces";
        return false;
    }
    if (!frame.lampProgram && !frame.pathTracer) {
        reason_ = "its program was not made";
        return false;
    }
    if (!frame.gridExists) {
        reason_ = "no lights' grid this frame";
        return false;
    }
    if (!context_ || contextWidth_ != frame.width || contextHeight_ != frame.height) {
        context_.reset();
        device.dropReservoirs();
        reservoirBytes_ = 0;
        std::unique_ptr<RtxdiContext> made;
        if (library.makeContext && frame.width > 0 && frame.height > 0)
            made = library.makeContext(kRtxdiOffsets, frame.width, frame.height);
        if (!made) {
            reason_ = "RTXDI would not make its context (not in this build, or no render size)";
            return false;
        }
        const uint64_t bytes = uint64_t(made->reservoirLayout().arrayPitch) * 48;
        std::string why;
        if (!device.makeReservoirs(bytes, why)) {
            reason_ = "its reservoirs: " + why;
            device.dropReservoirs();
            return false;
        }
        context_ = std::move(made);
        contextWidth_ = frame.width;
        contextHeight_ = frame.height;
        reservoirBytes_ = bytes;
        // New reservoirs hold no frame to reuse.
        heldFrame_ = false;
    }
    if (!device.offsetsExist()) {
        std::string why;
        if (!device.makeOffsets(why)) {
            reason_ = "its neighbours' offsets: " + why;
            return false;
        }
        const std::vector<int8_t> pattern = library.neighborOffsets ? library.neighborOffsets(kRtxdiOffsets)
                                                                    : std::vector<int8_t>{};
        if (!device.writeOffsets(neighborOffsetEntries(pattern))) {
            reason_ = "its neighbours' offsets: the upload was refused";
            return false;
        }
    }
    if (!device.reservoirView(heapIndex_)) {
        reason_ = "no room for its view in the frame's heap";
        return false;
    }
    return true;
}

void FrameLightRing::fill(const FrameLightFrame& frame, const RtxdiLibrary& library, FrameLightDevice& device,
                          ModelFrame& block)
{
    block.mfRtxdi0 = block.mfRtxdi1 = block.mfRtxdi2 = block.mfRtxdi3 = block.mfRtxdi4 = block.mfRtxdi5 = Float4{};
    lightsStaged_ = false;
    keys_ = frameLightKeys(frame.lights);
    LampShadowMode mode = frame.raysOn ? frame.asked : LampShadowMode::None;
    heldFrame_ = reservoirsHoldFrame_;
    reservoirsHoldFrame_ = false;
    const bool wanted = mode == LampShadowMode::Rtxdi || frame.pathTracer;
    // The path tracer owns the reservoirs; the raster passes then shadow the strongest two.
    if (frame.pathTracer && mode == LampShadowMode::Rtxdi)
        mode = LampShadowMode::Strongest;
    const uint32_t lastCount = uint32_t(keptRows_.size() / (kLightRows * 4));
    bool ran = wanted && drawRestirDi(frame, library, device);
    if (ran) {
        lampMap_ = lampMap(keys_, previousKeys_, lastCount);
        if (keptRows_.empty())
            keptRows_.assign(kLightRows * 4, 0.0f);
        if (!device.stageLights(lampMap_, keptRows_)) {
            reason_ = "the frame's ring refused its lights";
            ran = false;
        }
    }
    if (ran) {
        context_->setFrameIndex(frameCounter_++);
        RtxdiResampling resampling = context_->resampling();
        resampling.biasCorrectionMode = std::min(frame.biasCorrection, 3u);
        resampling.enablePermutationSampling = frame.pathTracer && frame.pathPermute ? 1 : 0;
        resampling.discountNaiveSamples = 0;
        context_->setResampling(resampling);
        const RtxdiResampling r = context_->resampling();
        const RtxdiReservoirLayout layout = context_->reservoirLayout();
        const RtxdiRuntime runtime = context_->runtime();
        const uint32_t lastLights = uint32_t(keptRows_.size() / (kLightRows * 4));
        block.mfRtxdi0 = {bits(layout.blockRowPitch), bits(layout.arrayPitch),
                          bits(heldFrame_ && frame.historyUsable ? 1 : 0), bits(uint32_t(keys_.size()))};
        block.mfRtxdi1 = {bits(runtime.neighborOffsetMask), bits(runtime.activeCheckerboardField),
                          bits(runtime.frameIndex), bits(lastLights)};
        block.mfRtxdi2 = {r.depthThreshold, r.normalThreshold, bits(r.biasCorrectionMode), bits(r.maxHistoryLength)};
        block.mfRtxdi3 = {bits(r.enablePermutationSampling), bits(r.uniformRandomNumber),
                          bits(r.enableVisibilityShortcut), bits(r.numSamples)};
        block.mfRtxdi4 = {bits(r.numDisocclusionBoostSamples), r.samplingRadius, bits(r.enableMaterialSimilarityTest),
                          bits(r.discountNaiveSamples)};
        block.mfRtxdi5 = {bits(heapIndex_), bits(inputArray_), bits(inputArray_ ^ 1u), 0.0f};
        lightsStaged_ = true;
        reason_.clear();
    } else if (mode == LampShadowMode::Rtxdi) {
        mode = LampShadowMode::Strongest;
    }
    inForce_ = mode;
    block.mfRtxdi5[3] = bits(uint32_t(mode));
    // The next frame's map is built against this one.
    if (frame.gridExists)
        keptRows_.assign(frame.lightRows.begin(), frame.lightRows.end());
    else
        keptRows_.clear();
    previousKeys_ = keys_;
}

LampShadowFacts FrameLightRing::facts(LampShadowMode asked, uint32_t bias) const
{
    LampShadowFacts f;
    f.inForce = inForce_;
    f.asked = asked;
    f.biasCorrection = bias;
    f.reservoirBytes = reservoirBytes_;
    f.restirFrames = restirFrames_;
    f.rtxdiReason = reason_;
    return f;
}

} // namespace qv
