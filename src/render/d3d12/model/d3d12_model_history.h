#pragma once
// What the model pass carries from one frame to the next for temporal reprojection and the
// denoisers: whether last frame's history holds, the previous frame's view in the frame
// block, each placed model's motion since then, the frame clock that sets the history's
// length, and the denoiser's frame record.

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/model_pass/model_frame.h"
#include "render/model_pass/model_frame_views.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

namespace qv {

class D3D12Gpu;

// A placed model's pose as its motion reads it: its position, the world directions of its
// three axes as rows, and its scale.
struct MotionPose {
    std::array<double, 3> position{};
    std::array<float, 9> rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};
    float scale = 1;
};

struct ModelMotionSource {
    bool hasPrevious = false;
    MotionPose current;
    MotionPose previous;
};

// Per placement slot: a 3x4 row-major matrix taking this frame's camera-relative point of
// the model to where it was in last frame's camera-relative space, then 1 when it moved.
using ModelMotionRecord = std::array<float, 16>;

struct DenoiserFrameRecord {
    std::array<const D3D12Texture*, 6> textures{}; // filled by the denoised passes
    uint32_t width = 0;
    uint32_t height = 0;
    std::array<float, 16> viewToClip{};
    std::array<float, 16> previousViewToClip{};
    std::array<float, 16> worldToView{};
    std::array<float, 16> previousWorldToView{};
    std::array<float, 2> jitter{};
    std::array<float, 2> previousJitter{};
    std::array<float, 4> fixed{};
    float frameMs = 0;
    uint32_t historyLength = 0;
    uint32_t frameCounter = 0;
    std::array<const D3D12Texture*, 2> moreTextures{};
    bool restart = false;
};

// Each placed model's pose now and the frame drawn before, in slot order, as its motion is
// made from them (at most motionSlots).
void modelMotionSources(const std::vector<PlacedModelView>& placed, std::vector<ModelMotionSource>& out);

// What one frame tells the history.
struct ModelHistoryFrame {
    ModelFrame* block = nullptr;
    bool lightEachPixelResources = false; // both of its resources exist
    bool pathTracerOn = false;
    std::array<float, 4> viewport{}; // x, y, width, height
    std::array<double, 3> origin{};
    std::array<float, 2> jitter{};
    int64_t frameIndex = -1; // negative: none given
    const std::vector<ModelMotionSource>* motions = nullptr;
    bool denoisedRanLastFrame = true;
    std::chrono::steady_clock::time_point now{};
};

class D3D12ModelHistory {
public:
    static constexpr uint32_t motionSlots = 127;

    // Once a frame before the model passes: the history's state, the previous frame's
    // constants, mfNrd and the motion records (staged through gpu when given), the frame
    // clock and the denoiser's frame record. The light cache's frame setup and the frame's
    // lights ring follow it.
    void beginFrame(D3D12Gpu* gpu, const ModelHistoryFrame& frame);
    // The motion records of the slots; gives their count.
    uint32_t modelMotions(const ModelHistoryFrame& frame, const std::array<double, 3>& lastOrigin);
    void fillDenoiserFrame(const ModelHistoryFrame& frame, uint32_t width, uint32_t height, bool restart);

    // Others ask for a restart; the passes that wrote history targets keep them.
    void askRestart() { restartAsked_ = true; }
    void keepHistory(bool wasValid)
    {
        kept_ = true;
        age_ = wasValid ? age_ + 1 : 1;
    }

    bool valid() const { return valid_; }
    uint32_t pingPong() const { return pingPong_; }
    bool kept() const { return kept_; }
    uint64_t age() const { return age_; }
    bool lightEachPixel() const { return lightEachPixel_; }
    double smoothedSeconds() const { return smoothed_; }
    uint32_t historyLength() const { return historyLength_; }
    uint32_t frameCounter() const { return frameCounter_; }
    const std::vector<ModelMotionRecord>& motions() const { return motions_; }
    bool motionsReady() const { return motionsReady_; }
    const D3D12Texture& motionView() const { return motionView_; }
    const DenoiserFrameRecord& denoiser() const { return denoiser_; }

private:
    void tickClock(std::chrono::steady_clock::time_point now);

    bool valid_ = false;
    bool restartAsked_ = false;
    uint32_t pingPong_ = 0;
    bool kept_ = false;
    uint64_t age_ = 0;
    uint32_t lastWidth_ = 0;
    uint32_t lastHeight_ = 0;
    std::array<double, 3> lastOrigin_{};
    std::array<Float4, 5> lastView_{}; // mfR0, mfR1, mfR2, mfProj, mfDepth
    std::array<float, 16> lastViewToClip_{};
    std::array<float, 2> lastJitter_{};
    bool clockStarted_ = false;
    std::chrono::steady_clock::time_point lastTime_{};
    double smoothed_ = 0;
    uint32_t historyLength_ = 30;
    uint32_t frameCounter_ = 0;
    bool lightEachPixel_ = false;
    std::vector<ModelMotionRecord> motions_;
    bool motionsReady_ = false;
    D3D12Texture motionView_; // structured, four float4 a slot
    DenoiserFrameRecord denoiser_;
};

} // namespace qv
