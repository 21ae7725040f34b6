#pragma once
// NVIDIA Streamline as the Direct3D 12 backend reaches it: the interposer library beside
// the program, its 13 entry points and the feature functions it hands out, in our own
// words and shaped by what the backend asks of them. The interposer is loaded only from
// the program's own folder and only once its signature verifies. On Linux no interposer
// is ever there and no signature can be verified, so the loader finds nothing and says
// so; tests hand the loader a fake interposer through the fake operating system.

#include "platform/os.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace qv::plat::sl {

using Result = int32_t; // 0 is success

// Features by Streamline's numbers.
constexpr uint32_t kDlss = 0;
constexpr uint32_t kReflex = 3;
constexpr uint32_t kPcLatency = 4;
constexpr uint32_t kRayReconstruction = 1001;

// The SDK version the program is built against (2.14.1), in Streamline's packed form.
constexpr uint64_t kSdkVersion = 563010083094236ull;

struct FrameToken; // the interposer's own

using LogCallback = void (*)(int32_t level, const char* message);

// What slInit is handed.
struct Preferences {
    bool showConsole = false;
    int32_t logLevel = 1;
    const wchar_t* const* pluginPaths = nullptr;
    uint32_t pluginPathCount = 0;
    LogCallback log = nullptr;
    uint64_t flags = 0;
    const uint32_t* features = nullptr;
    uint32_t featureCount = 0;
    uint32_t applicationId = 0;
    int32_t engineType = 0; // 0 custom
    const char* engineVersion = nullptr;
    const char* projectId = nullptr;
    int32_t renderApi = 0; // 0 Direct3D 12
};

// The adapter a feature is asked about, by its identifier.
struct AdapterInfo {
    const void* luid = nullptr;
    uint32_t luidBytes = 0;
};

