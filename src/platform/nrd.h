#pragma once
// NVIDIA's Real-time Denoisers (NRD 4.18) with their integration layer over the render
// interface that wraps the backend's own Direct3D 12 device, in our own words: what the
// model pass asks of them and the settings it gives. They are loaded from beside the
// program; on Linux they are never there, so making the integration fails and says so,
// and tests hand the denoiser a fake integration.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace qv::plat::nrd {

// Denoisers by identifier.
constexpr uint32_t kReblurDiffuse = 0;
constexpr uint32_t kRelaxDiffuse = 1;
constexpr uint32_t kReblurDiffuseSpecular = 2;

// The version the integration is built for.
constexpr std::array<uint32_t, 3> kVersion = {4, 18, 0};

// The resources a denoiser reads or writes, by NRD's names.
enum class Slot : uint8_t {
    InViewZ,
    InNormalRoughness,
    InMotion,
    InDiffuseRadianceHitDistance,
    InSpecularRadianceHitDistance,
    OutDiffuseRadianceHitDistance,
    OutSpecularRadianceHitDistance,
    OutValidation,
};

using Matrix = std::array<float, 16>;

struct CommonSettings {
    Matrix viewToClip{};
    Matrix viewToClipPrevious{};
    Matrix worldToView{};
    Matrix worldToViewPrevious{};
    Matrix worldPreviousToWorld{};
    std::array<float, 3> motionScale{1, 1, 1};
    bool motionInWorldSpace = true;
    std::array<float, 2> jitter{};
    std::array<float, 2> jitterPrevious{};
    std::array<uint32_t, 2> resourceSize{};
    std::array<uint32_t, 2> resourceSizePrevious{};
    std::array<uint32_t, 2> rectSize{};
    std::array<uint32_t, 2> rectSizePrevious{};
    float viewZScale = 1.0f;
    float timeDeltaMs = 0.0f;
    float denoisingRange = 0.0f;
    float disocclusionThreshold = 0.01f;
    float disocclusionThresholdAlternate = 0.05f;
    std::array<float, 3> materialIds{999, 999, 999};
    float strandThickness = 0.00008f;
    float splitScreen = 0.0f;
    std::array<uint32_t, 2> printPosition{9999, 9999};
    uint32_t frameIndex = 0;
    bool restart = false; // clear the history and restart, else continue
    bool validation = false;
};

struct ReblurSettings {
    std::array<float, 3> hitDistance{};
    uint32_t maxAccumulatedFrames = 0;
    bool hitReconstruction3x3 = false;
};

struct RelaxSettings {
    uint32_t diffuseMaxAccumulatedFrames = 0;
};

// One texture handed to a denoiser, as its native resource.
using Textures = std::map<Slot, void*>;

// The integration layer over the render interface's device. Its refusals raise the
// denoiser's failure through the handler the caller installs.
class Integration {
public:
    virtual ~Integration() = default;
    // The NRD instance with the denoisers, its pipelines and pools; 0 or NRD's result (1
    // when the pipelines or pools fail).
    virtual int32_t create(const std::string& name, uint32_t width, uint32_t height, const uint32_t* denoisers,
                           uint32_t count) = 0;
    virtual void destroy() = 0;
    virtual void newFrame() = 0;
    virtual void setCommonSettings(const CommonSettings& settings) = 0;
    virtual void setReblurSettings(uint32_t denoiser, const ReblurSettings& settings) = 0;
    virtual void setRelaxSettings(const RelaxSettings& settings) = 0;
    // Denoises with the identifier on the command list; the textures are in their layouts.
    virtual void denoise(uint32_t denoiser, const Textures& textures, void* commandList) = 0;
    // The permanent and transient pools' bytes together.
    virtual uint64_t poolBytes() const = 0;
};

// What the render interface reports back: its messages (type 0 information, 1 warning, 2
// and above errors) and its abort, each with the caller's pointer.
struct Callbacks {
    void (*message)(int type, const char* file, uint32_t line, const char* text, void* user) = nullptr;
    void (*abort)(void* user) = nullptr;
    void* user = nullptr;
};

// Makes the integration over the device and its direct queue: none, with the reason, when
// NRD and its render interface cannot be had (on Linux, always).
using IntegrationMaker = std::unique_ptr<Integration> (*)(const std::filesystem::path& programFolder, void* device,
                                                          void* queue, const Callbacks& callbacks, std::string& reason);
std::unique_ptr<Integration> makeIntegration(const std::filesystem::path& programFolder, void* device, void* queue,
                                             const Callbacks& callbacks, std::string& reason);

} // namespace qv::plat::nrd
