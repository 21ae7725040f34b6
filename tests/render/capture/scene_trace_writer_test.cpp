#include "render/capture/scene_trace_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

#include "console/draw_cmd.h"
#include "core/hud_state.h"
#include "core/title_frame_answers.h"
#include "core/title_memory.h"
#include "core/title_module.h"
#include "cpu/bus.h"
#include "cpu/gte.h"
#include "render/capture/scene_capture.h"
#include "render/capture/scene_trace_file.h"
#include "render/capture/scene_trace_packets.h"
#include "temp_folder.h"

namespace qv {
namespace {

using test::readSceneTrace;
using test::TraceFile;

std::vector<uint32_t> typesOf(const TraceFile& trace)
{
    std::vector<uint32_t> types;
    for (const auto& packet : trace.packets)
        types.push_back(packet.type);
    return types;
}

const test::TracePacket* findPacket(const TraceFile& trace, uint32_t type, std::size_t skip = 0)
{
    for (const auto& packet : trace.packets)
        if (packet.type == type && skip-- == 0)
            return &packet;
    return nullptr;
}

uint32_t bitsOf(float value)
{
    return std::bit_cast<uint32_t>(value);
}

// A writer started on a capture in a fresh folder, with the frame's draw commands.
struct TraceFixture {
    test::TempFolder folder;
    SceneCapture capture;
    SceneTraceWriter writer;
    std::vector<DrawCmd> commands;
    std::string path = folder.path("run.psxscene");

