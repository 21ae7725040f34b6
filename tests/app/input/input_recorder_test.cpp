#include "app/input/input_recorder.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace qv {
namespace {

// The lines after the comment block, the history proper.
std::vector<std::string> historyLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    bool past = false;
    while (std::getline(in, line)) {
        if (line.starts_with("# ask"))
            past = true;
        else if (past)
            lines.push_back(line);
    }
    return lines;
}

// A history kept with no exe, so the header names no copy.
void startHistory(InputRecorder& recorder)
{
    recorder.host = "brenmar";
    recorder.disc = "disc.cue";
    recorder.progressive = 1;
    recorder.analog = 0;
    recorder.startTime = std::chrono::steady_clock::now();
    recorder.historyOn = true;
}

PadState padOf(uint16_t buttons)
{
    PadState pad;
    pad.buttons = buttons;
    return pad;
}

TEST(InputRecorderTest, PathsBesideOtherFiles)
{
    const struct {
        const char* in;
        const char* input;
        const char* replay;
    } cases[] = {
        {"build/a.b/trace", "build/a.b/trace.psxinput", "build/a.b/trace"},
        {"run.psxgpu", "run.psxinput", "run.psxinput"},
        {"x\\y.z\\run.psxscene", "x\\y.z\\run.psxinput", "x\\y.z\\run.psxinput"},
        {"take.psxinput", "take.psxinput", "take.psxinput"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(inputPathFor(c.in), c.input) << c.in;
        EXPECT_EQ(replayPathFor(c.in), c.replay) << c.in;
    }
}

TEST(InputRecorderTest, FileCarriesHeaderAndFramesInOrder)
{
    test::TempFolder folder;
    InputRecorder recorder;
    startHistory(recorder);
    const std::string path = folder.path("run.psxinput");
    std::string reason;
    ASSERT_TRUE(recorder.openFile(path, -1, reason)) << reason;
    PadState idle;
    recorder.recordFrame(12, idle, 0xABC);
    recorder.recordFrame(13, idle, 0xABD);
    recorder.ask(13, "camera", "advanced");
    recorder.ask(14, "camera", "advanced");
    PadState pressed = padOf(0x4001);
    pressed.axes[2] = 0x10;
    recorder.recordFrame(14, pressed, 1);
    recorder.ask(15, "camera", "console");
    recorder.recordFrame(300, pressed, 2);
    recorder.mark(300, "");
    EXPECT_EQ(recorder.closeFile(path), "[input] " + path + ": frames 12..300 from boot, 2 input changes, 1 marks");
    EXPECT_EQ(recorder.closeFile(path), "");

    const std::string text = folder.read("run.psxinput");
    EXPECT_TRUE(text.starts_with("quav-input 2\nhost brenmar\nexe \nexe_copy -\ndisc disc.cue\nprogressive 1\n"
                                 "analog 0\ncard_image none\n# f FRAME"))
        << text;
    const std::vector<std::string> lines = historyLines(text);
    ASSERT_EQ(lines.size(), 11u) << text;
    const std::vector<std::string> expected = {
        "f 12 0000 80 80 80 80", "h 12 0000000000000ABC", "h 13 0000000000000ABD", "ask 13 camera advanced",
        "f 14 4001 80 80 10 80", "h 14 0000000000000001", "ask 15 camera console", "h 300 0000000000000002",
    };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]);
    EXPECT_TRUE(lines[8].starts_with("t 300 ")) << lines[8];
    EXPECT_TRUE(lines[9].starts_with("m 300 ") && lines[9].ends_with(" ")) << lines[9];
    EXPECT_EQ(lines[10], "end 300");
}

