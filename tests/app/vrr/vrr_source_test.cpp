#include "app/vrr/vrr_records.h"
#include "app/vrr/vrr_source.h"
#include "app/vrr/vrr_watch.h"

#include "platform/fake_os.h"
#include "platform/os_backend.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace qv {
namespace {

// What the fake vendor libraries answer. Their entry points are plain functions, as the
// real libraries' are, so they reach their script through this one object.
struct Script {
    uint32_t nvFlags = 0;
    int nvByNameAnswer = 0;
    int nvInfoAnswer = 0;
    bool nvInfoThrows = false;
    int nvByNameCalls = 0;
    int amdCurrent = 0;
    int amdCaps = 1;
    int amdStateAnswer = 0;
    const char* amdDisplayName = "DISPLAY1";
    uint32_t intelSupported = 0;
    uint32_t intelEnabled = 0;
    uint32_t intelTarget = 7;
    int amdCreateAnswer = 0;
    int intelInitAnswer = 0;
    int destroyed = 0;
};
Script script;

int nvInitialize()
{
    return 0;
}
int nvByName(const char*, uint32_t* id)
{
    ++script.nvByNameCalls;
    *id = 42;
    return script.nvByNameAnswer;
}
int nvInfo(uint32_t, void* info)
{
    if (script.nvInfoThrows)
        throw std::runtime_error("access violation");
    static_cast<vrr::NvVrrInfo*>(info)->flags = script.nvFlags;
    return script.nvInfoAnswer;
}
void* nvQuery(uint32_t id)
{
    switch (id) {
    case vrr::nvInitializeId: return reinterpret_cast<void*>(&nvInitialize);
    case vrr::nvDisplayIdByNameId: return reinterpret_cast<void*>(&nvByName);
    case vrr::nvGetVrrInfoId: return reinterpret_cast<void*>(&nvInfo);
    default: return nullptr;
    }
}

int amdContext;
int amdCreate(vrr::AdlAlloc, int, void** context)
{
    *context = &amdContext;
    return script.amdCreateAnswer;
}
int amdDestroy(void*)
{
    ++script.destroyed;
    return 0;
}
int amdCount(void*, int* count)
{
    *count = 2;
    return 0;
}
int amdAdapters(void*, void* infos, int)
{
    auto* records = static_cast<vrr::AdlAdapterRecord*>(infos);
    std::strcpy(records[0].displayName, "OTHER");
    records[0].adapterIndex = 0;
    std::strcpy(records[1].displayName, script.amdDisplayName);
    records[1].adapterIndex = 5;
    return 0;
}
int amdDisplays(void*, int adapter, int* n, void** infos, int)
{
    auto* records = static_cast<vrr::AdlDisplayRecord*>(std::calloc(2, sizeof(vrr::AdlDisplayRecord)));
    records[0] = {.logicalIndex = 1, .logicalAdapterIndex = adapter, .value = 1};
    records[1] = {.logicalIndex = 3, .logicalAdapterIndex = adapter, .value = 3};
    *n = 2;
    *infos = records;
    return 0;
}
int amdState(void*, int, int, int* current, int* defaults, int*, int*)
{
    *current = script.amdCurrent;
    *defaults = 1;
    return script.amdStateAnswer;
}
int amdCap(void*, int, int, void* caps)
{
    auto* c = static_cast<vrr::AdlFreeSyncCaps*>(caps);
    c->caps = script.amdCaps;
    c->leastMicroHz = 48000000;
    c->mostMicroHz = 144000000;
    return 0;
}

int intelApi;
int intelDevice;
int intelOutput;
int intelInit(vrr::CtlInitArgs* args, void** api)
{
    *api = args->size == 36 && args->appVersion == 0x10001 ? &intelApi : nullptr;
    return script.intelInitAnswer;
}
int intelClose(void*)
{
    ++script.destroyed;
    return 0;
}
int intelDevices(void*, uint32_t* count, void** devices)
{
    *count = 1;
    if (devices)
        devices[0] = &intelDevice;
    return 0;
}
int intelDeviceProps(void*, vrr::CtlDeviceProperties* properties)
{
    *static_cast<uint64_t*>(properties->deviceId) = 0x200000001ull;
    return 0;
}
int intelOutputs(void*, uint32_t* count, void** outputs)
{
    *count = 1;
    if (outputs)
        outputs[0] = &intelOutput;
    return 0;
}
int intelDisplayProps(void*, vrr::CtlDisplayProperties* properties)
{
    properties->configFlags = 3;
    properties->encoderTargetId = script.intelTarget;
    properties->featuresSupported = script.intelSupported;
    properties->featuresEnabled = script.intelEnabled;
    return 0;
}

class VrrSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        script = Script{};
        std::strcpy(display.name, "DISPLAY1");
        display.havePath = true;
        display.adapterLuidLow = 1;
        display.adapterLuidHigh = 2;
        display.targetId = 7;
    }
    void addNvidia() { fake.addLibrary("nvapi64.dll", {{"nvapi_QueryInterface", reinterpret_cast<void*>(&nvQuery)}}); }
    void addAmd(bool withCap, const std::string& without = {})
    {
        std::map<std::string, void*> symbols{{"ADL2_Main_Control_Create", reinterpret_cast<void*>(&amdCreate)},
                                             {"ADL2_Main_Control_Destroy", reinterpret_cast<void*>(&amdDestroy)},
                                             {"ADL2_Adapter_NumberOfAdapters_Get", reinterpret_cast<void*>(&amdCount)},
                                             {"ADL2_Adapter_AdapterInfo_Get", reinterpret_cast<void*>(&amdAdapters)},
                                             {"ADL2_Display_DisplayInfo_Get", reinterpret_cast<void*>(&amdDisplays)},
                                             {"ADL2_Display_FreeSyncState_Get", reinterpret_cast<void*>(&amdState)}};
        if (withCap)
            symbols["ADL2_Display_FreeSync_Cap"] = reinterpret_cast<void*>(&amdCap);
        symbols.erase(without);
        fake.addLibrary("atiadlxx.dll", symbols);
    }
    void addIntel(const std::string& without = {})
    {
        std::map<std::string, void*> symbols{{"ctlInit", reinterpret_cast<void*>(&intelInit)},
                                             {"ctlClose", reinterpret_cast<void*>(&intelClose)},
                                             {"ctlEnumerateDevices", reinterpret_cast<void*>(&intelDevices)},
                                             {"ctlGetDeviceProperties", reinterpret_cast<void*>(&intelDeviceProps)},
                                             {"ctlEnumerateDisplayOutputs", reinterpret_cast<void*>(&intelOutputs)},
                                             {"ctlGetDisplayProperties", reinterpret_cast<void*>(&intelDisplayProps)}};
        symbols.erase(without);
        fake.addLibrary("ControlLib.dll", symbols);
    }
    // A watch over the three vendor sources that names every monitor as `display`.
    std::unique_ptr<VrrWatch> watch()
    {
        auto w = std::make_unique<VrrWatch>();
        w->findDisplay = [this](plat::MonitorId monitor, VrrDisplay& out) {
            out = display;
            return monitor != 0;
        };
        return w;
    }

    test::TempFolder tree;
    plat::FakeOs fake{tree.root()};
    plat::ScopedOs installed{fake};
    VrrDisplay display;
};

