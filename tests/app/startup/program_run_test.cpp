// The program itself, run as a process: it boots the demo disc's lift headless and a SIGTERM
// ends its run in order, saying what stopped it; on an X
// server of the test's own, run as a user starts it, it puts its pictures and traces beside
// itself, and with the Direct3D 12 renderer in force its frames run on Vulkan and are shot.
#include "test_paths.h"
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <regex>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "app/line_client.h"
#include "temp_folder.h"
// After the test framework: the X headers define macros such as None that it uses as names.
#include "xvfb_server.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

namespace qv::test {
namespace {

std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ProgramRunTest, TheDemoDiscBootsHeadlessAndASigtermEndsTheRunInOrderSayingSo)
{
    TempFolder temp;
    // A copy of the program keeps its log, which lies beside it, in the test's own folder.
    const std::filesystem::path program = temp.root() / "quillore";
    std::filesystem::copy_file(std::filesystem::path(QV_TOOLS_DIR).parent_path() / "quillore", program);
    const std::filesystem::path log = temp.root() / "quillore.log";
    const std::string userDir = temp.path("user");

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::execl(program.c_str(), "quillore", "--image", QV_DEMO_DISC, "--user-dir", userDir.c_str(), "--no-splash",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Once the renderers have started the lifted entry is a step away; the signal then ends
    // the run at the next frame's message pump, as a closed window would.
    int status = 0;
    bool exited = false;
    while (readFile(log).find("renderers: ") == std::string::npos) {
        if (::waitpid(child, &status, WNOHANG) == child) {
            exited = true;
            break;
        }
        ::usleep(20'000);
    }
    ASSERT_FALSE(exited) << readFile(log);
    ::kill(child, SIGTERM);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string text = readFile(log);
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM) << "the status a shell gives a run the signal ended\n" << text;
    EXPECT_NE(text.find("booting QVDM_000.01 from recompiled code"), std::string::npos) << text;
    const std::string stopped = "stopped: SIGTERM: asked from outside to end\nran ";
    const size_t at = text.find(stopped);
    ASSERT_NE(at, std::string::npos) << text;
    // The run's counts are its last line.
    EXPECT_EQ(text.find('\n', at + stopped.size()), text.size() - 1) << text;
    EXPECT_GT(std::stoull(text.substr(at + stopped.size())), 0u) << "frames run before the signal";
}

// A port nothing listens on now: the one the system gives a socket bound to port 0.
// What a shell command prints, with its exit status (-1 when it did not start).
std::string commandOutput(const std::string& command, int& exit)
{
    std::string printed;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        exit = -1;
        return printed;
    }
    char piece[4096];
    for (std::size_t n; (n = std::fread(piece, 1, sizeof piece, pipe)) > 0;)
        printed.append(piece, n);
    exit = WEXITSTATUS(::pclose(pipe));
    return printed;
}

uint16_t freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// The program on the demo disc with its debug server on a free port, in a folder of its own;
// port is 0 when the server never said it listened.
struct DebugRun {
    DebugRun()
    {
        const std::filesystem::path program = temp.root() / "quillore";
        std::filesystem::copy_file(std::filesystem::path(QV_TOOLS_DIR).parent_path() / "quillore", program);
        const std::string userDir = temp.path("user");
        const uint16_t free = freePort();
        const std::string portText = std::to_string(free);
        child = ::fork();
        if (child == 0) {
            ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            // Start and Select held: the demo's intro and title give way to its race, without music.
            ::execl(program.c_str(), "quillore", "--image", QV_DEMO_DISC, "--user-dir", userDir.c_str(), "--hold",
                    "start", "--hold", "select", "--debug", portText.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const std::string listening = "debug server listening on 127.0.0.1:" + portText + " (tools/dbg)\n";
        while (child > 0 && readFile(log).find(listening) == std::string::npos) {
            if (::waitpid(child, &status, WNOHANG) == child)
                return;
            ::usleep(20'000);
        }
        port = free;
    }

    TempFolder temp;
    std::filesystem::path log = temp.root() / "quillore.log";
    pid_t child = -1;
    int status = 0;
    uint16_t port = 0;
};

TEST(ProgramRunTest, WithDebugTheDemoDiscAnswersStatusOnItsPortAndEndsOnQuit)
{
    DebugRun run;
    ASSERT_NE(run.port, 0) << readFile(run.log);
    const pid_t child = run.child;
    const std::filesystem::path& log = run.log;
    const uint16_t port = run.port;
    const std::string portText = std::to_string(port);
    int status = 0;
    LineClient client;
    ASSERT_TRUE(client.connect(port));
    const std::string reply = client.ask("status");
    EXPECT_EQ(reply.rfind("engine rec\nframe ", 0), 0u) << reply;
    EXPECT_NE(reply.find("\nstate running\n"), std::string::npos) << reply;
    EXPECT_NE(reply.find("\nhost pid " + std::to_string(child) + "  size "), std::string::npos) << reply;
    EXPECT_NE(reply.find("\ninterrupts "), std::string::npos) << reply;
    EXPECT_EQ(reply.substr(reply.size() - 4), "\nok\n") << reply;
    // The smallest client: its arguments as command lines, each reply through its last line.
    int exit = -1;
    const std::string printed = commandOutput(
        std::string("python3 ") + QV_SOURCE_DIR + "/tools/dbg --port " + portText + " status 'bp list' nothing", exit);
    EXPECT_EQ(exit, 1) << printed;
    EXPECT_EQ(printed.rfind("engine rec\n", 0), 0u) << printed;
    EXPECT_NE(printed.find("\nok\nno breakpoints\nok\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("\nerr unknown command 'nothing' (help lists them)\n"), std::string::npos) << printed;
    EXPECT_EQ(client.ask("quit"), "host exits at its next safe point\nok\n");
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string text = readFile(log);
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
}

TEST(ProgramRunTest, WithDebugTheDemosRaceRunsFromTheOverlayLoadedOverTheMenus)
{
    DebugRun run;
    ASSERT_NE(run.port, 0) << readFile(run.log);
    LineClient client;
    ASSERT_TRUE(client.connect(run.port));
    // The menu's code is the lift's first overlay, the race's its second, both loaded from the
    // disc at one address: the race's is chosen by the code found there once the menu's was.
    std::string status;
    for (int tries = 0; tries < 500 && status.find("  overlay 1  ") == std::string::npos; ++tries) {
        status = client.ask("status");
        ::usleep(10'000);
    }
    EXPECT_NE(status.find("  overlay 1  "), std::string::npos) << status;
    EXPECT_NE(status.find("; overlay chosen by its code 2 times, last at a dispatch to 80080000\n"), std::string::npos)
        << status;
    EXPECT_EQ(status.find("UNRESOLVED"), std::string::npos) << status;
    EXPECT_EQ(client.ask("quit"), "host exits at its next safe point\nok\n");
    ASSERT_EQ(::waitpid(run.child, &run.status, 0), run.child);
}

TEST(ProgramRunTest, WithDebugTheDemosSceneCaptureSwitchedOnCountsItsRace)
{
    DebugRun run;
    ASSERT_NE(run.port, 0) << readFile(run.log);
    LineClient client;
    ASSERT_TRUE(client.connect(run.port));
    EXPECT_EQ(client.ask("scene on"), "capture attached; records begin with the next transform\nok\n");
    // Two vertical blanks on, the last complete frame is one captured whole.
    std::string summary;
    for (int tries = 0; tries < 500 && summary.empty(); ++tries) {
        summary = client.ask("scene");
        const std::size_t depth1 = summary.find("\n  depth 1: ");
        if (depth1 == std::string::npos || summary.compare(depth1 + 12, 2, "0 ") == 0)
            summary.clear();
        ::usleep(10'000);
    }
    ASSERT_FALSE(summary.empty());
    EXPECT_EQ(summary.rfind("capture on  frame index ", 0), 0u) << summary;
    // Every quad of the course (48 stretches of ground and two walls) has its four corners
    // projected, and the car's five faces their first three before a face's back is culled;
    // a drawn car face has a fourth; the start gantry's four boxes (two posts, the beam and
    // the board hung under it) are the car's shape, so the same, with at most three faces of
    // each drawn. Each drawn quad becomes one polygon linked to its records (the course's
    // near the camera are dropped), and each glyph of the words drawn over the race one more.
    // The camera is moved to each stretch's own origin and the car and the gantry load their
    // own views: a transform for each. The sun's disc is projected through the camera's turn
    // alone, a transform of its own, and its halo too when the disc is on the screen, where
    // both are drawn.
    const std::size_t links = summary.find("\nlinks: ");
    ASSERT_NE(links, std::string::npos) << summary;
    const std::string inProgress = " in the frame in progress, ";
    const std::size_t inLast = summary.find(inProgress, links);
    ASSERT_NE(inLast, std::string::npos) << summary;
    const unsigned faces = std::stoul(summary.substr(inLast + inProgress.size()));
    EXPECT_GE(faces, 40u) << summary;
    EXPECT_LE(faces, 48u * 3 + 3 + 4 * 3 + 15 + 2) << summary;
    const std::size_t depth1 = summary.find("\n  depth 1: ");
    ASSERT_NE(depth1, std::string::npos) << summary;
    const unsigned records = std::stoul(summary.substr(depth1 + 12));
    // Each drawn quad of the course and the gantry is faded by one depth cue; the car's two
    // faces that show at rest (its back and its top) are lit instead, the sun's two squares
    // are neither, and the glyphs are drawn without the GTE: the faces not faded tell whether
    // the sun is on the screen.
    const std::string xforms = " records, 51 xforms, ";
    const std::size_t fog = summary.find(xforms, depth1);
    ASSERT_NE(fog, std::string::npos) << summary;
    const unsigned faded = std::stoul(summary.substr(fog + xforms.size()));
    ASSERT_GE(faces, faded + 15 + 2) << summary;
    const unsigned unfaded = faces - faded - 15 - 2;
    EXPECT_TRUE(unfaded == 0 || unfaded == 2) << summary;
    const bool sunShown = unfaded == 2;
    // The road of a stretch that reaches nearer the camera than the title draws is projected
    // again, cut where it comes too near: at most two stretches, their inner and outer edges
    // crossing that depth in one each.
    const unsigned course = 48u * 3 * 4 + 5 * 3, gantry = 4 * 5 * 3, gantryDrawn = 4 * 3, disc = 4, halo = 4;
    const unsigned nearRoads = 2 * 4;
    EXPECT_GE(records, course + gantry + 1 + disc + (sunShown ? halo : 0)) << summary;
    EXPECT_LE(records, course + gantry + 3 + gantryDrawn + disc + nearRoads + (sunShown ? halo : 0)) << summary;
    EXPECT_EQ(summary.compare(summary.find(' ', fog + xforms.size()), 12, " fog events,"), 0) << summary;
    // The lap's words at the top and the speed below, 15 glyphs at rest, are drawn without
    // the GTE.
    const std::string stats = client.ask("scene stats");
    EXPECT_EQ(stats.rfind("last complete frame: " + std::to_string(faces) + " polygons, " + std::to_string(faces - 15) +
                              " linked (",
                          0),
              0u)
        << stats;
    EXPECT_NE(stats.find("), 0 partial, 15 none\n"), std::string::npos) << stats;
    EXPECT_EQ(client.ask("quit"), "host exits at its next safe point\nok\n");
    ASSERT_EQ(::waitpid(run.child, &run.status, 0), run.child);
}

namespace fs = std::filesystem;

// The top-level window of a process on the display, by the process id SDL gives it; 0 when
// it has none.
Window windowOf(Display* display, pid_t pid)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == 0)
        return 0;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* value = nullptr;
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &value) == Success &&
            value != nullptr) {
            if (format == 32 && items == 1 && pid_t(*reinterpret_cast<unsigned long*>(value)) == pid)
                found = children[i];
            XFree(value);
        }
    }
    if (children)
        XFree(children);
    return found;
}

// F2 pressed and let go in the window, the window given the keyboard first.
bool pressF2(const std::string& displayName, pid_t pid)
{
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display)
        return false;
    const Window window = windowOf(display, pid);
    if (window != 0) {
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XSync(display, False);
        ::usleep(100'000);
        XKeyEvent key{};
        key.display = display;
        key.window = window;
        key.root = DefaultRootWindow(display);
        key.same_screen = True;
        key.keycode = XKeysymToKeycode(display, XK_F2);
        for (const int type : {KeyPress, KeyRelease}) {
            key.type = type;
            key.time = CurrentTime;
            XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                       reinterpret_cast<XEvent*>(&key));
            XSync(display, False);
        }
    }
    XCloseDisplay(display);
    return window != 0;
}

// Kills the child when a failed assertion leaves the test before it has ended.
struct ChildEnd {
    pid_t pid;
    ~ChildEnd()
    {
        if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

std::vector<fs::path> screenshotsIn(const fs::path& folder)
{
    std::vector<fs::path> found;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (entry.path().filename().string().rfind("rshot_f", 0) == 0 && entry.path().extension() == ".bmp")
            found.push_back(entry.path());
    return found;
}

// In the forked child, before the program takes its place: the run's folder, the X server and
// no sound device.
void enterTheRun(const fs::path& folder, const std::string& display)
{
    if (::chdir(folder.c_str()) != 0)
        ::_exit(126);
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// The program run as a user starts it, on an X server of its own, from the checkout's layout:
// the program in build/, started from the checkout's root, with its debug server on a free
// port and a client connected to it.
struct XRun {
    // False, with the reason and the log so far, when the program never listened; the extra
    // arguments follow the program's own.
    bool start(std::string& reason, const std::vector<std::string>& extra = {})
    {
        if (!server.start(reason))
            return false;
        fs::create_directories(build);
        fs::copy_file(fs::path(QV_TOOLS_DIR).parent_path() / "quillore", build / "quillore");
        const std::string userDir = temp.path("user");
        const uint16_t port = freePort();
        const std::string portText = std::to_string(port);
        child = ::fork();
        if (child == 0) {
            enterTheRun(temp.root(), server.name());
            std::vector<std::string> words{"quillore", "--image", QV_DEMO_DISC, "--user-dir",
                                           userDir,    "--debug", portText};
            words.insert(words.end(), extra.begin(), extra.end());
            std::vector<char*> argv;
            for (std::string& word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            ::execv((build / "quillore").c_str(), argv.data());
            ::_exit(127);
        }
        end.pid = child;
        const std::string listening = "debug server listening on 127.0.0.1:" + portText + " (tools/dbg)\n";
        bool listens = false;
        for (int tries = 0; child > 0 && tries < 1500 && !listens; ++tries) {
            listens = readFile(log).find(listening) != std::string::npos;
            if (!listens && ::waitpid(child, &status, WNOHANG) == child)
                break;
            if (!listens)
                ::usleep(20'000);
        }
        // A reply waited for up to a minute: a Direct3D run on a busy machine serves the port
        // only between its slow frames, and a reply cut off by the wait would be read as the
        // next question's.
        if (!listens || !client.connect(port, 60)) {
            reason = "the program did not answer on its debug port:\n" + readFile(log);
            return false;
        }
        return true;
    }

    Xvfb server;
    TempFolder temp;
    fs::path build = temp.root() / "build";
    fs::path log = build / "quillore.log";
    pid_t child = -1;
    int status = 0;
    LineClient client;
    ChildEnd end{-1};
};

// The window manager's close of the process's window: the message a user's click on the
// window's close button sends. False when the window was not found.
bool closeWindow(const std::string& displayName, pid_t pid)
{
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display)
        return false;
    const Window window = windowOf(display, pid);
    if (window != 0) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XSync(display, False);
    }
    XCloseDisplay(display);
    return window != 0;
}

// Each Direct3D renderer in the mode it draws, ended by the debug port's quit and by a closed
// window once its frames run on Vulkan: every device goes before the program returns, so the
// Vulkan driver's own exit handlers never see one (a device left to the exit crashed in them).
TEST(ProgramRunTest, EachDirect3DModeEndsWithStatusZeroByQuitAndByAClosedWindow)
{
    struct Case {
        const char* mode;
        const char* renderer;
        bool byQuit;
    };
    for (const Case& c : {Case{"modern", "d3d11", true}, Case{"modern", "d3d11", false},
                          Case{"advanced", "d3d12", true}, Case{"advanced", "d3d12", false}}) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.renderer + (c.byQuit ? ", quit" : ", window closed"));
        XRun run;
        std::string reason;
        ASSERT_TRUE(run.start(reason, {"--mode", c.mode, "--renderer", c.renderer, "--hold", "start"})) << reason;
        // Frames drawn through the renderer and run on Vulkan before the end is asked for.
        const std::string onVulkan = std::string(c.renderer) + ": the device's work runs on Vulkan";
        std::string text;
        for (int tries = 0; tries < 1500 && text.find(onVulkan) == std::string::npos; ++tries) {
            ::usleep(20'000);
            text = readFile(run.log);
        }
        ASSERT_NE(text.find(onVulkan), std::string::npos) << text;
        // A shot is written once the renderer has presented a picture.
        std::string shot;
        for (int tries = 0; tries < 1000 && shot.rfind("wrote ", 0) != 0; ++tries) {
            shot = run.client.ask("shot end_shot.bmp");
            ::usleep(20'000);
        }
        ASSERT_NE(shot.find(std::string(", ") + c.renderer + ")"), std::string::npos) << shot;
        if (c.byQuit)
            EXPECT_EQ(run.client.ask("quit"), "host exits at its next safe point\nok\n");
        else
            ASSERT_TRUE(closeWindow(run.server.name(), run.child)) << "the program's window was not found";
        int status = 0;
        ASSERT_EQ(::waitpid(run.child, &status, 0), run.child);
        text = readFile(run.log);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n"
                                       << text;
        EXPECT_EQ(WEXITSTATUS(status), 0) << text;
        const std::string stopped = c.byQuit ? "stopped: the debug server's quit\nran "
                                             : "stopped: window closed\nran ";
        EXPECT_NE(text.find(stopped), std::string::npos) << text;
    }
}

// The demo's race in the modern mode on Direct3D 11, as a user starts it: `renderer info`
// reads the race's own console frame (its camera with its place, the car's model), the frames
// that drew its world are opened in the ledger, and the GPU timing line says the software
// device's clock measured nothing.
// The demo's race started in the given mode with the demo's title folder beside the program,
// as the build writes it (its car's model); the topic asked until it names the race's camera
// and the car's model, which comes a few frames after the camera since the car's package
// loads on a worker. Checks both lines.
std::string raceTopicWithCameraAndModel(XRun& run, const char* mode, const char* renderer, const std::string& topic,
                                        int seconds, const std::vector<std::string>& extra = {})
{
    fs::create_directories(run.build / "title");
    fs::copy(QV_DEMO_TITLE, run.build / "title/QVDM-00001", fs::copy_options::recursive);
    std::string reason;
    std::vector<std::string> options{"--mode", mode, "--renderer", renderer, "--hold", "start"};
    options.insert(options.end(), extra.begin(), extra.end());
    if (!run.start(reason, options)) {
        ADD_FAILURE() << reason;
        return {};
    }
    const std::string camera = "\n  cameras: 1 at capture depth ";
    const std::string model = "\n  model: title/QVDM-00001/models/car/car.gltf at ";
    std::string report;
    for (int tries = 0;
         tries < seconds * 10 && (report.find(camera) == std::string::npos || report.find(model) == std::string::npos);
         ++tries) {
        report = run.client.ask(topic);
        ::usleep(100'000);
    }
    EXPECT_NE(report.find(camera), std::string::npos) << report;
    EXPECT_NE(report.find(", the first with a position at "), std::string::npos) << report;
    EXPECT_NE(report.find(model), std::string::npos) << report;
    return report;
}

TEST(ProgramRunTest, InTheModernModeOnDirect3D11RendererInfoReadsTheRacesOwnFrame)
{
    XRun run;
    std::string report = raceTopicWithCameraAndModel(run, "modern", "d3d11", "renderer info", 60);
    ASSERT_FALSE(report.empty());
    // The frames that draw the world are opened once its ground has landed, which on a slow
    // machine may come after the car's model: the report is read again until then.
    const std::string ledger = "\n  frames (render/display/frame_ledger): ";
    const auto framesOpened = [&ledger](const std::string& text) -> uint64_t {
        const size_t at = text.find(ledger);
        return at == std::string::npos ? 0 : std::stoull(text.substr(at + ledger.size()));
    };
    // The recreated HUD replaces the race's own from the first frame the engine draws the
    // world, which on a busy machine may come some frames after the ledger's first.
    const std::string engineHud = "\n  hud: modern; the game's own HUD hidden this frame, ";
    for (int tries = 0; tries < 600 && (framesOpened(report) == 0 || report.find(engineHud) == std::string::npos);
         ++tries) {
        ::usleep(100'000);
        report = run.client.ask("renderer info");
    }
    ASSERT_NE(report.find(ledger), std::string::npos) << report;
    EXPECT_GT(framesOpened(report), 0u) << report;
    // The GPU's spans, timed by the executor's clock of the device's work, every one of the 26.
    std::smatch spans;
    EXPECT_TRUE(std::regex_search(
        report, spans,
        std::regex("\n  gpu, ms per frame over [1-9][0-9]* frames( \\(some dropped\\))?: scene [0-9]+\\.[0-9]{3} "
                   "\\(worst [0-9]+\\.[0-9]{3}, n [0-9]+\\)(, [a-z ]+ ([0-9]+\\.[0-9]{3} \\(worst [0-9]+\\.[0-9]{3}, n "
                   "[0-9]+\\)|not measured)){25}; ([0-9]+\\.[0-9]{3}) top-level total \\(nested spans excluded\\)\n")))
        << report;
    if (spans.size() > 4)
        EXPECT_GT(std::stod(spans[4]), 0.0) << report;
    // The race's HUD is the recreated one, from the state the demo's title reads from the race,
    // the race's own words left out; drawn with as many samples as the device draws with.
    EXPECT_NE(report.find(engineHud), std::string::npos) << report;
    EXPECT_TRUE(std::regex_search(report, std::regex("; drawn yes: [1-9][0-9]* shapes, [1-9][0-9]* triangles at "
                                                     "[0-9]+x[0-9]+, [1-9]x multisampled, ")))
        << report;
    // The counts of the run's own frames: its presents and the view of the display at the
    // internal scale.
    std::smatch found;
    ASSERT_TRUE(std::regex_search(report, found,
                                  std::regex("\n  presents that drew a frame: ([0-9]+) after the picture on display "
                                             "went out, ([0-9]+) before it")))
        << report;
    EXPECT_GT(std::stoull(found[1]) + std::stoull(found[2]), 0u) << report;

    // A texture export writes the textures of the next two frames drawn and then stops.
    EXPECT_EQ(run.client.ask("renderer info textures export texexp 2"),
              "exporting the textures 3D primitives sample over the next 2 drawn frames into texexp (0 there "
              "already)\nok\n");
    std::string exported;
    for (int tries = 0; tries < 100 && exported.find("  texture export: done, into texexp, ") == std::string::npos;
         ++tries) {
        ::usleep(100'000);
        exported = run.client.ask("renderer info");
    }
    EXPECT_TRUE(std::regex_search(exported, std::regex("\n  texture export: done, into texexp, ([1-9][0-9]*) "
                                                       "written this run \\(\\1 in the store\\), 0 drawn "
                                                       "frames to go\n")))
        << exported;
    size_t pictures = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(run.build / "texexp"))
        pictures += entry.path().extension() == ".png" ? 1 : 0;
    EXPECT_GT(pictures, 0u);
    EXPECT_TRUE(std::regex_search(report, std::regex("; view x 0\\.0\\.\\.320\\.0 y [0-9.]+\\.\\.[0-9.]+ \\([1-9]")))
        << report;
    EXPECT_EQ(run.client.ask("quit"), "host exits at its next safe point\nok\n");
    ASSERT_EQ(::waitpid(run.child, &run.status, 0), run.child);
}

// The frame the status line says the program stands paused at after a step, or 0 while it
// has not stopped there yet.
uint64_t steppedTo(const std::string& status)
{
    std::smatch found;
    return std::regex_search(status, found, std::regex("\nstate paused \\(step done\\) at frame ([0-9]+)\n"))
               ? std::stoull(found[1])
               : 0;
}

// The scheduled poses of the pacing report: how many were posed again and how many refused
// (a pose landing where the last picture stands has nothing new to show).
std::pair<uint64_t, uint64_t> posesOf(const std::string& pacing)
{
    std::smatch found;
    if (!std::regex_search(pacing, found, std::regex(" ([0-9]+) of them posed again \\(([0-9]+) refused\\)")))
        return {0, 0};
    return {std::stoull(found[1]), std::stoull(found[2])};
}

// Direct3D 12 gives the frame's stage in its frame topic: the console frame's own camera and
// the car's model it placed, as the Direct3D 11 report does. Then, on the same run, stepping
// the race a vblank at a time while the main thread draws three scheduled poses after each
// vblank (debug.poses 3, renderer.thread off): each step stops one frame on with its three
// poses drawn, within the client's wait, so a step that never comes back fails the test
// rather than hanging it.
TEST(ProgramRunTest, InTheAdvancedModeOnDirect3D12TheFrameTopicReadsTheRaceAndEachStepDrawsItsScheduledPoses)
{
    XRun run;
    // The advanced mode draws at the window's resolution: the report reads the same from a
    // small window, which the executor draws in a fraction of the default one's time.
    const std::string report = raceTopicWithCameraAndModel(run, "advanced", "d3d12", "renderer info frame", 120,
                                                           {"--window", "320", "240"});
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report.find("\n  models: none"), std::string::npos) << report;
    EXPECT_NE(run.client.ask("settings set renderer.thread off").find("renderer.thread = off"), std::string::npos);
    EXPECT_NE(run.client.ask("settings set debug.poses 3").find("debug.poses = 3"), std::string::npos);
    run.client.ask("pause");
    std::string status;
    for (int tries = 0; tries < 600 && status.find("\nstate paused") == std::string::npos; ++tries) {
        ::usleep(100'000);
        status = run.client.ask("status");
    }
    ASSERT_NE(status.find("\nstate paused"), std::string::npos) << status;
    std::smatch at;
    ASSERT_TRUE(std::regex_search(status, at, std::regex("\nframe ([0-9]+)\n"))) << status;
    uint64_t frame = std::stoull(at[1]);
    std::pair<uint64_t, uint64_t> poses = posesOf(run.client.ask("frametime"));
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE("step " + std::to_string(step + 1) + " from frame " + std::to_string(frame));
        ASSERT_EQ(run.client.ask("step 1"), "ok\n");
        for (int tries = 0; tries < 600 && steppedTo(status) != frame + 1; ++tries) {
            ::usleep(100'000);
            status = run.client.ask("status");
        }
        ASSERT_EQ(steppedTo(status), frame + 1) << status;
        frame += 1;
        // The race goes on under the held button, so each pose finds the world moved.
        const std::string pacing = run.client.ask("frametime");
        EXPECT_EQ(posesOf(pacing), std::make_pair(poses.first + 3, poses.second)) << pacing;
        poses = posesOf(pacing);
    }
    EXPECT_EQ(run.client.ask("quit"), "host exits at its next safe point\nok\n");
    ASSERT_EQ(::waitpid(run.child, &run.status, 0), run.child);
}

TEST(ProgramRunTest, F2ShotAndTraceWriteBesideTheProgramWhenItRunsInBuild)
{
    XRun run;
    std::string reason;
    ASSERT_TRUE(run.start(reason)) << reason;
    const pid_t child = run.child;
    const fs::path& build = run.build;
    const fs::path& log = run.log;
    int status = 0;
    LineClient& client = run.client;

    // The debug port's shot, once a picture has been shown, to a name relative to the program.
    std::string reply;
    for (int tries = 0; tries < 1000 && reply.rfind("wrote ", 0) != 0; ++tries) {
        reply = client.ask("shot port_shot.bmp");
        ::usleep(20'000);
    }
    EXPECT_EQ(reply.rfind("wrote port_shot.bmp (", 0), 0u) << reply;
    EXPECT_TRUE(fs::is_regular_file(build / "port_shot.bmp")) << reply;

    // F2: the default name, in the program's folder. A press the window takes before it has
    // the keyboard is lost, so F2 is pressed again after a second without a picture.
    std::vector<fs::path> shots;
    for (int presses = 0; presses < 10 && shots.empty(); ++presses) {
        ASSERT_TRUE(pressF2(run.server.name(), child)) << "the program's window was not found";
        for (int tries = 0; tries < 50 && shots.empty(); ++tries) {
            ::usleep(20'000);
            shots = screenshotsIn(build);
        }
    }
    ASSERT_FALSE(shots.empty()) << readFile(log);
    // The file is there before its answer is printed.
    const std::string wrote = "wrote " + shots[0].string() + " (";
    std::string text = readFile(log);
    for (int tries = 0; tries < 100 && text.find(wrote) == std::string::npos; ++tries) {
        ::usleep(20'000);
        text = readFile(log);
    }
    EXPECT_NE(text.find(wrote), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(build / "build")) << text;
    EXPECT_GT(fs::file_size(shots[0]), 54u);

    // A bare `trace`, as F6: its default name, also beside the program.
    const std::string started = client.ask("trace");
    EXPECT_EQ(started.rfind("[gpu trace] recording to " + (build / "gputrace_rec_f").string(), 0), 0u) << started;
    const std::string stopped = client.ask("trace");
    EXPECT_EQ(stopped.rfind("[gpu trace] stopped: ", 0), 0u) << stopped;
    bool traced = false;
    for (const fs::directory_entry& entry : fs::directory_iterator(build))
        traced = traced || entry.path().extension() == ".psxgpu";
    EXPECT_TRUE(traced) << started;

    EXPECT_EQ(client.ask("quit"), "host exits at its next safe point\nok\n");
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(log);
}

TEST(ProgramRunTest, WithTheDirect3D12RendererUnderXvfbItsFramesRunOnVulkanAndAreShot)
{
    XRun run;
    std::string reason;
    ASSERT_TRUE(run.start(reason)) << reason;
    LineClient& client = run.client;
    // The modern mode draws with the backend the settings name.
    std::string set = client.ask("settings set renderer.backend d3d12");
    EXPECT_EQ(set.rfind("renderer.backend = d3d12", 0), 0u) << set;
    const std::string mode = client.ask("settings mode modern");
    EXPECT_NE(mode.find("(mode modern, held; the file says console)"), std::string::npos) << mode;
    EXPECT_NE(mode.find("; renderer d3d12 (switched)\n"), std::string::npos) << mode;
    std::string now;
    for (int tries = 0; tries < 500 && now.find("renderer now: d3d12\n") == std::string::npos; ++tries) {
        now = client.ask("settings");
        ::usleep(20'000);
    }
    ASSERT_NE(now.find("renderer now: d3d12\n"), std::string::npos) << now << readFile(run.log);

    // The shot is the picture the Direct3D 12 renderer presented, read back from its device
    // once its lists ran on Vulkan.
    std::string reply;
    for (int tries = 0; tries < 1000 && reply.rfind("wrote ", 0) != 0; ++tries) {
        reply = client.ask("shot d3d12_shot.bmp");
        ::usleep(20'000);
    }
    EXPECT_EQ(reply.rfind("wrote d3d12_shot.bmp (", 0), 0u) << reply;
    EXPECT_NE(reply.find(", d3d12)"), std::string::npos) << reply;
    EXPECT_GT(fs::file_size(run.build / "d3d12_shot.bmp"), 54u);

    EXPECT_EQ(client.ask("quit"), "host exits at its next safe point\nok\n");
    int status = 0;
    ASSERT_EQ(::waitpid(run.child, &status, 0), run.child);
    const std::string text = readFile(run.log);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    EXPECT_NE(text.find("d3d12: the device's work runs on Vulkan (llvmpipe"), std::string::npos) << text;
    EXPECT_EQ(text.find(" was not run: "), std::string::npos) << "work the executor refused:\n" << text;
}

// A run of each renderer in its mode, as a user starts one without the debug server and with
// an input recording: the performance file beside the recording carries the run's notes on
// the pictures' thread, the backend, the mode, the display, the world and variable refresh;
// a SIGTERM then ends the run in order, the recording's files closed.
TEST(ProgramRunTest, EachRenderersPerformanceFileNotesItsRunAndASigtermEndsIt)
{
    struct Case {
        const char* renderer;
        const char* mode;
        const char* world; // the mode's own settings file's modern.world
    };
    for (const Case& c : {Case{"classic", "console", "console"}, Case{"canvas", "console", "console"},
                          Case{"d3d11", "modern", "modern"}, Case{"d3d12", "advanced", "modern"}}) {
        SCOPED_TRACE(c.renderer);
        Xvfb server;
        std::string reason;
        ASSERT_TRUE(server.start(reason)) << reason;
        TempFolder temp;
        const fs::path program = temp.root() / "quillore";
        fs::copy_file(fs::path(QV_TOOLS_DIR).parent_path() / "quillore", program);
        const fs::path log = temp.root() / "quillore.log";
        const fs::path perf = temp.root() / "run.psxperf";
        const std::string userDir = temp.path("user");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            enterTheRun(temp.root(), server.name());
            ::execl(program.c_str(), "quillore", "--image", QV_DEMO_DISC, "--user-dir", userDir.c_str(), "--no-splash",
                    "--renderer", c.renderer, "--mode", c.mode, "--record-input", "run.psxinput",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ChildEnd end{child};
        const std::string backend = std::string("\n# backend ") + c.renderer + "\n";
        bool exited = false;
        int status = 0;
        for (int tries = 0; tries < 3000 && readFile(perf).find(backend) == std::string::npos; ++tries) {
            if (::waitpid(child, &status, WNOHANG) == child) {
                exited = true;
                break;
            }
            ::usleep(20'000);
        }
        ASSERT_FALSE(exited) << readFile(log);
        const std::string notes = readFile(perf);
        const size_t at = notes.find("\n# renderer.thread ");
        ASSERT_NE(at, std::string::npos) << notes;
        const size_t thread = notes.find('\n', at + 1);
        EXPECT_EQ(notes.substr(thread, notes.find("\n# variable refresh ", thread) - thread),
                  backend + "# mode " + c.mode + "\n# display.vsync false\n# display.fullscreen off\n# modern.world " +
                      c.world)
            << notes;
        EXPECT_NE(notes.find("\n# variable refresh the driver not asked (VSync off, the players' pacing, or "
                             "display.vrr names it)\n"),
                  std::string::npos)
            << notes;

        ::kill(child, SIGTERM);
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        end.pid = -1;
        const std::string text = readFile(log);
        ASSERT_TRUE(WIFEXITED(status)) << text;
        EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM) << text;
        EXPECT_NE(text.find("\nstopped: SIGTERM: asked from outside to end\nran "), std::string::npos) << text;
        EXPECT_NE(text.find("[input] run.psxinput: frames 1.."), std::string::npos) << "the recording ended\n" << text;
    }
}

// The demo's race on its world for some seconds in each Direct3D mode, as tools/demo_world_run
// runs it: the program on an X server of its own with the demo's title folder beside it, driven
// into the race through the debug port's pad. In the advanced mode the Direct3D 12 backend takes
// the ground and its city onto the device and draws the ground's patches, forest, the city's
// buildings and structures and the folder's standing structures into the picture and its shadow
// cascades, with the stage's scenery model placed; in the modern mode the Direct3D 11 backend
// uploads the title's tile set and draws its chunks. Neither leaves work of the device's unrun,
// and each run ends cleanly.
TEST(ProgramRunTest, TheDemosRaceOnItsWorldDrawsItsGroundIntoThePictureAndItsShadows)
{
    struct Run {
        const char* mode;
        const char* renderer;
        std::vector<const char*> counts;
    };
    // The forest's draws of the last frame are not asked for: a row of trees none of which the
    // view holds is skipped, so they count what the last view saw. Nor are the city's: the town
    // stands off the course, in view on part of a lap, and where the car is when the ground
    // lands depends on how fast the machine builds it (the region tests see the town at the
    // start).
    const Run runs[] = {
        {"advanced",
         "d3d12",
         {"ground uploads", "ground frames drawn", "shadow cascades drawn", "patch draws", "city uploads",
          "folder structures standing", "frames with the stage's scenery placed", "tree mesh vertices a model",
          "title's faces the folder's structures stand in for", "city stadiums built", "sky draws", "water draws",
          "model draws"}},
        {"modern", "d3d11", {"tile set uploads", "tile chunk draws"}},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.renderer);
        TempFolder temp;
        const fs::path build = temp.root() / "build";
        fs::create_directories(build / "title");
        fs::copy_file(fs::path(QV_TOOLS_DIR).parent_path() / "quillore", build / "quillore");
        fs::copy(QV_DEMO_TITLE, build / "title" / fs::path(QV_DEMO_TITLE).filename(), fs::copy_options::recursive);
        // The race's picture is drawn at the window's resolution, kept small on the executor.
        // Every count asked is there once the ground is drawn (the world's build and the last
        // frame's draws), so the race runs on a few seconds past that.
        const std::string command = std::string("python3 ") + QV_SOURCE_DIR +
                                    "/tools/demo_world_run --seconds 4 --mode " + run.mode + " --renderer " +
                                    run.renderer + " --window 320 240 --port " + std::to_string(freePort()) +
                                    " --build " + build.string() + " --image " + QV_DEMO_DISC + " --user-dir " +
                                    temp.path("user") + " 2>&1";
        int exit = -1;
        const std::string printed = commandOutput(command, exit);
        for (const char* name : run.counts) {
            const std::size_t at = printed.find(std::string("\n") + name + " ");
            ASSERT_NE(at, std::string::npos) << name << "\n" << printed;
            EXPECT_GT(std::strtod(printed.c_str() + at + std::strlen(name) + 2, nullptr), 0.0) << name << "\n"
                                                                                               << printed;
        }
        EXPECT_NE(printed.find("\nrefused 0\n"), std::string::npos) << printed;
        EXPECT_NE(printed.find("\nexit 0\n"), std::string::npos) << printed;
    }
}

} // namespace
} // namespace qv::test
