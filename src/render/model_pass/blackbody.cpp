#include "render/model_pass/blackbody.h"

#include <cmath>

namespace qv {
namespace {

// One lobe of a matching function: its height, centre and the widths below and above it.
struct Lobe {
    double a;
    double mu;
    double below;
    double above;
};

constexpr Lobe kX[] = {{1.056, 599.8, 37.9, 31.0}, {0.362, 442.0, 16.0, 26.7}, {-0.065, 501.1, 20.4, 26.2}};
constexpr Lobe kY[] = {{0.821, 568.8, 46.9, 40.5}, {0.286, 530.9, 16.3, 31.1}};
constexpr Lobe kZ[] = {{1.217, 437.0, 11.8, 36.0}, {0.681, 459.0, 26.0, 13.8}};

template <size_t N>
double matching(const Lobe (&lobes)[N], double lambda)
{
    double sum = 0.0;
    for (const Lobe& lobe : lobes) {
        const double t = (lambda - lobe.mu) / (lambda < lobe.mu ? lobe.below : lobe.above);
        sum += lobe.a * std::exp(-0.5 * t * t);
    }
    return sum;
}

} // namespace

std::array<double, 3> blackbodyXyz(double kelvin)
{
    // 2hc^2 and hc, with k the Boltzmann constant.
    constexpr double kTwoHcc = 1.1910429723971884e-16;
    constexpr double kHc = 1.9864458571489286e-25;
    constexpr double kBoltzmann = 1.380649e-23;
    std::array<double, 3> xyz{};
    for (int nm = 360; nm <= 830; ++nm) {
        const double lambda = double(nm);
        const double l = lambda * 1e-9;
        const double radiance = kTwoHcc / (l * l * l * l * l) / std::expm1(kHc / (l * kBoltzmann * kelvin));
        xyz[0] += radiance * matching(kX, lambda);
        xyz[1] += radiance * matching(kY, lambda);
        xyz[2] += radiance * matching(kZ, lambda);
    }
    return xyz;
}

double blackbodyLuminance(double kelvin)
{
    return blackbodyXyz(kelvin)[1] * 683.0 * 1e-9;
}

double glowLuminance1000()
{
    static const double y = blackbodyLuminance(1000.0);
    return y;
}

double sunLuminance5772()
{
    static const double y = blackbodyLuminance(5772.0);
    return y;
}

} // namespace qv
