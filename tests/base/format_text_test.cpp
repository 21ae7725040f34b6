// printf into strings: the text of exactly its length and the line cut at a buffer's size.
#include "base/format_text.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

TEST(FormatTextTest, ATextIsWholeAndALineIsCutOneCharacterShortOfItsBuffer)
{
    EXPECT_EQ(strprintf("%s %d", "frame", 7), "frame 7");
    EXPECT_EQ(strprintf("%s", std::string(700, 'x').c_str()).size(), 700u);
    EXPECT_EQ(strprintf("%s", std::string(5000, 'z').c_str()), std::string(5000, 'z'));
    const char* empty = "";
    EXPECT_EQ(strprintf("%s", empty), "");
    EXPECT_EQ(formatCut(8, "%s", "0123456789"), "0123456");
    EXPECT_EQ(formatCut(1, "%s", "abc"), "");
    EXPECT_EQ(formatCut(0, "%s", "abc"), "");
    EXPECT_EQ(formatCut(2000, "%s", std::string(1500, 'y').c_str()).size(), 1500u);
}

} // namespace
} // namespace qv
