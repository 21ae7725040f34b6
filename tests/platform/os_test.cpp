#include "platform/fake_os.h"
#include "platform/file_links.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

namespace fs = std::filesystem;
using namespace qv::plat;

namespace {

class OsTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::path(testing::TempDir()) / "os_test_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    static void put(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }
    static std::string get(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<std::string> names() const
    {
        std::vector<FolderEntry> entries;
        std::string reason;
        EXPECT_TRUE(listFolder(dir_, entries, reason)) << reason;
        std::vector<std::string> out;
        for (const FolderEntry& entry : entries)
            out.push_back(entry.name);
        return out;
    }

    fs::path dir_;
};

using Names = std::vector<std::string>;

constexpr FileCap settingsCap{"a settings file", 1024};

TEST_F(OsTest, AtomicWriteReplacesTheWholeFile)
{
    put(dir_ / "save.bin", "old bytes that are longer");
    std::string reason;
    ASSERT_TRUE(writeFileAtomic(dir_ / "save.bin", "new", reason)) << reason;
    EXPECT_EQ(get(dir_ / "save.bin"), "new");
    EXPECT_EQ(names(), Names{"save.bin"});
}

TEST_F(OsTest, AtomicWriteThroughALinkReplacesWhereItLeadsAndKeepsTheLink)
{
    fs::create_directories(dir_ / "drive");
    put(dir_ / "drive" / "card.mcd", "old");
    fs::create_symlink("drive/card.mcd", dir_ / "card.mcd");
    std::string reason;
    ASSERT_TRUE(writeFileAtomic(dir_ / "card.mcd", "new", reason)) << reason;
    EXPECT_TRUE(fs::is_symlink(dir_ / "card.mcd"));
    EXPECT_EQ(get(dir_ / "drive" / "card.mcd"), "new");
    EXPECT_EQ(names(), (Names{"card.mcd", "drive"}));
}

TEST_F(OsTest, LinksAreFollowedToTheirEndOrFoundDangling)
{
    put(dir_ / "file", "x");
    fs::create_symlink("file", dir_ / "one");
    fs::create_symlink(dir_ / "one", dir_ / "two");
    fs::create_symlink("gone", dir_ / "dangling");
    fs::create_symlink("loop2", dir_ / "loop1");
    fs::create_symlink("loop1", dir_ / "loop2");
    EXPECT_EQ(followLinks(dir_ / "two").path, dir_ / "file");
    EXPECT_FALSE(followLinks(dir_ / "two").dangling);
    EXPECT_EQ(followLinks(dir_ / "file").path, dir_ / "file");
    EXPECT_FALSE(followLinks(dir_ / "missing").dangling);
    EXPECT_EQ(followLinks(dir_ / "dangling").path, dir_ / "gone");
    EXPECT_TRUE(followLinks(dir_ / "dangling").dangling);
    EXPECT_TRUE(followLinks(dir_ / "loop1").dangling);
}

// A kill during an atomic write leaves its temporary; the next start removes those whose
// writer is gone, and nothing else.
TEST_F(OsTest, TemporariesOfWritersThatAreGoneAreRemoved)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string gone = std::to_string(child);
    const std::string self = std::to_string(::getpid());
    const std::string running = std::to_string(::getppid());
    for (const std::string& name :
         std::vector<std::string>{"a.ini.tmp-" + gone + "-0", "b.mcd.tmp-" + gone + "-3", "a.ini.tmp-" + self + "-1",
                                  "a.ini.tmp-" + running + "-2", "a.ini.tmp-" + gone, "a.ini.tmp-x-1", "a.ini"})
        put(dir_ / name, "partial");
    fs::create_directories(dir_ / ("c.tmp-" + gone + "-0"));

