#include "world/bake/bake_cache.h"

#include "world/bake/bake_key.h"
#include "world/bake/bake_reader.h"
#include "world/bake/bake_writer.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr BakeFormat kFormat{{'Q', 'V', 'G', 'B'}, 12};
const std::string kKey = "format 12\ncode 8a0e07f5f44789a9\ninput a.txt 3 0000000000000001\n";

// A payload of a text and a list of numbers, read back into the given places.
void writeSample(BakeWriter& out)
{
    out.writeString("the ground");
    out.writeVector(std::vector<uint32_t>{1, 2, 3, 4});
}

std::function<bool(BakeReader&)> readSample(std::string& text, std::vector<uint32_t>& numbers)
{
    return [&text, &numbers](BakeReader& in) {
        in.readString(text);
        in.readVector(numbers);
        return in.good();
    };
}

std::vector<uint8_t> bytesOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(BakeCacheTest, NamesAndPaths)
{
    EXPECT_EQ(safeBakeName(""), "ground");
    EXPECT_EQ(safeBakeName("my ground/north"), "my_ground_north");
    EXPECT_EQ(safeBakeName("Isle-of_2"), "Isle-of_2");
    EXPECT_EQ(safeBakeName("\xC3\xA9t\xC3\xA9"), "__t__") << "each byte of a character becomes one underscore";
    EXPECT_EQ(bakePathIn("cache", "my ground", 0xABCull), fs::path("cache") / "my_ground-0000000000000abc.bin");
    const std::string temporary = bakeTemporaryPath("cache/a-0000000000000abc.bin").string();
    EXPECT_EQ(temporary.rfind("cache/a-0000000000000abc.bin.tmp", 0), 0u);
    EXPECT_GT(temporary.size(), std::string("cache/a-0000000000000abc.bin.tmp").size());
}

TEST(BakeCacheTest, ABakeRoundTripsAndEveryFlawHasItsReason)
{
    test::TempFolder temp;
    const fs::path path = bakePathIn(temp.root() / "new" / "cache", "a", bakeKeyHash(kKey));
    std::string error;
    uint64_t bytes = 0;
    ASSERT_TRUE(writeBakeFile(path, kFormat, kKey, writeSample, &error, &bytes)) << error;
    EXPECT_EQ(bytes, fs::file_size(path)) << "the folder is made by the first write";
    const std::vector<uint8_t> sound = bytesOf(path);
    EXPECT_EQ(std::string(sound.begin(), sound.begin() + 4), "QVGB");

    std::string text, reason;
    std::vector<uint32_t> numbers;
    ASSERT_TRUE(readBakeFile(path, kFormat, kKey, readSample(text, numbers), &reason, nullptr)) << reason;
    EXPECT_EQ(text, "the ground");
    EXPECT_EQ(numbers, (std::vector<uint32_t>{1, 2, 3, 4}));

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string key;
        bool cancelled;
        const char* reason;
    };
    std::vector<uint8_t> appended = sound, flipped = sound, otherFormat = sound, shortened = sound;
    appended.push_back(0);
    flipped[sound.size() - 20] ^= 1; // a payload byte
    otherFormat[4] = 11;
    shortened.resize(sound.size() - 3);
    std::vector<uint8_t> thirtyTwo(32, 'x');
    const Case cases[] = {
        {"31 bytes", std::vector<uint8_t>(31, 0), kKey, false, "cannot open it"},
        {"32 bytes of another magic", thirtyTwo, kKey, false, "it is another format"},
        {"format 11", otherFormat, kKey, false, "it is another format"},
        {"another key", sound, kKey + "input b.txt 1 0000000000000002\n", false, "its key is another"},
        {"a byte after the trailer", appended, kKey, false, "it is damaged"},
        {"a payload byte changed", flipped, kKey, false, "it is damaged"},
        {"cut short", shortened, kKey, false, "it is damaged"},
        {"a sound bake read while cancelled", sound, kKey, true, "abandoned"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(path, c.bytes);
        const std::atomic<bool> cancel{c.cancelled};
        text = "kept";
        reason.clear();
        EXPECT_FALSE(readBakeFile(path, kFormat, c.key, readSample(text, numbers), &reason, &cancel));
        EXPECT_EQ(reason, c.reason);
    }
    EXPECT_FALSE(readBakeFile(temp.root() / "none.bin", kFormat, kKey, readSample(text, numbers), &reason, nullptr));
    EXPECT_EQ(reason, "cannot open it");

    // A payload that reads less than was written leaves bytes before the trailer.
    writeBytes(path, sound);
    const auto readsTheTextOnly = [&text](BakeReader& in) {
        in.readString(text);
        return in.good();
    };
    EXPECT_FALSE(readBakeFile(path, kFormat, kKey, readsTheTextOnly, &reason, nullptr));
    EXPECT_EQ(reason, "it is damaged");
}

