// The demo title's lift booted from its disc: it reaches every target it jumps to, races
// on the course and with the walls it reads from the disc, and runs the menu's and the
// race's code as the overlays the disc holds.
#include "test_paths.h"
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

// A file the race reads from the disc: where its sector begins, an edit the race still
// takes and one it refuses, and what it says then.
struct DiscFileCase {
    const char* name;
    const char* head;
    void (*taken)(uint8_t*);
    void (*refused)(uint8_t*);
    const char* refusal;
};

TEST(DemoLiftTest, RacesOnTheFilesReadFromTheDisc)
{
    const DiscFileCase cases[] = {
        {"course", "QVCR", qv::test::squeezeDemoCourse, [](uint8_t* course) { course[3] = 'X'; },
         "no course on the disc\n"},
        {"walls", "QVTX",
         // Every texel darker by half: each 15-bit texel's levels halved.
         [](uint8_t* texture) {
             for (int at = 8; at < 2048; at += 2) {
                 const uint16_t texel = uint16_t(texture[at] | texture[at + 1] << 8);
                 const uint16_t half = (texel >> 1) & 0x3DEF;
                 texture[at] = uint8_t(half);
                 texture[at + 1] = uint8_t(half >> 8);
             }
         },
         [](uint8_t* texture) { texture[4] = 16; }, "no walls on the disc\n"},
    };
    qv::test::GuestOutcome asMade;
    std::string reason;
    ASSERT_TRUE(runRace(QV_DEMO_DISC, asMade, reason)) << reason;
    for (const DiscFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const qv::test::TempFolder taken("taken"), refused("refused");
        const std::string changed = qv::test::demoDiscWithSector(taken, c.head, c.taken);
        const std::string broken = qv::test::demoDiscWithSector(refused, c.head, c.refused);
        ASSERT_FALSE(changed.empty() || broken.empty()) << "the file on the demo disc";
        qv::test::GuestOutcome other, none;
        ASSERT_TRUE(runRace(changed, other, reason)) << reason;
        EXPECT_TRUE(other.unresolved.empty());
        EXPECT_EQ(other.tty.find(" on the disc"), std::string::npos) << other.tty;
        EXPECT_FALSE(asMade.vram == other.vram) << "the race is drawn with the file the disc holds";
        ASSERT_TRUE(runRace(broken, none, reason)) << reason;
        EXPECT_NE(none.tty.find(c.refusal), std::string::npos) << none.tty;
    }
}

TEST(DemoLiftTest, AMenuOverlayOtherThanTheLiftsIsNotRunAsIt)
{
    std::ifstream in(std::string(QV_GUEST_DIR) + "/demo_menu.bin", std::ios::binary);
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
