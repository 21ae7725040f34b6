#include "render/d3d12/vendor_links/d3d12_streamline_link.h"

#include "base/format_text.h"
#include "render/d3d12/vendor_links/d3d12_factory_face.h"

#include <atomic>

namespace qv {
namespace {

namespace sl = plat::sl;

// slInit's flags: command-list state tracking off, manual hooking, frame-based tagging.
constexpr uint64_t kInitFlags = 0x85;
// The program's project identifier for Streamline, fixed for this program.
constexpr const char* kProjectId = "6f1d2a8e-4c3b-4f5a-9e7d-2b8c1a0f3e61";
constexpr size_t kMessagesKept = 6;

// Streamline's log callback carries no user pointer, so the loaded link is named here for
// it while it is loaded; only the loaded link sets and clears it.
std::atomic<StreamlineLink*> gLoadedLink{nullptr};

const char* qualityName(uint8_t quality)
{
    static const char* const kNames[] = {"DLAA", "Quality", "Balanced", "Performance", "Ultra Performance"};
    return kNames[quality < 5 ? quality : 0];
}

} // namespace

std::string streamlineResultText(sl::Result result)
{
    return "result " + std::to_string(result);
}

StreamlineLink::StreamlineLink(std::filesystem::path programFolder, sl::SignatureCheck check)
    : folder_(std::move(programFolder)), folderWide_(folder_.wstring()), check_(std::move(check))
{}

StreamlineLink::~StreamlineLink()
{
    shutdown();
}

bool StreamlineLink::loadStreamline(std::string& reason, bool dlss, bool reflex)
{
    if (loaded_)
        return true;
    dlssAsked_ = dlss;
    reflexAsked_ = reflex;
    if (!sl::openInterposer(folder_, check_, module_, reason))
        return false;
    std::vector<uint32_t> features;
    if (dlss) {
        features.push_back(sl::kDlss);
        features.push_back(sl::kRayReconstruction);
    }
    if (reflex)
        features.push_back(sl::kReflex);
    const wchar_t* paths[] = {folderWide_.c_str()};
    sl::Preferences preferences;
    preferences.showConsole = false;
    preferences.logLevel = 1;
    preferences.pluginPaths = paths;
    preferences.pluginPathCount = 1;
    preferences.log = &StreamlineLink::streamlineLogMessage;
    preferences.flags = kInitFlags;
    preferences.features = features.data();
    preferences.featureCount = uint32_t(features.size());
    preferences.applicationId = 0;
    preferences.engineType = 0;
    preferences.engineVersion = "quav-veldan";
    preferences.projectId = kProjectId;
    preferences.renderApi = 0;
    // The callback may log during slInit already.
    gLoadedLink.store(this);
    const sl::Result result = module_.entry.init(preferences, sl::kSdkVersion);
    if (result != 0) {
        gLoadedLink.store(nullptr);
        reason = "slInit: " + streamlineResultText(result);
        module_ = {};
        return false;
    }
    loaded_ = true;
    return true;
}

bool StreamlineLink::setDevice(ID3D12Device10* device, std::string& reason)
{
    if (deviceSet_)
        return true;
    const sl::Result result = module_.entry.setD3DDevice(device);
    if (result != 0) {
        reason = "slSetD3DDevice: " + streamlineResultText(result);
        return false;
    }
    deviceSet_ = true;
    return true;
}

ID3D12Device10* StreamlineLink::upgradeDeviceForStreamline(ID3D12Device10* device)
{
    if (!loaded_)
        return device;
    if (!setDevice(device, deviceText_))
        return device;
    void* object = device;
    if (module_.entry.upgradeInterface(&object) == 0 && object) {
        upgradedDevice_.Attach(static_cast<ID3D12Device10*>(object));
        return upgradedDevice_.Get();
    }
    deviceText_ = "slUpgradeInterface refused the device";
    return device;
}

plat::gfx::DxgiFactory* StreamlineLink::upgradeFactoryForStreamline(plat::gfx::DxgiFactory* factory)
{
    if (!loaded_ || !factory)
        return factory;
    if (factory == factoryAsked_)
        return upgradedFactory_ ? upgradedFactory_.get() : factory;
    factoryAsked_ = factory;
    upgradedFactory_.reset();
    // Streamline takes interfaces: it is handed the factory's COM face, and what it hands
    // back is used only when it answers as a face of ours.
    D3D12FactoryFace* face = D3D12FactoryFace::make(factory);
    void* object = static_cast<IUnknown*>(face);
    if (module_.entry.upgradeInterface(&object) == 0 && object) {
        IUnknown* given = static_cast<IUnknown*>(object);
        upgradedFactory_ = D3D12FactoryFace::factoryOf(given);
        given->Release();
    }
    face->Release();
    if (upgradedFactory_)
        return upgradedFactory_.get();
    deviceText_ = "slUpgradeInterface refused the factory";
    return factory;
}

sl::AdapterInfo StreamlineLink::adapterOf(ID3D12Device10* device)
{
    luid_ = device ? device->GetAdapterLuid() : LUID{};
    return {&luid_, uint32_t(sizeof(luid_))};
}

template <class F>
bool StreamlineLink::featureFunction(uint32_t feature, const char* name, F& out) const
{
    void* function = nullptr;
    out = nullptr;
    if (module_.entry.getFeatureFunction(feature, name, function) != 0 || !function)
        return false;
    out = reinterpret_cast<F>(function);
    return true;
}

bool StreamlineLink::startDlssOn(ID3D12Device10* device, std::string& reason)
{
    if (!loaded_) {
        reason = "Streamline did not start";
        return false;
    }
    if (!setDevice(device, reason))
        return false;
    if (!dlssAsked_)
        return true;
    const sl::AdapterInfo adapter = adapterOf(device);
    if (const sl::Result result = module_.entry.isFeatureSupported(sl::kDlss, adapter); result != 0) {
        reason = "DLSS is not supported on this adapter: " + streamlineResultText(result);
        return false;
    }
    if (!featureFunction(sl::kDlss, "slDLSSSetOptions", dlssSetOptions_)) {
        reason = "no slDLSSSetOptions";
        return false;
    }
    static_cast<void>(featureFunction(sl::kDlss, "slDLSSGetState", dlssGetState_));
    dlssReady_ = true;
    if (const sl::Result result = module_.entry.isFeatureSupported(sl::kRayReconstruction, adapter); result != 0) {
        rrText_ = "not supported here: " + streamlineResultText(result);
        return true;
    }
    if (!featureFunction(sl::kRayReconstruction, "slDLSSDSetOptions", rrSetOptions_)) {
        rrText_ = "no slDLSSDSetOptions";
        return true;
    }
    static_cast<void>(featureFunction(sl::kRayReconstruction, "slDLSSDGetState", rrGetState_));
    rrReady_ = true;
    rrText_.clear();
    return true;
}

bool StreamlineLink::startReflexOn(ID3D12Device10* device, std::string& reason)
{
    if (!loaded_ || !reflexAsked_) {
        reason = "Streamline was not started for it";
        return false;
    }
    const sl::AdapterInfo adapter = adapterOf(device);
    if (const sl::Result result = module_.entry.isFeatureSupported(sl::kReflex, adapter); result != 0) {
        reason = "Reflex is not supported on this adapter: " + streamlineResultText(result);
        return false;
    }
    if (const sl::Result result = module_.entry.isFeatureSupported(sl::kPcLatency, adapter); result != 0) {
        reason = "PC Latency is not supported here: " + streamlineResultText(result);
        return false;
    }
    if (!featureFunction(sl::kReflex, "slReflexSleep", reflexSleep_) ||
        !featureFunction(sl::kReflex, "slReflexSetOptions", reflexSetOptions_) ||
        !featureFunction(sl::kReflex, "slReflexGetState", reflexGetState_) ||
        !featureFunction(sl::kPcLatency, "slPCLSetMarker", pclSetMarker_)) {
        reflexSleep_ = nullptr;
        reflexSetOptions_ = nullptr;
        reflexGetState_ = nullptr;
        pclSetMarker_ = nullptr;
        reason = "Streamline's Reflex or PC Latency plugin lacks a function this integration calls";
        return false;
    }
    return true;
}

void StreamlineLink::shutdown()
{
    if (!loaded_)
        return;
    if (dlssReady_)
        static_cast<void>(module_.entry.freeResources(sl::kDlss, 0));
    if (rrReady_)
        static_cast<void>(module_.entry.freeResources(sl::kRayReconstruction, 0));
    static_cast<void>(module_.entry.shutdown());
    loaded_ = false;
    deviceSet_ = false;
    rrReady_ = false;
    dlssReady_ = false;
    reflexSleep_ = nullptr;
    reflexSetOptions_ = nullptr;
    reflexGetState_ = nullptr;
    pclSetMarker_ = nullptr;
    upgradedDevice_.Reset();
    upgradedFactory_.reset();
    factoryAsked_ = nullptr;
    StreamlineLink* self = this;
    gLoadedLink.compare_exchange_strong(self, nullptr);
    module_ = {};
}

sl::FrameToken* StreamlineLink::tokenOf(uint32_t frameIndex) const
{
    sl::FrameToken* token = nullptr;
    if (!loaded_ || module_.entry.getNewFrameToken(token, &frameIndex) != 0)
        return nullptr;
    return token;
}

bool StreamlineLink::setReflexMode(int32_t mode)
{
    if (!reflexSetOptions_)
        return false;
    sl::ReflexOptions options;
    options.mode = mode == 2 ? 2u : mode == 1 ? 1u : 0u;
    return reflexSetOptions_(options) == 0;
}

bool StreamlineLink::turnOnReflex(uint32_t mode, std::string& reason)
{
    if (!setReflexMode(int32_t(mode))) {
        reason = "slReflexSetOptions refused";
        return false;
    }
    sl::ReflexState state;
    if (reflexGetState_ && reflexGetState_(state) == 0 && state.lowLatencyAvailable)
        return true;
    static_cast<void>(setReflexMode(0));
    reason = "Reflex's low-latency mode is not available on this adapter or driver";
    return false;
}

bool StreamlineLink::setMarker(uint32_t frameIndex, uint32_t marker)
{
    if (!pclSetMarker_)
        return false;
    const sl::FrameToken* token = tokenOf(frameIndex);
    return token && pclSetMarker_(marker, *token) == 0;
}

bool StreamlineLink::reflexSleep(uint32_t frameIndex)
{
    if (!reflexSleep_)
        return false;
    const sl::FrameToken* token = tokenOf(frameIndex);
    return token && reflexSleep_(*token) == 0;
}

bool StreamlineLink::reflexState(sl::ReflexState& state) const
{
    return reflexGetState_ && reflexGetState_(state) == 0;
}

void StreamlineLink::streamlineLogMessage(int32_t level, const char* message)
{
    StreamlineLink* link = gLoadedLink.load();
    if (!link || level == 0 || !message)
        return;
    std::string text = message;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    if (text.empty())
        return;
    const std::lock_guard<std::mutex> hold(link->messageLock_);
    link->messages_.push_back((level == 2 ? "error: " : "warning: ") + text);
    if (link->messages_.size() > kMessagesKept)
        link->messages_.erase(link->messages_.begin());
}

std::vector<std::string> StreamlineLink::lastMessages() const
{
    const std::lock_guard<std::mutex> hold(messageLock_);
    return messages_;
}

std::string StreamlineLink::describe() const
{
    const std::string preset = lastPreset_ ? strprintf("preset %c", lastPreset_) : "the runtime's own preset";
    std::string text = strprintf(
        "streamline %s: DLSS %s; %llu evaluates (%llu handed the frame's exposure), %llu skipped "
        "(debug.dlss_evaluate), the last %s with %s; DLSS's memory %.1f MiB%s%s",
        loaded_ ? "started" : "not started", dlssReady_ ? "ready" : "not ready",
        static_cast<unsigned long long>(evaluates_), static_cast<unsigned long long>(exposureHanded_),
        static_cast<unsigned long long>(skipped_), qualityName(lastQuality_), preset.c_str(),
        double(dlssMemory_) / 1048576.0, deviceText_.empty() ? "" : "; ", deviceText_.c_str());
    text += strprintf("; DLSS Ray Reconstruction %s%s%s, %llu evaluates%s, its memory %.1f MiB",
                      rrReady_ ? "ready" : "not ready", rrText_.empty() ? "" : ": ", rrText_.c_str(),
                      static_cast<unsigned long long>(rrEvaluates_), rrLast_ ? " (the last frame's)" : "",
                      double(rrMemory_) / 1048576.0);
    const std::vector<std::string> messages = lastMessages();
    if (!messages.empty()) {
        text += "; its last messages:";
        for (const std::string& message : messages)
            text += "\n      " + message;
    }
    return text;
}

} // namespace qv
