#include "app/debug/client_path.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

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

// The test's folder stands for the program's, which is the current folder in a run.
class InFolder {
public:
    explicit InFolder(const std::filesystem::path& folder) : before_(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(before_); }

private:
    std::filesystem::path before_;
};

TEST(ClientPathTest, ALinkOnTheWayThatLeadsOutOfTheFolderOrToNothingIsRefused)
{
    TempFolder outside("client_path_outside");
    TempFolder program;
    std::filesystem::create_directories(program.root() / "inner");
    std::filesystem::create_symlink(outside.root(), program.root() / "out");
    std::filesystem::create_symlink(outside.write("kept.txt", "kept"), program.root() / "file_out");
    std::filesystem::create_symlink(program.root() / "inner", program.root() / "in");
    std::filesystem::create_symlink(program.root() / "in", program.root() / "in_again");
    std::filesystem::create_symlink("/nowhere/at/all", program.root() / "dangling");
    std::filesystem::create_symlink("..", program.root() / "inner" / "up");
    const InFolder here(program.root());
    const struct {
        const char* path;
        const char* link; // the part the refusal names; empty: allowed
    } cases[] = {
        {"out/x.bmp", "out"},     {"out", "out"},
        {"file_out", "file_out"}, {"dangling", "dangling"},
        {"inner/up/x", ""}, // up leads to the program's folder itself
        {"in/x.bmp", ""},         {"in_again/new/x.bmp", ""},
        {"inner/x.bmp", ""},      {"./out/x", "out"},
        {"in/../x", nullptr}, // refused for its "..", before any link is looked at
        {"missing/out/x", ""},
    };
    for (const auto& c : cases) {
        std::string reason;
        const bool allowed = c.link && *c.link == 0;
        EXPECT_EQ(checkClientPath(c.path, reason), allowed) << c.path;
        if (c.link && *c.link) {
            EXPECT_EQ(reason, std::string("refused to write '") + c.path + "': '" + c.link +
                                  "' is a link that leads out of the program's folder, or to nothing")
                << c.path;
        }
    }
    EXPECT_EQ(outside.read("kept.txt"), "kept");
}

TEST(ClientPathTest, APathWithANulByteIsRefusedAndShownWithoutIt)
{
    std::string reason;
    EXPECT_FALSE(checkClientPath(std::string("ok.bmp\0/../../x", 15), reason));
    EXPECT_EQ(reason, "refused to write 'ok.bmp\\0/../../x': a file name holds no NUL byte");
    EXPECT_EQ(reason.find('\0'), std::string::npos);
}

} // namespace
} // namespace qv::test