    void start(WideViewSource wide = nullptr)
    {
        std::string message;
        ASSERT_TRUE(
            writer.start(capture, &commands, folder.path("run.psxgpu"), "QVDM_000.01", &message, {}, std::move(wide)))
            << message;
    }
    void frame() { capture.frameEndHook(capture); }
    TraceFile stopAndRead()
    {
        static_cast<void>(writer.stop());
        return readSceneTrace(test::fileBytes(path));
    }
};

TEST(SceneTraceWriterTest, TheTracePathReplacesTheGpuTracesExtension)
{
    const struct {
        const char* gpu;
        const char* scene;
    } cases[] = {
        {"trace.psxgpu", "trace.psxscene"}, {"build/a.psxgpu", "build/a.psxscene"}, {"build/run", "build/run.psxscene"},
        {"a.b/run", "a.b/run.psxscene"},    {"a.b\\run", "a.b\\run.psxscene"},      {"run.", "run.psxscene"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sceneTracePath(c.gpu), c.scene) << c.gpu;
}

void appendWord(std::string& bytes, uint32_t word)
{
    bytes.append(reinterpret_cast<const char*>(&word), 4);
}

TEST(SceneTraceWriterTest, ATraceStoppedBeforeAnyFrameHoldsTheMagicAndTheThreeOpeningPackets)
{
    for (const std::string game : {"QVDM_000.01", ""}) {
        test::TempFolder folder;
        SceneTraceWriter writer;
        const std::string path = folder.path("empty.psxscene");
        std::string reason;
        ASSERT_TRUE(writer.open(path, game, reason)) << reason;
        EXPECT_EQ(writer.stop(), "[scene trace] stopped: 0 frames, 0 links, 0 vertices, 0 depth cues, 0 HUD reads, 0 "
                                 "object reads, 0 world answers, 0 ground answers (0 maps whole), 0.0 MB -> " +
                                     path);
        std::string expected("QUAVSCENEv1\0\0\0\0\0", 16);
        const std::string name = game.empty() ? "UNKNOWN" : game;
        appendWord(expected, 16u << 24 | uint32_t((name.size() + 4) / 4));
        expected += name;
        expected.append(4 - name.size() % 4, '\0');
        appendWord(expected, 18u << 24 | 12);
        expected += "Created by QUAV Veldan scene trace recorder.";
        expected.append(4, '\0');
        appendWord(expected, 6u << 24);
        EXPECT_EQ(folder.read("empty.psxscene"), expected) << name;
        EXPECT_FALSE(writer.recording());
    }
}

TEST(SceneTraceWriterTest, AStartThatCannotMakeItsFileLeavesTheCapturesHookAsItWas)
{
    test::TempFolder folder;
    SceneCapture capture;
    int earlier = 0;
    capture.frameEndHook = [&earlier](SceneCapture&) { ++earlier; };
    SceneTraceWriter writer;
    std::string message;
    const std::string gpu = folder.path("missing/a.psxgpu");
    EXPECT_FALSE(writer.start(capture, nullptr, gpu, "", &message, {}, nullptr));
    EXPECT_EQ(message, "[scene trace] cannot create " + folder.path("missing/a.psxscene"));
    capture.frameEndHook(capture);
    EXPECT_EQ(earlier, 1);
    EXPECT_FALSE(writer.recording());
}

TEST(SceneTraceWriterTest, TheStartMessageNamesWhatTheTraceReads)
{
    TraceFixture f;
    int earlier = 0;
    f.capture.frameEndHook = [&earlier](SceneCapture&) { ++earlier; };
    std::string message;
    ASSERT_TRUE(f.writer.start(f.capture, &f.commands, f.folder.path("run.psxgpu"), "", &message, {},
                               [](float&) { return false; }));
    EXPECT_EQ(message, "[scene trace] recording to " + f.path + ", with the host's wide view");
    f.frame();
    EXPECT_EQ(earlier, 1) << "the hook found on the capture is called first";
    EXPECT_EQ(f.writer.counts().frames, 1u);
    f.writer.detach();
    f.frame();
    EXPECT_EQ(earlier, 2) << "detaching puts the earlier hook back";
    EXPECT_EQ(f.writer.counts().frames, 1u);
}

TEST(SceneTraceWriterTest, AFrameWithNoGteWorkHasEmptySectionsAndTheTallysHead)
{
    TraceFixture f;
    f.start();
    f.capture.captureFrame = 41;
    f.frame();
    const TraceFile trace = f.stopAndRead();
    ASSERT_TRUE(trace.magicRight && trace.whole);
    EXPECT_EQ(typesOf(trace), (std::vector<uint32_t>{16, 18, 6, 1, 2, 3, 8, 9, 10, 5, 26}));
    const struct {
        uint32_t type;
        std::vector<uint32_t> words;
    } cases[] = {
        {1, {41, 0}},
        {2, {}},
        {3, {}},
        {8, {}},
        {9, {0, 0, 0, 0, 0, 1}},
        {10, {}},
        // 320 x 240 at (0, 0), not interlaced, 15-bit colour, NTSC.
        {5, {320 | 240 << 16, 0, 1 << 16}},
        // No movie frame there: state 2, the display's rectangle, no entries.
        {26, {0, 0, 2, 0, 0, 320 | 240 << 16, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const test::TracePacket* packet = findPacket(trace, c.type);
        ASSERT_NE(packet, nullptr) << c.type;
        EXPECT_EQ(packet->words, c.words) << "packet " << c.type;
    }
}

TEST(SceneTraceWriterTest, AFramesRecordsAreWrittenWithTheirRunsLinksAndTally)
{
    TraceFixture f;
    f.start();
    CaptureFrame& frame = f.capture.frames[0];
    CaptureTransform plain;
    plain.translation[0] = -5;
    plain.translation[1] = 6;
    plain.translation[2] = 7;
    plain.ofx = 160;
    plain.ofy = -120;
    for (int i = 0; i < 9; ++i)
        plain.rotation[i] = int16_t(i - 4);
    plain.h = 300;
    plain.state = 1;
    CaptureTransform seen = plain;
    seen.hasTitleRotation = 1;
    seen.titleUsable = 1;
    seen.titleRotation[0] = 0.5f;
    frame.transforms = {plain, seen};
    for (uint32_t i = 0; i < 3; ++i) {
        CaptureVertex v;
        v.transform = i == 2 ? 1 : 0;
        v.x = int16_t(-1 - int(i));
        v.sx = 10;
        v.sy = -20;
        v.sz = 500;
        v.pc = i < 2 ? 0x80010000 : 0x80010040;
        frame.vertices.push_back(v);
    }
    CaptureCue cue;
    cue.input[0] = 2.0f;
    cue.farColour[2] = -3;
    cue.vertexSerial = 9;
    cue.ir0 = -1;
    cue.output[0] = 1;
    cue.output[1] = 2;
    cue.output[2] = 3;
    frame.cues = {cue};
    frame.cueHistory.events = 5;
    frame.cueHistory.setups[3].uses = 5;
    frame.cueHistory.setups[3].dqa = -7;
    frame.cueHistory.setups[3].h = 320;
    CaptureLink exact;
    exact.linked = 1;
    exact.count = 3;
    exact.command = 4;
    exact.cueStale = 5;
    for (uint32_t v = 0; v < 3; ++v)
        exact.chosen[v] = locate(0, v);
    CaptureLink loose;
    f.capture.links = {loose, exact};
    f.frame();
    const std::string line = f.writer.stop();
    EXPECT_EQ(line.rfind("[scene trace] stopped: 1 frames, 1 links, 3 vertices, 1 depth cues, 0 HUD reads", 0), 0u)
        << line;
    const TraceFile trace = readSceneTrace(test::fileBytes(f.path));
    EXPECT_EQ(typesOf(trace), (std::vector<uint32_t>{16, 18, 6, 1, 2, 11, 3, 20, 8, 9, 10, 5, 26}));

    const std::vector<uint32_t> plainWords = {
        uint32_t(-5), 6, 7, 160, uint32_t(-120), 0xFFFDFFFC, 0xFFFFFFFE, 0x00010000, 0x00030002, 300u << 16 | 4, 1};
    std::vector<uint32_t> transforms = plainWords;
    transforms.insert(transforms.end(), plainWords.begin(), plainWords.end());
    EXPECT_EQ(findPacket(trace, 2)->words, transforms);
    const std::vector<uint32_t>& cameras = findPacket(trace, 11)->words;
    ASSERT_EQ(cameras.size(), 26u);
    EXPECT_EQ(cameras[12], 0u);
    EXPECT_EQ(cameras[13], bitsOf(0.5f));
    EXPECT_EQ(cameras[25], 5u) << "rotation present and exact, no position";
    const std::vector<uint32_t>& records = findPacket(trace, 3)->words;
    ASSERT_EQ(records.size(), 15u);
    EXPECT_EQ(std::vector<uint32_t>(records.begin() + 10, records.end()),
              (std::vector<uint32_t>{1, 0, 0x0000FFFD, 0x000A0000, 500u << 16 | 0xFFEC}));
    EXPECT_EQ(findPacket(trace, 20)->words, (std::vector<uint32_t>{0, 2, 0x80010000, 2, 1, 0x80010040}));
    EXPECT_EQ(findPacket(trace, 8)->words,
              (std::vector<uint32_t>{bitsOf(2.0f), 0, 0, 0, 0, uint32_t(-3), 9, 0x0201FFFF, 3}));
    EXPECT_EQ(findPacket(trace, 9)->words,
              (std::vector<uint32_t>{5, 0, 0, 0, 1, 1, 5, 0, uint32_t(-7), 0, 320, 0, 0, 0}));
    const std::vector<uint32_t>& links = findPacket(trace, 10)->words;
    ASSERT_EQ(links.size(), 16u);
    EXPECT_TRUE(links[0] != 0 || links[1] != 0) << "the face hash is made before the links are written";
    EXPECT_TRUE(links[2] != 0 || links[3] != 0) << "so is the mesh hash";
    EXPECT_EQ(std::vector<uint32_t>(links.begin() + 4, links.end()),
              (std::vector<uint32_t>{1, 4, 0, 1, 2, noRecord, noRecord, noRecord, noRecord, noRecord,
                                     3 | 1 << 8 | 5 << 16, 0}));
}

TEST(SceneTraceWriterTest, DrawCommandTagsAreWrittenAsRunsOfCommandsFromTaggedWords)
{
    TraceFixture f;
    f.start();
    f.capture.setWordTag(0x80001000, 5);
    f.capture.setWordTag(0x80001010, 5);
    f.capture.setWordTag(0x00001020, 5);
    f.capture.setWordTag(0x1F800000, 7);
    for (uint32_t address : {0x80001000u, 0x80001010u, 0u, 0x1F800000u, 0x1F801000u, 0x00001020u, 0x80002000u}) {
        DrawCmd command;
        command.sourceAddress = address;
        f.commands.push_back(command);
    }
    f.frame();
    const TraceFile trace = f.stopAndRead();
    const test::TracePacket* tags = findPacket(trace, 25);
    ASSERT_NE(tags, nullptr);
    EXPECT_EQ(tags->words, (std::vector<uint32_t>{0, 2, 5, 3, 1, 7, 5, 1, 5}));
}

TEST(SceneTraceWriterTest, TheWideViewPacketCarriesTheHostsAnswer)
{
    const struct {
        bool wide;
        float factor;
        std::vector<uint32_t> words;
    } cases[] = {
        {true, 1.25f, {1, bitsOf(1.25f)}},
        {false, 1.25f, {0, bitsOf(1.0f)}},
    };
    for (const auto& c : cases) {
        TraceFixture f;
        float handed = 0.0f;
        f.start([&](float& factor) {
            handed = factor;
            factor = c.factor;
            return c.wide;
        });
        f.frame();
        const TraceFile trace = f.stopAndRead();
        ASSERT_NE(findPacket(trace, 13), nullptr);
        EXPECT_EQ(findPacket(trace, 13)->words, c.words);
        EXPECT_EQ(handed, 1.0f);
    }
}

// A title that answers the HUD question on the frames it is told to and names a stage
// folder; it remembers what each question handed back to it.
class HudTitle : public TitleModule {
public:
    bool hudReplaced(const TitleMemory& memory, const std::vector<DrawCmd>&, const std::vector<uint8_t>* previous,
                     HudRead& read) override
    {
        questions.push_back(read.engineDrawsWorld ? 1 : 0);
        memories.push_back(memory.ram);
        handedBack.push_back(previous ? *previous : std::vector<uint8_t>{});
        startValues.push_back(read.values);
        if (answers.empty() || !answers.front()) {
            if (!answers.empty())
                answers.erase(answers.begin());
            read.reason = "no race";
            return false;
        }
        answers.erase(answers.begin());
        read.marks = {0, 1, 1};
        read.state = {uint8_t(7 + questions.size()), 8, 9, 10, 11};
        read.firstFlag = 1;
        read.values = {5, 6, 7};
        return true;
    }
    bool worldStage(const Bus&, std::string& folder) override
    {
        if (stage.empty())
            return false;
        folder = stage;
        return true;
    }

    std::vector<bool> answers;
    std::string stage;
    std::vector<int> questions;
    std::vector<const uint8_t*> memories;
    std::vector<std::vector<uint8_t>> handedBack;
    std::vector<std::array<uint32_t, 3>> startValues;
};

uint32_t fnvOf(const std::vector<uint32_t>& fields)
{
    uint32_t hash = 2166136261u;
    for (uint32_t field : fields)
        hash = (hash ^ field) * 16777619u;
    return hash;
}

TEST(SceneTraceWriterTest, TheTitlesHudAnswersAndStageFolderAreKeptWithTheFrameAndTheWorld)
{
    TraceFixture f;
    HudTitle title;
    Bus bus;
    title.answers = {true, false, true, true};
    title.stage = "stages/harbour";
    f.capture.title = &title;
    f.capture.bus = &bus;
    std::vector<uint8_t> ram(16);
    std::string message;
    ASSERT_TRUE(f.writer.start(f.capture, &f.commands, f.folder.path("run.psxgpu"), "QVDM_000.01", &message,
                               {ram.data(), nullptr, nullptr}, [](float&) { return false; }));
    EXPECT_EQ(message, "[scene trace] recording to " + f.path +
                           ", with the title's HUD reads, with the title's object reads, with the title's stage folder "
                           "and ground, with the host's wide view");
    DrawCmd hud;
    hud.kind = DrawCmd::rectangle;
    hud.vertexCount = 4;
    hud.vertices[0] = {10, -20, 1, 2, 3, 0, 0};
    hud.vertices[1] = {30, 40, 0, 0, 0, 0, 0};
    hud.pageX = 640;
    hud.pageY = 256;
    hud.clutX = 16;
    hud.clutY = 480;
    f.commands = {DrawCmd{}, hud, hud};
    f.frame();
    f.writer.writeWorld(nullptr);
    f.frame();
    TitleWorld world;
    world.drawn = true;
    f.writer.writeWorld(&world);
    f.frame();
    title.stage.clear();
    f.commands.clear();
    f.frame();
    EXPECT_EQ(f.writer.counts().hudReads, 3u) << "no HUD question about a frame that drew nothing";
    EXPECT_EQ(f.writer.counts().worldHudReads, 1u);
    EXPECT_EQ(f.writer.counts().stageFolders, 4u);
    const TraceFile trace = f.stopAndRead();

    const std::vector<uint32_t> types = typesOf(trace);
    const std::vector<uint32_t> firstFrame(types.begin() + 3, types.begin() + 14);
    EXPECT_EQ(firstFrame, (std::vector<uint32_t>{1, 2, 3, 8, 9, 10, 5, 12, 13, 22, 26}));
    EXPECT_EQ(std::count(types.begin(), types.end(), 24u), 1) << "a world HUD answer only with a world answer";
    const auto worldAt = std::find(types.begin(), types.end(), 24u);
    ASSERT_NE(worldAt, types.end());
    EXPECT_EQ(*(worldAt - 1), 23u);

    // The title's HUD: commands 1 and 2, each hashed by kind and corners, colour, page and palette.
    const std::vector<uint32_t> hudFields = {
        DrawCmd::rectangle | 4 << 8, 10, uint32_t(-20), 30, 40, 1 | 2 << 8 | 3 << 16, 640 | 256 << 16, 16 | 480 << 16};
    std::vector<uint32_t> twice = hudFields;
    twice.insert(twice.end(), hudFields.begin(), hudFields.end());
    const test::TracePacket* answered = findPacket(trace, 12, 0);
    ASSERT_NE(answered, nullptr);
    EXPECT_EQ(answered->words, (std::vector<uint32_t>{3, 5, 6, 7, 3, 5, 0, 3, fnvOf(twice), 0x00010100,
                                                      8 | 8 << 8 | 9 << 16 | 10 << 24, 11}));
    const test::TracePacket* declined = findPacket(trace, 12, 1);
    ASSERT_NE(declined, nullptr);
    EXPECT_EQ(declined->words,
              (std::vector<uint32_t>{0, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 0, 7, 3, 2166136261u,
                                     'n' | 'o' << 8 | ' ' << 16 | 'r' << 24, 'a' | 'c' << 8 | 'e' << 16}));
    const test::TracePacket* worldHud = findPacket(trace, 24);
    ASSERT_NE(worldHud, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(worldHud->words.begin(), worldHud->words.begin() + 9),
              (std::vector<uint32_t>{3, 5, 6, 7, 3, 5, 0, 0, 0}))
        << "asked with no commands: no count and no hash";

    // Questions in order: frame 1, frame 2, the world, frame 3; each handed back the state of
    // the last answer of its own kind, none after a decline.
    EXPECT_EQ(title.questions, (std::vector<int>{0, 0, 1, 0}));
    EXPECT_EQ(title.memories, (std::vector<const uint8_t*>(4, ram.data())));
    EXPECT_EQ(title.handedBack, (std::vector<std::vector<uint8_t>>{{}, {8, 8, 9, 10, 11}, {}, {}}));
    for (const auto& start : title.startValues)
        EXPECT_EQ(start, (std::array<uint32_t, 3>{0xFFFFFFFF, 0xFFFFFFFF, 0}));

    EXPECT_EQ(findPacket(trace, 22, 0)->words,
              (std::vector<uint32_t>{'s' | 't' << 8 | 'a' << 16 | 'g' << 24, 'e' | 's' << 8 | '/' << 16 | 'h' << 24,
                                     'a' | 'r' << 8 | 'b' << 16 | 'o' << 24, 'u' | 'r' << 8}));
    EXPECT_EQ(findPacket(trace, 22, 3)->words, (std::vector<uint32_t>{0})) << "a world with no stage: empty text";
}

// A text in words as a record's block of that many bytes holds it.
std::vector<uint32_t> blockWords(const std::string& text, std::size_t bytes)
{
    std::vector<uint32_t> out(bytes / 4, 0);
    std::memcpy(out.data(), text.data(), text.size());
    return out;
}

// Two objects, the second drawn from a farther record with two places of its faces, the
// first posed exactly by position and the second by rotation, one lit transform between
// them: each packet copies its record's fields at their words. A title that answers all it
// is asked about its objects gives no scene answer (19) and no ground answers (27) with them,
// and a frame without
// objects writes none of the object packets, though its transform is lit.
TEST(SceneTraceWriterTest, TheTitlesObjectsAreWrittenWithTheirListsLitTransformsAndPoses)
{
    TraceFixture f;
    HudTitle title;
    Bus bus;
    title.stage = "stages/ring";
    f.capture.title = &title;
    f.capture.bus = &bus;
    f.start();
    CaptureFrame& frame = f.capture.frames[0];
    frame.transforms.resize(3);
    frame.transforms[0].object = 0;
    frame.transforms[2].object = 1;
    LightingBlock& light = frame.transforms[1].lighting;
    light.set = 1;
    for (int i = 0; i < 9; ++i) {
        light.light[i] = int16_t(i + 1);
        light.lightColour[i] = int16_t(i + 10);
    }
    light.back[0] = -1;
    light.back[1] = 2;
    light.back[2] = 3;
    light.material[0] = 0x10;
    light.material[1] = 0x20;
    light.material[2] = 0x30;
    light.command[0] = 0x13;
    light.command[1] = 5; // a run of squares longer than the packet keeps
    TitleObject first;
    first.id = 7;
    first.modelKey = 0x1122334455667788;
    first.shift = 12;
    first.hasControlValues = 1;
    first.body = 3;
    first.livery = "358:2p"; // not copied
    first.namedValues = {{"steer", 0.5f}, {"a_name_longer_than_15", 2.0f}};
    first.hasViewPosition = true;
    first.viewPosition[0] = 1;
    first.viewPosition[1] = 2;
    first.viewPosition[2] = 3;
    first.transform = 0;
    TitleObject second;
    second.id = 9;
    second.modelKey = 5;
    second.paused = 1;
    second.fromFartherRecord = 1;
    second.unvouched = std::string(70, 'x');
    second.hasViewRotation = true;
    for (int i = 0; i < 9; ++i)
        second.viewRotation[i] = float(i) / 8;
    second.transform = 2;
    second.fartherFaces = {{0x01000140, 16, 480, 8, {3, 4, 250, 255}, 5}, {0x00000340, 0, 481, 4, {}, 0}};
    frame.objects = {first, second};
    f.frame();
    f.capture.frames[0].objects.clear();
    f.capture.frames[0].transforms.resize(1);
    f.capture.frames[0].transforms[0].object = -1;
    f.capture.frames[0].transforms[0].lighting = light;
    f.frame();
    EXPECT_EQ(f.writer.counts().objectReads, 2u);
    const TraceFile trace = f.stopAndRead();
    EXPECT_EQ(typesOf(trace), (std::vector<uint32_t>{16, 18, 6,  1, 2, 14, 28, 21, 15, 3, 8,  9, 10,
                                                     5,  22, 26, 1, 2, 3,  8,  9,  10, 5, 22, 26}));

    std::vector<uint32_t> objects = {2, 3, 0x55667788, 0x11223344, 0, 7, 12, 1 | 4, 2, 3};
    objects.insert(objects.end(), 16, 0);
    const std::vector<uint32_t> steer = {'s' | 't' << 8 | 'e' << 16 | 'e' << 24, 'r', 0, 0, bitsOf(0.5f)};
    objects.insert(objects.end(), steer.begin(), steer.end());
    const std::vector<uint32_t> longName = blockWords("a_name_longer_t", 16);
    EXPECT_EQ(longName[3], 'r' | '_' << 8 | 't' << 16) << "a name keeps 15 bytes and its zero";
    objects.insert(objects.end(), longName.begin(), longName.end());
    objects.push_back(bitsOf(2.0f));
    objects.insert(objects.end(), 10 * 5, 0);
    objects.insert(objects.end(), {5, 0, 2, 9, 0, 2 | 4 | 8, 0, 0});
    const std::vector<uint32_t> reason = blockWords(std::string(63, 'x'), 64);
    objects.insert(objects.end(), reason.begin(), reason.end());
    objects.insert(objects.end(), 12 * 5, 0);
    objects.insert(objects.end(), {0, 0xFFFFFFFF, 1});
    EXPECT_EQ(findPacket(trace, 14)->words, objects);

    EXPECT_EQ(findPacket(trace, 28)->words,
              (std::vector<uint32_t>{1, 0x01000140, 16 | 480 << 16, 5 | 8 << 16, 3 | 4 << 8 | 250 << 16 | 255u << 24, 1,
                                     0x00000340, 481u << 16, 4 << 16, 0}));
    EXPECT_EQ(findPacket(trace, 21)->words,
              (std::vector<uint32_t>{1, 1 | 2 << 16, 3 | 4 << 16, 5 | 6 << 16, 7 | 8 << 16, 9 | 10 << 16, 11 | 12 << 16,
                                     13 | 14 << 16, 15 | 16 << 16, 17 | 18 << 16, 0xFFFFFFFF, 2, 3,
                                     0x10 | 0x20 << 8 | 0x30 << 16 | (0x13u | 3 << 6) << 24}));
    std::vector<uint32_t> groups = {1, bitsOf(1), bitsOf(2), bitsOf(3)};
    groups.insert(groups.end(), 9, 0);
    groups.insert(groups.end(), {2, 0, 0, 0});
    for (int i = 0; i < 9; ++i)
        groups.push_back(bitsOf(float(i) / 8));
    EXPECT_EQ(findPacket(trace, 15)->words, groups);
}

TEST(SceneTraceWriterTest, AHudMarkPastTheCommandListTurnsTheHashOver)
{
    TraceFixture f;
    struct PastTitle : HudTitle {
        bool hudReplaced(const TitleMemory&, const std::vector<DrawCmd>&, const std::vector<uint8_t>*,
                         HudRead& read) override
        {
            read.marks = {0, 0, 1};
            return true;
        }
    } title;
    f.capture.title = &title;
    std::vector<uint8_t> ram(16);
    std::string message;
    ASSERT_TRUE(f.writer.start(f.capture, &f.commands, f.folder.path("run.psxgpu"), "", &message,
                               {ram.data(), nullptr, nullptr}, nullptr));
    f.commands = {DrawCmd{}, DrawCmd{}};
    f.frame();
    const TraceFile trace = f.stopAndRead();
    ASSERT_NE(findPacket(trace, 12), nullptr);
    EXPECT_EQ(findPacket(trace, 12)->words[8], ~2166136261u * 16777619u);
    EXPECT_EQ(findPacket(trace, 22), nullptr) << "no stage folder without the title's console";
}

TEST(SceneTraceWriterTest, AMovieFrameIsWrittenAgainOnlyWhenItsEntryChanged)
{
    TraceFixture f;
    f.start();
    MovieDecode decode;
    decode.id = 3;
    decode.fingerprint = 0x1122334455667788ull;
    decode.macroblocks = 300;
    decode.depth = 2;
    decode.x = 640;
    decode.width = 480;
    decode.height = 240;
    f.capture.decodes.push_back(decode);
    DrawCmd drawn;
    drawn.movieFrame = 3;
    f.commands = {drawn, DrawCmd{}, drawn};
    f.frame();
    f.frame();
    f.capture.decodes.back().placed = 100;
    f.frame();
    const TraceFile trace = f.stopAndRead();
    const uint32_t entryCounts[3] = {1, 0, 1};
    for (std::size_t i = 0; i < 3; ++i) {
        const test::TracePacket* movie = findPacket(trace, 26, i);
        ASSERT_NE(movie, nullptr);
        EXPECT_EQ(movie->words[6], entryCounts[i]) << "frame " << i;
        EXPECT_EQ(movie->words[7], 1u) << "one decode number drawn as a texture";
        ASSERT_EQ(movie->words.size(), 10 + 12 * entryCounts[i] + 2);
        EXPECT_EQ(movie->words[movie->words.size() - 2], 3u);
        EXPECT_EQ(movie->words.back(), 0u);
    }
    const std::vector<uint32_t>& last = findPacket(trace, 26, 2)->words;
    EXPECT_EQ(std::vector<uint32_t>(last.begin() + 10, last.begin() + 22),
              (std::vector<uint32_t>{3, 0, 0x55667788, 0x11223344, 0, 0, 300, 100, 640, 480 | 240 << 16, 2, 0}));
}

// A title that answers, at a frame's first transform, its world block and the ground the frame
// draws, one answer of each a frame, or declines when it has none left.
class GroundTitle : public TitleModule {
public:
    bool worldBlock(const Bus&, WorldBlock& out) override
    {
        if (blocks.empty())
            return false;
        out = blocks.front();
        blocks.erase(blocks.begin());
        return true;
    }
    bool groundFor(const Bus&, GroundAnswer& out) override
    {
        if (grounds.empty())
            return false;
        out = grounds.front();
        grounds.erase(grounds.begin());
        return true;
    }

    std::vector<WorldBlock> blocks;
    std::vector<GroundAnswer> grounds;
};

std::vector<uint32_t> doubleWords(double value)
{
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    return {uint32_t(bits), uint32_t(bits >> 32)};
}

// The frames are drawn through the geometry engine, so the capture asks the title at each
// frame's first transform, as in a run. The world block is the frame's scene answer; the
// ground's repeats and map are its ground answers, the map written whole only when it
// differs from the one last written whole; a frame the title answers nothing about has
// neither packet.
TEST(SceneTraceWriterTest, TheTitlesSceneAndGroundAnswersAreWrittenAfterItsObjects)
{
    TraceFixture f;
    GroundTitle title;
    Bus bus;
    f.capture.title = &title;
    f.capture.bus = &bus;
    Gte gte;
    gte.capture = &f.capture;

    WorldBlock block;
    block.present = true;
    block.stop = true;
    block.hasColour = true;
    block.colour[0] = 0x10;
    block.colour[1] = 0x20;
    block.colour[2] = 0x30;
    block.stations = {{-1, 7, 1}, {4, 0xFFFF, 0}};
    StoreBody body;
    body.number = 3;
    body.owner = 1;
    body.key = 0x1122334455667788;
    body.variant = 0x99; // not kept
    body.position[0] = -2.5;
    body.position[2] = 1024.0;
    body.share = 0.25f;
    body.velocity[1] = -8.0f;
    body.flags = 1;
    block.bodies = {body};
    title.blocks = {block, WorldBlock{}};
    title.grounds = {GroundAnswer{"ring", "stage/ground", 0, {1, 2, 3}, {{-4096.5, 0.0, 8.0}}},
                     GroundAnswer{"ring", "stage/ground", 0, {1, 2, 3}, {}},
                     GroundAnswer{"ring", "stage/ground", 0, {1, 2, 4}, {}}};
    f.start();
    for (int frame = 0; frame < 4; ++frame) {
        static_cast<void>(gte.execute(0x00080001)); // RTPS: the frame's first transform
        f.capture.endFrame(GpuCaptureHooks::Display{});
    }
    EXPECT_EQ(f.writer.counts().groundAnswers, 3u);
    EXPECT_EQ(f.writer.counts().mapsWhole, 2u);
    const TraceFile trace = f.stopAndRead();
    const std::vector<uint32_t> types = typesOf(trace);
    EXPECT_EQ(std::vector<uint32_t>(types.begin() + 3, types.begin() + 7), (std::vector<uint32_t>{1, 2, 19, 27}));
    EXPECT_EQ(std::count(types.begin(), types.end(), 19u), 2) << "frames 1 and 2 answered a world block";
    EXPECT_EQ(std::count(types.begin(), types.end(), 27u), 3) << "the fourth frame named no ground";

    std::vector<uint32_t> scene(32, 0);
    scene[0] = 2;
    scene[1] = 1;
    scene[2] = 1;
    scene[3] = 2 | 4 | 0x10 << 8 | 0x20 << 16 | 0x30u << 24;
    scene.insert(scene.end(), {0xFFFFFFFF, 7 | 1 << 16, 4, 0xFFFF});
    scene.insert(scene.end(), {3, 1, 0x55667788, 0x11223344});
    for (double value : {-2.5, 0.0, 1024.0}) {
        const std::vector<uint32_t> w = doubleWords(value);
        scene.insert(scene.end(), w.begin(), w.end());
    }
    for (float value : body.rotation)
        scene.push_back(bitsOf(value));
    scene.insert(scene.end(), {bitsOf(0.25f), 0, bitsOf(-8.0f), 0, 1, 0, 0});
    EXPECT_EQ(findPacket(trace, 19, 0)->words, scene);
    std::vector<uint32_t> empty(32, 0);
    EXPECT_EQ(findPacket(trace, 19, 1)->words, empty) << "an answer with nothing in it is still an answer";

    std::vector<uint32_t> ground = {1, 1, 3};
    for (double value : {-4096.5, 0.0, 8.0}) {
        const std::vector<uint32_t> w = doubleWords(value);
        ground.insert(ground.end(), w.begin(), w.end());
    }
    ground.insert(ground.end(), {1 | 2 << 16, 3});
    EXPECT_EQ(findPacket(trace, 27, 0)->words, ground);
    EXPECT_EQ(findPacket(trace, 27, 1)->words, (std::vector<uint32_t>{3, 0, 0})) << "the same map is not repeated";
    EXPECT_EQ(findPacket(trace, 27, 2)->words, (std::vector<uint32_t>{1, 0, 3, 1 | 2 << 16, 4}));
}

TEST(SceneTraceWriterTest, AWorldAnswerEqualToTheLastIsWrittenAsTwoWords)
{
    TraceFixture f;
    f.start();
    TitleWorld world;
    world.drawn = true;
    world.bodies.resize(2);
    world.bodies[0].id = 1;
    world.bodies[1].id = 2;
    world.bodies[1].paint.resize(1);
    f.writer.writeWorld(&world);
    EXPECT_EQ(f.writer.counts().worldAnswers, 0u) << "nothing before the first frame";
    // Once a frame, as the host's world step writes them.
    f.frame();
    f.writer.writeWorld(nullptr);
    f.frame();
    f.writer.writeWorld(&world);
    f.frame();
    f.writer.writeWorld(&world);
    f.frame();
    world.bodies[0].position[0] = 4.0;
    f.writer.writeWorld(&world);
    EXPECT_EQ(f.writer.counts().worldAnswers, 4u);
    const TraceFile trace = f.stopAndRead();
    EXPECT_EQ(findPacket(trace, 23, 0)->words, (std::vector<uint32_t>{9, 0}));
    const std::vector<uint32_t>& full = findPacket(trace, 23, 1)->words;
    EXPECT_EQ(full[1], 3u) << "drawn";
    EXPECT_EQ(findPacket(trace, 23, 2)->words, (std::vector<uint32_t>{9, 9}));
    const std::vector<uint32_t>& moved = findPacket(trace, 23, 3)->words;
    ASSERT_EQ(moved.size(), full.size() - 6) << "each body's unchanged paint is one word";
    EXPECT_EQ(std::count(full.begin(), full.end(), 0xFFFFFFFFu), 0);
    EXPECT_EQ(std::count(moved.begin(), moved.end(), 0xFFFFFFFFu), 2);
}

uint32_t wordAt(const std::string& path, uint64_t offset)
{
    uint32_t word = 0;
    std::ifstream in(path, std::ios::binary);
    in.seekg(std::streamoff(offset));
    in.read(reinterpret_cast<char*>(&word), 4);
    return word;
}

TEST(SceneTraceWriterTest, APayloadLongerThanAPacketIsCutIntoPacketsOfTheSameType)
{
    test::TempFolder folder;
    SceneTraceWriter writer;
    const std::string path = folder.path("long.psxscene");
    std::string reason;
    ASSERT_TRUE(writer.open(path, "", reason)) << reason;
    const uint64_t before = writer.counts().bytes;
    std::vector<uint32_t> payload(scene_trace::maxPacketWords + 2);
    payload.back() = 0xABCDEF01;
    writer.writePacket(scene_trace::gteRecords, payload.data(), payload.size());
    EXPECT_EQ(writer.counts().bytes - before, 8 + 4 * payload.size());
    static_cast<void>(writer.stop());
    const uint64_t second = before + 4 + 4 * uint64_t(scene_trace::maxPacketWords);
    EXPECT_EQ(std::filesystem::file_size(path), second + 12);
    EXPECT_EQ(wordAt(path, before), 3u << 24 | 0xFFFFFF);
    EXPECT_EQ(wordAt(path, second), 3u << 24 | 2);
    EXPECT_EQ(wordAt(path, second + 8), 0xABCDEF01u);
}

// Lowers the largest file this process may write, for one test, and puts it back.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &before);
        previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = before;
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previousSignal);
    }

private:
    rlimit before{};
    void (*previousSignal)(int) = nullptr;
};

TEST(SceneTraceWriterTest, ADiskThatFillsStopsTheWritesWithOneLine)
{
    TraceFixture f;
    f.start();
    f.capture.frames[0].vertices.resize(400);
    std::string said;
    {
        const FileSizeLimit limit(64 * 1024);
        testing::internal::CaptureStderr();
        for (int i = 0; i < 20; ++i)
            f.frame();
        said = testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(said, "scene trace: write failed on " + f.path + "\n");
    EXPECT_TRUE(f.writer.failed());
    EXPECT_TRUE(f.writer.recording()) << "the file stays open until the trace stops";
    EXPECT_LT(f.writer.counts().frames, 20u);
    const TraceFile trace = f.stopAndRead();
    EXPECT_TRUE(trace.magicRight);
    EXPECT_EQ(typesOf(trace).at(3), 1u);
}

TEST(SceneTraceWriterTest, StartingAgainOnAPathThatCannotBeMadeClosesTheOldTraceAndKeepsTheHook)
{
    TraceFixture f;
    f.start();
    f.frame();
    std::string message;
    EXPECT_FALSE(f.writer.start(f.capture, &f.commands, f.folder.path("missing/b.psxgpu"), "", &message, {}, nullptr));
    EXPECT_FALSE(f.writer.recording());
    f.frame();
    EXPECT_EQ(f.writer.counts().frames, 1u) << "the hook stays, writing nothing";
    EXPECT_EQ(f.writer.stop(), "");
    const std::vector<uint32_t> types = typesOf(readSceneTrace(test::fileBytes(f.path)));
    EXPECT_EQ(std::count(types.begin(), types.end(), 1u), 1);
}

} // namespace
} // namespace qv
