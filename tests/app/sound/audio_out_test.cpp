#include "app/sound/audio_out.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console/spu.h"
#include "platform/fake_pcm_card.h"
#include "platform/fake_sound_stream.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

// An output whose stream and card are fakes the test reaches; the feeder's waits are short.
class AudioOutTest : public testing::Test {
protected:
    void SetUp() override
    {
        out.wasapi.waits.upMs = 5.0;
        out.wasapi.waits.downMs = 5.0;
        out.wasapi.waits.retryMs = 10.0;
        out.wasapi.waits.defaultCheckMs = 20.0;
        out.wasapi.factory = [this] {
            auto made = std::make_unique<plat::FakeSoundStream>();
            if (streamFailures > 0)
                made->failOpens(streamFailures, plat::StreamFault::noDevice, "no devices here");
            stream = made.get();
            return makeWasapiDevice(std::move(made));
        };
        out.cardFactory = [this] {
            auto made = std::make_unique<plat::FakePcmCard>();
            made->devices = devices;
            made->defaultRefusal = defaultRefusal;
            made->preferred = preferred;
            made->errorTexts = {{-2, "No such file or directory"}, {-16, "Device or resource busy"}};
            card = made.get();
            return made;
        };
    }

    // Waits (without judging how long it took) until the condition holds.
    template <class Condition>
    bool eventually(Condition condition)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    int streamFailures = 0;
    std::vector<plat::FakePcmCard::Device> devices{{"Fake Out", 0}};
    int32_t defaultRefusal = 0;
    int32_t preferred = 0;
    plat::FakeSoundStream* stream = nullptr;
    plat::FakePcmCard* card = nullptr;
    AudioOut out;
};

TEST_F(AudioOutTest, TheSettingsChooseTheWay)
{
    struct Case {
        const char* output;
        const char* buffer;
        int streamFailures;
        const char* way;
    };
    const Case cases[] = {
        {"wasapi", "fixed", 0, "wasapi"},
        {"wasapi", "managed", 0, "wasapi"},
        {"WASAPI", "fixed", 0, "fixed"},
        {"winmm", "managed", 0, "winmm"},
        {"winmm", "Managed", 0, "fixed"},
        {"wasapi", "fixed", 1, "winmm"}, // the fallback is managed whatever the buffer says
    };
    for (const Case& c : cases) {
        AudioOut chosen;
        chosen.wasapi.factory = out.wasapi.factory;
        chosen.cardFactory = out.cardFactory;
        streamFailures = c.streamFailures;
        EXPECT_TRUE(chosen.open({c.output, c.buffer, 50})) << c.output << " " << c.buffer;
        EXPECT_STREQ(chosen.wayName(), c.way) << c.output << " " << c.buffer;
        chosen.stop();
    }
}

TEST_F(AudioOutTest, AStreamThatWillNotOpenFallsBackToTheCardThroughTheManagedBuffer)
{
    streamFailures = 1;
    ASSERT_TRUE(out.open({"wasapi", "fixed", 50}));
    EXPECT_STREQ(out.wayName(), "winmm");
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isOpen());
    const std::string fallback = "no SDL audio stream (no default playback device, STREAM_NO_DEVICE: no devices here); "
                                 "ALSA with the managed buffer instead";
    EXPECT_EQ(out.openingText(), fallback + "; opened the default device, device 0, \"Fake Out\"; the managed "
                                            "buffer's target 50 ms, the card fed by its own thread");
    out.stop();
    EXPECT_EQ(out.describe(),
              "audio: 44100 Hz stereo through the managed buffer (ALSA, fed by its own thread): 0 frames handed to the "
              "card (0.00 s); target 50.0 ms, now 0.0 ms, its average 0.0 ms, refilling; the rate corrected by 0 parts "
              "a million; 0 trims (0 frames), 0 runs short and 0 refills, 0 hand-overs refused\n"
              "audio: since the start: 0 dry spell(s), 0.0 ms dry, the longest 0.0 ms; 0 frames discarded, 0 "
              "hand-overs failed, 0 trims\n"
              "audio: " +
                  fallback +
                  "\n"
                  "audio: " +
                  out.openingText() + "\n");
}

