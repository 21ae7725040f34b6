#include "world/atmosphere/atmo_stage.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace qv {

float AtmoStage::fitMetresPerUnit() const
{
    return fit.metresPerUnit > 0.0f ? fit.metresPerUnit : defaultMetresPerUnit;
}

bool AtmoStage::metered() const
{
    return options && options->skyMode == SkyMode::physical && medium.present && medium.metering > 0.5f;
}

void AtmoStage::setMedium(const StageEnvironment& environment)
{
    if (environment.present == medium.present && environment.hash == medium.hash)
        return;
    const bool presenceChanged = environment.present != medium.present;
    if (presenceChanged) {
        hasRecord = false;
        hasCamera = false;
        sunMeasured = false;
        sunColourSeen = false;
    }
    const bool keyChanged = presenceChanged || mediumKey(environment) != mediumKey(medium);
    const bool meteringSwitched = (environment.metering > 0.5f) != (medium.metering > 0.5f);
    if (keyChanged || meteringSwitched)
        metering = Metering{};
    medium = environment;
    environmentPresent = medium.present;
}

void AtmoStage::takeFitResult()
{
    if (!fitting || !task.valid() || task.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    FitResult result = task.get();
    fitting = false;
    if (result.mediumHash != mediumKey(medium) || result.fit.recordHash != record.hash) {
        newRecord = true;
        return;
    }
    installFit(std::move(result));
}

void AtmoStage::installFit(FitResult result)
{
    fit = std::move(result.fit);
    model = std::move(result.model);
    fitMediumHash = result.mediumHash;
    fitAltitudeFromGame = result.altitudeFromGame;
    fitSunFloor = requestSunFloor;
    fitMistStrength = requestMistStrength;
    fitReady = true;
    // The backend reads the new fit's baked sky table back.
    tableReadBack = false;
    fitSamplesAltitude = -1e9f;
    tableCheck = SkyTableCheck{};
    applyFit(true);
    ++fitsAdopted;
    lastAdoptionFrame = frame;
    audit.worstEver = 0.0f;
    audit.worstEverFrame = -1;
}

void AtmoStage::applyFit(bool render)
{
    if (!fitReady || !render)
        return;
    const float mpu = fitMetresPerUnit();
    const float altitude = fit.altitudeUnits;
    record.fitSamples(altitude, fitSamples);
    model.sampleLevels(fitSamples, mpu, fitLevels);
    fitSamplesAltitude = altitude;

    const bool own = medium.present;
    if (own) {
        // The stage's own medium under the fitted sun pulls the targets toward itself.
        AtmoParams params = medium.medium;
        params.sunElevation = fit.params.sunElevation;
        AtmoModel stageModel(params);
        stageModel.buildTransmittance();
        std::vector<Rgb> stageLevels;
        stageModel.sampleLevels(fitSamples, mpu, stageLevels);
        const float f = medium.paletteFidelity;
        for (size_t i = 0; i < fitSamples.size(); ++i) {
            if (fitSamples[i].node < 0)
                continue;
            for (int c = 0; c < 3; ++c)
                fitSamples[i].colour[c] = f * fitSamples[i].colour[c] + (1.0f - f) * stageLevels[i][size_t(c)];
        }
    }

    SkyNode nodes[SkyRecord::maxNodes];
    const int count = record.nodes(altitude, nodes);
    if (!own) {
        buildCorrectionTable(correction, fitSamples, fitLevels, count, altitude);
        ++sampleSets;
        return;
    }

    // With the stage's own medium each cell becomes the ratio of the recorded light to the
    // fitted model's radiance there.
    const std::vector<Rgb> none(fitSamples.size(), Rgb{0.0f, 0.0f, 0.0f});
    buildCorrectionTable(correction, fitSamples, none, count, altitude);
    double sum = 0.0;
    float largest = 0.0f;
    const float gamma = model.params.gamma;
    for (int row = 0; row < correction.rows; ++row) {
        for (int k = 0; k < AtmoCorrection::columns; ++k) {
            float* cell = correction.cell(row, k);
            if (medium.paletteFidelity <= 0.0f) {
                cell[0] = cell[1] = cell[2] = 1.0f;
            } else {
                float lin[3];
                for (int c = 0; c < 3; ++c)
                    lin[c] = std::pow(std::clamp(cell[c] / 255.0f, 0.0f, 1.0f), gamma);
                const float m = std::max({lin[0], lin[1], lin[2]});
                const float f = m > 0.8f ? (0.8f - 0.2f * std::log(1.0f - std::min((m - 0.8f) / 0.2f, 0.9999f))) / m
                                         : 1.0f;
                Rgb radiance;
                Rgb transmittance;
                model.skyRadiance(altitude * mpu, nodes[row].elevation, float(k) * 180.0f / 31.0f, 0.0f, 32, 12,
                                  radiance, transmittance);
                for (int c = 0; c < 3; ++c)
                    cell[c] = std::clamp(
                        lin[c] * f / model.params.radianceExposure / std::max(radiance[size_t(c)], 1e-6f), 0.0f, 16.0f);
            }
            for (int c = 0; c < 3; ++c) {
                sum += cell[c];
                largest = std::max(largest, cell[c]);
            }
        }
    }
    const size_t values = correction.table.size();
    correction.mean = values > 0 ? float(sum / double(values)) : 0.0f;
    correction.worst = largest;
    ++sampleSets;
}

} // namespace qv
