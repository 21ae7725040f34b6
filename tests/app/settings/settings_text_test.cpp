#include "app/settings/settings_text.h"

#include <gtest/gtest.h>

using qv::SettingsText;

namespace {

std::string afterSet(const std::string& text, const std::string& key, const std::string& value)
{
    SettingsText settings(text);
    EXPECT_TRUE(settings.set(key, value)) << text;
    return settings.text;
}

} // namespace

TEST(SettingsTextTest, GetReadsTheLastLineOfAKey)
{
    const SettingsText text("settings.build = top\r\n[settings]\r\nbuild = abc ; remark\r\nmode=\r\n"
                            "[other]\nsettings.build = inner\nx = 1 # c\nx = 2\n[ settings ]\nbuild_date = d=1\n");
    struct Case {
        const char* key;
        bool found;
        const char* value;
    };
    const Case cases[] = {
        {"settings.build", true, "abc"},
        {"settings.mode", true, ""},
        {"other.settings.build", true, "inner"},
        {"other.x", true, "2"},
        {"settings.build_date", true, "d=1"},
        {"Settings.build", false, ""},
        {"build", false, ""},
    };
    for (const Case& c : cases) {
        std::string value = "<unset>";
        EXPECT_EQ(text.get(c.key, &value), c.found) << c.key;
        if (c.found) {
            EXPECT_EQ(value, c.value) << c.key;
        }
    }
    EXPECT_FALSE(SettingsText("a = #x\n").get("b", nullptr));
    std::string cut;
    ASSERT_TRUE(SettingsText("colour = #808080\n").get("colour", &cut));
    EXPECT_EQ(cut, "");
}

TEST(SettingsTextTest, LinesRecordSectionsAndPositions)
{
    const SettingsText text("top = 1\n[s]\n# c\nk =  v  \nlast");
    const std::vector<SettingsText::Line> lines = text.lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_TRUE(lines[0].isKey);
    EXPECT_EQ(lines[0].key, "top");
    EXPECT_EQ(lines[0].end, 8u);
    EXPECT_TRUE(lines[1].isSection);
    EXPECT_EQ(lines[1].section, "s");
    EXPECT_FALSE(lines[2].isKey || lines[2].isSection);
    EXPECT_EQ(lines[2].section, "s");
    EXPECT_EQ(lines[3].key, "s.k");
    EXPECT_EQ(lines[3].equals, 18u);
    EXPECT_EQ(lines[3].valueBegin, 21u);
    EXPECT_EQ(lines[3].valueEnd, 22u);
    EXPECT_FALSE(lines[4].isKey);
    EXPECT_EQ(lines[4].end, 29u);
}

TEST(SettingsTextTest, SetChangesOnlyTheValueBytes)
{
    struct Case {
        const char* name;
        const char* text;
        const char* key;
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {"value before a remark", "[settings]\r\nbuild = abc ; remark\r\n", "settings.build", "1a2b3c4",
         "[settings]\r\nbuild = 1a2b3c4 ; remark\r\n"},
        {"the later of two lines", "[s]\nk = 1\nk = 2\n", "s.k", "3", "[s]\nk = 1\nk = 3\n"},
        {"a line ending in =", "[s]\nk =\nz = 1\n", "s.k", "v", "[s]\nk = v\nz = 1\n"},
        {"an empty value after a blank", "[s]\nk = \n", "s.k", "v", "[s]\nk = v \n"},
        {"a new key after the section's last key, with the file's line ends",
         "# head\r\n[settings]\r\nmode = console\r\n\r\n[display]\r\nwidth = 0\r\n", "settings.build", "b",
         "# head\r\n[settings]\r\nmode = console\r\nbuild = b\r\n\r\n[display]\r\nwidth = 0\r\n"},
        {"a new key under a header without keys", "[settings]\n[x]\na = 1\n", "settings.build", "b",
         "[settings]\nbuild = b\n[x]\na = 1\n"},
        {"a new section after a last line without a line end", "[display]\nwidth = 0", "settings.build", "b",
         "[display]\nwidth = 0\n\n[settings]\nbuild = b\n"},
        {"a new section in a CRLF file", "[display]\r\nwidth = 0\r\n", "settings.build_date", "d",
         "[display]\r\nwidth = 0\r\n\r\n[settings]\r\nbuild_date = d\r\n"},
        {"an empty text", "", "settings.build", "b", "[settings]\nbuild = b\n"},
        {"a key line that is the last line without a line end", "[settings]\nmode = x", "settings.build", "b",
         "[settings]\nmode = x\nbuild = b\n"},
        {"a key without a section goes first", "[a]\nb = 1\n", "plain", "v", "plain = v\n[a]\nb = 1\n"},
        {"a key without a section after the others", "top = 1\n[a]\n", "next", "v", "top = 1\nnext = v\n[a]\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(afterSet(c.text, c.key, c.value), c.expected) << c.name;

    SettingsText same("[s]\nk = v # c\n");
    EXPECT_FALSE(same.set("s.k", "v"));
    EXPECT_EQ(same.text, "[s]\nk = v # c\n");
}

TEST(SettingsTextTest, RoundTripKeepsEveryOtherByte)
{
    const std::string before = "\xEF\xBB\xBF# my settings\r\n\r\n[settings]   \r\n  mode   =   Modern   # mine\r\n"
                               "build=old\n\t[display]\r\nwidth\t=\t1280;x\r\n;; end\r\nloose line\r\n";
    SettingsText text(before);
    ASSERT_TRUE(text.set("settings.build", "new"));
    const std::string expected = "\xEF\xBB\xBF# my settings\r\n\r\n[settings]   \r\n  mode   =   Modern   # mine\r\n"
                                 "build=new\n\t[display]\r\nwidth\t=\t1280;x\r\n;; end\r\nloose line\r\n";
    EXPECT_EQ(text.text, expected);
    ASSERT_TRUE(text.set("settings.build", "old"));
    EXPECT_EQ(text.text, before);
}
