#include "render/d3d12/model/d3d12_model_history.h"

#include "render/d3d12/device/d3d12_device_door.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv {

namespace {

constexpr double kShortestFrame = 1.0 / 480;
constexpr double kLongestFrame = 0.25;
constexpr double kClockFollow = 0.1;
constexpr double kHistorySeconds = 0.5;
constexpr uint32_t kShortestHistory = 8;
constexpr uint32_t kLongestHistory = 63;
constexpr float kPositionMoves = 0.001f;
constexpr float kRotationMoves = 1e-5f;
// The denoiser's fixed values, in the order its wrapper reads them.
constexpr std::array<float, 4> kDenoiserFixed{3.0f, 0.1f, 20.0f, 100000.0f};

float& at(std::array<float, 16>& m, int row, int column)
{
    return m[size_t(row * 4 + column)];
}

float depthScale(const ModelFrame& block)
{
    return (block.mfDepth[2] > 0 ? block.mfDepth[2] : 1.0f) * 0.0625f;
}

std::array<float, 16> viewToClip(const ModelFrame& block, const std::array<float, 2>& jitter, uint32_t width,
                                 uint32_t height)
{
    const float w = width != 0 ? float(width) : 1.0f;
    const float h = height != 0 ? float(height) : 1.0f;
    std::array<float, 16> m{};
    at(m, 0, 0) = block.mfProj[0];
    at(m, 1, 1) = -block.mfProj[1];
    at(m, 2, 0) = block.mfProj[2] - 2 * jitter[0] / w;
    at(m, 2, 1) = block.mfProj[3] + 2 * jitter[1] / h;
    at(m, 2, 3) = 1;
    at(m, 3, 2) = depthScale(block);
    return m;
}

// The rotation rows transposed, so that a row vector times it turns the world into the view.
std::array<float, 16> worldToView(const Float4& r0, const Float4& r1, const Float4& r2)
{
    std::array<float, 16> m{};
    for (int c = 0; c < 3; ++c) {
        at(m, c, 0) = r0[size_t(c)];
        at(m, c, 1) = r1[size_t(c)];
        at(m, c, 2) = r2[size_t(c)];
    }
    at(m, 3, 3) = 1;
    return m;
}

bool moved(const MotionPose& now, const MotionPose& before)
{
    for (size_t a = 0; a < 3; ++a)
        if (std::fabs(now.position[a] - before.position[a]) > kPositionMoves)
            return true;
    for (size_t i = 0; i < 9; ++i)
        if (std::fabs(now.rotation[i] - before.rotation[i]) > kRotationMoves)
            return true;
    return false;
}

} // namespace

void modelMotionSources(const std::vector<PlacedModelView>& placed, std::vector<ModelMotionSource>& out)
{
    out.clear();
    const size_t n = std::min<size_t>(placed.size(), D3D12ModelHistory::motionSlots);
    for (size_t i = 0; i < n; ++i) {
        const PlacedModelView& view = placed[i];
        ModelMotionSource& source = out.emplace_back();
        source.current = {view.position, view.basis, view.scale};
        source.hasPrevious = view.previous.valid;
        if (view.previous.valid)
            source.previous = {view.previous.position, view.previous.rotation, view.previous.scale};
    }
}

uint32_t D3D12ModelHistory::modelMotions(const ModelHistoryFrame& frame, const std::array<double, 3>& lastOrigin)
{
    motions_.clear();
    const size_t n = frame.motions ? std::min<size_t>(frame.motions->size(), motionSlots) : 0;
    for (size_t b = 0; b < n; ++b) {
        const ModelMotionSource& source = (*frame.motions)[b];
        ModelMotionRecord r{};
        r[0] = r[5] = r[10] = 1;
        for (int a = 0; a < 3; ++a)
            r[size_t(a * 4 + 3)] = float(frame.origin[size_t(a)] - lastOrigin[size_t(a)]);
        const MotionPose& p = source.current;
        if (source.hasPrevious && p.scale > 0) {
            const MotionPose& q = source.previous;
            r[12] = moved(p, q) ? 1.0f : 0.0f;
            // M = (s' / s) A'ᵀ A: back to the model's own axes, then out along last frame's.
            double m[3][3];
            const double k = double(q.scale) / p.scale;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    double sum = 0;
                    for (int l = 0; l < 3; ++l)
                        sum += double(q.rotation[size_t(l * 3 + i)]) * p.rotation[size_t(l * 3 + j)];
                    m[i][j] = k * sum;
                }
            for (int i = 0; i < 3; ++i) {
                double t = q.position[size_t(i)] - lastOrigin[size_t(i)];
                for (int j = 0; j < 3; ++j) {
                    r[size_t(i * 4 + j)] = float(m[i][j]);
                    t += m[i][j] * (frame.origin[size_t(j)] - p.position[size_t(j)]);
                }
                r[size_t(i * 4 + 3)] = float(t);
            }
        }
        motions_.push_back(r);
    }
    return uint32_t(motions_.size());
}

