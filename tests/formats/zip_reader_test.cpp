#include "fixture_files.h"
#include "formats/zip_reader.h"
#include "temp_folder.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::buildZip;
using test::ZipEntry;

std::vector<uint8_t> text(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<ZipEntry> sampleEntries()
{
    std::vector<uint8_t> big;
    for (int i = 0; i < 5000; ++i)
        big.push_back(uint8_t("track lap "[i % 10] + i / 1000));
    return {{"readme.txt", text("hello archive"), false},
            {"ground/terrain.txt", big, true},
            {"empty.bin", {}, false},
            {"ground/", {}, false}};
}

std::string directoryRefusal(const std::vector<uint8_t>& bytes, const test::TempFolder& folder)
{
    std::string path = folder / "bent.zip";
    test::writeBytes(path, bytes);
    ZipReader zip;
    std::string reason;
    if (zip.readDirectory(path, &reason, false))
        return "read";
    EXPECT_FALSE(zip.isOpen());
    EXPECT_TRUE(zip.members().empty());
    return reason.substr(path.size() + 2);
}

TEST(ZipReaderTest, PeerArchivesReadByteForByte)
{
    test::TempFolder folder("zip_peer");
    ASSERT_TRUE(test::runImageFixtures("zip " + folder.root().string()));
    for (const char* archive : {"py_stored.zip", "py_deflated.zip", "tool_stored.zip", "tool_deflated.zip"}) {
        SCOPED_TRACE(archive);
        ZipReader zip;
        std::string reason;
        ASSERT_TRUE(zip.readDirectory(folder / archive, &reason, false)) << reason;
        int files = 0, deflated = 0;
        for (const auto& member : zip.members()) {
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(zip.readMember(member.name, bytes, &reason)) << reason;
            if (member.name.back() == '/') {
                EXPECT_TRUE(bytes.empty());
                continue;
            }
            EXPECT_EQ(bytes, test::fileBytes(folder / ("src/" + member.name))) << member.name;
            ++files;
            deflated += member.method == 8;
        }
        EXPECT_EQ(files, 5);
        if (std::string(archive).find("deflated") != std::string::npos)
            EXPECT_GE(deflated, 3);
        else
            EXPECT_EQ(deflated, 0);
    }
}

TEST(ZipReaderTest, DirectoryRefusals)
{
    test::TempFolder folder("zip_dir");
    const auto good = buildZip(sampleEntries());
    auto bent = [&](auto change) {
        auto b = buildZip(sampleEntries());
        change(b);
        return b.bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string sentence;
    } cases[] = {
        {"21 bytes", std::vector<uint8_t>(21, 0), "is not a zip archive"},
        {"no end record", std::vector<uint8_t>(300, 7), "is not a zip archive (no end record)"},
        {"byte after the comment", bent([](test::BuiltZip& z) { z.bytes.push_back(0); }),
         "is not a zip archive (no end record)"},
        {"total 0xFFFF", bent([](test::BuiltZip& z) { test::put16(z.bytes, z.endOffset + 10, 0xFFFF); }),
         "is a ZIP64 archive, which is not read"},
        {"offset 0xFFFFFFFF", bent([](test::BuiltZip& z) { test::put32(z.bytes, z.endOffset + 16, 0xFFFFFFFF); }),
         "is a ZIP64 archive, which is not read"},
        {"second disk", bent([](test::BuiltZip& z) { test::put16(z.bytes, z.endOffset + 4, 1); }),
         "is split over several disks, which is not read"},
        {"entries here", bent([](test::BuiltZip& z) { test::put16(z.bytes, z.endOffset + 8, 1); }),
         "is split over several disks, which is not read"},
        {"directory past end", bent([](test::BuiltZip& z) { test::put32(z.bytes, z.endOffset + 16, 0x10000); }),
         "has a directory past its end"},
        {"too many entries", bent([](test::BuiltZip& z) {
             test::put16(z.bytes, z.endOffset + 8, 5), test::put16(z.bytes, z.endOffset + 10, 5);
         }),
         "has a malformed directory"},
        {"bad entry signature", bent([](test::BuiltZip& z) { z.bytes[z.entryOffsets[1]] ^= 1; }),
         "has a malformed directory"},
        {"name past directory", bent([](test::BuiltZip& z) { test::put16(z.bytes, z.entryOffsets[3] + 28, 200); }),
         "has a malformed directory"},
        {"ZIP64 member", bent([](test::BuiltZip& z) { test::put32(z.bytes, z.entryOffsets[1] + 24, 0xFFFFFFFF); }),
         "has a ZIP64 member, which is not read: ground/terrain.txt"},
        {"twice", buildZip({{"a.txt", text("1")}, {"b", {}}, {"a.txt", text("2")}}).bytes, "names a.txt twice"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(directoryRefusal(c.bytes, folder), c.sentence) << c.what;
    EXPECT_EQ(directoryRefusal(good.bytes, folder), "read");

    ZipReader zip;
    std::string reason;
    EXPECT_FALSE(zip.readDirectory(folder / "missing.zip", &reason, false));
    EXPECT_EQ(reason, folder / "missing.zip" + ": cannot be read");

    // A sparse file of 2 GB costs no disk.
    std::string huge = folder / "huge.zip";
    {
        std::ofstream(huge) << "PK";
    }
    fs::resize_file(huge, uint64_t(1) << 31);
    EXPECT_FALSE(zip.readDirectory(huge, &reason, false));
    EXPECT_EQ(reason, huge + ": is larger than 2 GB, which is not read");

    // Refused with no reason asked for: an archive held open is closed, nothing else changes.
    const std::string held = folder / "held.zip";
    test::writeBytes(held, good.bytes);
    ASSERT_TRUE(zip.readDirectory(held, nullptr, true));
    ASSERT_TRUE(zip.isOpen());
    test::writeBytes(held, std::vector<uint8_t>(300, 7));
    EXPECT_FALSE(zip.readDirectory(held, nullptr, true));
    EXPECT_FALSE(zip.isOpen());
    EXPECT_TRUE(zip.members().empty());
    EXPECT_EQ(zip.path(), held);
}

TEST(ZipReaderTest, EndRecordSearchAndSpareDirectoryBytes)
{
    test::TempFolder folder("zip_end");
    ZipReader zip;
    std::string path = folder / "a.zip";
    test::writeBytes(path, buildZip({}).bytes);
    ASSERT_TRUE(zip.readDirectory(path, nullptr, false));
    EXPECT_TRUE(zip.members().empty());
    EXPECT_EQ(zip.size(), 22u);
    EXPECT_EQ(zip.fingerprint(), 0x14650fb0739d0383ull);

    // A comment that is itself an empty end record: the later record wins.
    std::string fake(22, '\0');
    fake[0] = 'P', fake[1] = 'K', fake[2] = 5, fake[3] = 6;
    test::writeBytes(path, buildZip(sampleEntries(), fake).bytes);
    ASSERT_TRUE(zip.readDirectory(path, nullptr, false));
    EXPECT_TRUE(zip.members().empty());

    auto spare = buildZip(sampleEntries());
    test::put16(spare.bytes, spare.endOffset + 8, 2), test::put16(spare.bytes, spare.endOffset + 10, 2);
    test::writeBytes(path, spare.bytes);
    ASSERT_TRUE(zip.readDirectory(path, nullptr, false));
    EXPECT_EQ(zip.members().size(), 2u);

    auto first = buildZip(sampleEntries());
    test::writeBytes(path, first.bytes);
    ASSERT_TRUE(zip.readDirectory(path, nullptr, false));
    const uint64_t before = zip.fingerprint();
    ASSERT_TRUE(zip.readDirectory(path, nullptr, true));
    EXPECT_EQ(zip.fingerprint(), before);
    test::writeBytes(path, buildZip({{"other.txt", text("x")}}).bytes);
    ASSERT_TRUE(zip.readDirectory(path, nullptr, false));
    EXPECT_NE(zip.fingerprint(), before);
}

TEST(ZipReaderTest, MemberRefusals)
{
    test::TempFolder folder("zip_member");
    std::vector<uint8_t> payload(4000);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = uint8_t(i * 7 / 13);
    auto entries = [&] {
        return std::vector<ZipEntry>{{"plain.txt", text("plain text")},
                                     {"packed.bin", payload, true},
                                     {"secret.txt", text("x"), false, 1},
                                     {"bzip.bin", text("x"), false, 0, 12},
                                     {"empty", {}}};
    };
    struct Case {
        const char* what;
        const char* member;
        std::function<void(test::BuiltZip&)> change;
        std::string sentence;
    } cases[] = {
        {"absent", "nothing", [](test::BuiltZip&) {}, "no such member"},
        {"case", "PLAIN.TXT", [](test::BuiltZip&) {}, "no such member"},
        {"encrypted", "secret.txt", [](test::BuiltZip&) {}, "is encrypted, which is not read"},
        {"method", "bzip.bin", [](test::BuiltZip&) {},
         "is compressed by method 12, which is not read (stored and deflate are)"},
        {"local signature", "plain.txt", [](test::BuiltZip& z) { z.bytes[z.localOffsets[0]] = 'X'; },
         "its local header is not one"},
        {"header past end", "plain.txt",
         [](test::BuiltZip& z) { test::put32(z.bytes, z.entryOffsets[0] + 42, 0x7FFFFFF0); },
         "its local header is not one"},
        {"data past end", "packed.bin",
         [](test::BuiltZip& z) { test::put32(z.bytes, z.entryOffsets[1] + 20, 0x7FFFFFF0); },
         "runs past the archive's end"},
        {"oversized", "packed.bin", [](test::BuiltZip& z) { test::put32(z.bytes, z.entryOffsets[1] + 24, 0xFFFFFFFE); },
         "does not inflate to its size"},
        {"inflates longer", "packed.bin", [](test::BuiltZip& z) { test::put32(z.bytes, z.entryOffsets[1] + 24, 3999); },
         "does not inflate to its size"},
        {"inflates shorter", "packed.bin",
         [](test::BuiltZip& z) { test::put32(z.bytes, z.entryOffsets[1] + 24, 4001); }, "does not inflate to its size"},
        {"stored sizes", "plain.txt", [](test::BuiltZip& z) { test::put32(z.bytes, z.entryOffsets[0] + 24, 9); },
         "is stored at another size than its own"},
        {"crc", "packed.bin", [](test::BuiltZip& z) { z.bytes[z.entryOffsets[1] + 16] ^= 1; }, "its CRC-32 is wrong"},
    };
    for (const auto& c : cases) {
        auto zipBytes = buildZip(entries());
        c.change(zipBytes);
        std::string path = folder / "m.zip";
        test::writeBytes(path, zipBytes.bytes);
        for (bool keepOpen : {false, true}) {
            ZipReader zip;
            ASSERT_TRUE(zip.readDirectory(path, nullptr, keepOpen)) << c.what;
            std::vector<uint8_t> out = {1, 2};
            std::string reason;
            EXPECT_FALSE(zip.readMember(c.member, out, &reason)) << c.what;
            EXPECT_EQ(reason, path + ": " + c.member + ": " + c.sentence) << c.what;
            EXPECT_TRUE(out.empty());
        }
    }

    std::string path = folder / "good.zip";
    test::writeBytes(path, buildZip(entries()).bytes);
    ZipReader zip;
    std::vector<uint8_t> out;
    std::string reason;
    EXPECT_FALSE(zip.readMember("plain.txt", out, &reason));
    EXPECT_EQ(reason, ": plain.txt: no such member") << "a closed reader has no members";
    ASSERT_TRUE(zip.readDirectory(path, nullptr, false));
    ASSERT_TRUE(zip.readMember("packed.bin", out, &reason)) << reason;
    EXPECT_EQ(out, payload);
    ASSERT_TRUE(zip.readMember("empty", out, &reason));
    EXPECT_TRUE(out.empty());

    {
        std::ofstream(path, std::ios::app) << "!";
    }
    EXPECT_FALSE(zip.readMember("plain.txt", out, &reason));
    EXPECT_EQ(reason, path + ": plain.txt: the archive has changed since its directory was read");
    fs::remove(path);
    EXPECT_FALSE(zip.readMember("plain.txt", out, &reason));
    EXPECT_EQ(reason, path + ": plain.txt: the archive cannot be opened");
}

TEST(ZipReaderTest, ThreadsReadMembersAtOnce)
{
    test::TempFolder folder("zip_threads");
    std::string path = folder / "t.zip";
    test::writeBytes(path, buildZip(sampleEntries()).bytes);
    for (bool keepOpen : {false, true}) {
        ZipReader zip;
        ASSERT_TRUE(zip.readDirectory(path, nullptr, keepOpen));
        std::atomic<int> good{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 6; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 40; ++i) {
                    std::vector<uint8_t> out;
                    const char* name = i % 2 ? "readme.txt" : "ground/terrain.txt";
                    if (zip.readMember(name, out, nullptr) && out.size() == (i % 2 ? 13u : 5000u))
                        ++good;
                }
            });
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(good.load(), 240);
    }
}

} // namespace
} // namespace qv
