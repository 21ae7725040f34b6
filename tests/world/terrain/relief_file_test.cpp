#include "world/terrain/relief_file.h"

#include "base/bytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv {
namespace {

// A relief file: its header, `count` cells of (side + 1)^2 zero offsets, then `tail`.
std::vector<uint8_t> reliefBytes(uint32_t version, uint32_t width, uint32_t height, uint32_t side, uint32_t count,
                                 uint32_t scale, const std::vector<uint8_t>& tail = {})
{
    std::vector<uint8_t> out(32, 0);
    std::memcpy(out.data(), "QVRELIEF", 8);
    const uint32_t header[] = {version, width, height, side, count, scale};
    for (int i = 0; i < 6; ++i)
        putLe32(out.data() + 8 + 4 * i, header[i]);
    for (uint32_t c = 0; c < count; ++c) {
        uint8_t index[4];
        putLe32(index, c);
        out.insert(out.end(), index, index + 4);
    }
    out.resize(out.size() + size_t(2) * (side + 1) * (side + 1) * count, 0);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

std::vector<uint8_t> section(const char* tag, uint32_t m, uint32_t n, size_t length)
{
    std::vector<uint8_t> out(12, 0);
    std::memcpy(out.data(), tag, 4);
    putLe32(out.data() + 4, m);
    putLe32(out.data() + 8, n);
    out.resize(12 + length, 7);
    return out;
}

std::vector<uint8_t> detail(uint32_t side, uint32_t count, uint32_t scale, uint32_t firstCell, size_t blockBytes)
{
    std::vector<uint8_t> out(16, 0);
    std::memcpy(out.data(), "DETL", 4);
    putLe32(out.data() + 4, side);
    putLe32(out.data() + 8, count);
    putLe32(out.data() + 12, scale);
    for (uint32_t c = 0; c < count; ++c) {
        uint8_t index[4];
        putLe32(index, firstCell + c);
        out.insert(out.end(), index, index + 4);
    }
    out.resize(out.size() + blockBytes, 0);
    return out;
}

std::vector<uint8_t> joined(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(ReliefFileTest, RefusesBadFilesWithTheirSentence)
{
    std::vector<uint8_t> offGrid = reliefBytes(1, 2, 2, 1, 1, 1);
    putLe32(offGrid.data() + 32, 4);
    std::vector<uint8_t> cut = reliefBytes(1, 2, 2, 1, 2, 1);
    cut.pop_back();
    std::vector<uint8_t> otherMagic = reliefBytes(1, 2, 2, 1, 1, 1);
    otherMagic[0] = 'X';
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"short", std::vector<uint8_t>(31, 0), "not a relief file (no QVRELIEF)"},
        {"another magic", otherMagic, "not a relief file (no QVRELIEF)"},
        {"version 4", reliefBytes(4, 2, 2, 1, 1, 1), "a relief file of a version this build does not read"},
        {"version 0", reliefBytes(0, 2, 2, 1, 1, 1), "a relief file of a version this build does not read"},
        {"side 0", reliefBytes(1, 2, 2, 0, 0, 1), "a relief file whose header does not hold together"},
        {"side past 4096", reliefBytes(1, 2, 2, 4097, 0, 1), "a relief file whose header does not hold together"},
        {"scale 0", reliefBytes(1, 2, 2, 1, 0, 0), "a relief file whose header does not hold together"},
        {"more cells than the grid", reliefBytes(1, 1, 1, 1, 2, 1),
         "a relief file whose header does not hold together"},
        {"cut in its blocks", cut, "a relief file shorter than its header's cells and blocks"},
        {"version 1 a byte long", reliefBytes(1, 2, 2, 1, 1, 1, {0}), "a relief file whose length is not its header's"},
        {"a section header cut", reliefBytes(2, 2, 2, 1, 1, 1, {'L', 'A', 'N', 'D', 0}),
         "a relief file with a section cut short"},
        {"sections of two sizes",
         reliefBytes(2, 2, 2, 1, 1, 1, joined(section("LAND", 64, 64, 4096), section("FRST", 32, 32, 1024))),
         "a relief file whose sections' lengths are not their own"},
        {"a section past the end", reliefBytes(2, 2, 2, 1, 1, 1, section("HILL", 4, 4, 15)),
         "a relief file whose sections' lengths are not their own"},
        {"detail cut", reliefBytes(3, 2, 2, 1, 1, 1, section("DETL", 1, 1, 1)),
         "a relief file with its detail cut short"},
        {"detail side 0", reliefBytes(3, 2, 2, 1, 1, 1, detail(0, 1, 1, 0, 2)),
         "a relief file whose detail does not hold together"},
        {"detail past the end", reliefBytes(3, 2, 2, 1, 1, 1, detail(1, 1, 1, 0, 7)),
         "a relief file whose detail does not hold together"},
        {"detail off the grid", reliefBytes(3, 2, 2, 1, 1, 1, detail(1, 1, 1, 4, 8)),
         "a relief file whose detail names a cell off its grid"},
        {"a cell off the grid", offGrid, "a relief file naming a cell off its grid"},
    };
    for (const Case& c : cases) {
        ReliefFile file;
        std::string reason;
        EXPECT_FALSE(readReliefFile(c.bytes, file, &reason)) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
        EXPECT_FALSE(readReliefFile(c.bytes, file, nullptr)) << c.name;
    }
}

TEST(ReliefFileTest, ReadsSectionsAndDetail)
{
    // In version 2 a detail tag is an ordinary byte section; in version 3 it is the detail.
    ReliefFile two;
    ASSERT_TRUE(readReliefFile(
        reliefBytes(2, 2, 2, 1, 1, 1, joined(section("DETL", 2, 2, 4), section("LAND", 2, 2, 4))), two, nullptr));
    EXPECT_EQ(two.land.size(), 4u);
    EXPECT_TRUE(two.detailCells.empty());
    EXPECT_EQ(two.blocks.size(), 4u);

    ReliefFile three;
    std::string reason;
    ASSERT_TRUE(readReliefFile(
        reliefBytes(3, 2, 2, 1, 1, 1,
                    joined(joined(section("HILL", 2, 1, 2), detail(1, 2, 5, 2, 16)), section("HILL", 2, 1, 2))),
        three, &reason))
        << reason;
    EXPECT_EQ(three.hill.size(), 2u);
    EXPECT_EQ(three.detailCells, (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(three.detailBlocks.size(), 8u);
    EXPECT_EQ(three.detailScale, 5u);
}

} // namespace
} // namespace qv
