// The demo title's course is read from its disc at start: a copy of the disc whose course
// file is changed changes the race, and one whose course is not whole is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "demo_intro.h"
#include "guest_console.h"
#include "temp_folder.h"

namespace qv {
namespace {

constexpr size_t rawSectorBytes = 2352;
// A Mode 2 Form 1 sector's data follows its sync, header and subheader.
constexpr size_t dataOffset = 24;
constexpr size_t pointsOffset = 8;
constexpr uint32_t coursePoints = 48;
constexpr uint16_t cross = 1 << 14;
constexpr uint32_t facesDrawnOffset = 8;

// Copies the demo disc into the folder with its course sector changed by edit; gives the
// copy's cue sheet, empty when the course file was not found.
std::string discWithCourse(const test::TempFolder& folder, const std::function<void(uint8_t*)>& edit)
{
    const std::filesystem::path cue = QV_DEMO_DISC;
    for (const char* name : {"demo.cue", "demo_02.bin"})
        std::filesystem::copy_file(cue.parent_path() / name, folder.path(name));
    std::ifstream in(cue.parent_path() / "demo.bin", std::ios::binary);
    std::string image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    size_t at = 0;
    while ((at = image.find("QVCR", at)) != std::string::npos && at % rawSectorBytes != dataOffset)
        ++at;
    if (at == std::string::npos)
        return {};
    edit(reinterpret_cast<uint8_t*>(image.data() + at));
    folder.write("demo.bin", image);
    return folder.path("demo.cue");
}

void setWord16(uint8_t* at, int value)
{
    at[0] = uint8_t(value);
    at[1] = uint8_t(uint32_t(value) >> 8);
}

int word16(const uint8_t* at)
{
    return int16_t(uint16_t(at[0] | at[1] << 8));
}

struct CourseCase {
    const char* name;
    std::function<void(uint8_t*)> edit;
    bool raced;
};

TEST(DemoCourseTest, TheCourseComesFromTheDiscAndIsCheckedBeforeUse)
{
    const CourseCase cases[] = {
        {"as made", [](uint8_t*) {}, true},
        {"squeezed to an oval",
         [](uint8_t* course) {
             for (uint32_t p = 0; p < coursePoints; ++p) {
                 uint8_t* z = course + pointsOffset + 4 * p + 2;
                 setWord16(z, word16(z) * 3 / 4);
             }
         },
         true},
        {"another kind of file", [](uint8_t* course) { course[3] = 'X'; }, false},
        {"fewer points", [](uint8_t* course) { course[4] = coursePoints - 1; }, false},
    };
    std::vector<std::vector<uint32_t>> pictures;
    for (const CourseCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder(c.name);
        const std::string cue = discWithCourse(folder, c.edit);
        ASSERT_FALSE(cue.empty()) << "the course file on the demo disc";
        test::GuestConsole console;
        std::string reason;
        ASSERT_TRUE(console.boot(cue.c_str(), reason)) << reason;
        if (!c.raced) {
            console.sys.pad.buttons = test::demoStartButton | test::demoSelectButton;
            ASSERT_TRUE(console.runFrames(250)) << console.sys.cpu.errorText;
            EXPECT_EQ(console.word(test::demoStateRecord), 0u) << "no race without a course";
            EXPECT_NE(console.sys.bios.ttyCapture.find("no course on the disc\n"), std::string::npos)
                << console.sys.bios.ttyCapture;
            continue;
        }
        test::skipDemoIntro(console);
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
