#include "render/capture/byte_map_runs.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

std::vector<uint8_t> zeros(std::size_t n)
{
    return std::vector<uint8_t>(n, 0);
}
std::vector<uint8_t> sets(std::size_t n)
{
    return std::vector<uint8_t>(n, 1);
}
std::vector<uint8_t> join(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<uint8_t> expand(const std::vector<uint16_t>& runs)
{
    std::vector<uint8_t> map;
    bool set = false;
    for (uint16_t run : runs) {
        map.insert(map.end(), run, set ? 1 : 0);
        set = !set;
    }
    return map;
}

TEST(ByteMapRunsTest, CodesTheTableOfMaps)
{
    struct Case {
        std::string name;
        std::vector<uint8_t> map;
        std::vector<uint16_t> runs;
    };
    const std::vector<Case> cases = {
        {"empty", {}, {}},
        {"five zero", zeros(5), {5}},
        {"five set", sets(5), {0, 5}},
        {"zero set zero", join(join(zeros(3), sets(2)), zeros(4)), {3, 2, 4}},
        {"set values do not matter", {0, 7, 255, 1, 0}, {1, 3, 1}},
        {"65535 zero", zeros(65535), {65535}},
        {"65536 zero", zeros(65536), {65535, 0, 1}},
        {"131070 zero", zeros(131070), {65535, 0, 65535}},
        {"131071 zero", zeros(131071), {65535, 0, 65535, 0, 1}},
        {"long set run", join(zeros(3), sets(70000)), {3, 65535, 0, 4465}},
        {"begins with 65536 set", sets(65536), {0, 65535, 0, 1}},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> runs;
        byteMapRuns(c.map.data(), c.map.size(), runs);
        EXPECT_EQ(runs, c.runs) << c.name;
        std::vector<uint8_t> normalised = c.map;
        for (uint8_t& b : normalised)
            b = b ? 1 : 0;
        EXPECT_EQ(expand(runs), normalised) << c.name;
    }
}

TEST(ByteMapRunsTest, RoundTripsAPatternedMapAndReusesTheList)
{
    std::vector<uint8_t> map(200000);
    uint32_t seed = 12345;
    for (std::size_t i = 0; i < map.size(); ++i) {
        seed = seed * 1103515245 + 12345;
        // Long and short runs alike: stretches of a fixed kind with noise between them.
        map[i] = (i / 70000) % 2 ? 3 : ((seed >> 16) % 7 == 0 ? 9 : 0);
    }
    std::vector<uint16_t> runs;
    byteMapRuns(map.data(), map.size(), runs);
    std::vector<uint8_t> normalised = map;
    for (uint8_t& b : normalised)
        b = b ? 1 : 0;
    EXPECT_EQ(expand(runs), normalised);
    EXPECT_NE(runs.back(), 0);

    const std::vector<uint8_t> small = {0, 0, 1};
    const std::size_t capacity = runs.capacity();
    byteMapRuns(small.data(), small.size(), runs);
    EXPECT_EQ(runs, (std::vector<uint16_t>{2, 1}));
    EXPECT_EQ(runs.capacity(), capacity);
}

} // namespace
} // namespace qv