TEST(InputRecorderTest, LateFileReceivesHistoryFromBootWithTraceStart)
{
    test::TempFolder folder;
    InputRecorder recorder;
    startHistory(recorder);
    recorder.cardImage.assign(131072, 0xA5);
    recorder.ask(0, "modifiers", "none");
    PadState pad;
    recorder.recordFrame(0, pad, 5);
    recorder.mark(0, "start");
    pad.buttons = 0x0010;
    recorder.recordFrame(1, pad, 6);
    recorder.ask(2, "camera", "console");
    const std::string path = folder.path("late.psxinput");
    std::string reason;
    ASSERT_TRUE(recorder.openFile(path, 1, reason)) << reason;
    // Opening the same path again ends it and starts it over from the header.
    ASSERT_TRUE(recorder.openFile(path, 1, reason)) << reason;
    static_cast<void>(recorder.closeFile(path));

    const std::string text = folder.read("late.psxinput");
    EXPECT_EQ(text.find("end 1\nquav-input"), std::string::npos) << "the file starts over";
    EXPECT_NE(text.find("trace_from 1\ncard_image A5A5"), std::string::npos);
    const std::vector<std::string> lines = historyLines(text);
    ASSERT_EQ(lines.size(), 9u) << text;
    EXPECT_EQ(lines[0], "ask 0 modifiers none");
    EXPECT_EQ(lines[1], "f 0 0000 80 80 80 80");
    EXPECT_EQ(lines[2], "h 0 0000000000000005");
    EXPECT_TRUE(lines[3].starts_with("t 0 "));
    EXPECT_TRUE(lines[4].starts_with("m 0 ") && lines[4].ends_with(" start"));
    EXPECT_EQ(lines[5], "f 1 0010 80 80 80 80");
    EXPECT_EQ(lines[7], "ask 2 camera console");
    EXPECT_EQ(lines[8], "end 1");

    // What was written reads back as the same run.
    InputRecorder replay;
    ASSERT_TRUE(replay.readRecording(path, reason)) << reason;
    EXPECT_EQ(replay.recordedCard, recorder.cardImage);
    EXPECT_EQ(replay.recordedPads.size(), 2u);
    EXPECT_EQ(replay.recordedFingerprints.size(), 2u);
    ASSERT_EQ(replay.recordedMarks.size(), 1u);
    EXPECT_EQ(replay.recordedMarks[0].note, "start");
    EXPECT_EQ(replay.endFrame, 1u);
}

TEST(InputRecorderTest, NothingKeptWhileHistoryIsOff)
{
    test::TempFolder folder;
    InputRecorder recorder;
    PadState pad;
    recorder.recordFrame(3, pad, 1);
    recorder.mark(3, "x");
    recorder.ask(3, "camera", "console");
    EXPECT_EQ(recorder.currentFrame, 3u);
    EXPECT_TRUE(recorder.padChanges.empty() && recorder.fingerprints.empty() && recorder.marks.empty() &&
                recorder.asks.empty());
    std::string reason;
    EXPECT_FALSE(recorder.openFile(folder.path("a.psxinput"), -1, reason));
    EXPECT_EQ(reason, "no input history is being kept");
    startHistory(recorder);
    EXPECT_FALSE(recorder.openFile(folder.path("no/folder/a.psxinput"), -1, reason));
    EXPECT_EQ(reason, "cannot write " + folder.path("no/folder/a.psxinput"));
    // A new recording never empties a file that is there.
    folder.write("kept.psxinput", "the user's recording");
    EXPECT_FALSE(recorder.openFile(folder.path("kept.psxinput"), -1, reason, true));
    EXPECT_EQ(reason, folder.path("kept.psxinput") + " is there already and is left as it is");
    EXPECT_EQ(folder.read("kept.psxinput"), "the user's recording");
    EXPECT_EQ(recorder.report(), "input history: frames 0..3, 0 input changes, 0 marks\n");
}

TEST(InputRecorderTest, ProgramCopyIsNamedByItsHashAndMadeOnce)
{
    test::TempFolder folder;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.root());
    InputRecorder recorder;
    recorder.exe = folder.write("game.exe", "abc");
    const std::string copy = recorder.exeCopyPath();
    EXPECT_EQ(copy, "input/exe/game-FA2F2082D043EB8D.exe");
    EXPECT_EQ(folder.read("input/exe/game-FA2F2082D043EB8D.exe"), "abc");
    std::filesystem::remove(folder.path("input/exe/game-FA2F2082D043EB8D.exe"));
    EXPECT_EQ(recorder.exeCopyPath(), copy);
    EXPECT_FALSE(std::filesystem::exists(folder.path("input/exe/game-FA2F2082D043EB8D.exe")));

    // A copy an earlier run left torn (it was killed while copying, with no temporary
    // yet) is made whole again, and that run's temporary goes.
    folder.write("input/exe/game-FA2F2082D043EB8D.exe", "a");
    folder.write("input/exe/game-FA2F2082D043EB8D.exe.tmp-999999999-0", "ab");
    InputRecorder next;
    next.exe = recorder.exe;
    EXPECT_EQ(next.exeCopyPath(), copy);
    EXPECT_EQ(folder.read("input/exe/game-FA2F2082D043EB8D.exe"), "abc");
    EXPECT_FALSE(folder.exists("input/exe/game-FA2F2082D043EB8D.exe.tmp-999999999-0"));
    std::filesystem::current_path(before);
}

