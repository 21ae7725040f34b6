#include "test_paths.h"
#include <gtest/gtest.h>

#include "gen/demo_script.h"
#include "gen/guest_runs.h"
#include "lift/bios_calls.h"
#include "lift/cpu_pipeline.h"
#include "lift/demo.h"
#include "lift/indirect_calls.h"
#include "lift/store_loop.h"
#include "temp_folder.h"

namespace {

using qv::test::GuestOutcome;

struct GuestCase {
    const char* name;
    const qv::rec::LiftedProgram& (*lift)();
    uint64_t frames;
    // Booted from this disc, when given, rather than loaded from the guest's executable.
    const char* disc = nullptr;
    qv::test::PadScript (*pad)() = nullptr;
    // Whether each run has a blank memory card of its own in port 1.
    bool card = false;
};

// The first byte where two memories differ, or -1.
long firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            return long(i);
    return a.size() == b.size() ? -1 : long(std::min(a.size(), b.size()));
}

class LiftedGuestTest : public ::testing::TestWithParam<GuestCase> {};

TEST_P(LiftedGuestTest, RunsAsTheInterpreterDoes)
{
    const GuestCase& c = GetParam();
    const std::string exe = c.disc ? std::string(c.disc) : std::string(QV_GUEST_DIR) + "/" + c.name + ".exe";
    GuestOutcome lifted, interpreted;
    std::vector<qv::test::SliceMark> marks;
    const qv::test::TempFolder folder;
    qv::test::RunInputs inputs{c.pad ? c.pad() : qv::test::PadScript{}, c.card ? folder.path("lifted.mcd") : ""};
    std::string reason;
    ASSERT_TRUE(qv::test::runLiftedGuest(c.lift(), exe, c.frames, lifted, &marks, false, reason, inputs)) << reason;
    ASSERT_EQ(lifted.frames, c.frames);
    EXPECT_TRUE(lifted.unresolved.empty());
    if (c.card)
        inputs.memoryCard = folder.path("interpreted.mcd");
    ASSERT_TRUE(qv::test::runInterpretedGuest(exe, marks, lifted.instructions, interpreted, reason, inputs)) << reason;

    EXPECT_EQ(lifted.instructions, interpreted.instructions);
    EXPECT_EQ(lifted.cycles, interpreted.cycles);
    EXPECT_EQ(lifted.frames, interpreted.frames);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(lifted.regs[i], interpreted.regs[i]) << "r" << i;
    EXPECT_EQ(lifted.hi, interpreted.hi);
    EXPECT_EQ(lifted.lo, interpreted.lo);
    EXPECT_EQ(lifted.status, interpreted.status);
    EXPECT_EQ(firstDifference(lifted.ram, interpreted.ram), -1) << "RAM";
    EXPECT_EQ(firstDifference(lifted.scratchpad, interpreted.scratchpad), -1) << "scratchpad";
    EXPECT_TRUE(lifted.vram == interpreted.vram) << "VRAM";
    EXPECT_EQ(lifted.tty, interpreted.tty);
    EXPECT_EQ(lifted.soundSamples, interpreted.soundSamples);
    EXPECT_EQ(lifted.soundPeaks[0], interpreted.soundPeaks[0]);
    EXPECT_EQ(lifted.soundPeaks[1], interpreted.soundPeaks[1]);
    EXPECT_EQ(lifted.cdPairsIn, interpreted.cdPairsIn);
    EXPECT_EQ(lifted.dataSectors, interpreted.dataSectors);
    EXPECT_EQ(lifted.xaSectors, interpreted.xaSectors);
    EXPECT_EQ(lifted.cdAudioSectors, interpreted.cdAudioSectors);
    EXPECT_EQ(lifted.movieMacroblocks, interpreted.movieMacroblocks);
    EXPECT_TRUE(lifted.card == interpreted.card) << "the memory card";
    if (c.disc) {
        // The demo's disc run: the intro movie with the title tune, the title screen, then a
        // lap of the race with its music; the menu's code and then the race's, loaded from
        // the disc over it, ran as the lift's overlays.
        EXPECT_EQ(lifted.overlay, 1) << "the race's code";
        EXPECT_EQ(lifted.overlaySwitches, 2u) << "the menu's code, then the race's";
        EXPECT_GE(lifted.movieMacroblocks, 48u * 30) << "30 movie frames decoded";
        EXPECT_GE(lifted.ram[0x100000 + 4 * 11], 1u) << "a lap driven";
        // The best lap saved: the file's title frame, then the lap.
        const std::string image(lifted.card.begin(), lifted.card.end());
        const size_t title = image.find("SC\x11\x01QUILLORE BEST LAP");
        ASSERT_NE(title, std::string::npos) << "the save on the card";
        EXPECT_EQ(image.substr(title + 128, 4), "QVBL");
        EXPECT_EQ(image.substr(title + 132, 4),
                  std::string(reinterpret_cast<const char*>(&lifted.ram[0x100000 + 4 * 13]), 4))
            << "the best lap";
        EXPECT_GT(lifted.cdAudioSectors, 100u);
        EXPECT_GT(lifted.xaSectors, 30u);
        EXPECT_GT(lifted.soundPeaks[0], 1000u) << "the music is heard";
    }
}

INSTANTIATE_TEST_SUITE_P(Guests, LiftedGuestTest,
                         ::testing::Values(GuestCase{"store_loop", qv::lifted::store_loop, 3},
                                           GuestCase{"cpu_pipeline", qv::lifted::cpu_pipeline, 3},
                                           GuestCase{"bios_calls", qv::lifted::bios_calls, 10},
                                           GuestCase{"indirect_calls", qv::lifted::indirect_calls, 3},
                                           GuestCase{"demo", qv::lifted::demo, 180, nullptr, qv::test::demoExeScript},
                                           GuestCase{"demo_disc", qv::lifted::demo, 600, QV_DEMO_DISC,
                                                     qv::test::demoDiscScript, true}),
                         [](const ::testing::TestParamInfo<GuestCase>& info) { return std::string(info.param.name); });

} // namespace
