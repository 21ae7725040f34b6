#include "fake_interposer.h"

#include "platform/gfx/d3d12_api.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qv::test {
namespace {

namespace sl = plat::sl;

FakeInterposer* gCurrent = nullptr;

sl::FrameToken* tokenFor(uint32_t index)
{
    static uint32_t kept[1];
    kept[0] = index;
    return reinterpret_cast<sl::FrameToken*>(kept);
}

FakeInterposer& current()
{
    return *gCurrent;
}

sl::Result slInit(const sl::Preferences& preferences, uint64_t sdkVersion)
{
    FakeInterposer& fake = current();
    fake.initFeatures.assign(preferences.features, preferences.features + preferences.featureCount);
    fake.pluginPath = preferences.pluginPathCount ? preferences.pluginPaths[0] : L"";
    fake.engineVersion = preferences.engineVersion ? preferences.engineVersion : "";
    fake.projectId = preferences.projectId ? preferences.projectId : "";
    fake.sdkVersion = sdkVersion;
    if (preferences.log) {
        preferences.log(0, "information is dropped");
        preferences.log(1, "plugin path searched\r\n");
    }
    return fake.result("slInit");
}
sl::Result slShutdown()
{
    return current().result("slShutdown");
}
sl::Result slSetD3DDevice(void*)
{
    return current().result("slSetD3DDevice");
}
// An interface of the fake's own, answering only as IUnknown, gone at its last release.
class Stranger final : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (!out || !(iid == __uuidof(IUnknown)))
            return E_NOINTERFACE;
        AddRef();
        *out = static_cast<IUnknown*>(this);
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++count_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --count_;
        if (left == 0)
            delete this;
        return left;
    }

private:
    ULONG count_ = 1;
};

sl::Result slUpgradeInterface(void** object)
{
    const sl::Result result = current().result("slUpgradeInterface");
    // Whatever is handed over is an interface; asked, the device answers as one.
    ID3D12Device* device = nullptr;
    const bool isDevice = object && *object &&
                          SUCCEEDED(static_cast<IUnknown*>(*object)->QueryInterface(__uuidof(ID3D12Device),
                                                                                    reinterpret_cast<void**>(&device)));
    if (device)
        device->Release();
    // Each comes back as itself (or the other wrapped), with a reference for the link to hold.
    if (result == 0 && object && *object &&
        current().missing.count(isDevice ? "upgradeDevice" : "upgradeFactory") == 0) {
        if (!isDevice && current().wrapsTheFactory)
            *object = static_cast<IUnknown*>(new Stranger);
        else
            static_cast<IUnknown*>(*object)->AddRef();
    } else if (object) {
        *object = nullptr;
    }
    return result;
}
sl::Result slGetNativeInterface(void*, void**)
{
    return current().result("slGetNativeInterface");
}
sl::Result slIsFeatureSupported(uint32_t feature, const sl::AdapterInfo&)
{
    current().calls.push_back("slIsFeatureSupported " + std::to_string(feature));
    const auto it = current().support.find(feature);
    return it == current().support.end() ? 0 : it->second;
}
sl::Result slGetNewFrameToken(sl::FrameToken*& token, const uint32_t* frameIndex)
{
    const sl::Result result = current().result("slGetNewFrameToken");
    current().frameIndices.push_back(frameIndex ? *frameIndex : 0);
    token = result == 0 ? tokenFor(frameIndex ? *frameIndex : 0) : nullptr;
    return result;
}
sl::Result slSetConstants(const sl::Constants& constants, const sl::FrameToken&, uint32_t)
{
    current().constants = constants;
    return current().result("slSetConstants");
}
sl::Result slSetTagForFrame(const sl::FrameToken&, uint32_t, const sl::ResourceTag* tags, uint32_t count, void*)
{
    std::vector<FakeTag> set;
    for (uint32_t i = 0; i < count; ++i)
        set.push_back({tags[i].type, tags[i].resource ? tags[i].resource->native : nullptr, tags[i].extent});
    current().tagSets.push_back(set);
    return current().result(current().tagSets.size() == 1 ? "slSetTagForFrame" : "slSetTagForFrame guides");
}
sl::Result slEvaluateFeature(uint32_t feature, const sl::FrameToken&, const uint32_t*, uint32_t, void*)
{
    current().evaluated.push_back(feature);
    return current().result("slEvaluateFeature");
}
sl::Result slFreeResources(uint32_t feature, uint32_t)
{
    current().calls.push_back("slFreeResources " + std::to_string(feature));
    return 0;
}
sl::Result slIsFeatureLoaded(uint32_t, bool& loaded)
{
    loaded = true;
    return 0;
}

