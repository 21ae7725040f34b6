#include "app/startup/startup.h"
#include "test_paths.h"

#include "app/debug/debug_host.h"
#include "app/debug/debug_server.h"
#include "app/input/gamepads.h"
#include "app/startup/command_line.h"
#include "app/startup/host_objects.h"
#include "console/guest_console.h"
#include "console/system.h"
#include "core/demo_title_registration.h"
#include "platform/fake_clock.h"
#include "platform/fake_pcm_card.h"
#include "platform/game_controllers_fake.h"
#include "platform/os.h"
#include "platform/text_fake.h"
#include "platform/window_fake.h"
#include "render/display/classic_renderer.h"

#include "app/startup/hand_title.h"
#include "app/startup/host_d3d11.h"
#include "app/virtual_frame_source.h"
#include "fake_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <unistd.h>

namespace qv::test {
namespace {

using plat::WindowMessage;

// A fake window that is closed, as by its close box, once the console the runtime runs
// on reaches a frame; the video memory of that moment is kept, and what the test asks to
// be done then is done (the renderers are gone once the run has ended).
class ClosingWindow : public plat::FakeWindow {
public:
    const rec::Runtime* runtime = nullptr;
    std::function<void()> atClose;
    uint64_t closeAtFrame = std::numeric_limits<uint64_t>::max();
    // Done once when the console reaches this frame, the run going on.
    std::function<void()> atPeek;
    uint64_t peekAtFrame = std::numeric_limits<uint64_t>::max();
    std::vector<uint16_t> vramAtClose;
    uint8_t padAnalogAtClose = 0xFF;
    uint16_t padButtonsAtClose = 0;
    // A RAM byte flipped once the console reaches this frame, and the frame it was at.
    uint64_t flipAtFrame = std::numeric_limits<uint64_t>::max();
    uint64_t flippedAt = 0;

    bool nextMessage(WindowMessage& message) override
    {
        const System* machine = runtime ? runtime->machine : nullptr;
        if (machine && flippedAt == 0 && machine->frameCounter >= flipAtFrame) {
            flippedAt = machine->frameCounter;
            const_cast<System*>(machine)->bus.ram[0x1F0000] ^= 0x01;
        }
        if (!peeked && machine && machine->frameCounter >= peekAtFrame && atPeek) {
            peeked = true;
            atPeek();
        }
        if (!closed && machine && machine->frameCounter >= closeAtFrame) {
            closed = true;
            const uint16_t* pixels = machine->gpu.vram.data();
            vramAtClose.assign(pixels, pixels + 1024 * 512);
            padAnalogAtClose = machine->pad.analogMode;
            padButtonsAtClose = machine->pad.buttons;
            if (atClose)
                atClose();
            WindowMessage close;
            close.kind = WindowMessage::Kind::Close;
            messages.push_back(close);
        }
        return FakeWindow::nextMessage(message);
    }

private:
    bool closed = false;
    bool peeked = false;
};

// Presses the host keys as a player would: the first once the console reaches a frame,
// each next one once the run has stood at one frame for three pumps of the window (held),
// noting the frames it was held at.
class KeyedWindow : public ClosingWindow {
public:
    uint64_t firstAt = 0;
    std::deque<plat::Key> keys;
    std::vector<uint64_t> heldAt;

    bool nextMessage(WindowMessage& message) override
    {
        if (ClosingWindow::nextMessage(message))
            return true;
        const System* machine = runtime ? runtime->machine : nullptr;
        if (!machine || keys.empty())
            return false;
        const uint64_t frame = machine->frameCounter;
        samePumps = frame == lastFrame ? samePumps + 1 : 0;
        lastFrame = frame;
        const bool first = !pressedFirst && frame >= firstAt;
        if (!first && !(pressedFirst && samePumps == 3))
            return false;
        if (!first)
            heldAt.push_back(frame);
        pressedFirst = true;
        WindowMessage key;
        key.kind = WindowMessage::Kind::KeyDown;
        key.key = keys.front();
        keys.pop_front();
        messages.push_back(key);
        return FakeWindow::nextMessage(message);
    }

private:
    bool pressedFirst = false;
    uint64_t lastFrame = 0;
    int samePumps = 0;
};

class StartupTest : public testing::Test {
protected:
    void SetUp() override { prepare(*host, window); }

    void prepare(HostObjects& objects, ClosingWindow& closing)
    {
        registerHandTitles(objects.runtime);
        registerDemoTitle(objects.runtime, objects.setup.titles);
        closing.runtime = &objects.runtime;
        objects.pipeline.useClockSource(frames);
        // No sound device: the run is silent, and its counts are the machine's alone.
        objects.sound.wasapi.factory = [] { return std::unique_ptr<StreamDevice>(); };
        objects.sound.cardFactory = [] {
            auto card = std::make_unique<plat::FakePcmCard>();
            card->defaultRefusal = -19;
            return card;
        };
    }

