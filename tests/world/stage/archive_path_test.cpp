#include "world/stage/archive_path.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ArchivePathTest, FoldsPartsAndRefusesClimbingOut)
{
    struct Case {
        const char* in;
        bool ok;
        const char* out;
    } cases[] = {
        {"a/b.txt", true, "a/b.txt"},
        {"a\\b\\c", true, "a/b/c"},
        {"./a//b/", true, "a/b"},
        {"a/x/../b", true, "a/b"},
        {"a/..", true, ""},
        {"", true, ""},
        {"..", false, ""},
        {"a/../../b", false, ""},
        {"/etc/passwd", true, "etc/passwd"},
        {"Ground/A.png", true, "Ground/A.png"},
    };
    for (const auto& c : cases) {
        std::string out = "unchanged";
        EXPECT_EQ(normaliseArchivePath(c.in, out), c.ok) << c.in;
        if (c.ok) {
            EXPECT_EQ(out, c.out) << c.in;
        }
    }
}

} // namespace
} // namespace qv
