#include "app/settings/mode_words.h"

#include <gtest/gtest.h>

#include <string>

TEST(ModeWordsTest, NormalizeTrimsLowersAndMapsClassic)
{
    EXPECT_EQ(qv::normalizeModeWord("  Classic \t"), "console");
    EXPECT_EQ(qv::normalizeModeWord("ADVANCED"), "advanced");
    EXPECT_EQ(qv::normalizeModeWord("Night-2"), "night-2");
    EXPECT_EQ(qv::normalizeModeWord(""), "");
}

TEST(ModeWordsTest, FileWords)
{
    EXPECT_TRUE(qv::isFileWord("night-2"));
    EXPECT_TRUE(qv::isFileWord("my_Mode"));
    EXPECT_TRUE(qv::isFileWord(std::string(32, 'a')));
    EXPECT_FALSE(qv::isFileWord(std::string(33, 'a')));
    EXPECT_FALSE(qv::isFileWord(""));
    EXPECT_FALSE(qv::isFileWord("raytracing"));
    EXPECT_FALSE(qv::isFileWord("controls"));
    EXPECT_FALSE(qv::isFileWord("my mode"));
    EXPECT_FALSE(qv::isFileWord("a.b"));
    EXPECT_FALSE(qv::isFileWord("../x"));
}

TEST(ModeWordsTest, ModeFilePathPutsTheWordBeforeTheExtension)
{
    struct Case {
        const char* main;
        const char* word;
        const char* expected;
    };
    const Case cases[] = {
        {"settings.ini", "advanced", "settings.advanced.ini"},
        {"my.settings.ini", "modern", "my.settings.modern.ini"},
        {"/home/u/v1.2/settings", "modern", "/home/u/v1.2/settings.modern.ini"},
        {"C:\\q.d\\settings", "modern", "C:\\q.d\\settings.modern.ini"},
        {"", "console", ".console.ini"},
        {"dir/settings.ini", "raytracing", "dir/settings.raytracing.ini"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qv::modeFilePath(c.main, c.word), c.expected) << c.main;
}