    // Runs the program with these words after the user folder and --no-splash; what it printed.
    int run(std::vector<std::string> words) { return runOn(*host, window, std::move(words)); }

    int runOn(HostObjects& objects, ClosingWindow& closing, std::vector<std::string> words)
    {
        words.insert(words.begin(), {"quillore", "--user-dir", temp.path("user"), "--no-splash"});
        StartEnvironment environment;
        environment.window = &closing;
        environment.text = &text;
        environment.unresolvedPath = temp.path("unresolved.txt");
        environment.makeRenderers = [this](HostSetup& setup) {
            std::vector<std::unique_ptr<IRenderer>> made;
            if (d3d11Factory)
                made.push_back(hostD3D11(setup, d3d11Factory));
            else if (consoleRenderer)
                made.push_back(std::make_unique<ClassicRenderer>());
            else
                made.push_back(std::make_unique<FakeRenderer>("classic", calls));
            return made;
        };
        environment.makePads = makePads;
        environment.terminalError = terminalError;
        testing::internal::CaptureStdout();
        const int code = runProgram(words, objects, environment);
        log = testing::internal::GetCapturedStdout();
        return code;
    }

    void pressEscape()
    {
        WindowMessage key;
        key.kind = WindowMessage::Kind::KeyDown;
        key.key = plat::Key::Escape;
        window.messages.push_back(key);
    }

    bool logHas(const std::string& text) const { return log.find(text) != std::string::npos; }
    // The renderer stopped, then destroyed before the run returned (the host's objects outlive it).
    bool rendererStoppedAndGone() const
    {
        return calls->size() >= 2 && calls->end()[-2] == "classic stop" && calls->back() == "classic destroyed";
    }