TEST_F(VrrSourceTest, NvidiaFlagsGiveTheState)
{
    addNvidia();
    const struct {
        uint32_t flags;
        VrrState state;
        const char* detail;
    } cases[] = {
        {0x11, VrrState::Active, "flags 0x11"},
        {0x10, VrrState::OnNotFollowing, "flags 0x10"},
        {0x0, VrrState::Off, "flags 0x0"},
    };
    auto source = makeNvidiaVrrSource();
    std::string error;
    ASSERT_TRUE(source->open(error)) << error;
    for (const auto& c : cases) {
        script.nvFlags = c.flags;
        std::string detail, reason;
        EXPECT_EQ(source->queryDisplay(display, false, detail, reason), c.state) << c.flags;
        EXPECT_EQ(detail, c.detail);
        EXPECT_EQ(reason, "");
    }
    EXPECT_EQ(script.nvByNameCalls, 1) << "the display id found once is kept";
}

TEST_F(VrrSourceTest, NvidiaFailuresSayWhyAndAFaultStopsTheSourceForGood)
{
    addNvidia();
    auto source = makeNvidiaVrrSource();
    std::string error, detail, reason;
    ASSERT_TRUE(source->open(error));

    script.nvByNameAnswer = -6;
    EXPECT_EQ(source->queryDisplay(display, false, detail, reason), VrrState::Unanswered);
    EXPECT_EQ(reason, "the NVIDIA driver does not drive DISPLAY1 (NvAPI_DISP_GetDisplayIdByDisplayName answered -6)");

    script.nvByNameAnswer = 0;
    script.nvInfoAnswer = -101;
    EXPECT_EQ(source->queryDisplay(display, false, detail, reason), VrrState::Unanswered);
    EXPECT_EQ(reason, "NvAPI_Disp_GetVRRInfo answered -101");

    script.nvInfoAnswer = 0;
    script.nvInfoThrows = true;
    EXPECT_EQ(source->queryDisplay(display, false, detail, reason), VrrState::Unanswered);
    EXPECT_EQ(reason, "the NVIDIA library faulted when asked and is not asked again");
    EXPECT_TRUE(source->faulted);

    script.nvInfoThrows = false;
    const int calls = script.nvByNameCalls;
    reason.clear();
    EXPECT_EQ(source->queryDisplay(display, true, detail, reason), VrrState::Unanswered);
    EXPECT_EQ(reason, "");
    EXPECT_EQ(script.nvByNameCalls, calls);
}

