#include "base/yes_no_word.h"

#include <gtest/gtest.h>

TEST(YesNoWordTest, TheWordsInAnyCaseAndNothingElse)
{
    struct Case {
        const char* text;
        std::optional<bool> read;
    };
    const Case cases[] = {
        {"true", true},     {"On", true}, {"YES", true}, {"1", true},  {"false", false}, {"OFF", false},
        {"No", false},      {"0", false}, {"", {}},      {"none", {}}, {" on", {}},      {"on ", {}},
        {"yes please", {}}, {"01", {}},   {"2", {}},     {"tru", {}},  {"enabled", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qv::readYesNoWord(c.text), c.read) << '"' << c.text << '"';
}
