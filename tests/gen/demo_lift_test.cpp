// The demo title's lift booted from its disc: it reaches every target it jumps to, and
// races on the course it reads from the disc.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "console/demo_disc_copy.h"
#include "gen/demo_script.h"
#include "gen/guest_runs.h"
#include "lift/demo.h"
#include "temp_folder.h"

namespace {

constexpr uint64_t raceFrames = 300;

bool runRace(const std::string& cue, qv::test::GuestOutcome& out, std::string& reason)
{
    return qv::test::runLiftedGuest(qv::lifted::demo(), cue, raceFrames, out, nullptr, true, reason,
                                    qv::test::RunInputs{qv::test::demoRaceScript(), ""});
}

TEST(DemoLiftTest, DispatchesNoUnresolvedTarget)
{
    qv::test::GuestOutcome out;
    std::string reason;
    ASSERT_TRUE(runRace(QV_DEMO_DISC, out, reason)) << reason;
    EXPECT_EQ(out.frames, raceFrames);
    EXPECT_TRUE(out.unresolved.empty());
    EXPECT_EQ(out.tty.rfind("quillore demo QVDM-00001\n", 0), 0u) << out.tty;
    EXPECT_NE(out.tty.find("frame 0, "), std::string::npos) << out.tty;
    EXPECT_NE(out.tty.find("frame 60, "), std::string::npos) << out.tty;
}

TEST(DemoLiftTest, RacesOnTheCourseReadFromTheDisc)
{
    const qv::test::TempFolder folder;
    const std::string squeezed = qv::test::demoDiscWithSector(folder, "QVCR", qv::test::squeezeDemoCourse);
    ASSERT_FALSE(squeezed.empty()) << "the course file on the demo disc";
    qv::test::GuestOutcome asMade, oval;
    std::string reason;
    ASSERT_TRUE(runRace(QV_DEMO_DISC, asMade, reason)) << reason;
    ASSERT_TRUE(runRace(squeezed, oval, reason)) << reason;
    EXPECT_TRUE(oval.unresolved.empty());
    EXPECT_EQ(oval.tty.find("no course"), std::string::npos) << oval.tty;
    EXPECT_FALSE(asMade.vram == oval.vram) << "the race is drawn on the course the disc holds";

    qv::test::GuestOutcome none;
    const qv::test::TempFolder broken("broken");
    const std::string other = qv::test::demoDiscWithSector(broken, "QVCR", [](uint8_t* course) { course[3] = 'X'; });
    ASSERT_TRUE(runRace(other, none, reason)) << reason;
    EXPECT_NE(none.tty.find("no course on the disc\n"), std::string::npos) << none.tty;
}

TEST(DemoLiftTest, AMenuOverlayOtherThanTheLiftsIsNotRunAsIt)
{
    std::ifstream in(QV_GUEST_DIR "/demo_menu.bin", std::ios::binary);
    std::string head(16, '\0');
    ASSERT_TRUE(in.read(head.data(), std::streamsize(head.size()))) << "the menu overlay";
    const qv::test::TempFolder folder;
    // The menu's first words changed (its second instruction's low byte, the size of its
    // stack frame as built here) make it code the lift does not hold.
    const std::string other = qv::test::demoDiscWithSector(folder, head, [](uint8_t* code) { code[4] -= 8; });
    ASSERT_FALSE(other.empty()) << "the menu overlay on the demo disc";
    qv::test::GuestOutcome out;
    std::string reason;
    ASSERT_TRUE(runRace(other, out, reason)) << reason;
    ASSERT_EQ(out.unresolved.size(), 1u);
    EXPECT_EQ(out.unresolved[0].target, 0x80080000u);
    EXPECT_EQ(out.overlay, 1) << "the race's code, still the lift's, is run";
}

} // namespace
