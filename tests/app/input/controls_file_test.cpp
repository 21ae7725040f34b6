#include "app/input/controls_file.h"

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace qv {
namespace {

TEST(ControlsFileTest, RefusesBadLinesWithTheirNumbersAndTexts)
{
    ControlsFile file;
    file.parse("cross = z\n"
               "# a comment\n"
               "[keys]\n"
               "cross z\n"
               "Cross = z\n"
               "none = z\n"
               "[ mouse ]\n"
               "sensitivity = 0\n"
               "sensitivity = 1001\n"
               "sensitivity = 50%\n"
               "sensitivity = 1.5\n"
               "style = Hold\n"
               "speed = 3\n"
               "[Keys]\n"
               "cross = x\n");
    const std::vector<std::string> expected = {
        "line 1: a line before [keys] or [mouse]",
        "line 4: not NAME = VALUE",
        "line 5: no button or stick direction called 'Cross'",
        "line 6: no button or stick direction called 'none'",
        "line 8: mouse.sensitivity = 0 is not a value it takes",
        "line 9: mouse.sensitivity = 1001 is not a value it takes",
        "line 10: mouse.sensitivity = 50% is not a value it takes",
        "line 11: mouse.sensitivity = 1.5 is not a value it takes",
        "line 12: mouse.style = Hold is not a value it takes",
        "line 13: mouse.speed = 3 is not a value it takes",
        "line 15: no section [Keys] in this file",
    };
    EXPECT_EQ(file.problems, expected);
    EXPECT_TRUE(file.bindings.empty());
    EXPECT_EQ(file.sensitivity, 100);
    EXPECT_TRUE(file.hold);
}

TEST(ControlsFileTest, TakesBindingsAndTheMouse)
{
    ControlsFile file;
    file.parse("[keys]\r\n"
               "cross = space, , z ; the second key\r\n"
               "lstick_left = a\n"
               "circle =\n"
               "cross = semicolon\n"
               "[mouse]\n"
               "sensitivity = 1000\n"
               "style = recenter\n");
    EXPECT_TRUE(file.problems.empty());
    ASSERT_EQ(file.bindings.size(), 3u);
    EXPECT_EQ(file.bindings[0].target, "cross");
    EXPECT_EQ(file.bindings[0].keys, std::vector<std::string>{"semicolon"});
    EXPECT_EQ(file.bindings[1].target, "lstick_left");
    EXPECT_TRUE(file.bindings[2].keys.empty());
    EXPECT_EQ(file.sensitivity, 1000);
    EXPECT_FALSE(file.hold);
}

TEST(ControlsFileTest, AMissingFileIsEmptyAndAFolderCannotBeRead)
{
    test::TempFolder folder;
    ControlsFile file;
    file.sensitivity = 5;
    std::string reason;
    EXPECT_TRUE(file.load(folder.path("none.ini"), reason));
    EXPECT_TRUE(file.empty());
    folder.write("dir/x", "");
    EXPECT_FALSE(file.load(folder.path("dir"), reason));
    EXPECT_EQ(reason, folder.path("dir") + " is a folder, not a file");
}

TEST(ControlsFileTest, SitsBesideTheSettingsFile)
{
    EXPECT_EQ(controlsFilePath(""), "settings.controls.ini");
    EXPECT_EQ(controlsFilePath("/u/my.ini"), "/u/my.controls.ini");
    EXPECT_EQ(controlsFilePath("/u.d/settings"), "/u.d/settings.controls.ini");
}

} // namespace
} // namespace qv
