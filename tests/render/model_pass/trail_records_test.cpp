#include "render/model_pass/trail_records.h"
#include "render/shaders/shader_sources.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(TrailRecordsTest, RecordSizesMatchTheShadersRows)
{
    const std::string defines = trailLayoutDefines();
    EXPECT_NE(defines.find("#define kTrailRecordRows " + std::to_string(sizeof(TrailRecord) / 16) + "u"),
              std::string::npos);
    EXPECT_NE(defines.find("#define kTrailStreakRows " + std::to_string(sizeof(StreakRecord) / 16) + "u"),
              std::string::npos);
}

TEST(TrailRecordsTest, MarchParameters)
{
    struct Case {
        std::array<double, 3> camera;
        double metresPerUnit;
        Float4 place;
        Float4 fade;
    };
    const Case cases[] = {
        // -2000.5 m wraps to 1071.5; 1536 m to 0; 1535 stays.
        {{-2000.5, 1536.0, 1535.0}, 1.0, {1071.5f, 0, 1535, 0}, {100, 50, 50, 0}},
        // Four metres a unit: -500.125 units are -2000.5 m; the fades are in units.
        {{-500.125, 0.0, 10.0}, 4.0, {1071.5f, 0, 40, 0}, {25, 12.5f, 12.5f, 0}},
        // No scale: one metre a unit.
        {{3072.25, -1.0, 0.0}, 0.0, {0.25f, 1535, 0, 0}, {100, 50, 50, 0}},
    };
    for (const Case& c : cases) {
        ModelTrailConstants out;
        smokeMarchParams(out, c.camera, c.metresPerUnit, 5, 1279, 720);
        EXPECT_EQ(out.mtrLook, (Float4{0.9f, 0.6f, 1.5f, 2.5f}));
        EXPECT_EQ(out.mtrRes, (Float4{2, 640, 360, 5}));
        EXPECT_EQ(out.mtrPlace, c.place);
        EXPECT_EQ(out.mtrFade, c.fade);
    }
}

TrailRecord puff(float x, float y, float z, float tag)
{
    TrailRecord r;
    r.rows[0] = {x, y, z, tag};
    r.rows[3] = {x + 1, y, z, 0};
    r.rows[5] = {0, 0, 0, 7};
    return r;
}

TrailRecord ribbon(float x0, float x1, float tag)
{
    TrailRecord r;
    r.rows[0] = {x0, 0, 0, tag};
    r.rows[1] = {x1, 0, 0, 0};
    return r;
}

TEST(TrailRecordsTest, PuffsAndRibbonsFarthestFirst)
{
    std::vector<TrailRecord> out;
    std::vector<std::pair<double, uint32_t>> scratch;
    const std::array<double, 3> origin = {100.0, 0.0, 0.0};
    const std::array<double, 3> camera = {90.0, 0.0, 0.0};

    EXPECT_EQ(buildTrailRecords({}, {}, origin, camera, out, scratch), 0u);

    // One puff alone: moved by origin - camera in rows 0 and 3, its last float 0.
    ASSERT_EQ(buildTrailRecords({puff(1, 2, 3, 0)}, {}, origin, camera, out, scratch), 1u);
    EXPECT_EQ(out[0].rows[0], (Float4{11, 2, 3, 0}));
    EXPECT_EQ(out[0].rows[3], (Float4{12, 2, 3, 0}));
    EXPECT_EQ(out[0].rows[5][3], 0.0f);

    // Key points after the move of +10: puffs at 15, -40 and 25 (tags 1 to 3); ribbons with
    // midpoints 30 and -5 (tags 4 and 5).
    const std::vector<TrailRecord> puffs = {puff(5, 0, 0, 1), puff(-50, 0, 0, 2), puff(15, 0, 0, 3)};
    const std::vector<TrailRecord> ribbons = {ribbon(0, 40, 4), ribbon(-20, -10, 5)};
    ASSERT_EQ(buildTrailRecords(puffs, ribbons, origin, camera, out, scratch), 5u);
    const float order[] = {2, 4, 3, 1, 5};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(out[i].rows[0][3], order[i]) << i;
    EXPECT_EQ(out[1].rows[0], (Float4{10, 0, 0, 4}));
    EXPECT_EQ(out[1].rows[1], (Float4{50, 0, 0, 0}));
    EXPECT_EQ(out[1].rows[3], (Float4{0, 0, 0, 0}));
    EXPECT_EQ(out[1].rows[5][3], 1.0f);
    EXPECT_EQ(out[0].rows[5][3], 0.0f);
    EXPECT_EQ(out[0].rows[3][0], -39.0f);
}