TEST(InputReplayTest, RecordedPadsHoldUntilTheNextAndDifferencesAreCounted)
{
    InputRecorder recorder;
    std::string reason;
    ASSERT_TRUE(recorder.readRecordingText("quav-input 2\nhost brenmar\ncard_image none\n"
                                           "f 10 0001 80 80 80 80\nf 20 0000 80 80 80 80\n"
                                           "h 5 0000000000000005\nh 15 000000000000000F\nh 25 0000000000000019\n"
                                           "h 90 0000000000000001\n",
                                           "r.psxinput", reason))
        << reason;
    EXPECT_EQ(recorder.endFrame, 90u);
    for (uint64_t frame = 0; frame < 40; ++frame) {
        PadState pad = padOf(0x8000);
        recorder.recordFrame(frame, pad, frame == 25 ? 0 : frame);
        EXPECT_EQ(pad.buttons, frame >= 10 && frame < 20 ? 0x0001 : 0x0000) << "frame " << frame;
    }
    EXPECT_EQ(recorder.checked, 3u);
    EXPECT_EQ(recorder.differing, 1u);
    EXPECT_EQ(recorder.firstDiffering, 25u);
    EXPECT_EQ(recorder.fingerprintSummary(), "3 fingerprints checked, 1 differ, the first at frame 25");
    PadState live = padOf(0x0040);
    recorder.recordFrame(91, live, 0);
    EXPECT_TRUE(recorder.replayEnded);
    EXPECT_EQ(live.buttons, 0x0040) << "the person's input takes over";
}

TEST(InputReplayTest, AsksAreHandedByFrame)
{
    InputRecorder recorder;
    std::string reason;
    ASSERT_TRUE(recorder.readRecordingText("quav-input 2\ncard_image none\nask 200 camera console\n"
                                           "ask 100 camera advanced\nask 150 modifiers a,b\nend 300\n",
                                           "r", reason));
    const struct {
        const char* name;
        uint64_t frame;
        bool found;
        const char* word;
    } cases[] = {
        {"camera", 50, true, "advanced"}, {"camera", 100, true, "advanced"}, {"camera", 199, true, "advanced"},
        {"camera", 200, true, "console"}, {"modifiers", 0, true, "a,b"},     {"hud", 10, false, ""},
        {"camera", 301, false, ""},
    };
    for (const auto& c : cases) {
        std::string word;
        EXPECT_EQ(recorder.recordedAsk(c.name, c.frame, word), c.found) << c.name << " " << c.frame;
        if (c.found) {
            EXPECT_EQ(word, c.word) << c.name << " " << c.frame;
        }
    }
    EXPECT_NE(recorder.report().find(":camera advanced from frame 100,modifiers a,b from frame 150,camera console "
                                     "from frame 200\n"),
              std::string::npos)
        << recorder.report();
}

TEST(InputReplayTest, EveryKindOfLineIsCheckedAndABadOneRefusesTheFileWithItsLayout)
{
    std::string card(262144, 'f');
    std::string badCard = card;
    badCard[2 * 617 + 1] = 'G';
    const std::string head = "quav-input 2\ncard_image none\n";
    const std::string notRecording = "r is not an input recording this build reads (quav-input 2)";
    const auto refused = [](const std::string& line, const std::string& layout) {
        return "r: line 3 '" + line + "' does not match the layout of its kind: " + layout;
    };
    const std::string fLayout = "'f FRAME BUTTONS A0 A1 A2 A3', the frame in decimal, the buttons in 4 hexadecimal "
                                "digits and each axis in 2";
    const std::string hLayout = "'h FRAME HASH', the frame in decimal and the hash in 16 hexadecimal digits";
    const struct {
        std::string text;
        std::string reason;
    } cases[] = {
        {"", notRecording},
        {"hello\n", notRecording},
        {"quav-input 1\ncard_image none\n", notRecording},
        {"quav-input two\ncard_image none\n", notRecording},
        {"quav-input 2\nhost brenmar\n", "r does not say what card the run started with"},
        {"quav-input 2\ncard_image AB\n", "r: line 2 'card_image AB' does not match the layout of its kind: it holds 2 "
                                          "characters where a card takes 262144 hexadecimal digits or the word none"},
        {"quav-input 2\ncard_image " + badCard + "\n",
         "r: line 2 'card_image " + card.substr(0, 49) +
             "...' does not match the layout of its kind: the card's byte "
             "617 is 'fG', not two hexadecimal digits"},
        {head + "f 10 00G1 80 80 80 80\n", refused("f 10 00G1 80 80 80 80", fLayout)},
        {head + "f 10 0001 80 80 80\n", refused("f 10 0001 80 80 80", fLayout)},
        {head + "f 10 0001 80 80 80 80 80\n", refused("f 10 0001 80 80 80 80 80", fLayout)},
        {head + "f 10 1 80 80 80 80\n", refused("f 10 1 80 80 80 80", fLayout)},
        {head + "f 99999999999999999999 0001 80 80 80 80\n",
         refused("f 99999999999999999999 0001 80 80 80 80", fLayout)},
        {head + "f -1 0001 80 80 80 80\n", refused("f -1 0001 80 80 80 80", fLayout)},
        {head + "h 7 00\n", refused("h 7 00", hLayout)},
        {head + "h x 0000000000000000\n", refused("h x 0000000000000000", hLayout)},
        {head + "t 300 abc\n", refused("t 300 abc", "'t FRAME SECONDS', the frame and the seconds in decimal")},
        {head + "m 5\n", refused("m 5", "'m FRAME SECONDS NOTE', the frame and the seconds in decimal, then the note")},
        {head + "ask 5 camera\n",
         refused("ask 5 camera", "'ask FRAME NAME WORD', the frame in decimal, then the name and the word")},
        {head + "end 5 6\n", refused("end 5 6", "'end FRAME', the frame in decimal")},
        {head + "host\n", refused("host", "'host NAME', the host's build name in one word")},
        {head + "progressive 2\n", refused("progressive 2", "'progressive N', N 1, 0 or -1")},
        {head + "analog yes\n", refused("analog yes", "'analog N', N 1, 0 or -1")},
        {head + "trace_from -1\n", refused("trace_from -1", "'trace_from FRAME', the frame in decimal")},
        {head + "z 1 2\n", "r: line 3 'z 1 2' is not a line an input recording holds"},
        // A last line without its line feed was cut, whatever it holds.
        {head + "h 272 0123", "r is cut short: its last line, line 3 ('h 272 0123'), ends without its line feed; the "
                              "recording was not written out whole"},
        {head + "end 300", "r is cut short: its last line, line 3 ('end 300'), ends without its line feed; the "
                           "recording was not written out whole"},
    };
    for (const auto& c : cases) {
        InputRecorder recorder;
        std::string reason;
        EXPECT_FALSE(recorder.readRecordingText(c.text, "r", reason)) << c.text.substr(0, 60);
        EXPECT_EQ(reason, c.reason) << c.text.substr(0, 60);
        EXPECT_FALSE(recorder.replaying);
        EXPECT_TRUE(recorder.recordedPads.empty() && recorder.recordedFingerprints.empty()) << "nothing half-read";
    }
    InputRecorder recorder;
    std::string reason;
    EXPECT_FALSE(recorder.readRecording("/no/such/run.psxgpu", reason));
    EXPECT_EQ(reason, "cannot read /no/such/run.psxinput");
}