TEST(BakeCacheTest, ABakeMovedOverItsNameDuringTheReadLeavesTheFirstReadSound)
{
    test::TempFolder temp;
    const fs::path path = bakePathIn(temp.root(), "a", bakeKeyHash(kKey));
    const fs::path newer = temp.root() / "newer.bin";
    std::string error;
    ASSERT_TRUE(writeBakeFile(path, kFormat, kKey, writeSample, &error, nullptr)) << error;
    // Another load's bake of the same key but of another length.
    const auto writeLonger = [](BakeWriter& out) {
        writeSample(out);
        out.writeString("and more besides");
    };
    ASSERT_TRUE(writeBakeFile(newer, kFormat, kKey, writeLonger, &error, nullptr)) << error;
    ASSERT_NE(fs::file_size(newer), fs::file_size(path));

    std::string text, reason;
    std::vector<uint32_t> numbers;
    const auto readWhileReplaced = [&](BakeReader& in) {
        in.readString(text);
        fs::rename(newer, path); // the other load's move, half-way through this read
        in.readVector(numbers);
        return in.good();
    };
    EXPECT_TRUE(readBakeFile(path, kFormat, kKey, readWhileReplaced, &reason, nullptr)) << reason;
    EXPECT_EQ(text, "the ground");
    EXPECT_EQ(numbers, (std::vector<uint32_t>{1, 2, 3, 4}));
}

TEST(BakeCacheTest, AFailedWriteSaysWhereAndLeavesNothing)
{
    test::TempFolder temp;
    writeBytes(temp.root() / "file", {1});
    const fs::path inFile = temp.root() / "file" / "a-0000000000000001.bin";
    std::string error;
    EXPECT_FALSE(writeBakeFile(inFile, kFormat, kKey, writeSample, &error, nullptr));
    EXPECT_EQ(error, "cannot create " + bakeTemporaryPath(inFile).string());

    // A folder in the way of the final name: the move fails and the temporary goes.
    const fs::path blocked = temp.root() / "a-0000000000000002.bin";
    fs::create_directories(blocked / "inside");
    EXPECT_FALSE(writeBakeFile(blocked, kFormat, kKey, writeSample, &error, nullptr));
    EXPECT_EQ(error.rfind("cannot replace " + blocked.string() + " (", 0), 0u) << error;
    EXPECT_FALSE(fs::exists(bakeTemporaryPath(blocked)));
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
}

// Links put in place of the bake or of its passing name are replaced, never written through.
TEST(BakeCacheTest, ALinkInPlaceOfAFileIsNeverWrittenThrough)
{
    test::TempFolder temp;
    const fs::path outside = temp.root() / "outside";
    writeBytes(outside, {7});
    const fs::path path = bakePathIn(temp.root() / "cache", "a", bakeKeyHash(kKey));
    fs::create_directories(path.parent_path());
    fs::create_symlink(outside, path);
    fs::create_symlink(outside, bakeTemporaryPath(path));
    std::string error;
    ASSERT_TRUE(writeBakeFile(path, kFormat, kKey, writeSample, &error, nullptr)) << error;
    EXPECT_EQ(bytesOf(outside), std::vector<uint8_t>{7});
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_FALSE(fs::exists(fs::symlink_status(bakeTemporaryPath(path))));
}

