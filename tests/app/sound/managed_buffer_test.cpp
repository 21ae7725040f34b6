#include "app/sound/managed_buffer.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/sound/sound_account.h"
#include "app/sound/sound_card.h"
#include "app/sound/stream_device.h"
#include "platform/fake_sound_stream.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

constexpr uint32_t periodFrames = 441; // 10 ms
constexpr size_t pushFrames = 735;     // one video frame at 60 Hz
constexpr int16_t level = 10000;       // the producer's frames: a constant level

// A 60 Hz producer and a stream card draining 10 ms periods, in simulated time, with the
// feeder's pass after each period as the stream's event would wake it.
class ManagedRig {
public:
    ManagedRig()
    {
        plat::FakeSoundStream::Settings settings;
        settings.bufferFrames = 1536;
        settings.periodMs = 10.0;
        auto made = std::make_unique<plat::FakeSoundStream>(settings);
        stream = made.get();
        device = makeWasapiDevice(std::move(made));
        std::string reason;
        EXPECT_TRUE(device->open(true, reason)) << reason;
        buffer.account = &account;
        ManagedBuffer::Tuning tuning;
        tuning.devicePeriod = 10.0;
        buffer.control.applyTuning(tuning);
    }

    // Runs for `ms` of simulated time; `draining` false stalls the card.
    void run(double ms, bool draining = true, size_t framesPerPush = pushFrames)
    {
        const double end = now + ms;
        while (now < end) {
            now += 1.0;
            if (now >= nextPush) {
                push(framesPerPush);
                nextPush += 1000.0 / 60.0;
            }
            if (now >= nextPeriod) {
                nextPeriod += 10.0;
                if (draining)
                    stream->play(periodFrames);
                std::lock_guard guard(buffer.lock);
                buffer.control.feedCounted(now, buffer, device->card(), account, true);
                buffer.noteDownstream(now);
            }
        }
    }

    void push(size_t frames)
    {
        const std::vector<int16_t> pairs(2 * frames, level);
        buffer.push(pairs.data(), frames);
        buffer.notePush(now, frames);
    }

    // The median depth, in ms, of the feeds since the last call.
    double medianDepth()
    {
        SoundSecond second;
        EXPECT_TRUE(account.closeSecond(now, second, nullptr) || second.depthMedian < 0.0);
        return second.depthMedian;
    }

    SoundAccount account;
    ManagedBuffer buffer;
    plat::FakeSoundStream* stream = nullptr;
    std::unique_ptr<StreamDevice> device;
    double now = 0.0;
    double nextPush = 0.0;
    double nextPeriod = 0.0;
};

TEST(ManagedBufferTest, ASixtyHertzProducerSettlesAtTheTargetWithNoDrySpell)
{
    ManagedRig rig;
    EXPECT_LT(rig.medianDepth(), 0.0); // starts the account's second
    rig.run(5000.0);
    static_cast<void>(rig.medianDepth());
    rig.run(1000.5);
    const double depth = rig.medianDepth();
    EXPECT_NEAR(depth, 50.0, 5.0);
    const SoundTotals totals = rig.account.totals();
    EXPECT_EQ(totals.drySpells, 0u);
    EXPECT_EQ(totals.trims, 0u);
    EXPECT_EQ(totals.discarded, 0u);
    EXPECT_EQ(rig.buffer.control.runsShort, 0u);
    EXPECT_EQ(rig.buffer.control.state, ManagedBuffer::FeedState::playing);
    // Every frame heard after the prefill's silence is the producer's, and none is missing:
    // the card played as much as was made, give or take the depth and the rate correction.
    const std::vector<int16_t> heard = rig.stream->heard();
    const auto firstSound = std::find(heard.begin(), heard.end(), level);
    ASSERT_NE(firstSound, heard.end());
    EXPECT_TRUE(std::all_of(firstSound, heard.end(), [](int16_t v) { return v == level; }));
}

TEST(ManagedBufferTest, ABurstIsTrimmedBackToTheTargetBehindACrossfade)
{
    ManagedRig rig;
    rig.run(3000.0);
    const uint64_t handedBefore = rig.buffer.control.framesHanded;
    rig.push(6000); // a load's backlog arriving at once: 136 ms more than the target
    rig.run(100.0);
    EXPECT_GE(rig.buffer.control.trims, 1u);
    EXPECT_GT(rig.buffer.control.framesTrimmed, 0u);
    // A trim never skips more than the depth above the target.
    EXPECT_LE(rig.buffer.control.framesTrimmed, 6000u + 2205u);
    static_cast<void>(rig.medianDepth());
    rig.run(1000.0);
    EXPECT_LT(rig.medianDepth(), 50.0 + 50.0);
    EXPECT_EQ(rig.account.totals().drySpells, 0u);
    EXPECT_GT(rig.buffer.control.framesHanded, handedBefore);
    EXPECT_EQ(rig.account.totals().trims, rig.buffer.control.trims);
}

