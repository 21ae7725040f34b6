// The check of the sky's two atlases against the atmosphere model.
#include "render/atmosphere/atmo_model.h"
#include "render/reports/air_validation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qv {
namespace {

size_t at(int slice, int view, int azimuth, int channel)
{
    return ((size_t(slice) * 128 + size_t(view)) * 32 + size_t(azimuth)) * 4 + size_t(channel);
}

// Atlases as a drawing pass would leave them: L 0 and T 1 everywhere, and at the sampled
// texels the model's own values along the ray worked out here in double precision.
struct Atlases {
    std::vector<float> L = std::vector<float>(kAirAtlasFloats, 0.0f);
    std::vector<float> T = std::vector<float>(kAirAtlasFloats, 1.0f);

    Atlases(const AtmoModel& model, const AirView& view)
    {
        for (int slice : {2, 10, 31})
            for (int v : {45, 63, 64, 66, 90})
                for (int s : {0, 11, 31}) {
                    const double t = v / 127.0;
                    const double a = view.horizon;
                    const double elevation = t < 0.5 ? (1 - 2 * t) * (1 - 2 * t) * (90 - a) + a
                                                     : a - (2 * t - 1) * (2 * t - 1) * (a + 90);
                    const double R = model.params.planetRadius;
                    const double r = R + std::max<double>(view.altitude, 1);
                    const double b = r * std::sin(elevation * M_PI / 180);
                    const double top = R + model.params.atmosphereHeight;
                    const double ground = R + view.groundHeight;
                    const double toGround = b * b - (r * r - ground * ground);
                    double path = std::max(std::sqrt(b * b - (r * r - top * top)) - b, 1.0);
                    if (toGround >= 0 && -b - std::sqrt(toGround) > 0)
                        path = -b - std::sqrt(toGround);
                    Rgb l{}, tr{};
                    model.skyRadiance(view.altitude, float(elevation), float(s * 180.0 / 31),
                                      float(slice * slice * path / 961), 96, 24, l, tr);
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
    const AirView view{0.0f, 500.0f, -1.0f};
    Atlases atlases(model, view);
    const std::string line = airValidation(model, view, atlases.L, atlases.T);
    EXPECT_EQ(line.rfind("air validation: PASS; RGB finite/positive yes, zero-distance identity yes; T ", 0), 0u)
        << line;
    EXPECT_TRUE(line.ends_with(" (135 channels)\n")) << line;

    // Just over 1 (up to 1.00001) is tolerated outside slice 0, but breaks the identity inside
    // it; 1.0001 is out of range.
    atlases.T[at(5, 0, 0, 1)] = 1.000005f;
    EXPECT_EQ(airValidation(model, view, atlases.L, atlases.T).rfind("air validation: PASS;", 0), 0u);
    atlases.T[at(0, 3, 4, 2)] = 1.000005f;
    EXPECT_NE(airValidation(model, view, atlases.L, atlases.T)
                  .find("FAIL; RGB finite/positive yes, zero-distance identity no;"),
              std::string::npos);
    atlases.T[at(5, 0, 0, 1)] = 1.0001f;
    EXPECT_NE(airValidation(model, view, atlases.L, atlases.T).find("FAIL; RGB finite/positive no,"),
              std::string::npos);
}

TEST(AirValidationTest, ANotANumberAnywhereFails)
{
    const AtmoModel model;
    const AirView view{0.0f, 500.0f, -1.0f};
    Atlases atlases(model, view);
    atlases.L[at(17, 100, 3, 0)] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NE(airValidation(model, view, atlases.L, atlases.T)
                  .find("air validation: FAIL; RGB finite/positive no, zero-distance identity yes;"),
              std::string::npos);
}

TEST(AirValidationTest, AtlasesOfAnotherShapeAreRefused)
{
    const AtmoModel model;
    const std::vector<float> right(kAirAtlasFloats), longer(kAirAtlasFloats + 4);
    EXPECT_EQ(airValidation(model, {}, right, longer), "air validation: FAIL (wrong atlas shape)\n");
    EXPECT_EQ(airValidation(model, {}, longer, longer), "air validation: FAIL (wrong atlas shape)\n");
}

} // namespace
} // namespace qv