sl::Result dlssSetOptions(uint32_t, const sl::DlssOptions& options)
{
    current().dlssOptions = options;
    return current().result("slDLSSSetOptions");
}
sl::Result featureState(uint32_t, sl::FeatureState& state)
{
    state.estimatedVideoMemory = current().memory;
    return 0;
}
sl::Result rrSetOptions(uint32_t, const sl::RayReconstructionOptions& options)
{
    current().rrOptions = options;
    return current().result("slDLSSDSetOptions");
}
sl::Result reflexSleep(const sl::FrameToken&)
{
    current().calls.push_back("slReflexSleep");
    return current().result("slReflexSleep");
}
sl::Result reflexSetOptions(const sl::ReflexOptions& options)
{
    current().reflexModes.push_back(options.mode);
    return current().result("slReflexSetOptions");
}
sl::Result reflexGetState(sl::ReflexState& state)
{
    state = current().reflex;
    state.lowLatencyAvailable = current().lowLatency;
    return current().result("slReflexGetState");
}
sl::Result pclSetMarker(uint32_t marker, const sl::FrameToken&)
{
    current().markers.push_back(marker);
    return current().result("slPCLSetMarker");
}

sl::Result slGetFeatureFunction(uint32_t, const char* name, void*& function)
{
    static const std::map<std::string, void*> kFunctions = {
        {"slDLSSSetOptions", reinterpret_cast<void*>(&dlssSetOptions)},
        {"slDLSSGetState", reinterpret_cast<void*>(&featureState)},
        {"slDLSSDSetOptions", reinterpret_cast<void*>(&rrSetOptions)},
        {"slDLSSDGetState", reinterpret_cast<void*>(&featureState)},
        {"slReflexSleep", reinterpret_cast<void*>(&reflexSleep)},
        {"slReflexSetOptions", reinterpret_cast<void*>(&reflexSetOptions)},
        {"slReflexGetState", reinterpret_cast<void*>(&reflexGetState)},
        {"slPCLSetMarker", reinterpret_cast<void*>(&pclSetMarker)},
    };
    function = nullptr;
    const auto it = kFunctions.find(name);
    if (it == kFunctions.end() || current().missing.count(name))
        return 1;
    function = it->second;
    return 0;
}

} // namespace

FakeInterposer::FakeInterposer()
{
    EXPECT_EQ(gCurrent, nullptr);
    gCurrent = this;
}

FakeInterposer::~FakeInterposer()
{
    gCurrent = nullptr;
}

sl::Result FakeInterposer::result(const char* name)
{
    calls.push_back(name);
    const auto it = results.find(name);
    return it == results.end() ? 0 : it->second;
}

void FakeInterposer::installInto(plat::FakeOs& os, const std::filesystem::path& programFolder)
{
    const std::filesystem::path file = programFolder / "sl.interposer.dll";
    std::filesystem::create_directories(programFolder);
    std::ofstream(file) << "not a Windows library";
    const std::map<std::string, void*> all = {
        {"slInit", reinterpret_cast<void*>(&slInit)},
        {"slShutdown", reinterpret_cast<void*>(&slShutdown)},
        {"slSetD3DDevice", reinterpret_cast<void*>(&slSetD3DDevice)},
        {"slUpgradeInterface", reinterpret_cast<void*>(&slUpgradeInterface)},
        {"slGetNativeInterface", reinterpret_cast<void*>(&slGetNativeInterface)},
        {"slIsFeatureSupported", reinterpret_cast<void*>(&slIsFeatureSupported)},
        {"slGetNewFrameToken", reinterpret_cast<void*>(&slGetNewFrameToken)},
        {"slSetConstants", reinterpret_cast<void*>(&slSetConstants)},
        {"slSetTagForFrame", reinterpret_cast<void*>(&slSetTagForFrame)},
        {"slEvaluateFeature", reinterpret_cast<void*>(&slEvaluateFeature)},
        {"slGetFeatureFunction", reinterpret_cast<void*>(&slGetFeatureFunction)},
        {"slFreeResources", reinterpret_cast<void*>(&slFreeResources)},
        {"slIsFeatureLoaded", reinterpret_cast<void*>(&slIsFeatureLoaded)},
    };
    std::map<std::string, void*> offered;
    for (const auto& [name, address] : all)
        if (!missing.count(name))
            offered[name] = address;
    os.addLibrary(file.string(), offered);
}

sl::Signature trustEveryFile(const std::filesystem::path&)
{
    return sl::Signature::Verified;
}

} // namespace qv::test
