#include "render/stage/zip_reader_cache.h"

#include "fixture_files.h"
#include "formats/zip_reader.h"
#include "temp_folder.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::buildZip;

TEST(ZipReaderCacheTest, OneReaderPerPath)
{
    test::TempFolder folder("zip_cache");
    const std::vector<test::ZipEntry> entries = {{"readme.txt", {'h', 'i'}, false},
                                                 {"ground/terrain.txt", std::vector<uint8_t>(300, 't'), true}};
    std::string path = folder / "maps.zip";
    test::writeBytes(path, buildZip(entries).bytes);
    auto first = openZipReader(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(openZipReader(path), first);
    EXPECT_TRUE(first->findMember("readme.txt"));
    EXPECT_FALSE(first->findMember("ground\\terrain.txt"));
    EXPECT_FALSE(openZipReader(folder / "none.zip"));
    test::writeBytes(folder / "none.zip", buildZip(entries).bytes);
    EXPECT_FALSE(openZipReader(folder / "none.zip")) << "a failure is remembered for the run";
}

} // namespace
} // namespace qv
