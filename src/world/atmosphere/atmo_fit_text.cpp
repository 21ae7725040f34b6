#include "world/atmosphere/atmo_fit_text.h"

#include "world/atmosphere/atmo_fit.h"

#include <algorithm>
#include <cstdio>

namespace qv {

std::string describeAtmoFit(const AtmoFit& fit)
{
    if (!fit.ok)
        return "no fit: " + fit.why;
    const AtmoParams& p = fit.params;
    char text[640];
    int n = std::snprintf(
        text, sizeof text,
        "rayleigh x%.2f (H %.0f m), mie x%.1f (H %.0f m, g %.2f), ozone x%.2f, exposure %.1f, ambient %.4f,%.4f,%.4f, "
        "sun %.2f deg%s; %zu samples at %.0f units, residual mean %.1f worst %.1f levels before the correction, %d "
        "iterations",
        double(p.rayleighScale), double(p.rayleighHeight), double(p.mieScale), double(p.mieHeight),
        double(p.mieAsymmetry), double(p.ozoneScale), double(p.radianceExposure), double(p.ambient[0]),
        double(p.ambient[1]), double(p.ambient[2]), double(p.sunElevation), fit.sunFitted ? " (fitted)" : " (measured)",
        fit.samples.size(), double(fit.altitudeUnits), double(fit.residualMean), double(fit.residualWorst),
        fit.iterations);
    std::string out(text, size_t(std::max(n, 0)));
    const Rgb& t = fit.sunTransmittance;
    const float largest = std::max({t[0], t[1], t[2], 1e-6f});
    std::snprintf(text, sizeof text, "; the sun through it %.2f,%.2f,%.2f (transmittance %.3f)", double(t[0] / largest),
                  double(t[1] / largest), double(t[2] / largest), double(largest));
    out += text;
    if (fit.hasSunColour) {
        std::snprintf(text, sizeof text, ", held to the %.2f,%.2f,%.2f the game paints its sun",
                      double(fit.sunColour[0]), double(fit.sunColour[1]), double(fit.sunColour[2]));
        out += text;
    } else {
        out += ", with no sprite colour to hold it to";
    }
    return out;
}

} // namespace qv
