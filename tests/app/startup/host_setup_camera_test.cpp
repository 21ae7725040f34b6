#include "app/startup/host_setup.h"

#include "console/system.h"
#include "core/operands.h"
#include "core/title_module.h"

#include "app/startup/host_fixture.h"

#include <gtest/gtest.h>

#include <memory>

using qv::test::HostFixture;

namespace qv {
namespace {

// Keeps every camera request; in the advanced modes it writes one halfword of its game.
class CameraTitle : public TitleModule {
public:
    std::vector<CameraAsk> requests;
    void changeGame(const CameraAsk& ask, GameEdit& edit) override
    {
        requests.push_back(ask);
        if (ask.mode != 0)
            edit.write(0x80000100, 0, 7);
    }
};

struct CameraHost : HostFixture {
    std::unique_ptr<System> console = std::make_unique<System>();
    CameraTitle title;
    ProfileOperands operands;

    explicit CameraHost(const std::string& camera) : HostFixture("")
    {
        host.machine = console.get();
        host.titleModule = &title;
        if (!camera.empty())
            host.settings.values["modern.camera"] = camera;
        InputRecorder& recorder = host.inputRecorder;
        recorder.startTime = std::chrono::steady_clock::now();
        recorder.historyOn = true;
    }

    void replay(const std::string& lines)
    {
        std::string reason;
        ASSERT_TRUE(
            host.inputRecorder.readRecordingText("quav-input 2\ncard_image none\n" + lines, "r.psxinput", reason))
            << reason;
    }

    // Runs the frame's asks; what they printed.
    std::string frame(uint64_t number)
    {
        console->frameCounter = number;
        return printed([&] { host.applyCameraMode(); });
    }