Streak streak(uint8_t blend, float brightness, bool r)
{
    Streak s;
    s.blend = blend;
    s.flagR = r;
    for (auto& colour : s.colours)
        colour = {brightness, 0.0f, brightness * 0.5f};
    return s;
}

TEST(TrailRecordsTest, StreaksKeptAndCounted)
{
    struct Case {
        const char* what;
        Streak streak;
        bool kept;
        std::array<uint32_t, 5> counts;
    };
    const Case cases[] = {
        {"dark opaque", streak(0, 0.0f, false), true, {1, 0, 0, 0, 0}},
        {"dark half", streak(1, 0.0f, false), true, {0, 1, 0, 0, 0}},
        {"dark adding", streak(2, 0.0f, false), false, {0, 0, 0, 0, 0}},
        {"negative subtracting", streak(3, -1.0f, false), false, {0, 0, 0, 0, 0}},
        {"dark quarter, blend past 4", streak(9, 0.0f, false), false, {0, 0, 0, 0, 0}},
        {"dark adding with R", streak(2, 0.0f, true), true, {1, 0, 1, 0, 0}},
        {"lit adding", streak(2, 0.1f, false), true, {0, 0, 1, 0, 0}},
        {"opaque with R", streak(0, 0.5f, true), true, {1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<StreakRecord> out;
        std::array<uint32_t, 5> counts{9, 9, 9, 9, 9};
        EXPECT_EQ(collectStreaks({c.streak}, {}, out, counts), c.kept ? 1u : 0u) << c.what;
        EXPECT_EQ(counts, c.counts) << c.what;
    }
}

TEST(TrailRecordsTest, StreakRecordLayout)
{
    Streak s;
    for (int c = 0; c < 4; ++c) {
        s.corners[c] = {10.0 + c, 20.0, 30.0};
        s.colours[c] = {0.1f * float(c + 1), 0.2f, 0.3f};
        s.uv[c] = {float(c), float(10 + c)};
    }
    s.law = {-2.0f, 0.5f, 0.75f};
    s.blend = 7;
    s.flagQ = true;
    s.flagV = true;
    std::vector<StreakRecord> out;
    std::array<uint32_t, 5> counts{};
    ASSERT_EQ(collectStreaks({s}, {10.0, 20.0, 40.0}, out, counts), 1u);
    const StreakRecord& r = out[0];
    // Blend 4 (clamped) x 16 + V 8 + Q 4.
    EXPECT_EQ(r.rows[0], (Float4{0, 0, -10, 0}));
    EXPECT_EQ(r.rows[1], (Float4{1, 0, -10, 0.5f}));
    EXPECT_EQ(r.rows[2], (Float4{2, 0, -10, 0.75f}));
    EXPECT_EQ(r.rows[3], (Float4{3, 0, -10, 76}));
    EXPECT_EQ(r.rows[4], (Float4{0.1f, 0.2f, 0.3f, 0}));
    EXPECT_EQ(r.rows[7], (Float4{0.4f, 0.2f, 0.3f, 0}));
    EXPECT_EQ(r.rows[8], (Float4{0, 10, 1, 11}));
    EXPECT_EQ(r.rows[9], (Float4{2, 12, 3, 13}));
    EXPECT_EQ(counts, (std::array<uint32_t, 5>{0, 0, 0, 0, 1}));
}

} // namespace
} // namespace qv
