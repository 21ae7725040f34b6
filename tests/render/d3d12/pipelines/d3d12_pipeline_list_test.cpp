#include "render/d3d12/pipelines/d3d12_pipeline_list.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace qv::test {
namespace {

PipelineListEntry entry(std::vector<std::string> names, uint32_t day, float ms = 1.0f, size_t description = 8)
{
    PipelineListEntry e;
    e.names = std::move(names);
    e.description.assign(description, 0x5A);
    e.day = day;
    e.makeMs = ms;
    return e;
}

std::vector<uint8_t> fileBytes(const TempFolder& folder, const std::string& name)
{
    const std::string text = folder.read(name);
    return {text.begin(), text.end()};
}

void putLittle(std::vector<uint8_t>& bytes, size_t at, uint64_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

// Rewrites the header's hash lanes over the payload as it now is, so that a test reaches
// the check after them.
void rehash(std::vector<uint8_t>& bytes)
{
    uint64_t a = 0xcbf29ce484222325ull;
    uint64_t b = 0x9e3779b97f4a7c15ull;
    for (size_t i = 48; i < bytes.size(); ++i) {
        a = (a ^ bytes[i]) * 0x100000001b3ull;
        const uint64_t x = (b ^ bytes[i]) * 0xff51afd7ed558ccdull;
        b = x ^ (x >> 29);
    }
    putLittle(bytes, 16, a, 8);
    putLittle(bytes, 24, b, 8);
}

TEST(D3D12PipelineListTest, AnEmptyListIsTheHeaderAlone)
{
    TempFolder folder;
    const std::string path = folder / "pipelines-d3d12.list";
    ASSERT_TRUE(writePipelineList(path, {}));
    const std::vector<uint8_t> bytes = fileBytes(folder, "pipelines-d3d12.list");
    ASSERT_EQ(bytes.size(), 48u);
    EXPECT_EQ(std::memcmp(bytes.data(), "QVPIPES1", 8), 0);
    std::vector<PipelineListEntry> read{entry({"x"}, 1)};
    bool damaged = true;
    EXPECT_TRUE(readPipelineList(path, read, &damaged));
    EXPECT_FALSE(damaged);
    EXPECT_TRUE(read.empty());
    // No file at all: false, and not damaged.
    EXPECT_FALSE(readPipelineList(folder / "none.list", read, &damaged));
    EXPECT_FALSE(damaged);
    EXPECT_FALSE(readPipelineList(folder.root(), read, &damaged));
    EXPECT_FALSE(damaged);
}

TEST(D3D12PipelineListTest, EntriesReadBackAsWritten)
{
    TempFolder folder;
    const std::string path = folder / "sub/pipelines-d3d12.list";
    const std::vector<PipelineListEntry> entries = {entry({"a/vs/vs_6_6/dxil", "a/ps/ps_6_6/dxil"}, 20000, 3.5f),
                                                    entry({"b/cs/cs_6_6/dxil"}, 20001, 0.0f, 0)};
    ASSERT_TRUE(writePipelineList(path, entries));
    std::vector<PipelineListEntry> read;
    ASSERT_TRUE(readPipelineList(path, read, nullptr));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].names, entries[0].names);
    EXPECT_EQ(read[0].description, entries[0].description);
    EXPECT_EQ(read[0].day, 20000u);
    EXPECT_EQ(read[0].makeMs, 3.5f);
    EXPECT_TRUE(read[1].description.empty());
    // Nothing is left beside the list.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.root() / "sub"),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(D3D12PipelineListTest, TheWriterLeavesOutWhatTheFileCannotHold)
{
    TempFolder folder;
    const std::string path = folder / "list";
    const std::vector<PipelineListEntry> entries = {entry({"a", "b", "c", "d", "e"}, 1),
                                                    entry({"ok"}, 1, 1.0f, 4097),
                                                    entry({""}, 1),
                                                    entry({std::string(201, 'x')}, 1),
                                                    entry({"has space"}, 1),
                                                    entry({"c:colon"}, 1),
                                                    entry({"back\\slash"}, 1),
                                                    entry({"negative"}, 2, -5.0f),
                                                    entry({std::string(200, 'y'), "-"}, 3, NAN)};
    ASSERT_TRUE(writePipelineList(path, entries));
    std::vector<PipelineListEntry> read;
    ASSERT_TRUE(readPipelineList(path, read, nullptr));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].names[0], "negative");
    EXPECT_EQ(read[0].makeMs, 0.0f);
    EXPECT_EQ(read[1].names[1], "-");
    EXPECT_EQ(read[1].makeMs, 0.0f);
}

TEST(D3D12PipelineListTest, AtMost65536EntriesAreWritten)
{
    TempFolder folder;
    std::vector<PipelineListEntry> entries(70000, entry({"p"}, 1, 1.0f, 0));
    entries[0].names = {"bad name"};
    ASSERT_TRUE(writePipelineList(folder / "list", entries));
    const std::vector<uint8_t> bytes = fileBytes(folder, "list");
    uint64_t count = 0;
    for (int i = 0; i < 8; ++i)
        count |= uint64_t(bytes[32 + i]) << (8 * i);
    EXPECT_EQ(count, 65536u);
    std::vector<PipelineListEntry> read;
    ASSERT_TRUE(readPipelineList(folder / "list", read, nullptr));
    EXPECT_EQ(read.size(), 65536u);
}

