// The race course's file: its header, the ring's points a quarter turn apart where expected,
// and the sector's rest zero.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "course_file.h"

namespace qv {
namespace {

uint32_t word32(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

int word16(const std::vector<uint8_t>& bytes, size_t at)
{
    return int16_t(uint16_t(bytes[at] | bytes[at + 1] << 8));
}

struct CourseCase {
    uint32_t points;
    double zStretch;
    uint32_t kept;
    // The point a quarter of the way round, x then z.
    int quarter[2];
};

TEST(CourseFileTest, WritesTheRingsPointsAfterItsHeader)
{
    const CourseCase cases[] = {
        {48, 1, 48, {0, 4096}},
        {48, 0.75, 48, {0, 3072}},
        {4, 9, 4, {0, 32767}},
        {1000, 1, 510, {25, 4096}}, // only what fits in the sector
    };
    for (const CourseCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " points, z times " << c.zStretch);
        const std::vector<uint8_t> bytes = writeCourseFile(c.points, c.zStretch);
        ASSERT_EQ(bytes.size(), courseFileBytes);
        EXPECT_EQ(word32(bytes, 0), 0x52435651u) << "QVCR";
        ASSERT_EQ(word32(bytes, 4), c.kept);
        EXPECT_EQ(word16(bytes, courseHeaderBytes), 4096);
        EXPECT_EQ(word16(bytes, courseHeaderBytes + 2), 0);
        const size_t quarter = courseHeaderBytes + 4 * size_t(c.kept / 4);
        EXPECT_EQ(word16(bytes, quarter), c.quarter[0]);
        EXPECT_EQ(word16(bytes, quarter + 2), c.quarter[1]);
        for (size_t at = courseHeaderBytes + 4 * size_t(c.kept); at < bytes.size(); ++at)
            ASSERT_EQ(bytes[at], 0u) << "at " << at;
    }
}

} // namespace
} // namespace qv
