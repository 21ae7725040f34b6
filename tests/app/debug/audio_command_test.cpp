#include "app/debug/audio_command.h"

#include <string>
#include <vector>

#include "app/sound/audio_out.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

TEST(AudioCommandTest, TheAudioCommandTellsTheAccountsSecondsAndEvents)
{
    AudioOut out;
    // Five frames discarded and one event in the first second; the last second closed is empty.
    std::string line;
    std::vector<std::string> events;
    static_cast<void>(out.report(0.0, &line, &events));
    out.account.noteDiscarded(5);
    out.account.logEvent("an event");
    static_cast<void>(out.report(1000.0, &line, &events));
    static_cast<void>(out.report(2000.0, &line, &events));

    DebugHost::Command command = audioCommand(out);
    EXPECT_EQ(command.name, "audio");
    std::string reply;
    ASSERT_TRUE(command.handler("", &reply));
    EXPECT_EQ(
        reply,
        R"(audio: no output device; 0 frames handed to the card (0.00 s), 0 discarded; the card found run dry at 0 of 0 pumps (a pause, turbo and a load make some); now 0 of 8 buffers with the card, 0 filled for the writer
audio: the last second (none): the depth least -1.0, median -1.0, most -1.0 ms; 0 dry spell(s), 0.0 ms dry; 0 frames discarded, 0 hand-overs failed, 0 trims; 0 frames made in 0 vblanks, 0 paced; the delay after the card's buffer not known (ALSA says none); heard (not measured) behind the game's clock
audio: since the start: 0 dry spell(s), 0.0 ms dry, the longest 0.0 ms; 5 frames discarded, 0 hand-overs failed, 0 trims
audio: an event
audio: 
)");
}

} // namespace
} // namespace qv::test