struct Extent {
    uint32_t top = 0;
    uint32_t left = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// A 2D texture handed over with its native resource.
struct Resource {
    void* native = nullptr;
    uint32_t state = 0;
};

// Buffer types a frame's tags carry.
constexpr uint32_t kTagDepth = 0;
constexpr uint32_t kTagMotion = 1;
constexpr uint32_t kTagColourIn = 3;
constexpr uint32_t kTagColourOut = 4;
constexpr uint32_t kTagAlbedo = 7;
constexpr uint32_t kTagSpecularAlbedo = 8;
constexpr uint32_t kTagExposure = 13;
constexpr uint32_t kTagNormalRoughness = 14;
constexpr uint32_t kTagSpecularHitDistance = 42;

struct ResourceTag {
    const Resource* resource = nullptr;
    uint32_t type = 0;
    bool validUntilEvaluate = true;
    Extent extent;
};

using Matrix = std::array<float, 16>;

// The camera as the frame's constants and requests describe it, in world units.
struct Camera {
    std::array<float, 3> position{};
    std::array<float, 3> up{};
    std::array<float, 3> right{};
    std::array<float, 3> forward{};
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    float fov = 0.0f; // vertical
    float aspect = 0.0f;
};

// slSetConstants' record.
struct Constants {
    Matrix viewToClip{};
    Matrix clipToView{};
    Matrix clipToLensClip{};
    Matrix clipToPrevClip{};
    Matrix prevClipToClip{};
    std::array<float, 2> jitter{};
    std::array<float, 2> motionScale{};
    Camera camera;
    float motionInvalidValue = 0.0f;
    bool depthInverted = false;
    bool cameraMotionIncluded = false;
    bool motion3d = false;
    bool motionDilated = false;
    bool motionJittered = false;
    bool orthographic = false;
    bool reset = false;
};

// DLSS's modes, by quality.
enum class DlssMode : uint32_t { Dlaa = 0, MaxQuality, Balanced, MaxPerformance, UltraPerformance };

// What DLSS's and Ray Reconstruction's options share.
struct UpscaleOptions {
    DlssMode mode = DlssMode::Dlaa;
    uint32_t outputWidth = 0;
    uint32_t outputHeight = 0;
    float sharpness = 0.0f;
    float preExposure = 1.0f;
    float exposureScale = 1.0f;
    bool colourHdr = false;
    bool alphaUpscaling = false;
};

// slDLSSSetOptions' record: a preset letter for each mode, 0 the runtime's own.
struct DlssOptions : UpscaleOptions {
    bool autoExposure = false;
    std::array<char, 5> presets{};
};

// slDLSSDSetOptions' record.
struct RayReconstructionOptions : UpscaleOptions {
    bool normalRoughnessPacked = true;
    Matrix worldToView{};
    Matrix viewToWorld{};
};

struct FeatureState {
    uint64_t estimatedVideoMemory = 0;
};

struct ReflexOptions {
    uint32_t mode = 0; // 0 off, 1 low latency, 2 with boost
    uint32_t frameLimitUs = 0;
    bool markersOptimise = false;
    uint16_t virtualKey = 0;
    uint32_t threadId = 0;
};

// One of the driver's frame reports: stamps in microseconds.
struct ReflexFrameReport {
    uint64_t frameId = 0;
    uint64_t simStart = 0;
    uint64_t simEnd = 0;
    uint64_t submitStart = 0;
    uint64_t submitEnd = 0;
    uint64_t presentStart = 0;
    uint64_t presentEnd = 0;
    uint64_t driverStart = 0;
    uint64_t driverEnd = 0;
    uint64_t queueStart = 0;
    uint64_t queueEnd = 0;
    uint64_t gpuStart = 0;
    uint64_t gpuEnd = 0;
    uint32_t gpuActiveUs = 0;
};

struct ReflexState {
    bool lowLatencyAvailable = false;
    bool latencyReportAvailable = false;
    std::array<ReflexFrameReport, 64> frames{};
};

// The 13 entry points, fetched by name in this order.
struct Entry {
    Result (*init)(const Preferences& preferences, uint64_t sdkVersion) = nullptr;
    Result (*shutdown)() = nullptr;
    Result (*setD3DDevice)(void* device) = nullptr;
    Result (*upgradeInterface)(void** object) = nullptr;
    Result (*getNativeInterface)(void* proxy, void** native) = nullptr;
    Result (*isFeatureSupported)(uint32_t feature, const AdapterInfo& adapter) = nullptr;
    Result (*getNewFrameToken)(FrameToken*& token, const uint32_t* frameIndex) = nullptr;
    Result (*setConstants)(const Constants& constants, const FrameToken& token, uint32_t viewport) = nullptr;
    Result (*setTagForFrame)(const FrameToken& token, uint32_t viewport, const ResourceTag* tags, uint32_t count,
                             void* commandList) = nullptr;
    Result (*evaluateFeature)(uint32_t feature, const FrameToken& token, const uint32_t* viewports, uint32_t count,
                              void* commandList) = nullptr;
    Result (*getFeatureFunction)(uint32_t feature, const char* name, void*& function) = nullptr;
    Result (*freeResources)(uint32_t feature, uint32_t viewport) = nullptr;
    Result (*isFeatureLoaded)(uint32_t feature, bool& loaded) = nullptr;
};
extern const std::array<const char*, 13> kEntryNames;

// The feature functions, fetched through getFeatureFunction.
using DlssSetOptions = Result (*)(uint32_t viewport, const DlssOptions& options);
using DlssGetState = Result (*)(uint32_t viewport, FeatureState& state);
using RayReconstructionSetOptions = Result (*)(uint32_t viewport, const RayReconstructionOptions& options);
using RayReconstructionGetState = Result (*)(uint32_t viewport, FeatureState& state);
using ReflexSleep = Result (*)(const FrameToken& token);
using ReflexSetOptions = Result (*)(const ReflexOptions& options);
using ReflexGetState = Result (*)(ReflexState& state);
using PcLatencySetMarker = Result (*)(uint32_t marker, const FrameToken& token);

// What the signature check found of the interposer's file.
enum class Signature : uint8_t { Verified, NoSecondSignature, NotSigned };
using SignatureCheck = std::function<Signature(const std::filesystem::path& file)>;
// This platform's check: it has no trust verification of Windows code signatures, so no
// file passes it.
Signature checkSignature(const std::filesystem::path& file);

// The loaded interposer: the library and its entry points.
struct Interposer {
    std::unique_ptr<Library> library;
    Entry entry;
};

// Opens the interposer beside the program: the file must be there, its signature must
// verify (the check prints its line), it must load and offer every entry point. False with
// the reason otherwise; nothing stays loaded then.
[[nodiscard]] bool openInterposer(const std::filesystem::path& programFolder, const SignatureCheck& check,
                                  Interposer& out, std::string& reason);

} // namespace qv::plat::sl
