#pragma once

// The host's one object of state around the running title: the settings store, the title's
// facts and module, the renderer set, the command line's host options, the display output,
// the advanced stage and the aspect. Main fills it during start-up; the frame work, the host
// keys and the debug commands call its operations. Main thread only.

#include "app/disc/card_save_files.h"
#include "app/display/display_output.h"
#include "app/display/presentation.h"
#include "app/input/input_recorder.h"
#include "app/input/pad_buttons.h"
#include "app/pacing/published_frame.h"
#include "app/pacing/vblank_host.h"
#include "app/pictures/screenshots.h"
#include "app/recordings/perf_record.h"
#include "app/settings/graphics_settings.h"
#include "app/startup/advanced_stage.h"
#include "app/startup/host_profile.h"
#include "app/vrr/output_names.h"
#include "app/vrr/vrr_watch.h"
#include "core/game_edit.h"
#include "core/title_modules.h"
#include "platform/gfx/dxgi_types.h"
#include "render/shaders/shader_log.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class DebugHost;
class Disc;
class DisplayPacer;
class FramePipeline;
struct HostKeyActions;
class HostInput;
class HostSetup;
class HostWindow;
class IRenderer;
class RegistryCatalogue;
class PaceRecord;
class PacedWorld;
class SceneCapture;
class SceneTraceWriter;
class SoundReport;
class System;
class TitleModule;
class TitleProfile;
struct TraceMemories;

// What other parts of the host give the host setup once they exist; each may stay empty.
struct HostHooks {
    // Takes the renderer back from the pictures' thread; the text names the caller.
    std::function<void(const char* reason)> recall;
    // The current renderer's answer to supports("wide"), from the pictures' cache while the
    // renderer is lent, so that the main thread asks no backend then.
    std::function<bool()> rendererWide;
    // Makes the build's backends in set order: classic, canvas, d3d11, d3d12.
    std::function<std::vector<std::unique_ptr<IRenderer>>(HostSetup&)> makeRenderers;
    // Reads the controls files again; the keys report, possibly empty.
    std::function<std::string()> reloadControls;
    std::function<void()> applyInputSettings;
    // The reports of the debug commands whose subjects live elsewhere; an empty one says
    // that this host has none.
    std::function<bool(const std::string&arguments, std::string*reply)> threads, world, stage, changes, disc;
    std::function<std::string()> perfSummary;
    // The modern world's step timings (nothing without a world).
    std::function<std::string()> worldTimings;
    // Writes what the performance record keeps to a new file.
    std::function<bool(const std::string& path, std::string& reason)> perfSave;
};

class HostSetup : public VblankHost {
public:
    HostSetup();
    ~HostSetup() override;
    HostSetup(const HostSetup&) = delete;
    HostSetup& operator=(const HostSetup&) = delete;

    // Ends the input recording asked for on the command line with its end line and prints
    // its summary; once, at the run's end or when the setup goes.
    void closeInputRecording();

    GraphicsSettings settings;
    HostProfile profile;
    // The title modules this program runs, and the module of the title in play.
    TitleModules titles;
    TitleModule* titleModule = nullptr;
    std::string titleName;
    // Made when a GPU trace, the debug server or a renderer that draws the scene first attaches
    // it to the machine. Declared before the renderers, so that they let go of their hooks on
    // it before it goes.
    std::unique_ptr<SceneCapture> sceneCapture;
    // The title's model registry over the model packages, lent to the renderer in force
    // while one is made with the packages' models it lends; declared before the renderers, and
    // taken back from them at the end.
    std::unique_ptr<RegistryCatalogue> catalogue;
    Presentation presentation;
    std::string settingsPath;
    std::string profileName;
    std::string rendererOverride; // "--renderer", or the last explicit choice
    std::string userDirOption;
    std::string configFolder;
    bool settingsInUserFolder = false;
    std::string modeOption;
    std::string memcardPath = "save.bin";
    bool memcardGiven = false;
    std::filesystem::path memcardFolder;
    // The releases whose cards are kept apart; this build plays none of them, so it is empty.
    std::vector<CardRelease> cardReleases;
    std::vector<std::string> arguments;
    std::string recordInputPath;
    std::string replayInputPath;
    bool inputHistory = false;
    // "--press" and "--hold".
    std::vector<ScriptedPress> scriptedPresses;
    // The first refusal of the command line (an unknown option, a value missing or one the
    // run cannot take), a sentence; empty when none.
    std::string optionRefusal;
    static constexpr int32_t minScale = 1;
    static constexpr int32_t maxScale = 16;
    // Where F2, F6 and a recording put the files they name themselves.
    OutputNames outputs;
    // "--window", "--scale" and "--fullscreen" live here with the display mode.
    DisplayOutput display;
    bool wideInForce = false;
    double aspectInForce = 1.0;
    double windowAspect = 1.0;
    AdvancedStageState stage;
    // The title's changes to its game for the camera mode, and for the modifiers.
    GameEdit cameraEdit;
    GameEdit modifiersEdit;
    bool noStageFolder = false;
    double stageCheckMs = -1;
    double stageDecideMs = -1;
    double stageApplyMs = -1;
    System* machine = nullptr;
    HostWindow* window = nullptr;
    std::string d3d12Refusal;
    HostHooks hooks;
    SceneTraceWriter* traceWriter = nullptr;
    // The run's input history and replay, and its performance record.
    InputRecorder inputRecorder;
    PerfRecord perfRecord;
    // The programs the Direct3D backends compiled in this run, kept across the backends made.
    std::shared_ptr<ShaderLog> shaderLog = std::make_shared<ShaderLog>();
    // The machine's graphics adapters as every DXGI factory of this run lists them: both
    // Direct3D backends make their devices on them and the memory report asks them, so the
    // video memory the devices' work holds is told in one account per adapter.
    plat::gfx::DxgiSetup adapters;
    PaceRecord* perf = &perfRecord;
    bool historyWanted = false;
    // The sound output, once start-up has opened it.
    SoundReport* soundReport = nullptr;
    // The drivers' word on variable refresh, asked on a thread of its own.
    VrrWatch vrrWatch;
    bool noVrrSourceSaid = false;

