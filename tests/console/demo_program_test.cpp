// The demo title's program on the interpreter, booted from its disc: its intro movie, its
// picture, its tone, its text and its answer to the pad.
#include "test_paths.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "demo_intro.h"
#include "guest_console.h"

namespace qv {
namespace {

// The demo's state record (tests/guest/demo/demo.h).
enum StateWord : uint32_t {
    frames,
    buttons,
    facesDrawn,
    keyOns,
    padAnswers,
    movieFrames,
    sectorsRead,
    musicLoops,
    musicOn,
    titleFrames,
    menuItem
};
constexpr uint32_t stateRecord = test::demoStateRecord;
constexpr uint16_t crossButton = 1 << 14;
constexpr uint16_t left = 1 << 7;
constexpr uint16_t down = 1 << 6;
// The intro's frames, 128 x 96 in the middle of the picture, each shown for 4 vertical blanks.
constexpr uint32_t introFrames = 48;

uint32_t state(test::GuestConsole& console, StateWord word)
{
    return console.word(stateRecord + 4 * word);
}

// Runs until the intro's first movie frame is on show.
void untilMovie(test::GuestConsole& console)
{
    for (int i = 0; i < 150 && state(console, movieFrames) == 0; ++i)
        ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
    ASSERT_NE(state(console, movieFrames), 0u) << "the intro never began";
}

TEST(DemoProgramTest, PlaysItsIntroMovieThroughThePictureDecoder)
{
    test::GuestConsole console;
    std::string reason;
    ASSERT_TRUE(console.boot(QV_DEMO_DISC, reason)) << reason;
    console.sys.pad.buttons = test::demoSelectButton; // no music
    untilMovie(console);
    console.sys.pad.buttons = 0;
    ASSERT_TRUE(console.runFrames(80)) << console.sys.cpu.errorText;
    const uint32_t shown = state(console, movieFrames);
    EXPECT_GE(shown, 20u);
    EXPECT_LE(shown, 22u) << "a movie frame every 4 vertical blanks";
    EXPECT_EQ(state(console, frames), 0u) << "no race during the intro";
    EXPECT_EQ(console.sys.mdec.currentDecode().macroblocks, 192u);
    EXPECT_EQ(console.sys.mdec.counts().macroblocks, 192u * shown);
    EXPECT_EQ(console.sys.cdrom.counters().cdAudioSectors, 0u) << "Select held: no title tune";

    // The movie sits in the middle on black: sky above the road, the road below.
    const std::vector<uint32_t> picture = test::shownPicture(console.sys.gpu);
    ASSERT_EQ(picture.size(), 320u * 240u);
    EXPECT_EQ(picture[0], 0u);
    EXPECT_EQ(picture[239 * 320 + 319], 0u);
    const uint32_t sky = picture[40 * 320 + 110];
    EXPECT_GT(sky & 0xFF, (sky >> 16) & 0xFF) << "a blue sky at the top";
    EXPECT_NE(picture[160 * 320 + 160], 0u) << "the road";
    EXPECT_EQ(std::count(picture.begin(), picture.end(), 0u), 320 * 240 - 256 * 192) << "the movie's size";

    ASSERT_TRUE(console.runFrames(introFrames * 4 + 10 - 80)) << console.sys.cpu.errorText;
    EXPECT_EQ(state(console, movieFrames), introFrames);
    EXPECT_GT(state(console, titleFrames), 0u) << "the title screen follows the whole movie";
    EXPECT_EQ(state(console, frames), 0u) << "the race waits for the menu";
    EXPECT_NE(console.sys.bios.ttyCapture.find("intro: 48 movie frames\n"), std::string::npos)
        << console.sys.bios.ttyCapture;
}

// Runs a frame at a time with these buttons until the title screen has shown that many frames.
void untilTitleFrame(test::GuestConsole& console, uint16_t buttons, uint32_t shown)
{
    console.sys.pad.buttons = buttons;
    for (int i = 0; i < 400 && state(console, titleFrames) < shown; ++i)
        ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
    ASSERT_GE(state(console, titleFrames), shown) << "the title screen never came";
}

TEST(DemoProgramTest, ShowsItsTitleInTheFontAndAMenuMovedWithThePad)
{
    test::GuestConsole console;
    std::string reason;
    ASSERT_TRUE(console.boot(QV_DEMO_DISC, reason)) << reason;
    untilMovie(console);
    // Start skips the intro and is held on; while the title fades in it chooses nothing.
    untilTitleFrame(console, test::demoStartButton, 20);
    EXPECT_EQ(state(console, frames), 0u);
    untilTitleFrame(console, 0, 40);
    EXPECT_EQ(state(console, frames), 0u) << "a Start let go of during the fade chooses nothing";
    const uint64_t tuneSectors = console.sys.cdrom.counters().cdAudioSectors;
    EXPECT_GT(tuneSectors, 0u);

    // The name in glyphs three times their size at (88, 40), a blank row above each: the Q's
    // top row lights the glyph's columns 1 to 3 of 0 to 4.
    std::vector<uint32_t> picture = test::shownPicture(console.sys.gpu);
    ASSERT_EQ(picture.size(), 320u * 240u);
    const uint32_t background = picture[10 * 320 + 10];
    for (int column = 0; column < 5; ++column) {
        const uint32_t pixel = picture[44 * 320 + 88 + 3 * column + 1];
        const bool lit = column >= 1 && column <= 3;
        EXPECT_EQ((pixel & 0xFF) > 0xE0 && ((pixel >> 8) & 0xFF) > 0xE0, lit) << "column " << column;
        EXPECT_EQ(pixel == background, !lit) << "column " << column;
    }
    EXPECT_NE(picture[230 * 320 + 160], background) << "the ground below";

    // Down moves to the music line, whose cross turns the title tune off.
    untilTitleFrame(console, down, state(console, titleFrames) + 2);
    untilTitleFrame(console, 0, state(console, titleFrames) + 2);
    EXPECT_EQ(state(console, menuItem), 1u);
    EXPECT_NE(test::shownPicture(console.sys.gpu), picture) << "the marker moved";
    untilTitleFrame(console, crossButton, state(console, titleFrames) + 2);
    untilTitleFrame(console, 0, state(console, titleFrames) + 30);
    EXPECT_EQ(state(console, musicOn), 0u);
    const uint64_t stopped = console.sys.cdrom.counters().cdAudioSectors;
    untilTitleFrame(console, 0, state(console, titleFrames) + 30);
    EXPECT_EQ(console.sys.cdrom.counters().cdAudioSectors, stopped) << "the tune stopped";

    // Down again wraps to the race, and Start begins it.
    untilTitleFrame(console, down, state(console, titleFrames) + 2);
    untilTitleFrame(console, 0, state(console, titleFrames) + 2);
    EXPECT_EQ(state(console, menuItem), 0u);
    console.sys.pad.buttons = test::demoStartButton;
    ASSERT_TRUE(console.runFrames(5)) << console.sys.cpu.errorText;
    console.sys.pad.buttons = 0;
    EXPECT_GT(state(console, frames), 0u) << "the race began";
}

TEST(DemoProgramTest, PlaysTheTitleTuneFromCdAudioAndStreamsTheRaceMusic)
{
    test::GuestConsole console;
    std::string reason;
    ASSERT_TRUE(console.boot(QV_DEMO_DISC, reason)) << reason;
    untilMovie(console);
    const CdRom::Counters& cd = console.sys.cdrom.counters();
    EXPECT_GE(cd.dataSectors, 2u) << "the volume descriptor and the root directory";
    EXPECT_GE(console.sys.cdrom.commandCounts().at(0x06), 2u) << "read with ReadN";
    ASSERT_TRUE(console.runFrames(30)) << console.sys.cpu.errorText;
    EXPECT_GE(cd.cdAudioSectors, 30u) << "the title tune plays at single speed under the movie";
    EXPECT_EQ(cd.xaSectors, 0u);
    const uint64_t pairsWithTune = console.sys.spu.stats.cdPairsIn;
    EXPECT_GE(pairsWithTune, 30u * 588) << "the tune reaches the sound unit's CD input";

    test::skipDemoIntro(console, test::DemoMusic::on);
    const uint64_t audioSectors = cd.cdAudioSectors;
    ASSERT_TRUE(console.runFrames(60)) << console.sys.cpu.errorText;
    EXPECT_EQ(cd.cdAudioSectors, audioSectors) << "the tune stops for the race";
    EXPECT_GE(console.sys.cdrom.commandCounts().at(0x1B), 1u) << "streamed with ReadS";
    // At single speed a second brings 75 sectors, every fourth one of channel 0: 2,016
    // stereo samples each at 37,800 Hz, 2,352 pairs at 44,100 Hz.
    EXPECT_GE(cd.xaSectors, 15u);
    EXPECT_LE(cd.xaSectors, 20u);
    EXPECT_EQ(console.sys.cdAudio.lastCoding(), 0x01) << "stereo, 37,800 Hz, 4-bit";
    EXPECT_GE(console.sys.cdAudio.xaPairsSent, 15u * 2352);
    EXPECT_EQ(console.sys.cdAudio.xaPairsDropped, 0u) << "streamed no faster than it plays";
    EXPECT_GT(console.sys.spu.stats.cdPairsIn, pairsWithTune + 15u * 2352);
    EXPECT_EQ(state(console, musicOn), 1u);

    // Select turns the music off: the drive pauses.
    console.sys.pad.buttons = test::demoSelectButton;
    ASSERT_TRUE(console.runFrames(10)) << console.sys.cpu.errorText;
    console.sys.pad.buttons = 0;
    EXPECT_EQ(state(console, musicOn), 0u);
    const uint64_t xaSectors = cd.xaSectors;
    ASSERT_TRUE(console.runFrames(20)) << console.sys.cpu.errorText;
    EXPECT_EQ(cd.xaSectors, xaSectors);
}

// What waits in the sound unit's output ring, left channel.
std::vector<int16_t> drain(test::GuestConsole& console)
{
    std::vector<int16_t> left;
    std::vector<int16_t> pairs(2 * 8192);
    for (size_t n; (n = console.sys.spu.takeSamples(pairs.data(), 8192)) != 0;)
        for (size_t i = 0; i < n; ++i)
            left.push_back(pairs[2 * i]);
    return left;
}

// The sound unit's output over that many frames, left channel.
std::vector<int16_t> listen(test::GuestConsole& console, int frames)
{
    std::vector<int16_t> left;
    for (int f = 0; f < frames; f += 10) {
        EXPECT_TRUE(console.runFrames(10)) << console.sys.cpu.errorText;
        const std::vector<int16_t> more = drain(console);
        left.insert(left.end(), more.begin(), more.end());
    }
    return left;
}

// The pitches heard in windows of 50 ms, from their rising zero crossings.
std::vector<double> pitches(const std::vector<int16_t>& samples)
{
    constexpr size_t window = 2205;
    std::vector<double> out;
    for (size_t from = 0; from + window <= samples.size(); from += window) {
        size_t first = 0, last = 0, crossings = 0;
        for (size_t i = from + 1; i < from + window; ++i) {
            if (samples[i - 1] < 0 && samples[i] >= 0) {
                first = crossings == 0 ? i : first;
                last = i;
                ++crossings;
            }
        }
        if (crossings > 2)
            out.push_back(double(crossings - 1) * 44100.0 / double(last - first));
    }
    return out;
}

bool heard(const std::vector<double>& found, double pitch)
{
    return std::any_of(found.begin(), found.end(), [&](double p) { return std::abs(p - pitch) < pitch * 0.015; });
}

TEST(DemoProgramTest, TheTunesSoundAtTheirPitches)
{
    test::GuestConsole console;
    std::string reason;
    ASSERT_TRUE(console.boot(QV_DEMO_DISC, reason)) << reason;
    console.sys.spu.ringOn = true;
    untilMovie(console);
    ASSERT_TRUE(console.runFrames(20)) << console.sys.cpu.errorText;
    drain(console);
    // The title tune from the CD audio track: a quarter second each of 261.6, 329.6 and
    // 392 Hz, and on.
    const std::vector<double> title = pitches(listen(console, 90));
    for (const double pitch : {261.63, 329.63, 392.0, 523.25})
        EXPECT_TRUE(heard(title, pitch)) << pitch << " Hz in the title tune";

    // The race music from the XA file, away from the demo's beep (frames 0 to 30 of every
    // 120): an eighth of a second each of 440, 659.3, 523.3, 392 and 329.6 Hz.
    test::skipDemoIntro(console, test::DemoMusic::on);
    ASSERT_TRUE(console.runFrames(40)) << console.sys.cpu.errorText;
    drain(console);
    const std::vector<double> race = pitches(listen(console, 70));
    for (const double pitch : {440.0, 659.26, 523.25, 392.0})
        EXPECT_TRUE(heard(race, pitch)) << pitch << " Hz in the race music";
}

TEST(DemoProgramTest, DrawsSoundsAndPrintsFromItsDisc)
{
    test::GuestConsole console;
    std::string reason;
    ASSERT_TRUE(console.boot(QV_DEMO_DISC, reason)) << reason;
    EXPECT_EQ(console.sys.bootPath, "QVDM_000.01");
    test::skipDemoIntro(console);
    EXPECT_LT(state(console, movieFrames), introFrames);
    ASSERT_TRUE(console.runFrames(125)) << console.sys.cpu.errorText;

    const uint32_t drawn = state(console, frames);
    EXPECT_GE(drawn, 123u) << "one picture a vertical blank";
    EXPECT_LE(drawn, 127u);
    EXPECT_EQ(state(console, padAnswers), drawn);
    EXPECT_EQ(state(console, buttons), 0u);
    // At rest on the start line: the course ahead and the car's back and top.
    EXPECT_GE(state(console, facesDrawn), 40u);
    EXPECT_LE(state(console, facesDrawn), 3u * 48 + 2) << "stretches behind the camera are dropped";
    EXPECT_EQ(state(console, keyOns), 2u) << "a beep at frames 0 and 120";
    EXPECT_EQ(console.sys.spu.stats.keyOns, 3u) << "the beeps and the engine";
    EXPECT_GT(console.sys.spu.stats.voiceSamples, 0u);
    EXPECT_EQ(console.sys.bios.ttyCapture.rfind("quillore demo QVDM-00001\nintro: ", 0), 0u)
        << console.sys.bios.ttyCapture;
    EXPECT_NE(console.sys.bios.ttyCapture.find(" movie frames\nframe 0, "), std::string::npos);
    EXPECT_NE(console.sys.bios.ttyCapture.find("frame 120, "), std::string::npos);
    EXPECT_TRUE(console.sys.bios.unservedCalls.empty());

    const std::vector<uint32_t> picture = test::shownPicture(console.sys.gpu);
    ASSERT_EQ(picture.size(), 320u * 240u);
    const uint32_t background = picture[0];
    EXPECT_NE(background, 0u) << "the picture is cleared to dark blue";
    const auto course = std::count_if(picture.begin(), picture.end(), [&](uint32_t p) { return p != background; });
    EXPECT_GT(course, 320 * 100) << "the course covers a good part of the picture";
    EXPECT_NE(picture[180 * 320 + 160], background) << "the car sits in the middle";
}

TEST(DemoProgramTest, AnswersThePad)
{
    test::GuestConsole still, steered;
    std::string reason;
    ASSERT_TRUE(still.boot(QV_DEMO_DISC, reason)) << reason;
    ASSERT_TRUE(steered.boot(QV_DEMO_DISC, reason)) << reason;
    test::skipDemoIntro(still);
    test::skipDemoIntro(steered);
    ASSERT_TRUE(still.runFrames(10));
    ASSERT_TRUE(steered.runFrames(10));
    EXPECT_EQ(test::shownPicture(still.sys.gpu), test::shownPicture(steered.sys.gpu)) << "the demo is deterministic";

    steered.sys.pad.buttons = crossButton | left;
    ASSERT_TRUE(still.runFrames(10));
    ASSERT_TRUE(steered.runFrames(10));
    EXPECT_EQ(state(steered, buttons), uint32_t(crossButton | left));
    EXPECT_EQ(state(steered, keyOns), state(still, keyOns) + 1) << "crossButton beeps once when pressed";
    EXPECT_NE(test::shownPicture(still.sys.gpu), test::shownPicture(steered.sys.gpu))
        << "crossButton drives, left steers";
}

} // namespace
} // namespace qv
