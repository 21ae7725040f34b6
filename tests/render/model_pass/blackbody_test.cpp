#include "render/model_pass/blackbody.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv {
namespace {

// Worked out apart from the code: Planck's law from h, c and k themselves, summed in 1 nm
// steps against the seven lobes of the matching functions.
struct BlackbodyCase {
    double kelvin;
    double x, y, z;
};

constexpr BlackbodyCase kBodies[] = {
    {1000.0, 7.1787871361e+06, 3.9696782090e+06, 3.0032929154e+04},
    {1850.0, 3.2739787803e+11, 2.4990868086e+11, 2.8312361393e+10},
    {5772.0, 2.6238026491e+15, 2.7006752721e+15, 2.7134855685e+15},
    {6500.0, 4.3573933008e+15, 4.5000360843e+15, 5.0430984736e+15},
    {10000.0, 1.8905067996e+16, 1.9414505348e+16, 2.9024968812e+16},
};

TEST(BlackbodyTest, SumsOfPlanckRadianceAgainstTheMatchingFunctions)
{
    for (const BlackbodyCase& c : kBodies) {
        SCOPED_TRACE(c.kelvin);
        const std::array<double, 3> xyz = blackbodyXyz(c.kelvin);
        EXPECT_NEAR(xyz[0] / c.x, 1.0, 1e-9);
        EXPECT_NEAR(xyz[1] / c.y, 1.0, 1e-9);
        EXPECT_NEAR(xyz[2] / c.z, 1.0, 1e-9);
    }
}

// The sun's body is near white; a 1000 K glow is red and fainter by about nine orders of
// magnitude; hotter bodies turn blue.
TEST(BlackbodyTest, ColourAndBrightnessFollowTheTemperature)
{
    const std::array<double, 3> sun = blackbodyXyz(5772.0);
    const auto [low, high] = std::minmax_element(sun.begin(), sun.end());
    EXPECT_LT(*high / *low, 1.04);
    const std::array<double, 3> ember = blackbodyXyz(1000.0);
    EXPECT_GT(ember[0], ember[1]);
    EXPECT_GT(ember[1], 100.0 * ember[2]);
    EXPECT_LT(ember[1] / sun[1], 1e-8);
    const std::array<double, 3> hot = blackbodyXyz(10000.0);
    EXPECT_GT(hot[2], hot[1]);
    EXPECT_DOUBLE_EQ(blackbodyLuminance(1000.0), ember[1] * 683e-9);
    EXPECT_DOUBLE_EQ(glowLuminance1000(), blackbodyLuminance(1000.0));
    EXPECT_DOUBLE_EQ(sunLuminance5772(), blackbodyLuminance(5772.0));
}

} // namespace
} // namespace qv