    // Start-up.
    // Takes the host's option at `index`; the count of arguments used, 0 when it is not one.
    // A value missing or refused is refused (refuseOption), and the option itself counts.
    int takeOption(const std::vector<std::string>& args, size_t index);
    // Keeps the sentence when it is the command line's first refusal.
    void refuseOption(const std::string& sentence);
    [[nodiscard]] bool readSettings(std::string& reason);
    [[nodiscard]] bool rereadSettings(std::string& reason);
    void takeWindow(HostWindow& hostWindow);
    // Reads the title profile of the disc booted from the named file into `profile` and
    // takes its facts: the title module and name, what the title describes, its stages,
    // operand sites and modifiers.
    [[nodiscard]] bool loadProfile(const std::string& bootName, std::string& reason, Disc& disc, TitleProfile& profile);
    [[nodiscard]] bool startRenderers(System* console, HostWindow* hostWindow, std::string& reason);
    void addCommands(DebugHost& host);
    // The recordings at start-up, after the title profile is loaded: a replay read and the
    // machine booted as it began, the performance record's notes and file, the history.
    [[nodiscard]] bool startRecordings(System& console, const std::string& hostName, const std::string& discPath,
                                       bool wantHistory, std::string& reason);
    // Carries the performance record and the input history on to files named after a trace.
    std::string carryRecordings(const std::string& tracePath, uint64_t frame);
    // Ends the files a trace carried; their summaries, one a line, empty when none was open.
    std::string stopCarried(const std::string& tracePath);
    // The machine's RAM, scratchpad and video memory, which a scene trace hands the title module
    // for its HUD reads; null pointers without a machine.
    TraceMemories traceMemories() const;
    // Writes the picture on screen to the path (the game's picture, or the window with the
    // host's interface over it); the text says what was written.
    bool takeShot(const std::string& path, std::string& text, ShotPicture picture = ShotPicture::game);
    // Gives F9, F7, ~ and = their actions: the next renderer, the settings read again, the
    // next mode and the next HUD.
    void fillKeyActions(HostKeyActions& actions);

    // The renderer in force.
    void selectFromSettings();
    bool selectRenderer(const std::string& arguments, std::string& reply);
    void tellSettingsBackend(const std::string& name, bool withSupport);
    bool worldByEngine(IRenderer& renderer) override;
    // Lends the catalogue to the renderer in force and takes it back from the others.
    void lendCatalogue();
    // The host's capture, made on first need, the title module asked through it.
    SceneCapture& hostCapture();
    // Why the capture must stay attached, a sentence: the renderer in force builds its
    // frames from it (frameInput attaches it again at every frame), or a GPU trace records
    // the scene from it; empty when nothing needs it.
    std::string captureNeed();

    // Reading the settings again, the mode and the HUD.
    bool reloadSettings(std::string& answer);
    void applySettingsInForce(std::string& report, bool keepFullscreen);
    void followBackend(std::string* report);
    bool changeMode(const std::string& word, std::string& text);
    bool changeHud(const std::string& word, std::string& text);
    bool settingsCommand(const std::string& arguments, std::string& reply);
    void applyDisplayOutput();

    // Joins the frame pipeline to the host setup, once, after the renderers have started.
    void attachPlayer(FramePipeline& pipeline, SceneTraceWriter* sceneTrace, PacedWorld* world = nullptr);

    // Once a frame.
    void updateAdvancedStage();
    // The vblank's frame for the frame pipeline: the machine's frame record, the display
    // settings, the window (a drag or size that ended is taken) and the advanced stage's
    // times (taken, so each vblank carries its own).
    PublishedFrame publishFrame(bool turbo, bool discChanging, bool renderPaused, const VblankSpans& spans);
    FrameInput frameInput();
    void applyAspect();
    // The title's game asked for the frame: the modifiers, then the camera mode, each from
    // the settings or from a replayed recording; nothing without a machine.
    void applyCameraMode();
    void replayModifiers();
    // The line saying which camera mode a replayed recording hands the title; empty when it
    // hands none at the current frame.
    std::string titleCameraMode() const;
    // Once a vblank the pacing handles, while a performance record is written: the vblank
    // counted, and each closed second's audio line and sound events into the record.
    void noteSound(bool paced) override;
    // The pipeline's questions on variable refresh: the watch's answer for the window's
    // monitor, whether the window covers it, and the watch's long line.
    VrrState askVrr() override;
    bool coversItsMonitor() override;
    std::string driverWordText() override;
    std::string timingsText() override;
    void notePerfState(const std::string& threadNote, bool driverAsked) override;

    // The end, on every way out once the window exists and after a run: the renderer taken
    // back, the timer resolution and the display mode let go, every started renderer
    // stopped and the host's input threads stopped.
    void end(DisplayPacer& pacer, HostInput& input);

private:
    // Gives the window's changes and the report the variable-refresh watch.
    void joinVrrWatch();
    void recall(const char* reason);
    uint64_t frameNumber() const;
    const uint8_t* consoleRam() const;
    bool worldViewHolds() const;
};

} // namespace qv