    // The profile's two modifiers over three switch params.
    void withModifiers()
    {
        operands.params = {{"fog", 0, false, false, false, true, 0},
                           {"light", 2, false, false, false, true, 2},
                           {"width", 320, true, false, false, false, 320}};
        host.profile.operands = &operands;
        host.profile.modifiers = {{"fog", "Thick fog", {{"fog", 1}}}, {"lights", "Bright lights", {{"light", 7}}}};
    }
};

TEST(HostSetupCameraTest, TheTitleIsHandedTheSettingsModeOrTheRecordingsAndToldOnce)
{
    const struct {
        const char* settings;
        const char* recording; // null: no replay
        uint64_t frame;
        uint8_t mode;
        bool known;
        const char* notice;
    } cases[] = {
        {"", nullptr, 5, 0, true, ""},
        {"Advanced", nullptr, 5, 1, true, ""},
        {"advanced_all", nullptr, 5, 2, true, ""},
        {"sideways", nullptr, 5, 0, false, ""},
        // The first camera ask holds from the first frame.
        {"console", "ask 100 camera advanced\nend 300\n", 50, 1, true,
         "[input replay] frame 50: the recording hands the title modern.camera = advanced, and replays under it; "
         "the settings say console\n"},
        {"advanced", "ask 0 camera advanced\nend 300\n", 50, 1, true, ""},
        {"advanced", "ask 0 camera Sideways\nend 300\n", 50, 0, false,
         "[input replay] frame 50: the recording hands the title modern.camera = console (its word 'Sideways' is "
         "not one this build knows), and replays under it; the settings say advanced\n"},
        // No camera ask, or a frame past the recording: the settings decide.
        {"advanced", "f 0 0000 80 80 80 80\nend 300\n", 50, 1, true, ""},
        {"console", "ask 0 camera advanced\nend 300\n", 301, 0, true, ""},
    };
    for (const auto& c : cases) {
        CameraHost f(c.settings);
        if (c.recording)
            f.replay(c.recording);
        f.console->gpu.publishedDraws.resize(c.frame == 301 ? 0 : 1);
        EXPECT_EQ(f.frame(c.frame), c.notice) << c.settings;
        ASSERT_EQ(f.title.requests.size(), 1u) << c.settings;
        const CameraAsk& ask = f.title.requests[0];
        EXPECT_EQ(ask.mode, c.mode) << c.settings;
        EXPECT_EQ(ask.known, c.known) << c.settings;
        EXPECT_EQ(ask.frame, c.frame);
        EXPECT_EQ(ask.drewLastFrame, c.frame != 301);
        const char* names[] = {"console", "advanced", "advanced_all"};
        ASSERT_EQ(f.host.inputRecorder.asks.size(), 1u);
        EXPECT_EQ(f.host.inputRecorder.asks[0].name, "camera");
        EXPECT_EQ(f.host.inputRecorder.asks[0].word, names[c.mode]) << c.settings;
    }
}

TEST(HostSetupCameraTest, AConsoleModePutsBackWhatTheTitleLeftStandingAndTheHistoryKeepsEachChange)
{
    CameraHost f("advanced_all");
    f.replay("ask 0 camera advanced\nask 10 camera console\nask 12 camera advanced\nend 20\n");
    std::string printed;
    for (uint64_t frame = 0; frame <= 12; ++frame) {
        printed += f.frame(frame);
        EXPECT_EQ(f.console->bus.ram[0x100], frame == 10 || frame == 11 ? 0 : 7) << "frame " << frame;
    }
    EXPECT_EQ(printed, "[input replay] frame 0: the recording hands the title modern.camera = advanced, and replays "
                       "under it; the settings say advanced_all\n");
    EXPECT_EQ(f.host.cameraEdit.stores, 2u);
    EXPECT_EQ(f.host.cameraEdit.putBackCount, 1u);
    const std::vector<InputAsk>& asks = f.host.inputRecorder.asks;
    ASSERT_EQ(asks.size(), 3u);
    EXPECT_EQ(asks[1].frame, 10u);
    EXPECT_EQ(asks[1].word, "console");
    EXPECT_EQ(asks[2].frame, 12u);

    // Nothing is asked without a machine.
    f.host.machine = nullptr;
    f.host.applyCameraMode();
    EXPECT_EQ(f.title.requests.size(), 13u);
}

TEST(HostSetupCameraTest, ModifiersComeFromTheSettingsOrTheRecordingAndSetTheirParams)
{
    const struct {
        const char* recording; // null: no replay
        uint64_t frame;
        const char* handed;
        int32_t fog;
        int32_t light;
        const char* notice;
    } cases[] = {
        {nullptr, 3, "fog", 1, 2, ""},
        {"ask 0 modifiers lights\nend 20\n", 3, "lights", 0, 7,
         "[input replay] frame 3: the recording runs with modifiers lights, and replays under them; the settings say "
         "fog\n"},
        {"ask 0 modifiers fog\nend 20\n", 3, "fog", 1, 2, ""},
        // A recording that never noted its modifiers replays without them, until it ends.
        {"end 20\n", 3, "none", 0, 2,
         "[input replay] frame 3: the recording runs with modifiers none, and replays under them; the settings say "
         "fog\n"},
        {"end 20\n", 21, "fog", 1, 2, ""},
    };
    for (const auto& c : cases) {
        CameraHost f("");
        f.withModifiers();
        f.host.settings.values["modifiers.fog"] = "yes";
        if (c.recording)
            f.replay(c.recording);
        EXPECT_EQ(f.frame(c.frame), c.notice) << c.handed;
        EXPECT_EQ(f.host.modifiersEdit.inForce, c.handed);
        EXPECT_EQ(f.operands.params[0].now, c.fog) << c.handed;
        EXPECT_EQ(f.operands.params[1].now, c.light) << c.handed;
        EXPECT_EQ(f.operands.params[2].now, 320);
        ASSERT_EQ(f.host.inputRecorder.asks.size(), 2u);
        EXPECT_EQ(f.host.inputRecorder.asks[0].name, "modifiers");
        EXPECT_EQ(f.host.inputRecorder.asks[0].word, c.handed);
        EXPECT_EQ(f.host.inputRecorder.asks[1].name, "camera");
    }

    // A profile without modifiers asks nothing of them; without a title module the
    // modifiers are still handed, and the camera is not.
    CameraHost plain("");
    plain.host.titleModule = nullptr;
    plain.frame(1);
    EXPECT_TRUE(plain.host.inputRecorder.asks.empty());
    plain.withModifiers();
    plain.frame(2);
    ASSERT_EQ(plain.host.inputRecorder.asks.size(), 1u);
    EXPECT_EQ(plain.host.inputRecorder.asks[0].word, "none");
    EXPECT_TRUE(plain.title.requests.empty());
}

TEST(HostSetupCameraTest, TheCameraNoticeLineSaysWhetherTheSettingsAgree)
{
    const struct {
        const char* settings;
        const char* recording;
        const char* line;
    } cases[] = {
        {"advanced", "ask 0 camera advanced\nend 20\n",
         "input replay: the title is handed the recording's modern.camera = advanced, as the settings say\n"},
        {"", "ask 5 camera ADVANCED_ALL\nend 20\n",
         "input replay: the title is handed the recording's modern.camera = advanced_all, not the settings' "
         "console\n"},
        {"advanced", "ask 5 modifiers fog\nend 20\n", ""},
        {"advanced", nullptr, ""},
    };
    for (const auto& c : cases) {
        CameraHost f(c.settings);
        if (c.recording)
            f.replay(c.recording);
        f.console->frameCounter = 3;
        EXPECT_EQ(f.host.titleCameraMode(), c.line) << c.settings;
    }
    CameraHost none("advanced");
    none.replay("ask 0 camera advanced\n");
    none.host.machine = nullptr;
    EXPECT_EQ(none.host.titleCameraMode(), "");
}

} // namespace
} // namespace qv
