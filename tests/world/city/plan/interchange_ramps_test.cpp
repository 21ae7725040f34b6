#include "world/city/plan/interchange_ramps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace qv {
namespace {

// A crossed road 20 m wide each side whose ramps merge 7 m off its centre, a link 15 m wide
// each side merging 6 m off its own.
constexpr TrumpetWidths kWidths{20, 7, 15, 6};

std::string kindsOf(const RampShape& ramp)
{
    std::string out;
    for (uint8_t k : ramp.kinds)
        out += char('0' + k);
    return out;
}

struct Built {
    std::vector<RampShape> ramps;
    float runout = 0;
};

Built build(const TrumpetFrame& frame, int orientation)
{
    Built b;
    interchangeRamps(frame, kWidths, orientation, TrumpetParams{}, b.ramps, b.runout);
    return b;
}

TEST(InterchangeRampsTest, FourRampsFromTheCrossedRoadToTheLink)
{
    const Built b = build({1000, 2000, 1, 0, 0, 1}, 1);
    EXPECT_FLOAT_EQ(b.runout, 245.3f);
    ASSERT_EQ(b.ramps.size(), 4u);
    const std::string quarter = std::string(12, '1') + std::string(19, '0') + std::string(12, '2');
    for (size_t r = 0; r < 3; ++r)
        EXPECT_EQ(kindsOf(b.ramps[r]), quarter) << r;
    EXPECT_EQ(kindsOf(b.ramps[3]), std::string(12, '1') + std::string(32, '0') + std::string(13, '2'));

    // The near quarter ramp towards +U leaves the crossed road as its lane 7 m off its centre,
    // 230.3 m along it, and joins the link as its lane 6 m off, 235.3 m back along it.
    const std::vector<float>& q = b.ramps[0].points;
    EXPECT_FLOAT_EQ(q[0], 1230.3f);
    EXPECT_FLOAT_EQ(q[1], 2007);
    EXPECT_FLOAT_EQ(q[q.size() - 2], 1006);
    EXPECT_FLOAT_EQ(q[q.size() - 1], 2235.3f);
    // The loop starts 34.7 m along on the -U side of its centre and ends 9.3 m beyond the
    // crossed road's edge on the far side.
    const std::vector<float>& loop = b.ramps[3].points;
    EXPECT_FLOAT_EQ(loop[0], 1000 - 34.7f);
    EXPECT_FLOAT_EQ(loop[1], 1993);
    EXPECT_FLOAT_EQ(loop[loop.size() - 2], 1006);
    EXPECT_NEAR(loop[loop.size() - 1], 2000 - 29.3f, 1e-3);

    // No two neighbouring points coincide, and none jumps.
    for (size_t r = 0; r < 4; ++r) {
        const std::vector<float>& p = b.ramps[r].points;
        for (size_t i = 2; i < p.size(); i += 2) {
            const float step = std::hypot(p[i] - p[i - 2], p[i + 1] - p[i - 1]);
            EXPECT_GT(step, 0.5f) << r << " " << i;
            EXPECT_LT(step, 20) << r << " " << i;
        }
    }
}

TEST(InterchangeRampsTest, TheOrientationMirrorsTheFarSide)
{
    // In a frame turned a quarter: U along +z, V along -x.
    const TrumpetFrame frame{0, 0, 0, 1, -1, 0};
    const Built plus = build(frame, 1), minus = build(frame, -1);
    for (size_t r = 0; r < 2; ++r)
        EXPECT_EQ(plus.ramps[r].points, minus.ramps[r].points) << r;
    for (size_t r = 2; r < 4; ++r) {
        const std::vector<float>& a = plus.ramps[r].points;
        const std::vector<float>& b = minus.ramps[r].points;
        ASSERT_EQ(a.size(), b.size()) << r;
        for (size_t i = 0; i < a.size(); i += 2) {
            EXPECT_FLOAT_EQ(a[i], b[i]) << r << " " << i;          // the same distance back along V
            EXPECT_FLOAT_EQ(a[i + 1], -b[i + 1]) << r << " " << i; // the other side of U
        }
    }
    // The loop goes to the -U side when the orientation is -1 (z below 0 in this frame), the
    // far quarter ramp to +U.
    EXPECT_LT(minus.ramps[3].points[20 * 2 + 1], 0);
    EXPECT_GT(minus.ramps[2].points[1], 0);
    // The link's own side is +V, here -x; the far side +x.
    EXPECT_LT(plus.ramps[0].points[plus.ramps[0].points.size() - 2], 0);
    EXPECT_GT(plus.ramps[3].points[0], 0);
}

} // namespace
} // namespace qv
