// The stream over SDL2's audio, on SDL's dummy driver: the device drains the buffer a period
// at a time and the stream tells how much is left.
#include "platform/sound_stream.h"

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace qv::plat {
namespace {

class SdlSoundStreamTest : public testing::Test {
protected:
    void SetUp() override
    {
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        previous = driver ? driver : "";
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override
    {
        if (previous.empty())
            ::unsetenv("SDL_AUDIODRIVER");
        else
            ::setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
    }

    std::string previous;
};

TEST_F(SdlSoundStreamTest, TheDeviceDrainsWhatIsWrittenAPeriodAtATime)
{
    std::unique_ptr<SoundStream> stream = makeSdlSoundStream();
    StreamFacts facts;
    StreamFault fault = StreamFault::none;
    std::string reason;
    ASSERT_TRUE(stream->open(facts, fault, reason)) << reason;
    EXPECT_EQ(facts.bufferFrames, 3u * 441u);
    EXPECT_DOUBLE_EQ(facts.periodMs, 10.0);
    EXPECT_EQ(facts.mixText.rfind("2 ch ", 0), 0u) << facts.mixText;
    EXPECT_FALSE(facts.deviceName.empty());

    const std::vector<int16_t> frames(2 * 1323, 100);
    ASSERT_TRUE(stream->write(frames.data(), 1000, fault));
    // More than the buffer has room for is refused whole.
    EXPECT_FALSE(stream->write(frames.data(), 400, fault));
    EXPECT_EQ(fault, StreamFault::refused);

    // Waits (without judging how long it took) until the device has taken it all.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    uint32_t queued = 0;
    while (stream->position() < 1000 && std::chrono::steady_clock::now() < giveUp)
        stream->readyEvent().wait(100'000'000);
    EXPECT_EQ(stream->position(), 1000u);
    ASSERT_TRUE(stream->queued(queued, fault));
    EXPECT_EQ(queued, 0u);

    stream->close();
    EXPECT_FALSE(stream->queued(queued, fault));
    EXPECT_EQ(fault, StreamFault::notOpen);
}

} // namespace
} // namespace qv::plat