TEST_F(AudioOutTest, ACardThatRefusesEveryDeviceSaysSoDeviceByDevice)
{
    streamFailures = 1;
    defaultRefusal = -2;
    preferred = -1;
    devices = {{"Fake Out", -16}};
    EXPECT_FALSE(out.open({"winmm", "fixed", 50}));
    EXPECT_STREQ(out.wayName(), "none");
    const std::string text = out.openingText();
    const std::string expected =
        "the default device refused (error -2: No such file or directory); Windows lists 1 output device; device 0, "
        "\"Fake Out\", refused (error -16: Device or resource busy)\n"
        "audio: the system's playback devices (ALSA): 1 here; the system names no default playback device\n"
        "audio:   \"Fake Out\": active\n"
        "audio: the PulseAudio sound server ";
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    EXPECT_EQ(out.describe().substr(0, 49), "audio: no output device; 0 frames handed to the c");
}

TEST_F(AudioOutTest, TheListingGivesEachDevicesOwnStateAndOnlyCountsTheOnesNotPresent)
{
    using State = plat::PcmDeviceState;
    streamFailures = 1;
    defaultRefusal = -2;
    preferred = 1;
    devices = {{"Gone", -19, State::notPresent},
               {"Held", -16, State::active},
               {"Locked", -13, State::disabled},
               {"Jack", -112, State::unplugged},
               {"Odd", -5, State::other}};
    EXPECT_FALSE(out.open({"winmm", "fixed", 50}));
    const std::string text = out.openingText();
    const std::string expected = "audio: the system's playback devices (ALSA): 4 here, 1 more listed and not present\n"
                                 "audio:   \"Held\", the default: active\n"
                                 "audio:   \"Locked\": disabled\n"
                                 "audio:   \"Jack\": unplugged\n"
                                 "audio:   \"Odd\": in a state Windows does not name\n"
                                 "audio: the PulseAudio sound server ";
    const size_t at = text.find("audio: the system's");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.substr(at, expected.size()), expected);
}

TEST_F(AudioOutTest, TheDefaultDeviceRefusingOpensTheNextOne)
{
    defaultRefusal = -16;
    devices = {{"First", -16}, {"", 0}, {"Third", 0}};
    preferred = 0;
    ASSERT_TRUE(out.open({"winmm", "fixed", 50}));
    const std::string text = out.openingText();
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "the default device, device 0, \"First\" refused (error -16: Device or resource busy); Windows lists 3 "
              "output devices; device 0, \"First\", refused (error -16: Device or resource busy); opened device 1, "
              "(no name)");
    EXPECT_EQ(card->openedDevice(), 1);
}

