#include "app/debug/client_path.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

TEST(ClientPathTest, OnlyPlainNamesAndRelativePathsInsideTheFolderMayBeWritten)
{
    const struct {
        const char* path;
        bool allowed;
    } cases[] = {
        {"shot.png", true},    {"shots/one.bmp", true},  {"a..b.png", true},   {"./x.png", true},  {"", false},
        {"/tmp/x.png", false}, {"\\\\server\\x", false}, {"C:\\x.png", false}, {"~/x.png", false}, {"../x.png", false},
        {"a/../../x", false},  {"a\\..\\x", false},      {"shots/..", false},
    };
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_EQ(checkClientPath(c.path, reason), c.allowed) << c.path;
        EXPECT_EQ(reason.empty(), c.allowed) << c.path;
    }
    std::string reason;
    EXPECT_FALSE(checkClientPath("/etc/passwd", reason));
    EXPECT_EQ(reason, "refused to write '/etc/passwd': a client of the debug port names a file by a plain name or a "
                      "relative path inside the program's folder, with no '..'");
}

} // namespace
} // namespace qv::test
