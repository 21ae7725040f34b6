// The check of the sky's two atlases against the atmosphere model.
#include "render/reports/air_validation.h"
#include "world/atmosphere/atmo_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv {
namespace {

size_t at(int slice, int view, int azimuth, int channel)
{
    return ((size_t(slice) * 128 + size_t(view)) * 32 + size_t(azimuth)) * 4 + size_t(channel);
}

// Atlases as a drawing pass would leave them: L 0 and T 1 everywhere, and at the sampled
// texels of the first slice and of the compared ones the model's values out to the distance
// the slice holds, along a view worked out here in double precision.
struct Atlases {
    std::vector<float> L = std::vector<float>(kAirAtlasFloats, 0.0f);
    std::vector<float> T = std::vector<float>(kAirAtlasFloats, 1.0f);

    Atlases(const AtmoModel& model, const AirView& view)
    {
        for (int slice : {0, 2, 10, 31})
            for (int v : {45, 63, 64, 66, 90})
                for (int s : {0, 11, 31}) {
                    const double t = v / 127.0;
                    const double a = view.horizon;
                    const double elevation = t < 0.5 ? (1 - 2 * t) * (1 - 2 * t) * (90 - a) + a
                                                     : a - (2 * t - 1) * (2 * t - 1) * (a + 90);
                    Rgb l{}, tr{};
                    model.skyRadiance(view.altitude, float(elevation), float(s * 180.0 / 31), airSliceDistance(slice),
                                      96, 24, l, tr);
                    for (int c = 0; c < 3; ++c) {
                        L[at(slice, v, s, c)] = l[c];
                        T[at(slice, v, s, c)] = tr[c];
                    }
                }
    }
};

TEST(AirValidationTest, AtlasesOfTheModelPass)
{
    const AtmoModel model;
    const AirView view{500.0f, -1.0f};
    Atlases atlases(model, view);
    const std::string line = airValidationReport(model, view, atlases.L, atlases.T);
    EXPECT_EQ(line.rfind("air validation: PASS; RGB finite/positive yes, zero-distance identity yes; T ", 0), 0u)
        << line;
    EXPECT_TRUE(line.ends_with(" (135 channels)\n")) << line;

    // Just over 1 (up to 1.00001) is tolerated, in the first slice too; 1.0001 is out of range.
    atlases.T[at(5, 0, 0, 1)] = 1.000005f;
    atlases.T[at(0, 3, 4, 2)] = 1.000005f;
    EXPECT_EQ(airValidationReport(model, view, atlases.L, atlases.T).rfind("air validation: PASS;", 0), 0u);
    atlases.T[at(5, 0, 0, 1)] = 1.0001f;
    EXPECT_NE(airValidationReport(model, view, atlases.L, atlases.T).find("FAIL; RGB finite/positive no,"),
              std::string::npos);
}

TEST(AirValidationTest, ASliceOutOfPlaceFails)
{
    const AtmoModel model;
    const AirView view{500.0f, -1.0f};
    const struct {
        int first, second;
        const char* answer;
    } cases[] = {
        // The far end at the eye, and the eye's slice at the far end.
        {0, 31, "air validation: FAIL; RGB finite/positive yes, zero-distance identity no;"},
        // The first slice where the second should be: the identity holds no longer.
        {0, 1, "air validation: FAIL; RGB finite/positive yes, zero-distance identity no;"},
        // Two compared slices exchanged, the first in its place.
        {10, 31, "air validation: FAIL; RGB finite/positive yes, zero-distance identity yes;"},
    };
    const size_t slice = size_t(kAirRows) * kAirColumns * 4;
    for (const auto& c : cases) {
        Atlases atlases(model, view);
        for (std::vector<float>* atlas : {&atlases.L, &atlases.T})
            std::swap_ranges(atlas->begin() + long(c.first * slice), atlas->begin() + long((c.first + 1) * slice),
                             atlas->begin() + long(c.second * slice));
        const std::string line = airValidationReport(model, view, atlases.L, atlases.T);
        EXPECT_EQ(line.rfind(c.answer, 0), 0u) << c.first << " with " << c.second << ": " << line;
    }
}

TEST(AirValidationTest, ANotANumberAnywhereFails)
{
    const AtmoModel model;
    const AirView view{500.0f, -1.0f};
    Atlases atlases(model, view);
    atlases.L[at(17, 100, 3, 0)] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NE(airValidationReport(model, view, atlases.L, atlases.T)
                  .find("air validation: FAIL; RGB finite/positive no, zero-distance identity yes;"),
              std::string::npos);
}

TEST(AirValidationTest, AtlasesOfAnotherShapeAreRefused)
{
    const AtmoModel model;
    const std::vector<float> right(kAirAtlasFloats), longer(kAirAtlasFloats + 4);
    EXPECT_EQ(airValidationReport(model, {}, right, longer), "air validation: FAIL (wrong atlas shape)\n");
    EXPECT_EQ(airValidationReport(model, {}, longer, longer), "air validation: FAIL (wrong atlas shape)\n");
}

} // namespace
} // namespace qv