TEST_F(AudioOutTest, ALostDeviceAndAChangedDefaultMakeTheStreamAgain)
{
    ASSERT_TRUE(out.open({"wasapi", "fixed", 50}));
    ASSERT_STREQ(out.wayName(), "wasapi");
    EXPECT_EQ(out.openingText(),
              "an SDL audio stream on \"Fake Speakers\" (mixing 2 ch 48000 Hz 32-bit float), asked by the card: its "
              "buffer 1536 frames, its period 10.0 ms, the delay it states 10.0 ms; the managed buffer's target 50 ms");
    stream->lose();
    ASSERT_TRUE(eventually([this] { return out.wasapi.madeAgain() == 1; }));
    stream->setDefaultDevice("Other Speakers");
    ASSERT_TRUE(eventually([this] { return out.wasapi.madeAgain() == 2; }));
    EXPECT_EQ(out.account.lastEvents(), (std::vector<std::string>{"the device went away, STREAM_DEVICE_LOST",
                                                                  "the stream made again on \"Fake Speakers\"",
                                                                  "the default device changed; the stream made again",
                                                                  "the stream made again on \"Other Speakers\""}));
    EXPECT_EQ(stream->opens(), 3);
    const std::string text = out.describe();
    EXPECT_NE(text.find("audio: the stream on \"Other Speakers\", mixing 2 ch 48000 Hz 32-bit float: buffer 1536 "
                        "frames, period 10.0 ms, the delay it states 10.0 ms;"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("made again 2 time(s); its thread at "), std::string::npos) << text;
    out.stop(); // the stream goes with its device here, so the fake can't be asked after it
    out.stop();
}

// A device whose first open does not return until the test lets it.
class SilentDevice : public StreamDevice {
public:
    explicit SilentDevice(std::shared_ptr<std::atomic<bool>> letGo) : release(std::move(letGo)) {}
    void enterThread() override {}
    void leaveThread() override {}
    bool open(bool, std::string& reason) override
    {
        while (!*release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        reason = "let go";
        return false;
    }
    void close() override {}
    bool defaultChanged() override { return false; }
    plat::Event& readyEvent() override { return ready; }
    SoundCard& card() override { std::abort(); }
    int32_t lastError() override { return 0; }
    void measureClock() override {}
    double periodMs() override { return 10.0; }
    StreamInfo info() override { return {}; }
    double latencyMs() override { return -1.0; }
    double lagMs() override { return -1e9; }

    std::shared_ptr<std::atomic<bool>> release;
    plat::Event ready{plat::Event::Reset::automatic};
};

TEST_F(AudioOutTest, AStreamThatNeverAnswersIsGivenUpOnAndTheCardPlays)
{
    struct Case {
        double startMs;
        const char* reason;
    };
    const Case cases[] = {
        {50.0, "the device did not answer within 50 ms"},
        {1500.0, "the device did not answer within 1.5 s"},
    };
    for (const Case& c : cases) {
        auto release = std::make_shared<std::atomic<bool>>(false);
        AudioOut silent;
        silent.cardFactory = out.cardFactory;
        silent.wasapi.waits.startMs = c.startMs;
        silent.wasapi.factory = [release] { return std::make_unique<SilentDevice>(release); };
        ASSERT_TRUE(silent.open({"wasapi", "fixed", 50}));
        EXPECT_STREQ(silent.wayName(), "winmm");
        EXPECT_EQ(silent.openingText().rfind(std::string("no SDL audio stream (") + c.reason + ");", 0), 0u)
            << silent.openingText();
        // The thread left alone ends by itself once its device lets it go.
        *release = true;
        silent.stop();
    }
}

TEST_F(AudioOutTest, AStreamDeviceMissingFromTheBuildFallsBackToTheCard)
{
    out.wasapi.factory = [] { return std::unique_ptr<StreamDevice>(); };
    ASSERT_TRUE(out.open({"wasapi", "fixed", 50}));
    EXPECT_EQ(out.openingText().rfind("no SDL audio stream (no stream device in this build);", 0), 0u);
}

TEST_F(AudioOutTest, TheAccountsSecondGivesTheAudioLineAndTheAudioText)
{
    std::string line = "unchanged";
    std::vector<std::string> events;
    EXPECT_FALSE(out.report(0.0, &line, &events)); // the second starts
    out.noteFrame(true);
    out.noteFrame(false);
    out.account.addMade(735);
    for (double depth : {441.0, 1323.0, 882.0})
        out.account.noteDepth(0.0, depth);
    out.account.noteHeard(30.0);
    out.account.noteDiscarded(5);
    out.account.logEvent("an event");
    EXPECT_FALSE(out.report(999.0, &line, &events));
    EXPECT_EQ(line, "unchanged");
    ASSERT_TRUE(out.report(1000.0, &line, &events));
    EXPECT_EQ(line, "none 2 1 735 10.00 20.00 30.00 0 0.00 5 0 0 0 -1.00 30.00");
    EXPECT_EQ(events, std::vector<std::string>{"an event"});
    ASSERT_TRUE(out.report(2000.0, &line, &events));
    EXPECT_EQ(line, "none 0 0 0 -1.00 -1.00 -1.00 0 0.00 0 0 0 0 -1.00 -1.00");
    EXPECT_EQ(events.size(), 1u); // each event is handed over once
}

TEST(SoundAccountTest, ADrySpellIsSplitBetweenTheSecondsItSpans)
{
    SoundAccount account;
    SoundSecond second;
    EXPECT_FALSE(account.closeSecond(0.0, second, nullptr));
    account.noteLevel(500.0, 441.0, true); // 10 ms in the card at 500 ms
    account.noteLevel(900.0, 0.0, true);   // empty since 510 ms
    ASSERT_TRUE(account.closeSecond(1000.0, second, nullptr));
    EXPECT_EQ(second.drySpells, 1);
    EXPECT_DOUBLE_EQ(second.dryMs, 490.0);
    account.noteLevel(1200.0, 100.0, true);
    ASSERT_TRUE(account.closeSecond(2000.0, second, nullptr));
    EXPECT_EQ(second.drySpells, 0);
    EXPECT_DOUBLE_EQ(second.dryMs, 200.0);
    const SoundTotals totals = account.totals();
    EXPECT_EQ(totals.drySpells, 1u);
    EXPECT_DOUBLE_EQ(totals.dryMs, 690.0);
    EXPECT_DOUBLE_EQ(totals.longestDryMs, 690.0);
}

TEST(SoundAccountTest, OnlyTheLastEightEventsAreKept)
{
    SoundAccount account;
    for (int i = 0; i < 10; ++i)
        account.logEvent(std::to_string(i));
    EXPECT_EQ(account.lastEvents(), (std::vector<std::string>{"2", "3", "4", "5", "6", "7", "8", "9"}));
    SoundSecond second;
    std::vector<std::string> events;
    static_cast<void>(account.closeSecond(0.0, second, &events));
    ASSERT_TRUE(account.closeSecond(1000.0, second, &events));
    EXPECT_EQ(events.size(), 10u);
}

// Fills the sound unit's ring with `frames` frames.
void makeFrames(Spu& unit, uint32_t frames)
{
    uint16_t interrupts = 0;
    unit.ringOn = true;
    for (uint32_t i = 0; i < frames; ++i)
        unit.tick(Spu::cyclesPerSample, interrupts);
}

TEST_F(AudioOutTest, TheFixedWayDropsTheBacklogAndFillsWholeBlocks)
{
    ASSERT_TRUE(out.open({"winmm", "fixed", 50}));
    ASSERT_STREQ(out.wayName(), "fixed");
    Spu unit;
    makeFrames(unit, 511);
    out.takeFrame(unit, 0.0, -1.0);
    EXPECT_EQ(out.framesHanded(), 0u);
    EXPECT_EQ(unit.samplesQueued(), 511u);
    makeFrames(unit, 20000 - 511);
    out.takeFrame(unit, 16.0, -1.0);
    EXPECT_EQ(out.discardedSinceStart(), 7712u);
    EXPECT_EQ(out.framesHanded(), 8u * 512u);
    EXPECT_EQ(unit.samplesQueued(), 12288u - 8u * 512u);
    ASSERT_TRUE(eventually([this] { return card->blocks().size() == 8; }));
    for (const auto& block : card->blocks())
        EXPECT_EQ(block.size(), 2u * 512u);
    EXPECT_EQ(out.account.totals().framesMade, 20000u - 511u);
    out.stop();
}

TEST_F(AudioOutTest, ABlockTheCardRefusesIsDroppedAndCountedAsFailed)
{
    ASSERT_TRUE(out.open({"winmm", "fixed", 50}));
    card->refuseWrites(2, -11);
    Spu unit;
    makeFrames(unit, 4 * 512);
    out.takeFrame(unit, 0.0, -1.0);
    ASSERT_TRUE(eventually([this] { return out.account.totals().failed == 2 && card->blocks().size() == 2; }));
    const std::string text = out.describe();
    out.stop();
    EXPECT_NE(text.find("0 frames discarded, 2 hand-overs failed, 0 trims\n"), std::string::npos) << text;
    EXPECT_EQ(text.rfind("audio: 44100 Hz stereo; 2048 frames handed to the card (0.05 s), 0 discarded;", 0), 0u)
        << text;
}

TEST_F(AudioOutTest, TheManagedCardIsFedBlocksUpToItsCapAndMoreAsItPlays)
{
    ASSERT_TRUE(out.open({"winmm", "managed", 50}));
    ASSERT_STREQ(out.wayName(), "winmm");
    Spu unit;
    makeFrames(unit, 3000);
    out.takeFrame(unit, 0.0, -1.0);
    const auto handed = [this] {
        size_t frames = 0;
        for (const auto& block : card->blocks())
            frames += block.size() / 2;
        return frames;
    };
    // The card holds at most the target (2205 frames) while it plays nothing: four blocks.
    ASSERT_TRUE(eventually([&] { return handed() == 4 * 512; }));
    for (const auto& block : card->blocks())
        EXPECT_EQ(block.size(), 2u * 512u);
    card->playFrames(1024);
    ASSERT_TRUE(eventually([&] { return handed() > 4 * 512; }));
    EXPECT_LE(handed(), 3000u);
    out.stop();
}

TEST_F(AudioOutTest, NothingIsTakenWithoutAWay)
{
    Spu unit;
    makeFrames(unit, 1000);
    out.takeFrame(unit, 0.0, 0.0);
    out.takeFrame(unit, 16.0, 0.0);
    EXPECT_EQ(unit.samplesQueued(), 1000u);
    EXPECT_EQ(out.account.totals().framesMade, 0u);
    out.stop();
    out.stop();
}

} // namespace
} // namespace qv::test
