#pragma once

// The fit of the atmosphere to the title's sky: a damped Gauss-Newton search
// (Levenberg-Marquardt) over Rayleigh and Mie strengths and heights, the Mie asymmetry, the
// ozone, the exposure, the ambient colour and, unless it is known, the sun's elevation, in
// a transformed space with box bounds and a prior, so that the model seen through the
// display mapping gives the levels the sky record gives at the same angles.

#include "core/sky_record.h"
#include "world/atmosphere/atmo_model.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv {

struct AtmoFit {
    AtmoParams params;
    bool ok = false;
    bool sunFitted = false;
    float altitudeUnits = 0.0f;
    float metresPerUnit = 0.0f;
    float residualMean = 0.0f;
    float residualWorst = 0.0f;
    int32_t iterations = 0;
    std::vector<SkySample> samples;
    std::vector<Rgb> modelLevels;
    Rgb sunTransmittance{1.0f, 1.0f, 1.0f};
    Rgb sunColour{1.0f, 1.0f, 1.0f};
    bool hasSunColour = false;
    uint64_t recordHash = 0;
    std::string why;
};

// The solver's parameter count with the sun's elevation fitted; one fewer when it is given.
constexpr int kAtmoFitParameters = 11;

// The parameter vector (count 10 or 11) onto the default parameters.
AtmoParams fitParamsToAtmo(const double* p, int count);

// The cost (sum of squared residuals) of a table-less model against the samples: three per
// sample (weighted), three for the painted sun colour when given, one per parameter for the
// prior. residuals, when given, receives them in that order.
double fitResiduals(const AtmoModel& model, const std::vector<SkySample>& samples, float metresPerUnit,
                    const Rgb* sunColour, float sunWeight, std::vector<double>* residuals, const double* p,
                    const double* prior, int count);

// Fits the record's samples taken at an altitude (record units). sunElevation is used, and
// not fitted, when sunGiven.
AtmoFit fitAtmosphere(const SkyRecord& record, float altitudeUnits, float sunElevation, bool sunGiven,
                      float metresPerUnit, const std::optional<Rgb>& sunColour);

// The solver on samples already taken (the fit's steps after sampling); sunDrawn sets the
// sun elevation's lower bound. Fewer than 4 samples leave ok false with the reason.
void fitAtmosphereSamples(AtmoFit& fit, float sunElevation, bool sunGiven, bool sunDrawn);

// The transmittance of the sun's path to a viewer at an altitude (metres, at least 1).
Rgb sunPathTransmittance(const AtmoModel& model, float altitude, int steps);

} // namespace qv
