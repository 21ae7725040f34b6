#include "fixture_files.h"
#include "formats/zip_reader.h"
#include "formats/zip_reader_cache.h"
#include "temp_folder.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace qv {
namespace {

std::vector<uint8_t> archiveOf(const std::string& name, const std::string& content)
{
    return test::buildZip({{name, std::vector<uint8_t>(content.begin(), content.end())}}).bytes;
}

std::string memberText(ZipReader& reader, const std::string& name)
{
    std::vector<uint8_t> bytes;
    std::string reason;
    EXPECT_TRUE(reader.readMember(name, bytes, &reason)) << reason;
    return std::string(bytes.begin(), bytes.end());
}

TEST(ZipReaderCacheTest, EachPathOpensOnceAndKeepsWhatItFoundForTheCachesLife)
{
    test::TempFolder folder("zip_cache");
    const std::string first = folder / "0.maps";
    const std::string second = folder / "1.maps";
    const std::string missing = folder / "2.maps";
    const std::string notZip = folder / "3.maps";
    test::writeBytes(first, archiveOf("a.bctex", "first"));
    test::writeBytes(second, archiveOf("b.bctex", "second"));
    test::writeBytes(notZip, std::vector<uint8_t>(64, 7));

    ZipReaderCache cache;
    const std::shared_ptr<ZipReader> reader = cache.openZipReader(first);
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(reader->isOpen());
    EXPECT_EQ(cache.openZipReader(first), reader);
    const std::shared_ptr<ZipReader> other = cache.openZipReader(second);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, reader);
    EXPECT_EQ(other->findMember("a.bctex"), nullptr);
    EXPECT_EQ(memberText(*other, "b.bctex"), "second");
    EXPECT_EQ(cache.openZipReader(missing), nullptr);
    EXPECT_EQ(cache.openZipReader(notZip), nullptr);
    EXPECT_EQ(cache.openZipReader(folder.root().string()), nullptr);

    // A path that failed is not tried again, and a changed archive is not noticed: the
    // reader kept its file open and reads what it opened.
    test::writeBytes(missing, archiveOf("c.bctex", "late"));
    std::filesystem::remove(first);
    test::writeBytes(first, archiveOf("z.bctex", "replaced"));
    EXPECT_EQ(cache.openZipReader(missing), nullptr);
    EXPECT_EQ(cache.openZipReader(first), reader);
    EXPECT_EQ(memberText(*reader, "a.bctex"), "first");

    ZipReaderCache fresh;
    const std::shared_ptr<ZipReader> late = fresh.openZipReader(missing);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(memberText(*late, "c.bctex"), "late");
    EXPECT_NE(fresh.openZipReader(first)->findMember("z.bctex"), nullptr);
}

TEST(ZipReaderCacheTest, ThreadsAskingAtOnceShareOneReader)
{
    test::TempFolder folder("zip_cache_threads");
    const std::string path = folder / "0.maps";
    test::writeBytes(path, archiveOf("a.bctex", "shared"));
    ZipReaderCache cache;
    std::vector<std::shared_ptr<ZipReader>> got(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < got.size(); ++t)
        threads.emplace_back([&cache, &got, &path, t] { got[t] = cache.openZipReader(path); });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_NE(got[0], nullptr);
    for (const std::shared_ptr<ZipReader>& reader : got)
        EXPECT_EQ(reader, got[0]);
    EXPECT_EQ(memberText(*got[0], "a.bctex"), "shared");
}

} // namespace
} // namespace qv
