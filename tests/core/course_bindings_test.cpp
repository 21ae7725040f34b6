#include "core/course_bindings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/text_utils.h"
#include "core/quillore_module.h"
#include "cpu/bus.h"
#include "temp_folder.h"

namespace qv {
namespace {

// Stage folders under a module folder of the test's own, and the game's RAM laid out by it.
class CourseBindingsTest : public testing::Test {
protected:
    test::TempFolder folder;
    Bus bus;

    std::string stage(const std::string& name) const { return (folder.root() / "stages" / name).string(); }
    void runtime(const std::string& name, const std::string& text) const
    {
        folder.write("stages/" + name + "/runtime.txt", text);
    }
    void poke(uint32_t address, uint32_t value) { ASSERT_TRUE(bus.copyIn(address, &value, 4)); }
    void readLine(QuilloreModule& module, const char* line)
    {
        std::string error;
        ASSERT_TRUE(module.readDirective(splitWords(line), error));
        ASSERT_EQ(error, "") << line;
    }
};

TEST_F(CourseBindingsTest, RuntimeStatementsAndTheirForms)
{
    struct Case {
        std::string text;
        bool usable;
        size_t words;
        size_t byteConditions;
    };
    const Case cases[] = {
        {"course_index 0x80010000 0x10\ncourse_index 80010004 010 # eight\ncourse_index 80010008 10abc\n", true, 3, 0},
        {"# a comment\n\n  course_bytes 80010000 10 4142\n", true, 0, 1},
        {"course_bytes 80010000 10 414\n", false, 0, 0},
        {"course_bytes 80010000 10 41G2\n", false, 0, 0},
        {"course_bytes 80010000 0 " + std::string(514, 'A') + "\n", false, 0, 0},
        {"course_index 80010000 1\ncourse_index 80010004 2\ncourse_track 80010008 3\n", false, 2, 0},
        {"course_index 80010000\n", false, 0, 0},
        {"course_index 8001000Z 1\n", false, 0, 0},
        {"course_index 80010000 x1\n", false, 0, 0},
        {"# only a comment\n", false, 0, 0},
    };
    for (const Case& c : cases) {
        CourseBinding binding;
        readRuntimeFile(folder.write("runtime.txt", c.text), binding);
        EXPECT_EQ(binding.usable, c.usable) << c.text;
        if (c.usable) {
            EXPECT_EQ(binding.words.size(), c.words) << c.text;
            EXPECT_EQ(binding.byteConditions.size(), c.byteConditions) << c.text;
        }
    }
    CourseBinding binding;
    readRuntimeFile(folder.write("runtime.txt", cases[0].text), binding);
    ASSERT_EQ(binding.words.size(), 3u);
    EXPECT_EQ(binding.words[0].address, 0x80010000u);
    EXPECT_EQ(binding.words[0].value, 16u);
    EXPECT_EQ(binding.words[1].value, 8u);
    EXPECT_EQ(binding.words[2].value, 10u);
    CourseBinding missing;
    readRuntimeFile(folder.path("absent.txt"), missing);
    EXPECT_FALSE(missing.usable);
}

TEST_F(CourseBindingsTest, TheFirstFolderWhoseStatementsHoldIsTheCourse)
{
    runtime("b_harbour", "course_index 80010000 2\n");
    runtime("a_valley", "course_index 80010000 1\ncourse_bytes 80010010 10 4142\n");
    runtime("c_broken", "course_index 80010000 2\nlap 3\n");
    runtime("d_either", "course_index 0x80010000 2\n");
    folder.write("stages/e_empty/notes.txt", "no runtime file\n");
    folder.write("stages/runtime.txt", "course_index 80010000 2\n");
    CourseBindings bindings;
    bindings.read(folder.root().string());
    ASSERT_EQ(bindings.list().size(), 4u);
    EXPECT_EQ(bindings.list()[0].path, stage("a_valley"));
    EXPECT_EQ(bindings.list()[2].path, stage("c_broken"));
    EXPECT_EQ(bindings.usableCount(), 3u);

    std::string path = "untouched";
    EXPECT_FALSE(bindings.match(bus, path)) << "RAM holds no course yet";
    EXPECT_EQ(path, "untouched");
    poke(0x80010000, 2);
    ASSERT_TRUE(bindings.match(bus, path));
    EXPECT_EQ(path, stage("b_harbour")) << "two folders hold; the first by path wins";

    poke(0x80010000, 1);
    EXPECT_FALSE(bindings.match(bus, path)) << "the word holds but the pointer is null";
    poke(0x80010010, 0x80020000);
    poke(0x80020010, 0x4241);
    ASSERT_TRUE(bindings.match(bus, path));
    EXPECT_EQ(path, stage("a_valley"));
    poke(0x80010010, 0x00020000);
    EXPECT_FALSE(bindings.match(bus, path)) << "the pointer must point into RAM";

    // Read once: a folder added later is not seen.
    runtime("0_new", "course_index 80010000 1\n");
    bindings.read(folder.root().string());
    EXPECT_EQ(bindings.list().size(), 4u);
}

TEST_F(CourseBindingsTest, WithoutAStagesFolderThereAreNoBindings)
{
    CourseBindings bindings;
    bindings.read(folder.path("nowhere"));
    EXPECT_TRUE(bindings.isRead());
    EXPECT_TRUE(bindings.list().empty());
    std::string path;
    EXPECT_FALSE(bindings.match(bus, path));
}

TEST_F(CourseBindingsTest, TheModuleNamesTheWorldsStageAndSumsItUp)
{
    runtime("harbour", "course_index 80010000 2\n");
    runtime("valley", "course_index 80010000 1\n");
    runtime("broken", "course_index 80010000\n");
    QuilloreModule module(folder.root().string());
    readLine(module, "world terrain_ground writer=80030000-80030100");
    readLine(module, "world terrain_object writer=80030100-80030200");
    readLine(module, "world sky_stars writer=80040000-80040100");
    EXPECT_EQ(module.courseBindings(),
              "2 courses bound to their stage folders; the course by its drawing routines (2 ranges)");

    poke(0x80010000, 1);
    std::string stageFolder;
    ASSERT_TRUE(module.worldStage(bus, stageFolder)) << "without a screens line any screen will do";
    EXPECT_EQ(stageFolder, stage("valley"));

    readLine(module, "screens group=80050000 entry=80050002 world=1/2 course=3/4");
    EXPECT_FALSE(module.worldStage(bus, stageFolder)) << "screen 0/0 shows no world";
    ASSERT_TRUE(bus.copyIn(0x80050000, "\x03\x00\x04\x00", 4));
    EXPECT_TRUE(module.worldStage(bus, stageFolder)) << "a course screen";
    ASSERT_TRUE(bus.copyIn(0x80050000, "\x01\x00\x02\x00", 4));
    EXPECT_TRUE(module.worldStage(bus, stageFolder)) << "a world screen";
    poke(0x80010000, 3);
    EXPECT_FALSE(module.worldStage(bus, stageFolder)) << "no folder is the course loaded now";
    poke(0x80010000, 1);
    readLine(module, "screens group=1F000000 entry=80050002 world=1/2");
    EXPECT_FALSE(module.worldStage(bus, stageFolder)) << "the screen's group cannot be read";
}

} // namespace
} // namespace qv
