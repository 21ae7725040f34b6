#include "base/text_utils.h"

#include <gtest/gtest.h>

using qv::splitWords;
using Words = std::vector<std::string>;

TEST(TextUtilsTest, SplitWordsDropsCommentsAndBlanks)
{
    struct Case {
        const char* line;
        Words words;
    };
    const Case cases[] = {
        {"", {}},
        {"  \t \r\n", {}},
        {"# all comment", {}},
        {"a  b\tc # the rest", {"a", "b", "c"}},
        {"key#x y", {"key"}},
        {"\"two words\"", {"\"two", "words\""}},
        {"caf\xC3\xA9 ok", {"caf\xC3\xA9", "ok"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitWords(c.line), c.words) << c.line;
}

TEST(TextUtilsTest, TrimBlanksTrimsEveryBlankKind)
{
    EXPECT_EQ(qv::trimBlanks(" \t\v\f\r\nx y\r\n"), "x y");
    EXPECT_EQ(qv::trimBlanks("   "), "");
    EXPECT_EQ(qv::trimBlanks(""), "");
}