void D3D12ModelHistory::tickClock(std::chrono::steady_clock::time_point now)
{
    if (clockStarted_) {
        const double t = std::clamp(std::chrono::duration<double>(now - lastTime_).count(), kShortestFrame,
                                    kLongestFrame);
        smoothed_ = smoothed_ == 0 ? t : smoothed_ + (t - smoothed_) * kClockFollow;
        historyLength_ = std::clamp(uint32_t(std::lround(kHistorySeconds / smoothed_)), kShortestHistory,
                                    kLongestHistory);
    }
    clockStarted_ = true;
    lastTime_ = now;
    ++frameCounter_;
}

void D3D12ModelHistory::fillDenoiserFrame(const ModelHistoryFrame& frame, uint32_t width, uint32_t height, bool restart)
{
    const ModelFrame& block = *frame.block;
    denoiser_ = DenoiserFrameRecord{};
    denoiser_.width = width;
    denoiser_.height = height;
    denoiser_.viewToClip = viewToClip(block, frame.jitter, width, height);
    denoiser_.worldToView = worldToView(block.mfR0, block.mfR1, block.mfR2);
    denoiser_.jitter = frame.jitter;
    if (valid_) {
        denoiser_.previousViewToClip = lastViewToClip_;
        std::array<float, 16> previous = worldToView(lastView_[0], lastView_[1], lastView_[2]);
        const float scale = depthScale(block);
        const std::array<float, 3> d{float(frame.origin[0] - lastOrigin_[0]) * scale,
                                     float(frame.origin[1] - lastOrigin_[1]) * scale,
                                     float(frame.origin[2] - lastOrigin_[2]) * scale};
        for (size_t r = 0; r < 3; ++r)
            at(previous, 3, int(r)) = lastView_[r][0] * d[0] + lastView_[r][1] * d[1] + lastView_[r][2] * d[2];
        denoiser_.previousWorldToView = previous;
        denoiser_.previousJitter = lastJitter_;
    } else {
        denoiser_.previousViewToClip = denoiser_.viewToClip;
        denoiser_.previousWorldToView = denoiser_.worldToView;
        denoiser_.previousJitter = denoiser_.jitter;
    }
    denoiser_.fixed = kDenoiserFixed;
    denoiser_.frameMs = smoothed_ > 0 ? float(smoothed_ * 1000) : 1000.0f / 60.0f;
    denoiser_.historyLength = historyLength_;
    denoiser_.frameCounter = frameCounter_;
    denoiser_.restart = restart || !valid_;
}

void D3D12ModelHistory::beginFrame(D3D12Gpu* gpu, const ModelHistoryFrame& frame)
{
    ModelFrame& block = *frame.block;
    lightEachPixel_ = block.mfRt10[3] > 0 && frame.lightEachPixelResources;
    if (!lightEachPixel_)
        block.mfRt10[3] = 0;
    const uint32_t width = uint32_t(frame.viewport[2]);
    const uint32_t height = uint32_t(frame.viewport[3]);
    const bool restart = restartAsked_;
    restartAsked_ = false;
    valid_ = (lightEachPixel_ || frame.pathTracerOn) && kept_ && !restart && width == lastWidth_ &&
             height == lastHeight_;
    if (kept_)
        pingPong_ ^= 1;
    if (!valid_)
        age_ = 0;

    block.mfPrev0 = block.mfPrev1 = block.mfPrev2 = block.mfPrevProj = block.mfPrevOn = Float4{};
    motionsReady_ = false;
    if (valid_) {
        block.mfPrev0 = lastView_[0];
        block.mfPrev1 = lastView_[1];
        block.mfPrev2 = lastView_[2];
        block.mfPrevProj = lastView_[3];
        block.mfPrevOn = lastView_[4];
        block.mfPrev0[3] = float(frame.origin[0] - lastOrigin_[0]);
        block.mfPrev1[3] = float(frame.origin[1] - lastOrigin_[1]);
        block.mfPrev2[3] = float(frame.origin[2] - lastOrigin_[2]);
        block.mfPrevOn[0] = 1;
        block.mfPrevOn[1] = float(age_ % 4096);
        block.mfPrevOn[3] = 0;
        if (modelMotions(frame, lastOrigin_) > 0 && gpu) {
            std::vector<std::array<uint8_t, 16>> rows(motions_.size() * 4);
            std::memcpy(rows.data(), motions_.data(), rows.size() * 16);
            motionsReady_ = gpu->stageArray(motionView_, rows);
            if (motionsReady_)
                block.mfPrevOn[3] = float(motions_.size());
        }
    }
    tickClock(frame.now);
    block.mfPrevOn[2] = float(historyLength_);
    const float index = frame.frameIndex >= 0 ? float(frame.frameIndex) : float((frameCounter_ + 1) % 65536);
    block.mfNrd = {kDenoiserFixed[0], kDenoiserFixed[1], kDenoiserFixed[2], index};

    fillDenoiserFrame(frame, width, height, restart || !frame.denoisedRanLastFrame);

    lastView_ = {block.mfR0, block.mfR1, block.mfR2, block.mfProj, block.mfDepth};
    lastOrigin_ = frame.origin;
    lastViewToClip_ = denoiser_.viewToClip;
    lastJitter_ = frame.jitter;
    lastWidth_ = width;
    lastHeight_ = height;
    kept_ = false;
}

} // namespace qv
