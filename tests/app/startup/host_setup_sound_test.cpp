#include "app/startup/host_setup.h"

#include <string>
#include <vector>

#include "app/sound/audio_out.h"
#include "platform/fake_clock.h"

#include "app/pace_fakes.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

class HostSetupSoundTest : public testing::Test {
protected:
    plat::FakeClock clock{5'000'000'000};
    plat::ScopedClock useClock{clock};
    HostSetup setup;
    RecordedPace record;
    AudioOut sound;
};

TEST_F(HostSetupSoundTest, EachClosedSecondWritesItsAudioLineAndSoundEventsIntoThePerformanceRecord)
{
    setup.soundReport = &sound;
    setup.perf = &record;
    setup.noteSound(true); // the account's second starts
    sound.account.logEvent("the device went away");
    clock.advance(999'000'000);
    setup.noteSound(false);
    EXPECT_TRUE(record.kindLines.empty());
    clock.advance(1'000'000);
    setup.noteSound(true);
    EXPECT_EQ(record.kindLines, std::vector<std::string>{"a none 3 2 0 -1.00 -1.00 -1.00 0 0.00 0 0 0 0 -1.00 -1.00"});
    EXPECT_EQ(record.events, std::vector<std::string>{"sound: the device went away"});
}

TEST_F(HostSetupSoundTest, WithoutAPerformanceRecordNoSecondCloses)
{
    setup.perf = nullptr;
    setup.soundReport = &sound;
    for (int i = 0; i < 3; ++i) {
        setup.noteSound(true);
        clock.advance(1'000'000'000);
    }
    SoundSecond last;
    EXPECT_FALSE(sound.account.lastSecond(last));
    EXPECT_EQ(sound.describe().find("the last second"), std::string::npos);
}

} // namespace
} // namespace qv::test
