#include "world/bake/cache_folder.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {
namespace {

namespace fs = std::filesystem;

uint32_t modeOf(const fs::path& path)
{
    struct stat record {};
    return ::lstat(path.c_str(), &record) == 0 ? uint32_t(record.st_mode & 0777) : 0;
}

// Sets XDG_CACHE_HOME and HOME as each case asks, and puts this process's own back at the end.
class CacheFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"XDG_CACHE_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved)
            set(name, value ? value->c_str() : nullptr);
    }
    static void set(const char* name, const char* value) { value ? ::setenv(name, value, 1) : ::unsetenv(name); }

    test::TempFolder temp;
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

// The folder a cache is kept in follows the variables, is made with only the user's access,
// and is refused, with its sentence, when it is not the user's own.
TEST_F(CacheFolderTest, TheUsersOwnFolderOrNone)
{
    const std::string xdg = (temp.root() / "xdg").string();
    const std::string home = (temp.root() / "home").string();
    const fs::path other = temp.root() / "other";
    fs::create_directories(other);
    struct Case {
        const char* what;
        const char* xdg;
        const char* home;
        // Put in place of XDG_CACHE_HOME/quav (or HOME/.cache/quav) before the choice.
        void (*plant)(const fs::path& quav, const fs::path& other);
        const char* want;    // below the temporary folder; nullptr: refused
        const char* refusal; // a part of the sentence
    };
    const Case cases[] = {
        {"XDG_CACHE_HOME set", "xdg", "home", nullptr, "xdg/quav/shaders", nullptr},
        {"only HOME", nullptr, "home", nullptr, "home/.cache/quav/shaders", nullptr},
        {"a relative XDG_CACHE_HOME is passed over", "relative", "home", nullptr, "home/.cache/quav/shaders", nullptr},
        {"neither", nullptr, nullptr, nullptr, nullptr, "HOME"},
        {"a folder left as it was, still the user's own", "xdg", "home",
         [](const fs::path& quav, const fs::path&) { fs::create_directories(quav); }, "xdg/quav/shaders", nullptr},
        {"a link in place of the folder", "xdg", "home",
         [](const fs::path& quav, const fs::path& to) {
             fs::create_directories(quav.parent_path());
             fs::create_directory_symlink(to, quav);
         },
         nullptr, "is a link, not a folder of its own"},
        {"open to others' writes", "xdg", "home",
         [](const fs::path& quav, const fs::path&) {
             fs::create_directories(quav);
             ::chmod(quav.c_str(), 0777);
         },
         nullptr, "may be written by other users"},
        {"a file in place of the folder", "xdg", "home",
         [](const fs::path& quav, const fs::path&) {
             fs::create_directories(quav.parent_path());
             std::ofstream(quav) << "x";
         },
         nullptr, "is not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(temp.root() / "xdg");
        fs::remove_all(temp.root() / "home");
        const std::string xdgValue = c.xdg && std::string(c.xdg) == "relative" ? "relative/cache" : xdg;
        set("XDG_CACHE_HOME", c.xdg ? xdgValue.c_str() : nullptr);
        set("HOME", c.home ? home.c_str() : nullptr);
        const fs::path quav = (c.xdg && std::string(c.xdg) == "xdg" ? fs::path(xdg) : fs::path(home) / ".cache") /
                              "quav";
        if (c.plant)
            c.plant(quav, other);
        fs::path folder;
        std::string reason;
        const bool chosen = cacheFolder("shader-cache", "shaders", folder, reason);
        EXPECT_EQ(chosen, c.want != nullptr) << reason;
        if (c.want) {
            EXPECT_EQ(folder, temp.root() / c.want);
            EXPECT_TRUE(fs::is_directory(folder));
            EXPECT_EQ(modeOf(folder), 0700u);
            if (!c.plant)
                EXPECT_EQ(modeOf(quav), 0700u);
            if (quav.parent_path().filename() == ".cache")
                EXPECT_EQ(modeOf(quav.parent_path()), 0700u) << "a missing cache folder is made the XDG way";
        } else {
            EXPECT_NE(reason.find(c.refusal), std::string::npos) << reason;
            EXPECT_TRUE(fs::is_empty(other)) << "nothing is made where a link leads";
        }
    }
    EXPECT_EQ(cacheFolderOrNone("shader-cache", "shaders"), fs::path()) << "the last case's refusal: no cache";
}

// Another user's folder is known by its owner; the tests run as one user, so the record is given.
TEST(CacheFolderChecks, AFolderOfAnotherUserIsRefused)
{
    const uint32_t me = uint32_t(::geteuid());
    const FolderFacts mine{true, false, true, me, 0700};
    std::string reason;
    EXPECT_TRUE(folderIsUsersOwn("/c/quav", mine, me, reason)) << reason;
    FolderFacts theirs = mine;
    theirs.owner = me + 1;
    EXPECT_FALSE(folderIsUsersOwn("/c/quav", theirs, me, reason));
    EXPECT_EQ(reason, "the cache folder \"/c/quav\" belongs to another user (" + std::to_string(me + 1) + ")");
    FolderFacts groupWrites = mine;
    groupWrites.mode = 0770;
    EXPECT_FALSE(folderIsUsersOwn("/c/quav", groupWrites, me, reason));
    EXPECT_EQ(reason, "the cache folder \"/c/quav\" may be written by other users");
}

} // namespace
} // namespace qv