TEST_F(VrrSourceTest, AmdAnswersWithAndWithoutItsCapabilities)
{
    const struct {
        bool withCap;
        int caps;
        int current;
        VrrState state;
        const char* detail;
    } cases[] = {
        {true, 1, 1, VrrState::OnUnsaid,
         "adapter 5, display 3: capabilities 0x1, 48 to 144 Hz; state 0x1 (the driver's own default 0x1)"},
        {true, 0, 1, VrrState::Off,
         "adapter 5, display 3: capabilities 0x0, 48 to 144 Hz; state 0x1 (the driver's own default 0x1)"},
        {false, 0, 1, VrrState::OnUnsaid,
         "adapter 5, display 3: state 0x1 (the driver's own default 0x1); its capabilities not given (-1)"},
        {false, 0, 0, VrrState::Off,
         "adapter 5, display 3: state 0x0 (the driver's own default 0x1); its capabilities not given (-1)"},
    };
    for (const auto& c : cases) {
        addAmd(c.withCap);
        script.amdCaps = c.caps;
        script.amdCurrent = c.current;
        auto source = makeAmdVrrSource();
        std::string error, detail, reason;
        ASSERT_TRUE(source->open(error)) << error;
        EXPECT_EQ(source->queryDisplay(display, true, detail, reason), c.state);
        EXPECT_EQ(detail, c.detail);
        EXPECT_EQ(reason, "");
    }
    EXPECT_EQ(script.destroyed, 4) << "each source ends what it began";
}

TEST_F(VrrSourceTest, AmdSaysWhyWhenItDoesNotDriveTheDisplayOrFailsTheState)
{
    addAmd(true);
    auto source = makeAmdVrrSource();
    std::string error, detail, reason;
    ASSERT_TRUE(source->open(error));
    script.amdDisplayName = "ELSEWHERE";
    EXPECT_EQ(source->queryDisplay(display, true, detail, reason), VrrState::Unanswered);
    EXPECT_EQ(reason, "the AMD driver does not drive DISPLAY1 (2 adapter entries, none with that display connected)");
    script.amdDisplayName = "display1";
    script.amdStateAnswer = -3;
    EXPECT_EQ(source->queryDisplay(display, false, detail, reason), VrrState::Unanswered);
    EXPECT_EQ(reason, "ADL2_Display_FreeSyncState_Get answered -3 for adapter 5, display 3");
}

TEST_F(VrrSourceTest, IntelNeedsAdaptiveSyncSupportedAndEnabled)
{
    addIntel();
    const struct {
        uint32_t supported;
        uint32_t enabled;
        VrrState state;
    } cases[] = {
        {0x8, 0x8, VrrState::OnUnsaid},
        {0x8, 0x0, VrrState::Off},
        {0x0, 0x8, VrrState::Off},
    };
    auto source = makeIntelVrrSource();
    std::string error;
    ASSERT_TRUE(source->open(error)) << error;
    for (const auto& c : cases) {
        script.intelSupported = c.supported;
        script.intelEnabled = c.enabled;
        std::string detail, reason;
        EXPECT_EQ(source->queryDisplay(display, false, detail, reason), c.state);
        EXPECT_EQ(detail, "target 7: features supported 0x" + std::to_string(c.supported) + ", enabled 0x" +
                              std::to_string(c.enabled));
    }
    std::string detail, reason;
    script.intelTarget = 9;
    EXPECT_EQ(source->queryDisplay(display, true, detail, reason), VrrState::Unanswered);
    EXPECT_EQ(reason, "the Intel driver does not drive DISPLAY1 (1 adapters, 1 outputs on the display's own, none "
                      "active with target 7)");
    display.havePath = false;
    EXPECT_EQ(source->queryDisplay(display, true, detail, reason), VrrState::Unanswered);
    EXPECT_EQ(reason, "Windows gave no display path for DISPLAY1 to ask the Intel driver by");
}