    EXPECT_EQ(removeStaleTemporaries(dir_, "b.mcd"), 1u);
    EXPECT_FALSE(fs::exists(dir_ / ("b.mcd.tmp-" + gone + "-3")));
    EXPECT_EQ(removeStaleTemporaries(dir_), 1u);
    Names kept{"a.ini",         "a.ini.tmp-" + gone,   "a.ini.tmp-" + running + "-2", "a.ini.tmp-" + self + "-1",
               "a.ini.tmp-x-1", "c.tmp-" + gone + "-0"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(names(), kept);
}

TEST_F(OsTest, FailedAtomicWriteLeavesNoPartialFile)
{
    // Each failing step, for a file that exists and for one that does not.
    for (const FakeOs::Step step : {FakeOs::Step::write, FakeOs::Step::move, FakeOs::Step::fullDevice}) {
        for (const bool existed : {true, false}) {
            SCOPED_TRACE(testing::Message() << "step " << int(step) << ", existed " << existed);
            fs::remove_all(dir_);
            fs::create_directory(dir_);
            if (existed)
                put(dir_ / "save.bin", "kept");
            FakeOs fake(dir_);
            ScopedOs installed(fake);
            fake.failNext(step);
            std::string reason;
            EXPECT_FALSE(writeFileAtomic(dir_ / "save.bin", std::string(4096, 'x'), reason));
            EXPECT_NE(reason.find("save.bin"), std::string::npos) << reason;
            EXPECT_EQ(reason.find(".tmp-"), std::string::npos) << "the file written is named, not its temporary";
            if (step == FakeOs::Step::fullDevice) {
                EXPECT_NE(reason.find("No space left on device"), std::string::npos) << reason;
            }
            EXPECT_EQ(names(), existed ? Names{"save.bin"} : Names{});
            if (existed) {
                EXPECT_EQ(get(dir_ / "save.bin"), "kept");
            }
        }
    }
}

TEST_F(OsTest, AtomicWriteOntoAFolderFailsAndCleansUp)
{
    // A real failure of the final rename: the target is a folder that is not empty.
    fs::create_directories(dir_ / "save.bin" / "inside");
    std::string reason;
    EXPECT_FALSE(writeFileAtomic(dir_ / "save.bin", "bytes", reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(names(), Names{"save.bin"});
    EXPECT_TRUE(fs::is_directory(dir_ / "save.bin" / "inside"));
}

TEST_F(OsTest, AtomicWriteIntoAMissingFolderFails)
{
    std::string reason;
    EXPECT_FALSE(writeFileAtomic(dir_ / "missing" / "save.bin", "bytes", reason));
    EXPECT_NE(reason.find("missing"), std::string::npos) << reason;
    EXPECT_EQ(names(), Names{});
}

TEST_F(OsTest, AtomicWriteKeepsOrReplacesByNameAsAsked)
{
    fs::create_directories(dir_ / "user");
    put(dir_ / "user" / "own.txt", "the user's");
    fs::create_symlink("user/own.txt", dir_ / "dump.bin");
    std::string reason;
    // Kept: nothing at the name is touched, a link there neither.
    EXPECT_FALSE(writeFileAtomic(dir_ / "dump.bin", "dump", reason, Existing::keep));
    EXPECT_NE(reason.find("already exists"), std::string::npos) << reason;
    EXPECT_TRUE(fs::is_symlink(dir_ / "dump.bin"));
    // Replaced by name: the link goes, never followed to the file it leads to.
    ASSERT_TRUE(writeFileAtomic(dir_ / "dump.bin", "dump", reason, Existing::replaceName)) << reason;
    EXPECT_FALSE(fs::is_symlink(dir_ / "dump.bin"));
    EXPECT_EQ(get(dir_ / "dump.bin"), "dump");
    EXPECT_EQ(get(dir_ / "user" / "own.txt"), "the user's");
    ASSERT_TRUE(writeFileAtomic(dir_ / "new.bin", "new", reason, Existing::keep)) << reason;
    EXPECT_EQ(get(dir_ / "new.bin"), "new");
    EXPECT_EQ(names(), (Names{"dump.bin", "new.bin", "user"}));
}

TEST_F(OsTest, CopyNeverOverwrites)
{
    put(dir_ / "default.ini", "defaults");
    std::string reason;
    ASSERT_TRUE(copyFileNoOverwrite(dir_ / "default.ini", dir_ / "settings.ini", settingsCap, reason)) << reason;
    EXPECT_EQ(get(dir_ / "settings.ini"), "defaults");

    put(dir_ / "settings.ini", "the user's own");
    EXPECT_FALSE(copyFileNoOverwrite(dir_ / "default.ini", dir_ / "settings.ini", settingsCap, reason));
    EXPECT_NE(reason.find("already exists"), std::string::npos) << reason;
    EXPECT_EQ(get(dir_ / "settings.ini"), "the user's own");
    EXPECT_EQ(names(), (Names{"default.ini", "settings.ini"}));

    EXPECT_FALSE(copyFileNoOverwrite(dir_ / "absent.ini", dir_ / "other.ini", settingsCap, reason));
    EXPECT_NE(reason.find("absent.ini"), std::string::npos) << reason;
    put(dir_ / "large.ini", std::string(1025, 'x'));
    EXPECT_FALSE(copyFileNoOverwrite(dir_ / "large.ini", dir_ / "other.ini", settingsCap, reason));
    EXPECT_EQ(reason, (dir_ / "large.ini").string() + " is larger than a settings file may be (1 KiB)");
    EXPECT_EQ(names(), (Names{"default.ini", "large.ini", "settings.ini"}));
}

TEST_F(OsTest, MoveReplacesTheDestination)
{
    put(dir_ / "save.new", "new");
    put(dir_ / "save.bin", "old");
    std::string reason;
    ASSERT_TRUE(moveFileReplace(dir_ / "save.new", dir_ / "save.bin", reason)) << reason;
    EXPECT_EQ(get(dir_ / "save.bin"), "new");
    EXPECT_EQ(names(), Names{"save.bin"});

    EXPECT_FALSE(moveFileReplace(dir_ / "save.new", dir_ / "save.bin", reason));
    EXPECT_NE(reason.find("save.new"), std::string::npos) << reason;
    EXPECT_EQ(get(dir_ / "save.bin"), "new");
}

TEST_F(OsTest, ListingIsSortedAndTellsFoldersFromFiles)
{
    put(dir_ / "b.cue", "");
    fs::create_directory(dir_ / "a");
    put(dir_ / "c.bin", "");
    std::vector<FolderEntry> entries;
    std::string reason;
    ASSERT_TRUE(listFolder(dir_, entries, reason)) << reason;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "a");
    EXPECT_TRUE(entries[0].isFolder);
    EXPECT_EQ(entries[1].name, "b.cue");
    EXPECT_FALSE(entries[1].isFolder);
    EXPECT_EQ(entries[2].name, "c.bin");
}

TEST_F(OsTest, ListingAMissingFolderGivesAReason)
{
    std::vector<FolderEntry> entries{{"stale", false}};
    std::string reason;
    bool listed = true;
    EXPECT_NO_THROW(listed = listFolder(dir_ / "nowhere", entries, reason));
    EXPECT_FALSE(listed);
    EXPECT_NE(reason.find("nowhere"), std::string::npos) << reason;

    put(dir_ / "file", "");
    EXPECT_NO_THROW(listed = listFolder(dir_ / "file", entries, reason));
    EXPECT_FALSE(listed);
}

TEST_F(OsTest, FoldersFollowTheEnvironment)
{
    struct Case {
        const char* documents;
        const char* cache;
        const char* home;
        const char* wantDocuments; // nullptr: fails
        const char* wantCache;
    };
    const Case cases[] = {
        {"/data/docs", "/data/cache", "/home/u", "/data/docs", "/data/cache"},
        {nullptr, nullptr, "/home/u", "/home/u/Documents", "/home/u/.cache"},
        {"relative/docs", "relative/cache", "/home/u", "/home/u/Documents", "/home/u/.cache"},
        {nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    const auto setOrClear = [](const char* name, const char* value) {
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    };
    // This process's own environment; put back at the end so later cases in it see the real one.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
    for (const char* name : {"XDG_DOCUMENTS_DIR", "XDG_CACHE_HOME", "HOME"}) {
        const char* value = std::getenv(name);
        saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    LinuxOs os;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.home ? c.home : "no home");
        setOrClear("XDG_DOCUMENTS_DIR", c.documents);
        setOrClear("XDG_CACHE_HOME", c.cache);
        setOrClear("HOME", c.home);
        fs::path documents, cache;
        std::string reason;
        EXPECT_EQ(os.userFolderRoot(documents, reason), c.wantDocuments != nullptr);
        EXPECT_EQ(os.cacheFolder(cache, reason), c.wantCache != nullptr);
        if (c.wantDocuments) {
            EXPECT_EQ(documents, c.wantDocuments);
            EXPECT_EQ(cache, c.wantCache);
        } else {
            EXPECT_NE(reason.find("HOME"), std::string::npos) << reason;
        }
    }
    for (const auto& [name, value] : saved)
        setOrClear(name, value ? value->c_str() : nullptr);
}

TEST_F(OsTest, ProgramPathIsThisProgram)
{
    fs::path path;
    std::string reason;
    ASSERT_TRUE(programPath(path, reason)) << reason;
    EXPECT_TRUE(path.is_absolute());
    EXPECT_EQ(path.filename(), "test_platform");
}

TEST_F(OsTest, InstalledFakeAnswersUntilItsScopeEnds)
{
    fs::path path;
    std::string reason;
    {
        FakeOs fake(dir_);
        ScopedOs installed(fake);
        ASSERT_TRUE(programPath(path, reason));
        EXPECT_EQ(path, dir_ / "quillore");
        ASSERT_TRUE(userFolderRoot(path, reason));
        EXPECT_EQ(path, dir_ / "Documents");
        EXPECT_TRUE(setThreadName("pictures"));
        EXPECT_EQ(fake.threadNames(), Names{"pictures"});
        fake.failNext(FakeOs::Step::list);
        std::vector<FolderEntry> entries;
        EXPECT_FALSE(listFolder(dir_, entries, reason));
        EXPECT_TRUE(listFolder(dir_, entries, reason));
    }
    ASSERT_TRUE(programPath(path, reason));
    EXPECT_EQ(path.filename(), "test_platform");
}

TEST_F(OsTest, LibrariesTheSystemLacksAreNotFound)
{
    std::unique_ptr<Library> library;
    std::string reason;
    EXPECT_FALSE(loadLibrary("nvapi64.dll", library, reason));
    EXPECT_EQ(library, nullptr);
    EXPECT_NE(reason.find("nvapi64.dll was not found"), std::string::npos) << reason;

    ASSERT_TRUE(loadLibrary("libc.so.6", library, reason)) << reason;
    EXPECT_NE(library->symbol("strlen"), nullptr);
    EXPECT_EQ(library->symbol("no_such_symbol_here"), nullptr);
}

int fakeEntry()
{
    return 7;
}

TEST_F(OsTest, FakeLibrariesOfferTheirSymbolsAndRequestsAreRecorded)
{
    FakeOs fake(dir_);
    ScopedOs installed(fake);
    fake.addLibrary("xinput1_4.dll", {{"XInputGetState", reinterpret_cast<void*>(&fakeEntry)}});
    std::unique_ptr<Library> library;
    std::string reason;
    EXPECT_FALSE(loadLibrary("atiadlxx.dll", library, reason));
    EXPECT_NE(reason.find("not found"), std::string::npos);
    ASSERT_TRUE(loadLibrary("xinput1_4.dll", library, reason));
    EXPECT_EQ(reinterpret_cast<int (*)()>(library->symbol("XInputGetState"))(), 7);
    EXPECT_EQ(library->symbol("XInputSetState"), nullptr);
    EXPECT_EQ(fake.librariesAsked(), (Names{"atiadlxx.dll", "xinput1_4.dll"}));
}

struct StackProbe {
    bool ok = false;
    std::string reason;
    StackLimits limits;
    std::uintptr_t local = 0;
};

void* probeStack(void* arg)
{
    auto* probe = static_cast<StackProbe*>(arg);
    int here = 0;
    probe->local = reinterpret_cast<std::uintptr_t>(&here);
    probe->ok = threadStackLimits(probe->limits, probe->reason);
    return nullptr;
}

TEST_F(OsTest, StackLimitsOfASmallStackThreadAreSane)
{
    constexpr std::size_t size = 256 * 1024;
    pthread_attr_t attributes;
    ASSERT_EQ(::pthread_attr_init(&attributes), 0);
    ASSERT_EQ(::pthread_attr_setstacksize(&attributes, size), 0);
    StackProbe probe;
    pthread_t thread;
    ASSERT_EQ(::pthread_create(&thread, &attributes, probeStack, &probe), 0);
    ::pthread_join(thread, nullptr);
    ::pthread_attr_destroy(&attributes);

    ASSERT_TRUE(probe.ok) << probe.reason;
    EXPECT_LT(probe.limits.low, probe.local);
    EXPECT_LT(probe.local, probe.limits.high);
    EXPECT_LE(probe.limits.high - probe.limits.low, size);
    EXPECT_GE(probe.limits.high - probe.limits.low, size / 2);

    // The main thread's stack holds this frame too.
    StackLimits limits;
    std::string reason;
    int here = 0;
    ASSERT_TRUE(threadStackLimits(limits, reason)) << reason;
    EXPECT_LT(limits.low, reinterpret_cast<std::uintptr_t>(&here));
    EXPECT_LT(reinterpret_cast<std::uintptr_t>(&here), limits.high);
}

TEST_F(OsTest, ThreadNamesAreShortenedWithoutSplittingCharacters)
{
    struct Case {
        std::string name;
        std::string kept;
    };
    const Case cases[] = {
        {"pictures", "pictures"},
        {"model package loader", "model package l"},
        {"stage worker \xC3\xA9\xC3\xA9", "stage worker \xC3\xA9"},
    };
    for (const Case& c : cases) {
        std::string kept;
        bool named = false;
        std::thread([&] {
            named = setThreadName(c.name);
            char buffer[16] = {};
            ::pthread_getname_np(::pthread_self(), buffer, sizeof buffer);
            kept = buffer;
        }).join();
        EXPECT_TRUE(named) << c.name;
        EXPECT_EQ(kept, c.kept);
    }
}

} // namespace
