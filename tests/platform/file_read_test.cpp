#include "platform/file_read.h"

#include "refused_files.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qv::plat {
namespace {

using test::TempFolder;

constexpr FileCap smallCap{"a small file", 16};

TEST(FileReadTest, SpecialFilesAreRefusedWithASentenceWithoutBlocking)
{
    TempFolder folder;
    for (const test::SpecialFile& file : test::makeSpecialFiles(folder.root(), "data.txt")) {
        SCOPED_TRACE(file.kind);
        // Each form of the reader: into text, into bytes, and as a file of its folder.
        const std::vector<std::function<bool(std::string&)>> readers = {
            [&](std::string& reason) {
                std::string out = "kept";
                const bool read = readWholeFile(file.path, smallCap, out, reason);
                EXPECT_EQ(out, "kept");
                return read;
            },
            [&](std::string& reason) {
                std::vector<uint8_t> out;
                return readWholeFile(file.path, smallCap, out, reason);
            },
            [&](std::string& reason) {
                std::vector<uint8_t> out;
                return readFileInFolder(file.path.parent_path(), file.path, smallCap, out, reason);
            },
        };
        for (const auto& reader : readers) {
            std::string reason;
            bool read = true;
            test::withinSeconds(file.kind, [&] { read = reader(reason); });
            EXPECT_FALSE(read);
            EXPECT_NE(reason.find(file.path.string() + " " + file.refusal), std::string::npos) << reason;
        }
    }
}

TEST(FileReadTest, TheCapIsTheLargestFileRead)
{
    TempFolder folder;
    const struct {
        std::string bytes;
        bool read;
    } cases[] = {{"", true}, {std::string(16, 'x'), true}, {std::string(17, 'x'), false}};
    for (const auto& c : cases) {
        const std::string path = folder.write("f.txt", c.bytes);
        std::string out;
        std::string reason;
        EXPECT_EQ(readWholeFile(path, smallCap, out, reason), c.read) << c.bytes.size();
        if (c.read) {
            EXPECT_EQ(out, c.bytes);
        } else {
            EXPECT_EQ(reason, path + " is larger than a small file may be (16 bytes)");
        }
    }
    std::string out;
    std::string reason;
    // A file that says it is empty and is not (as the system's own files do) is still
    // held to the cap as it is read.
    EXPECT_FALSE(readWholeFile("/proc/self/status", smallCap, out, reason));
    EXPECT_EQ(reason, "/proc/self/status is larger than a small file may be (16 bytes)");
    EXPECT_FALSE(readWholeFile(folder.path("none.txt"), smallCap, out, reason));
    EXPECT_EQ(reason, "cannot open " + folder.path("none.txt"));
    EXPECT_FALSE(nothingAt(folder.path("f.txt")));
    EXPECT_TRUE(nothingAt(folder.path("none.txt")));
}

TEST(FileReadTest, AFileOfAFolderMayNotLeadOutOfItThroughALink)
{
    TempFolder folder;
    folder.write("outside/secret.txt", "secret");
    folder.write("stage/inside.txt", "inside");
    folder.write("stage/deeper/more.txt", "more");
    std::filesystem::create_symlink("inside.txt", folder.root() / "stage" / "near.txt");
    std::filesystem::create_symlink("deeper", folder.root() / "stage" / "down");
    std::filesystem::create_symlink("../outside/secret.txt", folder.root() / "stage" / "far.txt");
    std::filesystem::create_symlink("../outside", folder.root() / "stage" / "away");
    // The folder itself behind a link (kept on another drive, say) is still the folder.
    std::filesystem::create_symlink("stage", folder.root() / "linked");
    const struct {
        const char* folder;
        const char* name;
        const char* bytes; // nullptr: refused
    } cases[] = {
        {"stage", "inside.txt", "inside"},     {"stage", "near.txt", "inside"},  {"stage", "down/more.txt", "more"},
        {"linked", "inside.txt", "inside"},    {"linked", "near.txt", "inside"}, {"stage", "far.txt", nullptr},
        {"stage", "away/secret.txt", nullptr}, {"linked", "far.txt", nullptr},
    };
    for (const auto& c : cases) {
        const std::filesystem::path root = folder.root() / c.folder;
        std::string out;
        std::string reason;
        const bool read = readFileInFolder(root, root / c.name, smallCap, out, reason);
        EXPECT_EQ(read, c.bytes != nullptr) << c.folder << "/" << c.name;
        if (c.bytes) {
            EXPECT_EQ(out, c.bytes);
        } else {
            EXPECT_EQ(reason, (root / c.name).string() + " leads out of " + root.string() +
                                  " through a link, so it is not read");
        }
    }
}

} // namespace
} // namespace qv::plat
