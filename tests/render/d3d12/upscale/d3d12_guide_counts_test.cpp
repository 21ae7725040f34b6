#include "render/d3d12/upscale/d3d12_guide_counts.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv {
namespace {

constexpr uint16_t kOne = 0x3C00, kNearOne = 0x3C05 /* 1.0049 */, kShort = 0x3BD7 /* 0.98 */;
constexpr uint16_t kNaN = 0x7E00, kInfinity = 0x7C00, kQuarter = 0x3400, kThreeQuarters = 0x3A00;

struct Pixel {
    uint8_t albedo[3];
    uint16_t normal[4];
};

std::vector<uint8_t> halves(std::initializer_list<uint16_t> values)
{
    std::vector<uint8_t> out(values.size() * 2);
    std::memcpy(out.data(), std::data(values), out.size());
    return out;
}

void lay(const std::vector<Pixel>& pixels, std::vector<uint8_t>& albedo, std::vector<uint8_t>& normal)
{
    for (const Pixel& p : pixels) {
        albedo.insert(albedo.end(), {p.albedo[0], p.albedo[1], p.albedo[2], 255});
        const std::vector<uint8_t> n = halves({p.normal[0], p.normal[1], p.normal[2], p.normal[3]});
        normal.insert(normal.end(), n.begin(), n.end());
    }
}

TEST(GuideCountsTest, NormalsAreSortedByLengthAndOnlyDrawnPixelsTakePartInTheRanges)
{
    std::vector<uint8_t> albedo, normal;
    lay(
        {
            {{255, 255, 255}, {0, 0, 0, kThreeQuarters}},              // the sky's: its roughness and albedo left out
            {{255, 0, 0}, {0, 0, kNearOne, kQuarter}},                 // 1.005: a unit normal
            {{30, 60, 90}, {0, 0, kShort, kThreeQuarters}},            // 0.98: another length
            {{0, 0, 0}, {0, kOne, 0, kNaN}},                           // a NaN in any channel: not finite
            {{0, 0, 0}, {kInfinity, 0, 0, 0}},                         // so is an infinity
            {{90, 90, 90}, {0, kOne, 0, uint16_t(0x8000 | kQuarter)}}, // a roughness keeps its sign
        },
        albedo, normal);
    // 65504, the largest half, is no hit; 64768 is, and so is 2.5.
    const GuideCounts c = countGuides(albedo, normal, halves({0x7BFF, 0x7BE8, 0x4100, kNaN, 0x7BFF, 0x7BFF}));
    EXPECT_EQ(c.sky, 1u);
    EXPECT_EQ(c.unit, 2u);
    EXPECT_EQ(c.otherLength, 1u);
    EXPECT_EQ(c.notFinite, 2u);
    EXPECT_DOUBLE_EQ(c.roughnessLeast, -0.25);
    EXPECT_DOUBLE_EQ(c.roughnessGreatest, 0.75);
    EXPECT_DOUBLE_EQ(c.albedoLeast, 180.0 / 765.0);
    EXPECT_DOUBLE_EQ(c.albedoGreatest, 270.0 / 765.0);
    EXPECT_EQ(c.hits, 2u);
    EXPECT_DOUBLE_EQ(c.hitLeast, 2.5);
    EXPECT_DOUBLE_EQ(c.hitGreatest, 64768.0);
}

TEST(GuideCountsTest, WithoutADrawnPixelOrAHitGuideTheRangesAreNone)
{
    std::vector<uint8_t> albedo, normal;
    lay({{{128, 128, 128}, {0, 0, 0, 0}}}, albedo, normal);
    const GuideCounts c = countGuides(albedo, normal, {});
    EXPECT_EQ(c.sky, 1u);
    EXPECT_EQ(c.hits, 0u);
    EXPECT_EQ(c.roughnessLeast, 0.0);
    EXPECT_EQ(c.roughnessGreatest, 0.0);
    EXPECT_EQ(c.albedoLeast, 0.0);
    EXPECT_EQ(c.albedoGreatest, 0.0);
    EXPECT_EQ(c.hitLeast, 0.0);
    EXPECT_EQ(c.hitGreatest, 0.0);
}

} // namespace
} // namespace qv
