#pragma once
// The model pass's denoiser: NVIDIA's ReBLUR for the path tracer's diffuse (and specular)
// light and for the light at each pixel, with ReLAX for the lamps' shadow signal, run on
// the frame's command list once a frame. Made on the first request, made again when the
// size or the set of denoisers changes; a failure is kept with its size, so that size is
// refused at once until another comes. Failures inside the integration arrive as
// NrdFailure and are turned into the reason text here.

#include "platform/nrd.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace qv {

class D3D12Gpu;
struct D3D12Texture;

class NrdFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The integration layer's assertion handler: throws NrdFailure with the text followed by
// the last four messages of the device that runs the denoiser.
[[noreturn]] void raiseNrdFailure(const std::string& text);

class NrdDenoiser {
public:
    struct Inputs {
        D3D12Texture* viewDepth = nullptr;
        D3D12Texture* normalRoughness = nullptr;
        D3D12Texture* motion = nullptr;
        D3D12Texture* diffuseIn = nullptr;
        D3D12Texture* diffuseOut = nullptr;
        D3D12Texture* validationOut = nullptr; // may be absent
        uint32_t width = 0;
        uint32_t height = 0;
        // The current and previous view-to-clip, then the current and previous world-to-view.
        std::array<plat::nrd::Matrix, 4> matrices{};
        std::array<float, 2> jitter{};
        std::array<float, 2> previousJitter{};
        std::array<float, 3> hitDistance{3.0f, 0.1f, 20.0f};
        float denoisingRange = 100000.0f;
        float timeStepMs = 16.67f;
        uint32_t historyLength = 30;
        uint32_t frameIndex = 0;
        bool reset = false;
        bool validation = false;
        float splitScreen = 0.0f;
        D3D12Texture* shadowIn = nullptr; // both or neither
        D3D12Texture* shadowOut = nullptr;
        D3D12Texture* specularIn = nullptr; // both or neither
        D3D12Texture* specularOut = nullptr;
    };

    explicit NrdDenoiser(std::filesystem::path programFolder,
                         plat::nrd::IntegrationMaker maker = plat::nrd::makeIntegration);
    ~NrdDenoiser();
    NrdDenoiser(const NrdDenoiser&) = delete;
    NrdDenoiser& operator=(const NrdDenoiser&) = delete;

    // True when the frame was denoised; false with the reason.
    [[nodiscard]] bool run(D3D12Gpu& gpu, const Inputs& request, std::string& reason);
    // The work behind run; throws NrdFailure.
    [[nodiscard]] bool denoise(D3D12Gpu& gpu, const Inputs& request, std::string& reason);

    // The render interface's callbacks: its errors kept as the last message, its abort
    // raised as a failure.
    static void keepNriMessage(int type, const char* file, uint32_t line, const char* message, void* denoiser);
    [[noreturn]] static void abortFromNri(void* denoiser);

    std::string describe() const;

    bool made() const { return made_; }
    bool relaxOn() const { return relaxOn_; }
    bool specularOn() const { return specularOn_; }
    uint64_t frames() const { return frames_; }
    const std::string& failure() const { return failure_; }
    const std::string& lastNriMessage() const { return lastNriMessage_; }

private:
    void destroy();

    std::string lastNriMessage_;
    std::filesystem::path folder_;
    plat::nrd::IntegrationMaker maker_;
    std::unique_ptr<plat::nrd::Integration> integration_;
    bool made_ = false;
    std::string failure_;
    uint32_t failedWidth_ = 0;
    uint32_t failedHeight_ = 0;
    uint32_t madeWidth_ = 0;
    uint32_t madeHeight_ = 0;
    bool relaxOn_ = false;
    bool specularOn_ = false;
    uint64_t frames_ = 0;
};

// The model pass's NRD line: the denoiser's text and the pass's last refusal.
std::string describeNrd(const NrdDenoiser& denoiser, const std::string& lastRefusal);

} // namespace qv