TEST(BakeCacheTest, AMissIsExplainedFromTheNewestBakeOfTheGround)
{
    test::TempFolder temp;
    const fs::path folder = temp.root();
    EXPECT_EQ(explainBakeMiss(folder / "none", "a", kFormat, kKey), "no bake of this ground");
    EXPECT_EQ(explainBakeMiss(folder, "a", kFormat, kKey), "no bake of this ground");

    const std::string oldKey = "format 12\ncode 8a0e07f5f44789a9\ninput a.txt 2 0000000000000005\n";
    const fs::path old = bakePathIn(folder, "a", bakeKeyHash(oldKey));
    std::string error;
    ASSERT_TRUE(writeBakeFile(old, kFormat, oldKey, writeSample, &error, nullptr)) << error;
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time(old, now - std::chrono::seconds(100));
    // A newer file of another ground whose name starts the same is not this ground's.
    const fs::path other = bakePathIn(folder, "a-b", 7);
    writeBytes(other, std::vector<uint8_t>(40, 'z'));
    EXPECT_EQ(explainBakeMiss(folder, "a", kFormat, kKey), "the newest bake of this ground is stale: a.txt changed");

    const fs::path newer = bakePathIn(folder, "a", 9);
    writeBytes(newer, std::vector<uint8_t>(40, 'z'));
    EXPECT_EQ(explainBakeMiss(folder, "a", kFormat, kKey), "the newest bake of this ground is another format");
}

TEST(BakeCacheTest, ABakeIsRemovedOnlyWhileItIsTheOneLookedAt)
{
    test::TempFolder temp;
    const fs::path path = temp.root() / "a-0000000000000001.bin";
    writeBytes(path, {1, 2, 3});
    const BakeFileStamp looked = bakeFileStamp(path);
    ASSERT_TRUE(looked.known);
    writeBytes(path, {1, 2, 3, 4}); // another load moved its sound bake in meanwhile
    removeBakeIfUnchanged(path, looked);
    EXPECT_TRUE(fs::exists(path));
    removeBakeIfUnchanged(path, bakeFileStamp(path));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(bakeFileStamp(path).known);
    removeBakeIfUnchanged(path, bakeFileStamp(path)); // nothing there: nothing happens
}

TEST(BakeCacheTest, PruningKeepsTheThreeNewestOfThisGroundOnly)
{
    test::TempFolder temp;
    const fs::path folder = temp.root();
    const auto now = fs::file_time_type::clock::now();
    const auto place = [&](const fs::path& path, int secondsOld) {
        writeBytes(path, {1, 2, 3});
        fs::last_write_time(path, now - std::chrono::seconds(secondsOld));
    };
    for (int i = 0; i < 5; ++i)
        place(bakePathIn(folder, "a", uint64_t(i + 1)), 100 * (i + 1));
    place(bakePathIn(folder, "a-b", 1), 9000);
    place(bakePathIn(folder, "a-b", 2), 9000);
    place(bakePathIn(folder, "tiles", 1), 9000);
    place(folder / "a-notes.txt", 9000);
    fs::path young = bakePathIn(folder, "a", 1);
    young += ".tmp12345";
    fs::path stale = bakePathIn(folder, "a", 2);
    stale += ".tmp77";
    fs::path otherTemp = bakePathIn(folder, "a-b", 3);
    otherTemp += ".tmp1";
    place(young, 599);
    place(stale, 601);
    place(otherTemp, 9000);

    pruneBakes(folder, "a");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(fs::exists(bakePathIn(folder, "a", uint64_t(i + 1))), i < 3) << i;
    EXPECT_TRUE(fs::exists(bakePathIn(folder, "a-b", 1)));
    EXPECT_TRUE(fs::exists(bakePathIn(folder, "a-b", 2)));
    EXPECT_TRUE(fs::exists(bakePathIn(folder, "tiles", 1)));
    EXPECT_TRUE(fs::exists(folder / "a-notes.txt"));
    EXPECT_TRUE(fs::exists(young)) << "a temporary 599 s old belongs to a running write";
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(otherTemp));
    pruneBakes(folder / "none", "a");
}

} // namespace
} // namespace qv
