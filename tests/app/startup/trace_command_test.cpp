#include "app/startup/trace_command.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <set>

#include "app/disc_fixture.h"
#include "app/startup/host_recordings.h"
#include "app/startup/host_setup.h"
#include "app/startup/world_output_adapter.h"
#include "console/demo_intro.h"
#include "console/guest_console.h"
#include "core/demo_title.h"
#include "core/title_profile.h"
#include "core/title_world.h"
#include "fake_renderer.h"
#include "fixture_files.h"
#include "render/capture/scene_trace_packets.h"
#include "temp_folder.h"
#include "world/host/host_world.h"
#include "world/render_settings/map_settings.h"
#include "world/stage/stage_folders.h"

namespace qv {
namespace {

using test::TracePacket;

// The demo's title, describing the same world every frame.
class SteadyWorldTitle : public DemoTitle {
public:
    bool describeWorld(const Bus&, TitleWorld& world) override
    {
        world = TitleWorld{};
        world.drawn = true;
        world.step = 12;
        world.bodies.resize(1);
        world.bodies[0].id = 3;
        world.bodies[0].paint.resize(2);
        return true;
    }
};

// Where each packet may stand within a frame: a frame's packets come in this order.
int frameRank(uint32_t type)
{
    static const uint32_t order[] = {1, 2, 11, 14, 28, 21, 15, 19, 27, 3, 20, 25, 8, 9, 10, 5, 12, 13, 22, 26};
    const auto at = std::find(std::begin(order), std::end(order), type);
    return at == std::end(order) ? -1 : int(at - std::begin(order));
}

// The payload's size as its packet type fixes it; false for a size no writer makes.
bool sizeFits(const TracePacket& packet)
{
    const std::size_t n = packet.words.size();
    const std::vector<uint32_t>& w = packet.words;
    switch (packet.type) {
    case 1: return n == 2;
    case 2: return n % 11 == 0;
    case 3: return n % 5 == 0;
    case 5: return n == 3;
    case 8: return n % 9 == 0;
    case 9: return n >= 6 && n == 6 + 8 * std::size_t(w[4]);
    case 10: return n % 16 == 0;
    case 11: return n % 13 == 0;
    case 12:
    case 24:
        return n >= 9 &&
               n == 9 + (std::size_t(w[4]) + 3) / 4 + (std::size_t(w[5]) + 3) / 4 + (std::size_t(w[6]) + 3) / 4;
    case 13: return n == 2;
    case 14: return n >= 2 && n == 2 + 84 * std::size_t(w[0]) + w[1];
    case 15: return n % 13 == 0;
    case 21: return n % 14 == 0;
    case 28: return n % 5 == 0;
    case 22: return n >= 1;
    case 20:
    case 25: return n % 3 == 0;
    case 26: return n >= 10 && n == 10 + 12 * std::size_t(w[6]) + 2 * std::size_t(w[7]) + (w[8] + 1) / 2;
    case 23: return n >= 2 && w[0] == 9;
    case 19: return n >= 32 && n == 32 + 2 * std::size_t(w[0]) + 26 * std::size_t(w[1]);
    case 27: return n >= 3 && n == 3 + 6 * std::size_t(w[1]) + (std::size_t(w[2]) + 1) / 2;
    default: return false;
    }
}

struct TraceTotals {
    uint64_t frames = 0;
    uint64_t links = 0;
    uint64_t vertices = 0;
    uint64_t cues = 0;
    uint64_t objects = 0;
    std::vector<std::vector<uint32_t>> worlds;
};

// Checks the opening, the order of every frame's packets and their sizes; the totals.
TraceTotals checkTrace(const test::TraceFile& trace)
{
    TraceTotals totals;
    EXPECT_TRUE(trace.magicRight);
    EXPECT_TRUE(trace.whole);
    const auto& packets = trace.packets;
    EXPECT_GE(packets.size(), 3u);
    if (packets.size() < 3)
        return totals;
    EXPECT_EQ(packets[0].type, 16u);
    EXPECT_EQ(test::packetText(packets[1]), "Created by QUAV Veldan scene trace recorder.");
    EXPECT_TRUE(packets[2].type == 6 && packets[2].words.empty());
    int rank = -1;
    bool frameEnded = true;
    for (std::size_t i = 3; i < packets.size(); ++i) {
        const TracePacket& packet = packets[i];
        EXPECT_TRUE(sizeFits(packet)) << "packet " << i << " of type " << packet.type << ", " << packet.words.size()
                                      << " words";
        if (packet.type == 23) {
            EXPECT_TRUE(frameEnded) << "a world answer stands between frames";
            totals.worlds.push_back(packet.words);
            continue;
        }
        if (packet.type == 24) {
            EXPECT_TRUE(frameEnded) << "the HUD answer about the world follows it";
            continue;
        }
        const int next = frameRank(packet.type);
        EXPECT_GE(next, 0) << packet.type;
        if (packet.type == 1) {
            EXPECT_TRUE(frameEnded) << "packet " << i;
            ++totals.frames;
        } else {
            EXPECT_GT(next, rank) << "packet " << i << " of type " << packet.type;
        }
        rank = next;
        frameEnded = packet.type == 26;
        if (packet.type == 3)
            totals.vertices += packet.words.size() / 5;
        if (packet.type == 10)
            totals.links += packet.words.size() / 16;
        if (packet.type == 8)
            totals.cues += packet.words.size() / 9;
        if (packet.type == 14 && !packet.words.empty())
            totals.objects += packet.words[0];
    }
    EXPECT_TRUE(frameEnded) << "the file ends after a whole frame";
    return totals;
}

std::string firstLine(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return "(missing)";
    char line[64] = {};
    static_cast<void>(std::fgets(line, sizeof line, file));
    std::fclose(file);
    return line;
}

struct DemoTrace {
    test::TempFolder folder;
    test::GuestConsole console;
    HostSetup setup;
    TitleProfile profile;
    HostRecordings recordings{setup, profile};
    // The demo's own title, or one that describes the same world every frame.
    DemoTitle demoTitle;
    SteadyWorldTitle steadyTitle;
    TitleModule& title;
    // The host world that asks the title for its world once a frame, as the frame's work does.
    StageFolders folders;
    HostWorld world{folders};
    test::MapSettings settings;
    test::FakeRenderer renderer{"d3d11", std::make_shared<test::CallLog>()};
    // What the world draws with and records into, as the frame's work hands it.
    RendererWorldOutput output{&renderer, recordings.sceneTraceWriter()};

