#include "world/atmosphere/atmo_stage.h"

#include "base/fnv64.h"

#include <algorithm>

namespace qv {

uint64_t AtmoStage::mediumKey(const StageEnvironment& environment)
{
    // Only what changes the fitted medium counts: presentation values are held fixed.
    StageEnvironment held = environment;
    for (float* zero :
         {&held.sunHalfAngleTan, &held.sunDisc, &held.bloomScatter, &held.shaftScatter, &held.aerialPerspective,
          &held.waterMist, &held.displayCurve, &held.metering, &held.meteringLowPercent, &held.whiteBalance,
          &held.whiteBalanceTint, &held.surfaceGain, &held.meteringWorld, &held.luminanceUnit})
        *zero = 0.0f;
    for (float* one : {&held.exposure, &held.sunRadiance, &held.sunwardVeil, &held.hazeDistanceScale,
                       &held.meteringRangeEv, &held.grade[0], &held.grade[1], &held.grade[2], &held.lampDial[0],
                       &held.lampDial[1], &held.lampDial[2], &held.lampDial[3]})
        *one = 1.0f;
    held.meteringHighPercent = 100.0f;
    Fnv64 key{held.hashValues(Fnv64::start)};
    if (held.hasSunElevation())
        key.f32(held.sunElevation);
    return key.value;
}

AtmoStage::FitResult AtmoStage::runFit(const FitRequest& request)
{
    FitResult result;
    const StageEnvironment& medium = request.medium;
    if (medium.present) {
        AtmoFit& fit = result.fit;
        fit.params = medium.medium;
        fit.params.multipleScattering = medium.multipleScattering;
        fit.params.mistHeight = medium.mistHeight;
        fit.params.mistAlbedo = medium.mistAlbedo;
        fit.params.mistAsymmetry = medium.mistAsymmetry;
        fit.params.mistExtinction = request.mistStrength * medium.mistExtinction;
        fit.params.mistFloor = request.mistFloor;
        fit.params.sunElevation = request.sunElevation;
        fit.ok = true;
        fit.altitudeUnits = request.altitudeUnits;
        fit.metresPerUnit = request.metresPerUnit;
        fit.hasSunColour = true;
        fit.sunColour = request.sunColour;
        fit.sunTransmittance = sunPathTransmittance(AtmoModel(fit.params),
                                                    request.altitudeUnits * request.metresPerUnit, 24);
        request.record.fitSamples(request.altitudeUnits, fit.samples);
        fit.why = "prepared stage environment";
    } else {
        std::optional<Rgb> painted;
        if (request.hasSunColour)
            painted = request.sunColour;
        result.fit = fitAtmosphere(request.record, request.altitudeUnits, request.sunElevation, request.sunGiven,
                                   request.metresPerUnit, painted);
        result.fit.params.sunElevation = std::max(result.fit.params.sunElevation, request.sunFloor);
    }
    result.fit.recordHash = request.record.hash;
    result.model = AtmoModel(result.fit.params);
    result.model.buildTransmittance();
    parallelRows(result.model, 256);
    result.altitudeFromGame = request.altitudeFromGame;
    result.mediumHash = mediumKey(medium);
    return result;
}

} // namespace qv