TEST_F(VrrSourceTest, ALibraryWithoutACallItNeedsOrThatWillNotBeginSaysSoAndIsNotAsked)
{
    const struct {
        const char* vendor;
        const char* without;
        int amdCreateAnswer;
        int intelInitAnswer;
        const char* error;
    } cases[] = {
        {"NVIDIA", "nvapi_QueryInterface", 0, 0, "the NVIDIA library has no nvapi_QueryInterface"},
        {"AMD", "ADL2_Main_Control_Destroy", 0, 0, "this AMD driver's library has no ADL2_Display_FreeSyncState_Get"},
        {"AMD", "", -5, 0, "the AMD library would not begin (ADL2_Main_Control_Create answered -5)"},
        {"Intel", "ctlEnumerateDisplayOutputs", 0, 0, "this Intel driver's library has no ctlGetDisplayProperties"},
        {"Intel", "", 0, 0x40000001, "the Intel library would not begin (ctlInit answered 0x40000001)"},
    };
    for (const auto& c : cases) {
        script = Script{};
        script.amdCreateAnswer = c.amdCreateAnswer;
        script.intelInitAnswer = c.intelInitAnswer;
        const std::string vendor = c.vendor;
        std::unique_ptr<VrrSource> source;
        if (vendor == "NVIDIA") {
            fake.addLibrary("nvapi64.dll", {});
            source = makeNvidiaVrrSource();
        } else if (vendor == "AMD") {
            addAmd(true, c.without);
            source = makeAmdVrrSource();
        } else {
            addIntel(c.without);
            source = makeIntelVrrSource();
        }
        std::string error;
        EXPECT_FALSE(source->open(error)) << c.error;
        EXPECT_EQ(error, c.error);
        source.reset();
        EXPECT_EQ(script.destroyed, 0) << c.error << ": a library that did not begin is not ended";
    }
}

TEST_F(VrrSourceTest, WithoutTheLibrariesNoDriverAnswersAndNoneIsLookedForAgain)
{
    auto w = watch();
    EXPECT_EQ(vrrStatusReport(*w), "not asked yet");
    EXPECT_EQ(w->driverWord(), "the driver's word on variable refresh: none - not asked yet");
    EXPECT_EQ(w->askDrivers(1, true), VrrState::Unanswered);
    EXPECT_EQ(w->askDrivers(1, false), VrrState::Unanswered);
    const std::string reasons =
        "no NVIDIA driver's library on this machine (nvapi64.dll); no AMD driver's library on "
        "this machine (atiadlxx.dll); no Intel driver's library on this machine (ControlLib.dll)";
    EXPECT_EQ(vrrStatusReport(*w), "no driver answers - " + reasons);
    EXPECT_EQ(w->driverWord(), "the driver's word on variable refresh: none - " + reasons);
    EXPECT_EQ(fake.librariesAsked(), (std::vector<std::string>{"nvapi64.dll", "atiadlxx.dll", "ControlLib.dll"}));
    EXPECT_EQ(w->askDrivers(0, true), VrrState::Unanswered);
    EXPECT_EQ(vrrStatusReport(*w), "no driver answers - the window's monitor has no name to ask by");
}

TEST_F(VrrSourceTest, TheSourceThatAnsweredIsAskedAloneUntilItFails)
{
    addNvidia();
    addAmd(true);
    script.nvFlags = 1;
    script.amdCurrent = 1;
    auto w = watch();
    EXPECT_EQ(w->askDrivers(1, true), VrrState::Active);
    EXPECT_EQ(vrrStatusReport(*w), "NVIDIA, NvAPI_Disp_GetVRRInfo: active - flags 0x1");
    EXPECT_EQ(w->entries[1].opened, false) << "the AMD source is not reached while NVIDIA answers";

    script.nvInfoAnswer = -1;
    EXPECT_EQ(w->askDrivers(1, false), VrrState::Unanswered);
    EXPECT_EQ(vrrStatusReport(*w), "no driver answers - NvAPI_Disp_GetVRRInfo answered -1");
    EXPECT_EQ(w->entries[1].opened, false);

    EXPECT_EQ(w->askDrivers(1, false), VrrState::OnUnsaid);
    EXPECT_EQ(w->sourceLabel, "AMD, ADL2_Display_FreeSyncState_Get");
    EXPECT_EQ(w->asks, 3u);
    EXPECT_EQ(w->unanswered, 1u);
    EXPECT_EQ(w->driverWord().rfind("the driver's word on variable refresh (AMD, ADL2_Display_FreeSyncState_Get, asked "
                                    "on a thread of its own): switched on for the display",
                                    0),
              0u);
}

TEST_F(VrrSourceTest, AFaultInsideTheLibraryIsReportedByTheWatch)
{
    addNvidia();
    script.nvInfoThrows = true;
    auto w = watch();
    EXPECT_EQ(w->askDrivers(1, true), VrrState::Unanswered);
    EXPECT_EQ(vrrStatusReport(*w).rfind("no driver answers - the NVIDIA library faulted when asked and is not asked "
                                        "again; no AMD driver's library",
                                        0),
              0u);
}

} // namespace
} // namespace qv
