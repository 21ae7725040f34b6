#include "base/append_note.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(AppendNoteTest, NotesJoinUntilTheMessageReachesItsLimit)
{
    struct Case {
        std::string message;
        std::string note;
        std::string expected;
    };
    const Case cases[] = {
        {"", "abandoned", "abandoned"},
        {"one", "two", "one; two"},
        {std::string(599, 'a'), std::string(50, 'b'), std::string(599, 'a') + "; " + std::string(50, 'b')},
        {std::string(600, 'a'), "dropped", std::string(600, 'a')},
        {std::string(700, 'a'), "dropped", std::string(700, 'a')},
    };
    for (Case c : cases) {
        appendNote(c.message, c.note);
        EXPECT_EQ(c.message, c.expected);
    }
}

} // namespace
} // namespace qv
