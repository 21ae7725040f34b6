// The demo title's course is read from its disc at start: a copy of the disc whose course
// file is changed changes the race, and one whose course is not whole is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "demo_disc_copy.h"
#include "demo_intro.h"
#include "guest_console.h"
#include "temp_folder.h"

namespace qv {
namespace {

constexpr uint32_t coursePoints = 48;
constexpr uint16_t cross = 1 << 14;
constexpr uint32_t facesDrawnOffset = 8;

struct CourseCase {
    const char* name;
    std::function<void(uint8_t*)> edit;
    bool raced;
};

TEST(DemoCourseTest, TheCourseComesFromTheDiscAndIsCheckedBeforeUse)
{
    const CourseCase cases[] = {
        {"as made", [](uint8_t*) {}, true},
        {"squeezed to an oval", test::squeezeDemoCourse, true},
        {"another kind of file", [](uint8_t* course) { course[3] = 'X'; }, false},
        {"fewer points", [](uint8_t* course) { course[4] = coursePoints - 1; }, false},
    };
    std::vector<std::vector<uint32_t>> pictures;
    // The frames the whole disc took from its boot to its race's first frame with Start
    // held (the first case's): a refused course is watched for twice as long.
    uint64_t toRace = 0;
    for (const CourseCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder(c.name);
        const std::string cue = test::demoDiscWithSector(folder, "QVCR", c.edit);
        ASSERT_FALSE(cue.empty()) << "the course file on the demo disc";
        test::GuestConsole console;
        std::string reason;
        ASSERT_TRUE(console.boot(cue.c_str(), reason)) << reason;
        if (!c.raced) {
            ASSERT_GT(toRace, 0u) << "a whole disc raced first";
            console.sys.pad.buttons = test::demoStartButton | test::demoSelectButton;
            ASSERT_TRUE(console.runFrames(2 * toRace)) << console.sys.cpu.errorText;
            EXPECT_EQ(console.word(test::demoStateRecord), 0u) << "no race without a course";
            EXPECT_NE(console.sys.bios.ttyCapture.find("no course on the disc\n"), std::string::npos)
                << console.sys.bios.ttyCapture;
            continue;
        }
        test::skipDemoIntro(console);
        if (toRace == 0)
            toRace = console.sys.frameCounter;
        console.sys.pad.buttons = cross;
        ASSERT_TRUE(console.runFrames(60)) << console.sys.cpu.errorText;
        EXPECT_GT(console.word(test::demoStateRecord + facesDrawnOffset), 20u) << "ground and walls ahead";
        pictures.push_back(test::shownPicture(console.sys.gpu));
    }
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_NE(pictures[0], pictures[1]) << "the race is drawn on the course read from the disc";
}

} // namespace
} // namespace qv