TEST(D3D12PipelineListTest, AnythingOutOfPlaceRefusesTheWholeFile)
{
    TempFolder folder;
    const std::string path = folder / "list";
    ASSERT_TRUE(writePipelineList(path, {entry({"vs", "ps"}, 7, 2.0f)}));
    const std::vector<uint8_t> good = fileBytes(folder, "list");
    // The entry: day 48, time 52, name count 56, reserved 58, description size 60, first
    // name's length 64 and bytes 66.
    struct Case {
        const char* name;
        size_t at;
        uint64_t value;
        int bytes;
        bool rehashed;
    };
    const float badTimes[] = {-1.0f, 10000000.0f, NAN};
    std::vector<Case> cases = {
        {"magic", 0, 'X', 1, false},
        {"payload size", 8, 1, 8, false},
        {"a changed payload byte", 48, 8, 1, false},
        {"entry count above 65,536", 32, 65537, 8, false},
        {"reserved header word", 40, 1, 8, false},
        {"five names", 56, 5, 2, true},
        {"reserved entry field", 58, 1, 2, true},
        {"description over 4,096", 60, 4097, 4, true},
        {"a name of length 0", 64, 0, 2, true},
        {"a name of length 201", 64, 201, 2, true},
        {"a space in a name", 66, ' ', 1, true},
        {"a colon in a name", 66, ':', 1, true},
        {"a backslash in a name", 66, '\\', 1, true},
        {"one entry more than there is", 32, 2, 8, false},
    };
    for (float t : badTimes) {
        uint32_t bits = 0;
        std::memcpy(&bits, &t, 4);
        cases.push_back({"a bad make time", 52, bits, 4, true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        putLittle(bytes, c.at, c.value, c.bytes);
        if (c.rehashed)
            rehash(bytes);
        folder.write("bad", std::string(bytes.begin(), bytes.end()));
        std::vector<PipelineListEntry> read;
        bool damaged = false;
        EXPECT_FALSE(readPipelineList(folder / "bad", read, &damaged));
        EXPECT_TRUE(damaged);
        EXPECT_TRUE(read.empty());
    }
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    putLittle(longer, 8, longer.size() - 48, 8);
    rehash(longer);
    std::vector<PipelineListEntry> read;
    EXPECT_FALSE(parsePipelineList(longer.data(), longer.size(), read));
    EXPECT_FALSE(parsePipelineList(good.data(), 47, read));
    EXPECT_TRUE(parsePipelineList(good.data(), good.size(), read));
}

TEST(D3D12PipelineListTest, AMoveThatFailsReplacesOnlyADamagedFile)
{
    TempFolder folder;
    // An empty folder where the list should be: the move cannot replace it and it does
    // not read as damaged (a folder is no file of ours), so it stays.
    std::filesystem::create_directories(folder.root() / "list");
    EXPECT_FALSE(writePipelineList(folder / "list", {entry({"p"}, 1)}));
    EXPECT_TRUE(std::filesystem::is_directory(folder.root() / "list"));
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder.root()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 0u);

    // A damaged file in the way of a move that fails is what the writer replaces; here the
    // move succeeds at once, and the damaged file is gone either way.
    folder.write("damaged", "QVPIPES1 but nothing sound after it, not even the header's length");
    ASSERT_TRUE(writePipelineList(folder / "damaged", {entry({"p"}, 1)}));
    std::vector<PipelineListEntry> read;
    EXPECT_TRUE(readPipelineList(folder / "damaged", read, nullptr));
}

TEST(D3D12PipelineListTest, MergeKeepsTheLaterDayAndPruneKeepsTheNewest)
{
    std::vector<PipelineListEntry> list = {entry({"a"}, 10, 5.0f), entry({"b"}, 12, 2.0f)};
    mergePipelineList(list, {entry({"a"}, 11, 0.0f), entry({"b"}, 9, 4.0f), entry({"c"}, 11)});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].day, 11u);
    EXPECT_EQ(list[0].makeMs, 5.0f); // this run's time was not measured
    EXPECT_EQ(list[1].day, 12u);
    EXPECT_EQ(list[1].makeMs, 4.0f);
    EXPECT_EQ(list[2].names[0], "c");

    std::vector<PipelineListEntry> aged = {entry({"kept"}, 70), entry({"dropped"}, 69), entry({"today"}, 100)};
    prunePipelineList(aged, 100);
    ASSERT_EQ(aged.size(), 2u);
    EXPECT_EQ(aged[0].names[0], "kept");

    // Of 1,025 entries of one day the last is cut; with an older one, the older one goes.
    std::vector<PipelineListEntry> many(1025, entry({"same"}, 100));
    many.back().names = {"last"};
    std::vector<PipelineListEntry> older = many;
    prunePipelineList(many, 100);
    ASSERT_EQ(many.size(), 1024u);
    EXPECT_EQ(many.back().names[0], "same");
    older[3].day = 99;
    prunePipelineList(older, 100);
    ASSERT_EQ(older.size(), 1024u);
    EXPECT_EQ(older.back().names[0], "last");
    EXPECT_EQ(std::count_if(older.begin(), older.end(), [](const auto& e) { return e.day == 99; }), 0);
}

} // namespace
} // namespace qv::test