    TempFolder temp;
    InFolder inFolder{temp.root()};
    plat::FakeClock clock{1'000'000'000};
    plat::ScopedClock useClock{clock};
    // The pacer waits for its ticks in virtual time too.
    VirtualFrameSource frames{1'000'000'000};
    ClosingWindow window;
    plat::FakeTextDrawer text;
    std::shared_ptr<CallLog> calls = std::make_shared<CallLog>();
    std::unique_ptr<HostObjects> host = std::make_unique<HostObjects>();
    std::function<std::unique_ptr<HostPads>()> makePads;
    std::string log;
    // Where the run writes what a terminal shows; -1 for none.
    int terminalError = -1;
    bool consoleRenderer = false; // the real console renderer in place of the fake
    // Set: the Direct3D 11 backend on this factory in place of either.
    plat::gfx::Ref<plat::gfx::DxgiFactory> d3d11Factory;
};

TEST_F(StartupTest, NoDiscShowsTheSearchOnTheMessageScreenUntilEsc)
{
    pressEscape();
    EXPECT_EQ(run({}), 1);
    EXPECT_EQ(host->screen.title, "No disc found");
    EXPECT_EQ(host->screen.hint, "Looking again every two seconds. Press Esc or close the window to quit.");
    EXPECT_TRUE(logHas("No disc found in " + temp.root().lexically_normal().string() + " or the folders under it\n"))
        << log;
    EXPECT_FALSE(logHas("stopped:"));
}

TEST_F(StartupTest, NoDiscWhileDebuggingEndsAtOnceWithoutAScreen)
{
    EXPECT_EQ(run({"--debug-wait"}), 1);
    EXPECT_TRUE(host->screen.title.empty());
    EXPECT_TRUE(logHas("No disc found in "));
}

TEST_F(StartupTest, ADiscWithoutALiftNamesTheDiscAndTheLiftedPrograms)
{
    const std::string disc = makeHandDisc(temp, "discs/other", "NOPE_000.01");
    pressEscape();
    EXPECT_EQ(run({"--image", disc}), 1);
    EXPECT_EQ(host->screen.title, "The disc is NOPE-00001. This is not supported");
    EXPECT_TRUE(host->screen.body.empty());
    EXPECT_EQ(host->screen.hint, "Press Esc or close the window to quit.");
    EXPECT_TRUE(logHas(disc + " is NOPE-00001, and this build has no recompiled code for it; it has " +
                       host->runtime.listPrograms() + "\n"))
        << log;
    EXPECT_TRUE(logHas("hand spin"));
}

TEST_F(StartupTest, AnImageThatCannotBeOpenedPrintsItsPathAndReason)
{
    pressEscape();
    EXPECT_EQ(run({"--image", temp.path("missing.cue")}), 1);
    EXPECT_TRUE(logHas(temp.path("missing.cue") + ": ")) << log;
    EXPECT_FALSE(host->screen.title.empty());
}

TEST_F(StartupTest, AWindowThatCannotBeMadeShowsTheFatalBoxWithoutIt)
{
    window.failOpen = true;
    EXPECT_EQ(run({}), 1);
    EXPECT_TRUE(logHas("cannot create the window")) << log;
    std::filesystem::path program;
    std::string reason;
    ASSERT_TRUE(plat::programPath(program, reason)) << reason;
    const std::string stem = program.stem().string();
    ASSERT_EQ(window.fatalBoxes.size(), 1u);
    EXPECT_EQ(window.fatalBoxes[0].caption, stem);
    EXPECT_EQ(window.fatalBoxes[0].text, "cannot create the window\n\nThis is also written in " + stem +
                                             ".log, in the same folder as " + program.filename().string() + ".");
}

// A refused command line ends the start before any window, with status 2, its sentence in
// the log, on the terminal's standard error and in the box.
TEST_F(StartupTest, ARefusedOptionEndsTheStartBeforeAnyWindowOnTheTerminalToo)
{
    const std::string range = " is not a scale this window takes: a whole number from 1 to 16 (the window is "
                              "320x240 times it, an odd one raised by one, fitted to the screen)\n";
    const struct {
        std::vector<std::string> words;
        std::string sentence;
    } cases[] = {
        {{"--scale", "0"}, "--scale 0" + range},
        {{"--scale", "-3"}, "--scale -3" + range},
        {{"--scale", "100000"}, "--scale 100000" + range},
        {{"--frames"}, std::string("unknown option '--frames'\n") + kUsageLine + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words[0] + " " + c.words.back());
        ClosingWindow closing;
        auto objects = std::make_unique<HostObjects>();
        prepare(*objects, closing);
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        terminalError = pipeEnds[1];
        std::vector<std::string> words = c.words;
        words.insert(words.end(), {"--image", QV_DEMO_DISC});
        EXPECT_EQ(runOn(*objects, closing, words), 2);
        ::close(pipeEnds[1]);
        terminalError = -1;
        std::string terminal(4096, '\0');
        const ssize_t got = ::read(pipeEnds[0], terminal.data(), terminal.size());
        ::close(pipeEnds[0]);
        terminal.resize(size_t(std::max<ssize_t>(got, 0)));
        EXPECT_EQ(log, c.sentence);
        EXPECT_EQ(terminal, c.sentence);
        EXPECT_FALSE(closing.opened) << "no window made";
        ASSERT_EQ(closing.fatalBoxes.size(), 1u);
        EXPECT_EQ(closing.fatalBoxes[0].text.rfind(c.sentence + "\n", 0), 0u) << closing.fatalBoxes[0].text;
    }
}

TEST_F(StartupTest, AClosedWindowEndsTheRunWithItsCounts)
{
    window.closeAtFrame = 5;
    std::ofstream(temp.path("unresolved.txt")) << "from an earlier run\r\n";
    EXPECT_EQ(run({"--image", makeHandDisc(temp, "spin", "HAND_000.01")}), 0);
    EXPECT_TRUE(logHas("booting HAND_000.01 from recompiled code (hand spin's)\n")) << log;
    EXPECT_TRUE(logHas("stopped: window closed\nran 5 frames, 0 interrupts, 0 audio frames played (0 discarded)\n"))
        << log;
    EXPECT_FALSE(temp.exists("unresolved.txt"));
    EXPECT_FALSE(logHas("unresolved dispatch"));
    // The renderer was started for the run and stopped at its end.
    EXPECT_NE(std::find(calls->begin(), calls->end(), "classic start"), calls->end());
    EXPECT_TRUE(rendererStoppedAndGone()) << testing::PrintToString(*calls);
}

TEST_F(StartupTest, PHoldsTheRunF3AndF4StepItAndPLetsItGoWithoutADebugger)
{
    KeyedWindow keyed;
    auto objects = std::make_unique<HostObjects>();
    prepare(*objects, keyed);
    keyed.firstAt = 5;
    keyed.keys = {plat::Key::P, plat::Key::F3, plat::Key::F4, plat::Key::P};
    keyed.closeAtFrame = 30;
    EXPECT_EQ(runOn(*objects, keyed, {"--image", makeHandDisc(temp, "spin", "HAND_000.01")}), 0);
    // The title draws nothing, so the pause holds at the end of the third frame from the press.
    EXPECT_EQ(keyed.heldAt, (std::vector<uint64_t>{7, 8, 18})) << log;
    EXPECT_TRUE(logHas("engine rec\nframe 5\nstate running\n")) << log;
    EXPECT_TRUE(logHas("stopped: window closed\nran 30 frames, ")) << log;
    EXPECT_EQ(objects->debug.holds, 3u);
    EXPECT_EQ(objects->debug.pauseReason, "step done");
}

TEST_F(StartupTest, AnUnresolvedTargetIsReportedAndWrittenWithCrLf)
{
    window.closeAtFrame = 2;
    EXPECT_EQ(run({"--image", makeHandDisc(temp, "jump", "HAND_000.02")}), 0);
    EXPECT_EQ(temp.read("unresolved.txt"), "80020000\r\n");
    EXPECT_TRUE(logHas("1 unresolved dispatch target (each one is a feature that did nothing):\n"
                       "  80020000   jumped from 80010004   1 time\n"
                       "  seed them in title/HAND-00002/seeds.txt, run tools/gen and rebuild\n"
                       "wrote " +
                       temp.path("unresolved.txt") + "\n"))
        << log;
}

TEST_F(StartupTest, ADebugServerThatCannotListenEndsTheHostAsARunDoes)
{
    // Another program holds the port.
    DebugServer holder;
    std::string reason;
    uint16_t port = 47310;
    while (port < 47410 && !holder.link().listen(port, reason))
        ++port;
    ASSERT_TRUE(holder.link().listening()) << reason;
    const std::string portText = std::to_string(port);
    EXPECT_EQ(run({"--debug", portText, "--image", makeHandDisc(temp, "spin", "HAND_000.01")}), 1);
    EXPECT_TRUE(logHas("debug server: bind to 127.0.0.1:" + portText + " failed (error 98) - port in use?\n")) << log;
    EXPECT_TRUE(rendererStoppedAndGone()) << testing::PrintToString(*calls);
    EXPECT_FALSE(logHas("stopped:"));
}

TEST_F(StartupTest, ARecursionThatExhaustsTheHostStackIsReportedAndFails)
{
    EXPECT_EQ(run({"--image", makeHandDisc(temp, "deep", "HAND_000.03")}), 1);
    // Each level of the recursion passes the guard twice: in its dispatch and, every 64th
    // level, in the slice routine, which names no target. Where the main thread's stack
    // begins moves from run to run (the kernel offsets it at random), so either can trip.
    EXPECT_TRUE(logHas("[rec] the host stack is exhausted: a dispatch to 80010000, ") ||
                logHas("[rec] the host stack is exhausted: a dispatch to 00000000, "))
        << log;
    EXPECT_TRUE(logHas("stopped: the host stack ran out\n"));
    EXPECT_TRUE(rendererStoppedAndGone()) << testing::PrintToString(*calls);
}

TEST_F(StartupTest, AWindowClosedWhileNoDiscIsFoundGivesUp)
{
    WindowMessage close;
    close.kind = WindowMessage::Kind::Close;
    window.messages.push_back(close);
    EXPECT_EQ(run({}), 1);
    EXPECT_FALSE(host->window.open);
}

TEST_F(StartupTest, TheDemoDiscBootsItsLiftAndDrawsAsTheInterpreterDoes)
{
    window.closeAtFrame = 60;
    EXPECT_EQ(run({"--image", QV_DEMO_DISC}), 0);
    EXPECT_TRUE(logHas("booting QVDM_000.01 from recompiled code")) << log;
    EXPECT_TRUE(logHas("stopped: window closed\nran 60 frames, ")) << log;
    EXPECT_FALSE(temp.exists("unresolved.txt"));

    // The slice hook's first frame mark comes at the first slice, the console's first vertical
    // blank a frame's cycles later: the interpreter's frame 59 ends where the run's 60th begins.
    GuestConsole console;
    std::string reason;
    ASSERT_TRUE(console.boot(QV_DEMO_DISC, reason)) << reason;
    ASSERT_TRUE(console.runFrames(59)) << console.sys.cpu.errorText;
    const uint16_t* pixels = console.sys.gpu.vram.data();
    const std::vector<uint16_t> interpreted(pixels, pixels + 1024 * 512);
    ASSERT_EQ(window.vramAtClose.size(), interpreted.size());
    EXPECT_GT(std::count_if(interpreted.begin(), interpreted.end(), [](uint16_t p) { return p != 0; }), 5000)
        << "the demo has drawn";
    size_t differing = 0;
    for (size_t i = 0; i < interpreted.size(); ++i)
        differing += window.vramAtClose[i] != interpreted[i];
    EXPECT_EQ(differing, 0u) << "pixels of video memory that differ from the interpreted run's";
}

TEST_F(StartupTest, TheDemosPictureIsTheSameWithThePicturesThreadOnAndOff)
{
    consoleRenderer = true;
    std::vector<std::vector<uint32_t>> shots;
    for (const char* word : {"off", "on", "lockstep"}) {
        ClosingWindow closing;
        auto objects = std::make_unique<HostObjects>();
        prepare(*objects, closing);
        closing.closeAtFrame = 30;
        std::vector<uint32_t> shot;
        uint32_t width = 0, height = 0;
        bool read = false;
        closing.atClose = [&] { read = objects->setup.presentation.current()->readPicture(shot, width, height); };
        const std::string settings = temp.write(std::string(word) + ".ini",
                                                std::string("[renderer]\nthread = ") + word + "\n[debug]\nposes = 3\n");
        ASSERT_EQ(runOn(*objects, closing, {"--settings", settings, "--image", QV_DEMO_DISC}), 0) << log;
        EXPECT_TRUE(logHas("stopped: window closed\nran 30 frames, ")) << log;
        EXPECT_EQ(objects->setup.settings.getString("renderer.thread", ""), word);
        std::string reply;
        ASSERT_TRUE(objects->setup.hooks.threads && objects->setup.hooks.threads("", &reply));
        EXPECT_EQ(reply.rfind(std::string("renderer.thread: ") + word + "\n", 0), 0u) << reply;
        ASSERT_TRUE(read);
        EXPECT_TRUE(objects->setup.presentation.renderers.empty()) << "every renderer goes with the run";
        EXPECT_EQ(width, 320u);
        EXPECT_EQ(height, 240u);
        shots.push_back(std::move(shot));
    }
    EXPECT_GT(std::count_if(shots[0].begin(), shots[0].end(), [&](uint32_t p) { return p != shots[0][0]; }), 5000)
        << "the demo has drawn its picture";
    EXPECT_TRUE(shots[1] == shots[0]) << "the thread on";
    EXPECT_TRUE(shots[2] == shots[0]) << "the thread in lockstep";
}

// The demo's race in the modern mode through Direct3D 11, with the pictures' thread on: the host
// world steps the demo's world at the pacing's world time of each vblank, so the vblanks are
// drawn at the display's rate and the renderer is lent to the pictures' thread, which presents
// the race's pictures, and asked back at each vblank.
TEST_F(StartupTest, TheDemosRaceIsPresentedByThePicturesThreadInTheModernMode)
{
    d3d11Factory = plat::gfx::DxgiFactory::create();
    // The program's folder holds the demo's title folder as the build writes it.
    std::filesystem::create_directories(temp.path("title"));
    std::filesystem::copy(QV_DEMO_TITLE, temp.path("title/QVDM-00001"), std::filesystem::copy_options::recursive);
    window.closeAtFrame = 160;
    // What a slow present that posed the world would say of its step, in a run without the
    // debug server.
    std::string timings;
    window.atClose = [this, &timings] { timings = host->setup.timingsText(); };
    const std::string settings = temp.write("thread.ini", "[renderer]\nbackend = d3d11\nthread = on\n[modern]\n"
                                                          "world = modern\nhud = modern\n[display]\nvsync = on\n");
    ASSERT_EQ(run({"--settings", settings, "--hold", "start", "--image", QV_DEMO_DISC}), 0) << log;
    EXPECT_EQ(timings.rfind("the timeline ", 0), 0u) << timings;
    EXPECT_NE(timings.find(", the bodies "), std::string::npos) << timings;
    EXPECT_TRUE(logHas("stopped: window closed\nran 160 frames, ")) << log;
    EXPECT_GT(window.vramAtClose.size(), 0u);
    std::string reply;
    ASSERT_TRUE(host->setup.hooks.threads && host->setup.hooks.threads("", &reply));
    EXPECT_EQ(reply.rfind("renderer.thread: on\n", 0), 0u) << reply;
    // Lent once a vblank of the race (the intro and the title screen before it have no world),
    // the pictures' thread presenting in them; how many before each recall depends on how soon the
    // next vblank comes, which the virtual clock does not hold back.
    const std::size_t at = reply.find("the pictures' loop: ");
    ASSERT_NE(at, std::string::npos) << reply;
    unsigned long long lends = 0, presented = 0;
    ASSERT_EQ(std::sscanf(reply.c_str() + at, "the pictures' loop: %llu lends run, %llu pictures presented", &lends,
                          &presented),
              2)
        << reply;
    EXPECT_GE(lends, 60u) << reply;
    EXPECT_LT(lends, 160u) << reply;
    EXPECT_GT(presented, 0u) << reply;
    // Nothing on this thread reached the backend while it was lent: the aspect's "wide" came
    // from the pictures' cache.
    EXPECT_EQ(reply.find("without asking"), std::string::npos) << reply;
}

// The demo's race in the modern mode through Direct3D 11 with the modern ground: the frames of
// the race hold the world and draw the tile set the race's stage folder names, at the camera
// pass's marker (the demo draws no ground primitive of its own), the report counting the last
// frame's chunk draws; the title's map of the ground is followed, and is the folder's.
TEST_F(StartupTest, TheDemosRaceDrawsItsTileSetInTheModernMode)
{
    d3d11Factory = plat::gfx::DxgiFactory::create();
    std::filesystem::create_directories(temp.path("title"));
    std::filesystem::copy(QV_DEMO_TITLE, temp.path("title/QVDM-00001"), std::filesystem::copy_options::recursive);
    window.closeAtFrame = 240;
    std::string info;
    // The demo draws into its two buffers in turn, a picture a vertical blank: the pictures of
    // two frames in a row show one of each.
    struct Picture {
        std::vector<uint32_t> pixels;
        uint32_t width = 0, height = 0;
    };
    Picture pictures[2];
    const auto read = [this](Picture& picture) {
        EXPECT_TRUE(host->setup.presentation.current()->readPicture(picture.pixels, picture.width, picture.height));
    };
    window.peekAtFrame = 239;
    window.atPeek = [&] { read(pictures[0]); };
    window.atClose = [&] {
        info = host->setup.presentation.current()->info("");
        read(pictures[1]);
    };
    // The main file names the backend, the mode's file the ground.
    const std::string settings = temp.write("tiles.ini", "[renderer]\nbackend = d3d11\nthread = off\n");
    temp.write("tiles.modern.ini", "[modern]\ndepth = on\nterrain = modern\n");
    ASSERT_EQ(
        run({"--mode", "modern", "--settings", settings, "--scale", "1", "--hold", "start", "--image", QV_DEMO_DISC}),
        0)
        << log;

    const std::size_t at = info.find("  tile gpu: shaders compiled, uploaded 1 times (");
    ASSERT_NE(at, std::string::npos) << info;
    const std::size_t last = info.find("; last frame ", at);
    ASSERT_NE(last, std::string::npos) << info;
    unsigned draws = 0, triangles = 0, masked = 0;
    unsigned long long frames = 0, atMarker = 0;
    ASSERT_EQ(std::sscanf(info.c_str() + last,
                          "; last frame %u chunk draws, %u triangles, %u mask-bit draws; %llu frames drawn, %llu of "
                          "them at the camera pass's marker",
                          &draws, &triangles, &masked, &frames, &atMarker),
              5)
        << info.substr(at, 600);
    EXPECT_GT(draws, 0u) << info.substr(at, 600);
    EXPECT_GT(triangles, draws) << "each chunk holds many triangles";
    EXPECT_GT(frames, 50u) << "every frame of the race";
    EXPECT_EQ(atMarker, frames) << "the demo draws no ground primitive";
    // The title's map of its ground reached the tile set's follower, and agrees with the folder's.
    EXPECT_NE(info.find("      the title's map: as the folder's (0 cells differ in kind)\n"), std::string::npos)
        << info.substr(at, 600);
    // The frame on display holds its world.
    const std::size_t ledger = info.find("  frames (render/display/frame_ledger): ");
    ASSERT_NE(ledger, std::string::npos) << info;
    unsigned long long picture = 0, world = 0;
    const std::size_t shown = info.find(": picture ", ledger);
    ASSERT_NE(shown, std::string::npos);
    ASSERT_EQ(std::sscanf(info.c_str() + shown, ": picture %llu, world %llu", &picture, &world), 2);
    EXPECT_GT(world, 0u) << info.substr(ledger, 300);
    EXPECT_EQ(world, picture);

    // The ground shows below the horizon, where the course leaves the meadow bare, and the
    // sky above it stays the title's: the camera looks down by 12 degrees, so the horizon lies
    // 54 of the display's 240 rows above its middle, the course's far walls from row 82 down.
    // The pond lies right of the heading in that band, dark, its blue over its red;
    // the start gantry's grey posts stand across it: their pixels are not counted.
    const auto green = [](uint32_t pixel) {
        const int r = int(pixel >> 16 & 0xFF), g = int(pixel >> 8 & 0xFF), b = int(pixel & 0xFF);
        return g > r + 40 && g > b + 20;
    };
    const auto pond = [](uint32_t pixel) {
        const int r = int(pixel >> 16 & 0xFF), g = int(pixel >> 8 & 0xFF), b = int(pixel & 0xFF);
        return b > r && std::max({r, g, b}) < 96;
    };
    const auto gantryGrey = [](uint32_t pixel) {
        const int r = int(pixel >> 16 & 0xFF), g = int(pixel >> 8 & 0xFF), b = int(pixel & 0xFF);
        return std::max({r, g, b}) - std::min({r, g, b}) < 16 && r > 96;
    };
    for (const Picture& shown : pictures) {
        ASSERT_GT(shown.width, 0u);
        const auto share = [&](uint32_t fromRow, uint32_t toRow, bool water) {
            size_t count = 0, all = 0;
            for (uint32_t y = shown.height * fromRow / 240; y < shown.height * toRow / 240; ++y)
                for (uint32_t x = 0; x < shown.width; ++x) {
                    const uint32_t pixel = shown.pixels[size_t(y) * shown.width + x];
                    if (gantryGrey(pixel))
                        continue;
                    ++all;
                    count += green(pixel) || (water && pond(pixel));
                }
            return double(count) / double(std::max<size_t>(all, 1));
        };
        EXPECT_GT(share(70, 80, true), 0.8) << "the meadow and the pond below the horizon";
        EXPECT_EQ(share(40, 60, false), 0.0) << "the sky above it";
    }
}

TEST_F(StartupTest, TheProfilesWorldViewConditionReachesTheFrameWork)
{
    // A condition that holds on any RAM: with the demo's module naming no stage folder before
    // its race, every frame of the world view is one without a folder.
    std::ofstream(temp.path("wide.profile")) << "widescreen word[0x80000000] & 0 == 0\n";
    window.closeAtFrame = 3;
    EXPECT_EQ(run({"--profile", temp.path("wide.profile"), "--image", QV_DEMO_DISC}), 0);
    EXPECT_TRUE(logHas("stopped: window closed\n")) << log;
    EXPECT_TRUE(host->setup.noStageFolder);
}

TEST_F(StartupTest, TheProfilesAnalogLinePutsThePadInAnalogMode)
{
    // The pad starts digital and the demo never asks for another mode.
    std::ofstream(temp.path("pad.profile")) << "analog on\n";
    window.closeAtFrame = 2;
    EXPECT_EQ(run({"--profile", temp.path("pad.profile"), "--image", QV_DEMO_DISC}), 0);
    EXPECT_TRUE(logHas("stopped: window closed\n")) << log;
    EXPECT_EQ(window.padAnalogAtClose, 1);
}

TEST_F(StartupTest, TheProfilesModifiersReachTheModifiersReport)
{
    std::ofstream(temp.path("fog.profile")) << "param fog 0 switch\nmodifier fog fog=1 Thick fog\n";
    window.closeAtFrame = 2;
    EXPECT_EQ(run({"--profile", temp.path("fog.profile"), "--image", QV_DEMO_DISC}), 0);
    EXPECT_TRUE(logHas("stopped: window closed\n")) << log;
    ASSERT_NE(host->setup.titleModule, nullptr) << "the demo's own module";

    DebugHost debug;
    host->setup.addCommands(debug);
    const auto command = std::find_if(debug.commands.begin(), debug.commands.end(),
                                      [](const DebugHost::Command& c) { return c.name == "modifiers"; });
    ASSERT_NE(command, debug.commands.end());
    std::string reply;
    EXPECT_TRUE(command->handler("", &reply));
    // Each frame handed the title the modifiers the settings name: none.
    EXPECT_EQ(reply, "in force: none; the settings say none\n"
                     "  fog \"Thick fog\": off  fog = 0 (on 1)\n"
                     "  the module's editor: " +
                         GameEdit().report() + "\n");
}

TEST_F(StartupTest, TheProfilesKeysAndTheCommandLinesButtonsReachThePad)
{
    std::ofstream(temp.path("keys.profile")) << "key cross=space circle=nokey\n";
    window.keys[' '] = true;
    window.closeAtFrame = 3;
    EXPECT_EQ(run({"--profile", temp.path("keys.profile"), "--hold", "start", "--image", QV_DEMO_DISC}), 0);
    EXPECT_TRUE(logHas("pad keys (title): cross=space\npad keys not bound: nokey is not a key\n")) << log;
    EXPECT_EQ(window.padButtonsAtClose, 0x4008);

    // F7 reads the profile's keys again with the settings.
    std::ofstream(temp.path("keys.profile")) << "key cross=space,x\n";
    std::string answer;
    host->setup.reloadSettings(answer);
    EXPECT_NE(answer.find("\nkeys re-read from " + temp.path("keys.profile") + ": cross=space/X"), std::string::npos)
        << answer;
}

// The h lines of a recording: frame and hash.
std::vector<std::pair<uint64_t, std::string>> fingerprintLines(const std::string& path)
{
    std::vector<std::pair<uint64_t, std::string>> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, hash;
        uint64_t frame = 0;
        if (words >> kind >> frame >> hash && kind == "h")
            lines.emplace_back(frame, hash);
    }
    return lines;
}

TEST_F(StartupTest, ARecordedDemoRunReplaysWithoutDifferenceUntilRamIsFlipped)
{
    const std::string recorded = temp.path("run.psxinput");
    window.closeAtFrame = 40;
    ASSERT_EQ(run({"--record-input", recorded, "--press", "cross@5", "--hold", "start@12", "--image", QV_DEMO_DISC}), 0)
        << log;
    EXPECT_TRUE(logHas("[input] recording the session to " + recorded + "; M marks a frame\n")) << log;
    EXPECT_TRUE(logHas("[perf] recording the session's performance to " + temp.path("run.psxperf"))) << log;
    host.reset(); // ends the recording with its end line
    const auto original = fingerprintLines(recorded);
    ASSERT_GT(original.size(), 30u);
    const std::string text = temp.read("run.psxinput");
    EXPECT_NE(text.find("\nend "), std::string::npos);
    EXPECT_TRUE(temp.read("run.psxperf").starts_with("quav-perf 1\n# host brenmar\n"));
    {
        // Recording again to the same name is refused: the recording is the user's now.
        ClosingWindow closing;
        auto objects = std::make_unique<HostObjects>();
        prepare(*objects, closing);
        WindowMessage escape; // ends the failure's message screen
        escape.kind = WindowMessage::Kind::KeyDown;
        escape.key = plat::Key::Escape;
        closing.messages.push_back(escape);
        EXPECT_NE(runOn(*objects, closing, {"--record-input", recorded, "--image", QV_DEMO_DISC}), 0);
        EXPECT_TRUE(logHas(recorded + " is there already; --record-input makes a new recording and leaves it as it is"))
            << log;
        EXPECT_EQ(temp.read("run.psxinput"), text);
    }

    // Replayed without the presses: the recording hands the console the same pads.
    for (const bool flip : {false, true}) {
        ClosingWindow closing;
        auto objects = std::make_unique<HostObjects>();
        prepare(*objects, closing);
        closing.closeAtFrame = 40;
        if (flip)
            closing.flipAtFrame = 20;
        const std::string again = temp.path(flip ? "flipped.psxinput" : "again.psxinput");
        ASSERT_EQ(
            runOn(*objects, closing, {"--replay-input", recorded, "--record-input", again, "--image", QV_DEMO_DISC}), 0)
            << log;
        EXPECT_TRUE(logHas("[input replay] memory card:")) << log;
        const InputRecorder& recorder = objects->setup.inputRecorder;
        EXPECT_GT(recorder.checked, 30u);
        EXPECT_EQ(recorder.recordedPads.size(), recorder.padChanges.size());
        // What the checks below read, taken before the host (and its recorder) goes.
        struct {
            uint64_t differing, firstDiffering;
        } const replay{recorder.differing, recorder.firstDiffering};
        objects.reset();
        const auto replayed = fingerprintLines(again);
        if (!flip) {
            EXPECT_EQ(replay.differing, 0u) << log;
            EXPECT_EQ(replayed, original);
            continue;
        }
        ASSERT_GT(replay.differing, 0u) << log;
        size_t first = 0;
        while (first < replayed.size() && first < original.size() && replayed[first] == original[first])
            ++first;
        ASSERT_LT(first, replayed.size());
        EXPECT_EQ(replay.firstDiffering, replayed[first].first);
        EXPECT_GE(replay.firstDiffering, closing.flippedAt);
        EXPECT_LE(replay.firstDiffering, closing.flippedAt + 1);
        EXPECT_TRUE(logHas("[input replay] the machine differs from the recording at frame " +
                           std::to_string(replay.firstDiffering) + ": this is no longer the run that was recorded\n"))
            << log;
    }
}

TEST_F(StartupTest, AReplayOfABrokenRecordingStopsTheStart)
{
    const std::string broken = temp.write("broken.psxinput", "quav-input 2\nh 1 00\n");
    pressEscape();
    EXPECT_NE(run({"--replay-input", broken, "--image", QV_DEMO_DISC}), 0);
    EXPECT_TRUE(logHas(broken + ": line 2 'h 1 00' does not match the layout of its kind: 'h FRAME HASH', the frame "
                                "in decimal and the hash in 16 hexadecimal digits"))
        << log;
}

TEST_F(StartupTest, TheHostsGamepadsAreStartedByTheSettingsAndReachThePad)
{
    Gamepads* made = nullptr;
    makePads = [&made] {
        const plat::GamepadLoader load = [] {
            auto pads = std::make_unique<plat::FakeGamepads>("fake pads");
            pads->pads[0] = plat::GamepadReading{plat::gamepadStart | plat::gamepadA};
            return pads;
        };
        auto pads = std::make_unique<Gamepads>(std::vector<plat::GamepadLoader>{load}, nullptr);
        made = pads.get();
        return pads;
    };
    window.closeAtFrame = 3;
    EXPECT_EQ(run({"--image", QV_DEMO_DISC}), 0);
    EXPECT_TRUE(logHas("gamepad: fake pads, rumble on\n")) << log;
    EXPECT_EQ(window.padButtonsAtClose, 0x4008);
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->libraryLoaded()); // stopped at the host's end
}

} // namespace
} // namespace qv::test