    explicit DemoTrace(bool steadyWorld = true) : title(steadyWorld ? steadyTitle : demoTitle)
    {
        // The program's folder, where a trace started without a path goes.
        std::filesystem::create_directories(folder.root() / "build");
        setup.outputs = OutputNames(folder.root() / "build");
        std::string reason;
        EXPECT_TRUE(console.boot(QV_DEMO_DISC, reason)) << reason;
        test::skipDemoIntro(console);
        setup.machine = &console.sys;
        setup.titleModule = &title;
        setup.inputRecorder.historyOn = true;
    }

    void runFrames(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
            HostWorld::Host host;
            host.machine = &console.sys;
            host.title = &title;
            host.describesWorld = true;
            host.settings = &settings;
            host.output = &output;
            world.refresh(host, nullptr, false);
        }
    }
};

TEST(TraceCommandTest, F6StartsAndStopsTheFourTracesOverThreeFramesOfTheDemo)
{
    DemoTrace t;
    // Another current folder than the program's: the default name does not follow it.
    const test::InFolder here(t.folder.root());
    char base[64];
    std::snprintf(base, sizeof base, "gputrace_rec_f%06" PRIu64, t.console.sys.frameCounter);
    const std::string name = (t.folder.root() / "build" / base).string();

    std::string answer;
    ASSERT_TRUE(t.recordings.traceCommand("", answer));
    EXPECT_EQ(
        answer,
        "[gpu trace] recording to " + name + ".psxgpu\n[scene trace] recording to " + name +
            ".psxscene, with the title's HUD reads, with the title's object reads, with the title's "
            "stage folder and ground, with the host's wide view\n[perf] the performance kept, and from now on, to " +
            name + ".psxperf\n[input] history from boot to " + name + ".psxinput\n");
    EXPECT_TRUE(t.console.sys.captureAttached()) << "the trace switched the scene capture on";
    t.runFrames(3);
    ASSERT_TRUE(t.recordings.traceCommand("", answer));
    EXPECT_EQ(t.console.sys.gpu.trace(), nullptr);
    EXPECT_FALSE(t.recordings.sceneTrace().recording());

    const test::TraceFile trace = test::readSceneTrace(test::fileBytes(name + ".psxscene"));
    const TraceTotals totals = checkTrace(trace);
    EXPECT_EQ(totals.frames, 3u);
    EXPECT_GT(totals.vertices, 0u) << "the race goes through the GTE";
    // The race's car and its start gantry in every frame, placed exactly where the demo draws them.
    EXPECT_EQ(totals.objects, 6u);
    // And the race's camera with every transform, as the demo drew with it: rotation,
    // position and the title's own mark (13 words a transform, the flags last).
    uint32_t cameraPackets = 0;
    for (const TracePacket& packet : trace.packets) {
        if (packet.type == 11) {
            ++cameraPackets;
            ASSERT_FALSE(packet.words.empty());
            ASSERT_EQ(packet.words.size() % 13, 0u);
            for (size_t at = 12; at < packet.words.size(); at += 13)
                EXPECT_EQ(packet.words[at], 7u) << "transform " << at / 13;
        }
        if (packet.type == 14) {
            ASSERT_EQ(packet.words.at(0), 2u) << "the car and the start gantry";
            EXPECT_EQ(packet.words.at(5), 0u) << "the car's id";
            EXPECT_EQ(packet.words.at(7), 4u) << "a new object";
        }
        if (packet.type == 15) {
            EXPECT_EQ(packet.words.at(0), 3u) << "its position and rotation in the camera's axes";
        }
    }
    EXPECT_EQ(cameraPackets, 3u);
    EXPECT_EQ(test::packetText(trace.packets.at(0)), t.console.sys.bootPath);
    ASSERT_EQ(totals.worlds.size(), 3u);
    EXPECT_GT(totals.worlds[0].size(), 2u) << "the first answer in full";
    EXPECT_EQ(totals.worlds[1], (std::vector<uint32_t>{9, 9}));
    EXPECT_EQ(totals.worlds[2], (std::vector<uint32_t>{9, 9}));

    const uint64_t sceneBytes = std::filesystem::file_size(name + ".psxscene");
    char gpuLine[256];
    unsigned long long frames = 0, words = 0;
    ASSERT_EQ(std::sscanf(answer.c_str(), "[gpu trace] stopped: %llu frames, %llu words -> %255[^\n]", &frames, &words,
                          gpuLine),
              3)
        << answer;
    EXPECT_EQ(frames, 3u);
    EXPECT_GT(words, 0u);
    EXPECT_EQ(std::string(gpuLine), name + ".psxgpu");
    char sceneLine[512];
    std::snprintf(
        sceneLine, sizeof sceneLine,
        "\n[scene trace] stopped: 3 frames, %llu links, %llu vertices, %llu depth cues, 3 HUD reads, 6 object "
        "reads, 3 world answers, 0 ground answers (0 maps whole), %.1f MB -> %s.psxscene\n[perf] ",
        static_cast<unsigned long long>(totals.links), static_cast<unsigned long long>(totals.vertices),
        static_cast<unsigned long long>(totals.cues), double(sceneBytes) / 1048576.0, name.c_str());
    EXPECT_NE(answer.find(sceneLine), std::string::npos) << answer;
    EXPECT_NE(answer.find("\n[input] " + name + ".psxinput: frames "), std::string::npos) << answer;
    EXPECT_EQ(answer.back(), '\n');

    EXPECT_EQ(firstLine(name + ".psxgpu").substr(0, 12), "PSXGPUDUMPv1");
    EXPECT_EQ(firstLine(name + ".psxperf"), "quav-perf 1\n");
    EXPECT_EQ(firstLine(name + ".psxinput"), "quav-input 2\n");
}

// A recorded race in the modern mode, three frames behind the car and three in the far view
// (triangle), with the demo's own title, read back whole: every packet kind the writer has,
// with the car lit by the GTE near and drawn from its farther record far, and its world
// between frames; its world block as each frame's scene answer, and the map of its ground
// (the one its folder ships, made here) as the ground answers, written whole once.
TEST(TraceCommandTest, ARecordedRaceGivesEveryPacketKindOfTheTitlesAnswers)
{
    DemoTrace t(false);
    t.settings.values = {{"modern.world", "modern"}, {"modern.objects", "modern"}, {"modern.hud", "modern"}};
    const test::InFolder here(t.folder.root());
    const std::filesystem::path ground = t.folder.root() / "title" / DemoTitle::serial / "stage" / "ground";
    std::filesystem::create_directories(ground);
    test::writeBytes((ground / "map.u16").string(), {1, 0, 2, 0, 3, 1});
    std::string answer;
    ASSERT_TRUE(t.recordings.traceCommand("race.psxgpu", answer)) << answer;
    t.runFrames(3);
    t.console.sys.pad.buttons = 1 << 12;
    t.runFrames(1);
    t.console.sys.pad.buttons = 0;
    t.runFrames(3);
    ASSERT_TRUE(t.recordings.traceCommand("stop", answer)) << answer;

    const test::TraceFile trace = test::readSceneTrace(test::fileBytes("race.psxscene"));
    const TraceTotals totals = checkTrace(trace);
    EXPECT_EQ(totals.frames, 7u);
    std::set<uint32_t> kinds;
    uint32_t litFrames = 0, fartherFrames = 0;
    bool farther = false, lit = false, parts = false;
    std::vector<std::vector<uint32_t>> grounds;
    for (const TracePacket& packet : trace.packets) {
        kinds.insert(packet.type);
        if (packet.type == 27)
            grounds.push_back(packet.words);
        if (packet.type == 19) {
            // The start gantry's station, number 0 on object 1, and the car as the world's one
            // body, number 0 of no owner.
            ASSERT_EQ(packet.words.size(), 32u + 2u + 26u);
            EXPECT_EQ(std::vector<uint32_t>(packet.words.begin(), packet.words.begin() + 4),
                      (std::vector<uint32_t>{1, 1, 0, 0}));
            EXPECT_EQ(packet.words[32], 1u) << "the station's carrier, the gantry";
            EXPECT_EQ(packet.words[33] & 0xFFFFu, 0u) << "its number";
            EXPECT_EQ(packet.words[34], 0u);
            EXPECT_EQ(packet.words[35], 0xFFFFFFFFu);
            EXPECT_NE(packet.words[36] | packet.words[37], 0u) << "the car's model key";
        }
        if (packet.type == 1)
            farther = lit = parts = false;
        if (packet.type == 14) {
            ASSERT_EQ(packet.words.at(0), 2u) << "the car and the start gantry";
            farther = (packet.words.at(7) & 8u) != 0;
        }
        if (packet.type == 21) {
            lit = true;
            // One lit transform, the car's, first lit by NCCS: its light from above and its
            // back colour, and the paint.
            ASSERT_EQ(packet.words.size(), 14u);
            EXPECT_EQ(packet.words[1], 0xF0000000u) << "the light from above";
            EXPECT_EQ(packet.words[10], 5120u) << "the back colour's red";
            EXPECT_EQ(packet.words[13], 0x1B101080u) << "the paint, under NCCS";
        }
        if (packet.type == 28) {
            parts = true;
            // The places of the paint of the model's five faces: the ends', the sides', the top's.
            ASSERT_EQ(packet.words.size(), 25u);
            for (size_t at = 0; at < 25; at += 5) {
                EXPECT_EQ(packet.words[at], 0u) << "the car's object";
                EXPECT_EQ(packet.words[at + 1], 768u) << "the walls' page";
                EXPECT_EQ(packet.words[at + 3], 1u | 15u << 16) << "one face, 15-bit texels";
            }
            EXPECT_EQ(packet.words[4], 4u | 32u << 8 | 7u << 16 | 35u << 24) << "the ends' texels";
            EXPECT_EQ(packet.words[24], 0u | 32u << 8 | 3u << 16 | 35u << 24) << "the top's texels";
        }
        if (packet.type == 26) {
            EXPECT_EQ(parts, farther) << "the places come with the farther record";
            EXPECT_NE(lit, farther) << "the car is lit near and drawn from its farther record far";
            litFrames += lit;
            fartherFrames += farther;
        }
    }
    EXPECT_EQ(litFrames + fartherFrames, 7u) << "lit near, from the farther record far";
    EXPECT_GE(fartherFrames, 3u);
    // The opening packets, every packet a frame may hold, and the world's two between frames.
    std::set<uint32_t> every = {16, 18, 6, 23, 24};
    for (uint32_t type = 0; type < 64; ++type)
        if (frameRank(type) >= 0)
            every.insert(type);
    EXPECT_EQ(kinds, every);
    EXPECT_EQ(every.size(), 25u);
    // The map of three cells whole in the first frame, then named as the same.
    ASSERT_EQ(grounds.size(), 7u);
    EXPECT_EQ(grounds[0], (std::vector<uint32_t>{1, 0, 3, 1 | 2 << 16, 0x103}));
    for (std::size_t i = 1; i < grounds.size(); ++i)
        EXPECT_EQ(grounds[i], (std::vector<uint32_t>{3, 0, 0}));

    // A world in full after every frame: the race's step goes on, so no answer repeats the
    // one before.
    ASSERT_EQ(totals.worlds.size(), 7u);
    for (const std::vector<uint32_t>& world : totals.worlds)
        EXPECT_GT(world.size(), 2u) << "an answer in full";
    EXPECT_NE(answer.find(", 7 world answers, 7 ground answers (1 maps whole), "), std::string::npos) << answer;
}

TEST(TraceCommandTest, AskingAndStoppingAnswerWhetherATraceRuns)
{
    DemoTrace t;
    const test::InFolder here(t.folder.root());
    const struct {
        const char* argument;
        bool running;
        bool done;
        const char* answer; // @ stands for the trace's path
        bool runningAfter;
    } cases[] = {
        {"stop", false, true, "no recording is running\n", false},
        {"?", false, true, "no recording is running\n", false},
        {"?", true, true, "recording to @\n", true},
        {"other.psxgpu", true, true, "[gpu trace] stopped: 0 frames, ", false},
    };
    for (const auto& c : cases) {
        std::string answer;
        if (c.running) {
            ASSERT_TRUE(t.recordings.traceCommand("run.psxgpu", answer)) << answer;
        }
        const bool done = t.recordings.traceCommand(c.argument, answer);
        EXPECT_EQ(done, c.done) << c.argument;
        std::string expected = c.answer;
        if (const std::size_t at = expected.find('@'); at != std::string::npos)
            expected.replace(at, 1, "run.psxgpu");
        EXPECT_EQ(answer.substr(0, expected.size()), expected) << c.argument;
        EXPECT_EQ(t.console.sys.gpu.trace() != nullptr, c.runningAfter) << c.argument;
        EXPECT_FALSE(std::filesystem::exists("other.psxgpu")) << "a path while a trace runs only stops it";
        if (t.console.sys.gpu.trace()) {
            ASSERT_TRUE(t.recordings.traceCommand("stop", answer));
        }
    }
}

TEST(TraceCommandTest, WithoutAMachineOrAWritableFileNothingStarts)
{
    test::TempFolder folder;
    HostSetup setup;
    TitleProfile profile;
    HostRecordings recordings(setup, profile);
    std::string answer;
    EXPECT_FALSE(recordings.traceCommand("", answer));
    EXPECT_EQ(answer, "no machine");

    test::GuestConsole console;
    const std::string path = folder.path("missing/run.psxgpu");
    EXPECT_FALSE(recordings.startTrace(console.sys, path, answer));
    EXPECT_EQ(answer, "[gpu trace] cannot create " + path);
    EXPECT_FALSE(recordings.sceneTrace().recording());
    EXPECT_FALSE(console.sys.captureAttached());
}

} // namespace
} // namespace qv