TEST(InputReplayTest, RecordingsAsWrittenReadAndOneWithoutItsEndLineEndsAtItsLastFrame)
{
    const std::string card(262144, 'a');
    const struct {
        std::string text;
        uint64_t endFrame;
        std::size_t pads;
    } cases[] = {
        {"quav-input 2\r\nhost brenmar\r\nexe /a b/quillore\r\nexe_copy -\r\ndisc \r\ncard_image none\r\n"
         "# f FRAME\r\n\r\nf 4 00aB 80 80 80 80\r\nh 7 00000000000000fF\r\nt 0 0.0\r\nm 7 1.5 \r\nask 7 camera "
         "advanced\r\n",
         7, 1},
        {"quav-input 2\ntrace_from 3\ncard_image " + card + "\nf 4 0001 80 80 80 80\nf 9 0002 80 80 80 80\n", 9, 2},
        {"quav-input 2\ncard_image none\nf 4 0001 80 80 80 80\nh 5 0000000000000000\nend 30\n", 30, 1},
    };
    for (const auto& c : cases) {
        InputRecorder recorder;
        std::string reason;
        ASSERT_TRUE(recorder.readRecordingText(c.text, "r", reason)) << reason;
        EXPECT_TRUE(recorder.replaying);
        EXPECT_EQ(recorder.endFrame, c.endFrame) << c.text.substr(0, 60);
        EXPECT_EQ(recorder.recordedPads.size(), c.pads) << c.text.substr(0, 60);
    }
}

TEST(InputReplayTest, ARecordingMissingItsLastBytesIsReportedAsCut)
{
    test::TempFolder folder;
    InputRecorder recorder;
    startHistory(recorder);
    const std::string path = folder.path("run.psxinput");
    std::string reason;
    ASSERT_TRUE(recorder.openFile(path, -1, reason)) << reason;
    for (uint64_t frame = 0; frame < 400; ++frame) {
        PadState pad = padOf(uint16_t(frame / 50));
        recorder.recordFrame(frame, pad, frame * 0x9E3779B97F4A7C15ull);
    }
    static_cast<void>(recorder.closeFile(path));
    std::string text = folder.read("run.psxinput");
    text.resize(text.size() - 3000);
    if (text.back() == '\n')
        text.pop_back();
    InputRecorder replay;
    EXPECT_FALSE(replay.readRecordingText(text, path, reason));
    EXPECT_TRUE(reason.starts_with(path + " is cut short: its last line, line ")) << reason;
    EXPECT_FALSE(replay.replaying);
}

} // namespace
} // namespace qv