TEST(ManagedBufferTest, AStalledCardIsDroppedToTheTargetAndFadesBackIn)
{
    ManagedRig rig;
    rig.run(3000.0);
    const size_t heardBefore = rig.stream->heard().size() / 2;
    rig.run(300.0, false); // longer than the target: the card takes nothing
    EXPECT_GE(rig.buffer.control.drops, 1u);
    EXPECT_GE(rig.account.totals().drySpells, 1u);
    rig.run(500.0);
    const std::vector<int16_t> heard = rig.stream->heard();
    // After the card's own frames, the first frames after the drop rise from near silence
    // to the level over the fade.
    size_t quiet = heardBefore;
    while (quiet < heard.size() / 2 && heard[2 * quiet] == level)
        ++quiet;
    ASSERT_LT(quiet, heard.size() / 2);
    EXPECT_LT(heard[2 * quiet], level / 100);
    for (size_t i = quiet + 1; i < quiet + 256; ++i)
        ASSERT_GE(heard[2 * i], heard[2 * (i - 1)]) << i - quiet;
    EXPECT_EQ(heard[2 * (quiet + 256)], level);
    EXPECT_EQ(rig.buffer.control.state, ManagedBuffer::FeedState::playing);
}

// A card that takes whatever room it has and reports its level as the test sets it.
class OpenCard : public SoundCard {
public:
    uint32_t room() override { return space; }
    bool levelKnown() override { return true; }
    double poll() override { return levelFrames; }
    bool write(const int16_t* frames, uint32_t count) override
    {
        written.insert(written.end(), frames, frames + 2 * size_t(count));
        return true;
    }
    double takePlayed() override { return 0.0; }
    bool hasDeviceClock() override { return false; }
    double periodFrames() override { return 0.0; }

    uint32_t space = 4096;
    double levelFrames = 0.0;
    std::vector<int16_t> written;
};

TEST(ManagedBufferTest, WithoutCorrectionFramesPassThroughUnchanged)
{
    ManagedBuffer buffer;
    ManagedBuffer::Tuning tuning;
    tuning.maxCorrection = 0.0;
    tuning.asked = 20.0;
    tuning.steadyMinimum = false;
    buffer.control.applyTuning(tuning);
    std::vector<int16_t> frames(2 * 2000);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = int16_t(i * 7 - 5000);
    buffer.push(frames.data(), 2000);
    OpenCard card;
    ASSERT_GT(buffer.control.feed(0.0, 0.0, buffer, card), 0u);
    EXPECT_EQ(buffer.control.step, uint64_t(1) << 32);
    ASSERT_FALSE(card.written.empty());
    EXPECT_TRUE(std::equal(card.written.begin(), card.written.end(), frames.begin()));
}

TEST(ManagedBufferTest, TheFirstPassWaitsForTheWholeTarget)
{
    ManagedBuffer buffer;
    buffer.control.applyTuning(ManagedBuffer::Tuning{}); // 50 ms: 2205 frames
    std::vector<int16_t> frames(2 * 2204, 1);
    buffer.push(frames.data(), 2204);
    OpenCard card;
    EXPECT_EQ(buffer.control.feed(0.0, 0.0, buffer, card), 0u);
    buffer.push(frames.data(), 1);
    EXPECT_GT(buffer.control.feed(1.0, 0.0, buffer, card), 0u);
}

TEST(ManagedBufferTest, TheTargetIsRaisedToWhatTheCardPlaysSteadily)
{
    struct Case {
        double asked;
        double devicePeriod;
        const char* text;
    };
    const Case cases[] = {
        {50.0, 0.0, "the managed buffer's target 50 ms"},
        {20.0, 0.0, "the managed buffer's target 37.5 ms (20 asked: the least this card plays steadily)"},
        {50.0, 20.0, "the managed buffer's target 55.8 ms (50 asked: the least this card plays steadily)"},
        {100.0, 20.0, "the managed buffer's target 100 ms"},
    };
    for (const Case& c : cases) {
        ManagedBuffer buffer;
        ManagedBuffer::Tuning tuning;
        tuning.asked = c.asked;
        tuning.devicePeriod = c.devicePeriod;
        tuning.low = std::max(tuning.low, 1.5 * c.devicePeriod); // as a stream's period fits it
        buffer.control.applyTuning(tuning);
        EXPECT_EQ(buffer.targetText(), c.text) << c.asked << " " << c.devicePeriod;
    }
}

TEST(ManagedBufferTest, TheCubicSampleMeetsItsPointsAndKeepsToSixteenBits)
{
    EXPECT_EQ(cubicSample(0, 100, 200, 300, 0.0), 100);
    EXPECT_EQ(cubicSample(0, 100, 200, 300, 0.5), 150);
    EXPECT_EQ(cubicSample(0, 32767, 32767, 0, 0.5), 32767);
    EXPECT_EQ(cubicSample(0, -32768, -32768, 0, 0.5), -32768);
}

TEST(ManagedBufferTest, TheRingKeepsWhatFitsAndWrapsInOrder)
{
    ManagedBuffer buffer;
    std::vector<int16_t> frames(2 * 30000);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = int16_t(i);
    EXPECT_EQ(buffer.push(frames.data(), 30000), 30000u);
    std::vector<int16_t> out(2 * 30000);
    EXPECT_EQ(buffer.take(out.data(), 20000), 20000u);
    EXPECT_EQ(buffer.push(frames.data(), 30000), 22768u); // what the ring has room for
    EXPECT_EQ(buffer.pending(), 32768u);
    EXPECT_EQ(buffer.take(out.data(), 10000), 10000u);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 20000, frames.begin() + 40000));
    EXPECT_EQ(buffer.take(out.data(), 30000), 22768u);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 2 * 22768, frames.begin()));
}

} // namespace
} // namespace qv::test
