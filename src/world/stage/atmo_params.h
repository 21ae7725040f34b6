#pragma once

namespace qv {

// The parameters of one atmosphere medium: the planet, the Rayleigh, Mie and ozone
// coefficients with their scales and heights, the sun, and the display mapping. Lengths
// are metres, coefficients per metre, angles degrees.
struct AtmoParams {
    float planetRadius = 6360000.0f;
    float atmosphereHeight = 100000.0f;
    float rayleighScattering[3] = {5.802e-6f, 13.558e-6f, 33.1e-6f};
    float rayleighScale = 1.0f;
    float rayleighHeight = 8000.0f;
    float mieScattering = 3.996e-6f;
    float mieScale = 1.0f;
    float mieHeight = 1200.0f;
    float mieAsymmetry = 0.76f;
    float mieExtinctionRatio = 1.11f;
    float ozoneAbsorption[3] = {0.650e-6f, 1.881e-6f, 0.085e-6f};
    float ozoneScale = 1.0f;
    float ozoneCentre = 25000.0f;
    float ozoneHalfWidth = 15000.0f;
    float sunColour[3] = {1.0f, 1.0f, 1.0f};
    float sunElevation = 20.0f;
    float ambient[3] = {0.02f, 0.02f, 0.02f};
    float radianceExposure = 20.0f;
    float gamma = 2.2f;
    float multipleScattering = 0.0f;
    float mistExtinction = 0.0f;
    float mistHeight = 180.0f;
    float mistFloor = 0.0f;
    float mistAlbedo = 0.9f;
    float mistAsymmetry = 0.75f;
};

} // namespace qv
