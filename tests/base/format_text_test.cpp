// printf into strings: the 640-character line and the line cut at a buffer's size.
#include "base/format_text.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

TEST(FormatTextTest, ALineIsCutOneCharacterShortOfItsBuffer)
{
    EXPECT_EQ(formatText("%s %d", "frame", 7), "frame 7");
    EXPECT_EQ(formatText("%s", std::string(700, 'x').c_str()).size(), 639u);
    EXPECT_EQ(formatCut(8, "%s", "0123456789"), "0123456");
    EXPECT_EQ(formatCut(1, "%s", "abc"), "");
    EXPECT_EQ(formatCut(0, "%s", "abc"), "");
    EXPECT_EQ(formatCut(2000, "%s", std::string(1500, 'y').c_str()).size(), 1500u);
}

} // namespace
} // namespace qv
