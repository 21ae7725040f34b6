#include "temp_folder.h"
#include "world/bake/bake_reader.h"
#include "world/bake/bake_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace qv {
namespace {

constexpr size_t kMiB = 0x100000;

// Writes the fields through a writer, then a 16-byte trailer straight to the file, as a
// bake's envelope does. Gives the writer's digest.
uint64_t writeBake(const std::string& path, const std::function<void(BakeWriter&)>& fields, uint64_t* written = nullptr)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    BakeWriter writer;
    writer.start(file);
    fields(writer);
    writer.flush();
    EXPECT_TRUE(writer.good());
    const std::array<uint8_t, 16> trailer{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,
                                          0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    std::fwrite(trailer.data(), 1, trailer.size(), file);
    std::fclose(file);
    if (written)
        *written = writer.bytesWritten();
    return writer.hash().digest();
}

std::vector<uint8_t> pattern(size_t length, uint8_t salt)
{
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = uint8_t(i * 131 + i / 251 + salt);
    return bytes;
}

// Blocks of raw bytes whose sizes put fields on the edges of the 1 MiB buffers.
TEST(BakeStreamTest, BlocksRoundTripAcrossTheBufferEdges)
{
    struct Case {
        const char* name;
        std::vector<size_t> blocks;
    };
    const Case cases[] = {
        {"a field straddling the end of the buffer", {kMiB - 2, 4, 9}},
        {"exactly 1 MiB read straight from the file", {kMiB}},
        {"1 MiB less one byte goes through a refill", {kMiB - 1, 1}},
        {"1 MiB partly buffered, the rest by a refill", {10, kMiB, 10}},
        {"the writer's buffer filled to exactly 1 MiB, then one more byte", {kMiB / 2, kMiB / 2, 1}},
        {"a large piece between small ones", {3, 3 * kMiB + 5, 7}},
        {"an empty block takes nothing", {0, 20, 0}},
    };
    test::TempFolder folder;
    for (const Case& c : cases) {
        std::vector<std::vector<uint8_t>> blocks;
        uint64_t total = 0;
        for (size_t i = 0; i < c.blocks.size(); ++i) {
            blocks.push_back(pattern(c.blocks[i], uint8_t(i)));
            total += c.blocks[i];
        }
        const std::string path = folder / "blocks.bin";
        uint64_t written = 0;
        const uint64_t digest = writeBake(
            path,
            [&](BakeWriter& w) {
                for (const auto& block : blocks)
                    w.write(block.data(), block.size());
            },
            &written);
        EXPECT_EQ(written, total) << c.name;
        EXPECT_EQ(std::filesystem::file_size(path), total + 16) << c.name;

        BakeReader reader;
        std::FILE* file = nullptr;
        ASSERT_TRUE(openBakeFile(path, reader, file)) << c.name;
        for (const auto& block : blocks) {
            std::vector<uint8_t> back(block.size(), 0x55);
            reader.read(back.data(), back.size());
            EXPECT_TRUE(back == block) << c.name;
        }
        std::fclose(file);
        EXPECT_TRUE(reader.good()) << c.name;
        EXPECT_EQ(reader.bytesLeft(), 0u) << c.name;
        EXPECT_EQ(reader.hash().digest(), digest) << c.name;
    }
}

struct Crossing {
    float start = 0;
    float end = 0;
    uint8_t kind = 0;
};

struct Street {
    std::string name;
    std::vector<float> points;
    bool live = false;
};

void writeStreet(BakeWriter& w, const Street& s)
{
    w.writeString(s.name);
    w.writeVector(s.points);
    w.writeBool(s.live);
}

void readStreet(BakeReader& r, Street& s)
{
    r.readString(s.name);
    r.readVector(s.points);
    r.readBool(s.live);
}

constexpr uint64_t kStreetSmallest = 4 + 4 + 1;

TEST(BakeStreamTest, FieldsOfEveryKindRoundTrip)
{
    test::TempFolder folder;
    const std::string path = folder / "fields.bin";
    const std::vector<uint16_t> heights = {1, 2, 65535};
    const std::vector<Crossing> crossings = {{1.5f, 2.5f, 3}, {-1, 7, 0}};
    const std::vector<Street> streets = {{"quay", {1, 2, 3, 4}, true}, {"", {}, false}};
    const uint64_t digest = writeBake(path, [&](BakeWriter& w) {
        w.write(uint32_t(0xDEADBEEF));
        w.write(int32_t(-7));
        w.write(1.25f);
        w.write(-2.5);
        w.write(uint64_t(0x0123456789ABCDEFull));
        w.writeBool(true);
        w.write(uint8_t(200));
        w.writeString("ground");
        w.writeString("");
        w.writeVector(heights);
        w.writeVector(std::vector<uint32_t>{});
        w.writeVector(crossings);
        w.writeRecords(streets, writeStreet);
    });

    BakeReader reader;
    std::FILE* file = nullptr;
    ASSERT_TRUE(openBakeFile(path, reader, file));
    uint32_t u = 0;
    int32_t i = 0;
    float f = 0;
    double d = 0;
    uint64_t big = 0;
    bool flag = false;
    uint8_t byte = 0;
    std::string name, empty = "was here";
    std::vector<uint16_t> heightsBack;
    std::vector<uint32_t> none = {9};
    std::vector<Crossing> crossingsBack;
    std::vector<Street> streetsBack;
    reader.read(u);
    reader.read(i);
    reader.read(f);
    reader.read(d);
    reader.read(big);
    reader.readBool(flag);
    reader.read(byte);
    reader.readString(name);
    reader.readString(empty);
    reader.readVector(heightsBack);
    reader.readVector(none);
    reader.readVector(crossingsBack);
    reader.readRecords(streetsBack, kStreetSmallest, readStreet);
    std::fclose(file);

    ASSERT_TRUE(reader.good());
    EXPECT_EQ(reader.bytesLeft(), 0u);
    EXPECT_EQ(reader.hash().digest(), digest);
    EXPECT_EQ(u, 0xDEADBEEFu);
    EXPECT_EQ(i, -7);
    EXPECT_EQ(f, 1.25f);
    EXPECT_EQ(d, -2.5);
    EXPECT_EQ(big, 0x0123456789ABCDEFull);
    EXPECT_TRUE(flag);
    EXPECT_EQ(byte, 200);
    EXPECT_EQ(name, "ground");
    EXPECT_EQ(empty, "");
    EXPECT_EQ(heightsBack, heights);
    EXPECT_TRUE(none.empty());
    ASSERT_EQ(crossingsBack.size(), 2u);
    EXPECT_EQ(crossingsBack[0].end, 2.5f);
    EXPECT_EQ(crossingsBack[1].kind, 0);
    ASSERT_EQ(streetsBack.size(), 2u);
    EXPECT_EQ(streetsBack[0].name, "quay");
    EXPECT_EQ(streetsBack[0].points, (std::vector<float>{1, 2, 3, 4}));
    EXPECT_TRUE(streetsBack[0].live);
    EXPECT_FALSE(streetsBack[1].live);
}

TEST(BakeStreamTest, AnyNonZeroByteReadsAsTrue)
{
    test::TempFolder folder;
    const std::string path = folder / "bool.bin";
    writeBake(path, [](BakeWriter& w) {
        w.write(uint8_t(7));
        w.write(uint8_t(0));
        w.write(std::array<uint8_t, 14>{}.data(), 14);
    });
    BakeReader reader;
    std::FILE* file = nullptr;
    ASSERT_TRUE(openBakeFile(path, reader, file));
    bool first = false, second = true;
    reader.readBool(first);
    reader.readBool(second);
    std::fclose(file);
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
}

// A record type whose elements are large in memory but small on the file, so that a count
// the file can hold still claims more memory than the budget allows.
struct Heavy {
    std::array<uint8_t, kMiB> block{};
    std::vector<uint8_t> tail;
};

// Each case writes a payload that goes wrong at one field; the fields after it must all
// read as zero, false or empty, and nothing of the failed count is allocated.
TEST(BakeStreamTest, AFailedFieldEmptiesEveryLaterField)
{
    struct Case {
        const char* name;
        std::function<void(BakeWriter&)> write;
        std::function<void(BakeReader&)> readFailing;
    };
    const Case cases[] = {
        {"a string count larger than the bytes left",
         [](BakeWriter& w) {
             w.write(uint32_t(1000));
             w.write(pattern(40, 0).data(), 40);
         },
         [](BakeReader& r) {
             std::string s = "old";
             r.readString(s);
             EXPECT_TRUE(s.empty());
         }},
        {"a vector whose elements reach past the stream",
         [](BakeWriter& w) {
             w.write(uint32_t(11));
             w.write(pattern(40, 0).data(), 40);
         },
         [](BakeReader& r) {
             std::vector<uint32_t> v = {1};
             r.readVector(v);
             EXPECT_TRUE(v.empty());
         }},
        {"a count the file holds but the budget does not",
         [](BakeWriter& w) {
             w.write(uint32_t(100));
             w.write(std::vector<uint8_t>(400).data(), 400);
         },
         [](BakeReader& r) {
             std::vector<Heavy> v;
             r.readRecords(v, 4, [](BakeReader& inner, Heavy& h) { inner.readVector(h.tail); });
             EXPECT_TRUE(v.empty());
             EXPECT_EQ(v.capacity(), 0u);
         }},
        {"a scalar that would reach into the trailer", [](BakeWriter& w) { w.write(pattern(18, 0).data(), 18); },
         [](BakeReader& r) {
             std::array<uint8_t, 16> first{};
             r.read(first.data(), 16);
             uint32_t v = 5;
             r.read(v);
             EXPECT_EQ(v, 0u);
         }},
    };
    test::TempFolder folder;
    for (const Case& c : cases) {
        const std::string path = folder / "damaged.bin";
        writeBake(path, c.write);
        BakeReader reader;
        std::FILE* file = nullptr;
        ASSERT_TRUE(openBakeFile(path, reader, file)) << c.name;
        c.readFailing(reader);
        EXPECT_FALSE(reader.good()) << c.name;
        uint32_t after = 9;
        bool flag = true;
        std::string text = "x";
        std::vector<uint8_t> list = {1};
        reader.read(after);
        reader.readBool(flag);
        reader.readString(text);
        reader.readVector(list);
        std::fclose(file);
        EXPECT_EQ(after, 0u) << c.name;
        EXPECT_FALSE(flag) << c.name;
        EXPECT_TRUE(text.empty()) << c.name;
        EXPECT_TRUE(list.empty()) << c.name;
    }
}

TEST(BakeStreamTest, TheBudgetIsSetLazilyFromTheBytesLeft)
{
    test::TempFolder folder;
    const std::string path = folder / "lazy.bin";
    writeBake(path, [](BakeWriter& w) {
        w.writeVector(std::vector<uint32_t>{1, 2});
        w.write(pattern(20, 0).data(), 20);
    });
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    BakeReader reader;
    reader.start(file, 4 + 8 + 20);
    EXPECT_EQ(reader.budget(), 0u);
    std::vector<uint32_t> list;
    reader.readVector(list);
    std::fclose(file);
    EXPECT_EQ(list, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(reader.budget(), 2u * 28 + 0x4000000);
}

TEST(BakeStreamTest, ACountOfZeroHashesOnlyItsCount)
{
    test::TempFolder folder;
    const std::string path = folder / "zero.bin";
    writeBake(path, [](BakeWriter& w) {
        w.writeVector(std::vector<uint64_t>{});
        w.write(pattern(12, 0).data(), 12);
    });
    BakeReader reader;
    std::FILE* file = nullptr;
    ASSERT_TRUE(openBakeFile(path, reader, file));
    std::vector<uint64_t> list = {4};
    reader.readVector(list);
    std::fclose(file);
    EXPECT_TRUE(list.empty());
    const uint32_t zero = 0;
    BakeHash expected;
    expected.update(&zero, 4);
    EXPECT_EQ(reader.hash().digest(), expected.digest());
}

TEST(BakeStreamTest, OpeningRefusesFilesTooSmallMissingOrNotFiles)
{
    test::TempFolder folder;
    struct Case {
        const char* name;
        size_t size;
        bool opens;
    };
    const Case cases[] = {{"empty", 0, false}, {"31 bytes", 31, false}, {"32 bytes", 32, true}};
    for (const Case& c : cases) {
        const std::string path = folder.write("small.bin", std::string(c.size, 'q'));
        BakeReader reader;
        std::FILE* file = nullptr;
        EXPECT_EQ(openBakeFile(path, reader, file), c.opens) << c.name;
        EXPECT_EQ(file != nullptr, c.opens) << c.name;
        if (file) {
            EXPECT_EQ(reader.bytesLeft(), c.size - 16) << c.name;
            EXPECT_EQ(reader.budget(), 2 * (c.size - 16) + 0x4000000) << c.name;
            std::fclose(file);
        }
    }
    // A pipe under the name is refused at once rather than waited on for a writer.
    const std::filesystem::path pipe = folder / "pipe.bin";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::filesystem::path inner = folder / "folder.bin";
    std::filesystem::create_directory(inner);
    const std::filesystem::path missing = folder / "missing.bin";
    for (const std::filesystem::path& path : {missing, pipe, inner}) {
        BakeReader reader;
        std::FILE* file = nullptr;
        EXPECT_FALSE(openBakeFile(path, reader, file)) << path;
        EXPECT_EQ(file, nullptr) << path;
    }
}

TEST(BakeStreamTest, AShortReadFailsTheReader)
{
    test::TempFolder folder;
    const std::string path = folder.write("short.bin", std::string(100, 'a'));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    BakeReader reader;
    reader.start(file, 400); // claims more than the file holds
    std::vector<uint8_t> bytes(200);
    reader.read(bytes.data(), bytes.size());
    std::fclose(file);
    EXPECT_FALSE(reader.good());
}

TEST(BakeStreamTest, AShortWriteFailsTheWriterWhichGoesOnHashing)
{
    std::FILE* file = std::fopen("/dev/full", "wb");
    ASSERT_NE(file, nullptr);
    std::setvbuf(file, nullptr, _IONBF, 0);
    BakeWriter writer;
    writer.start(file);
    const std::vector<uint8_t> big = pattern(kMiB, 1);
    writer.write(big.data(), big.size());
    EXPECT_FALSE(writer.good());
    writer.write(uint32_t(3));
    writer.flush();
    std::fclose(file);
    EXPECT_FALSE(writer.good());
    EXPECT_EQ(writer.bytesWritten(), kMiB + 4);
    BakeHash expected;
    expected.update(big.data(), big.size());
    const uint32_t three = 3;
    expected.update(&three, 4);
    EXPECT_EQ(writer.hash().digest(), expected.digest());
}

} // namespace
} // namespace qv
