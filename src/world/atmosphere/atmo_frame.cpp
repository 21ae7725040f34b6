// The atmosphere stage's step once a frame: it takes the title's sky record, works out the
// viewer's altitude, decides whether the model must be fitted again and says why, starts the
// fit on a worker, meters the exposure and fills the shaders' block.
#include "world/atmosphere/atmo_stage.h"

#include "base/format_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

namespace qv {

namespace {

constexpr float kFrameDegrees = 57.2957795f;
constexpr int kMatchLevels = 3;
constexpr float kNarrowEdge = 64.0f;
constexpr int kJumpsTaken = 3;
constexpr int kMeterDelay = 5;

bool within(const float a[3], const uint8_t b[3])
{
    for (int c = 0; c < 3; ++c)
        if (std::fabs(a[c] - float(b[c])) > float(kMatchLevels))
            return false;
    return true;
}

bool within(const float a[3], const float b[3])
{
    for (int c = 0; c < 3; ++c)
        if (std::fabs(a[c] - b[c]) > float(kMatchLevels))
            return false;
    return true;
}

// The zenith colour the record shows at a viewer's height.
void zenithColourAt(const SkyRecord& record, float height, float out[3])
{
    const std::vector<SkyRecord::ZenithSample>& at = record.zenithAt;
    if (height < at.front().height) {
        for (int c = 0; c < 3; ++c)
            out[c] = float(record.zenith[c]);
        return;
    }
    if (height >= at.back().height) {
        for (int c = 0; c < 3; ++c)
            out[c] = float(at.back().colour[c]);
        return;
    }
    size_t i = 0;
    while (i + 1 < at.size() && at[i + 1].height <= height)
        ++i;
    const float span = std::max(at[i + 1].height - at[i].height, 1.0f);
    const float t = (height - at[i].height) / span;
    for (int c = 0; c < 3; ++c)
        out[c] = float(at[i].colour[c]) + (float(at[i + 1].colour[c]) - float(at[i].colour[c])) * t;
}

// What the fit task returns when it cannot fit: a result the stage adopts like any other,
// whose fit says why it failed.
AtmoStage::FitResult failedFit(const AtmoStage::FitRequest& request, std::string why)
{
    AtmoStage::FitResult result;
    result.fit.why = std::move(why);
    result.fit.altitudeUnits = request.altitudeUnits;
    result.fit.metresPerUnit = request.metresPerUnit;
    result.fit.recordHash = request.record.hash;
    result.altitudeFromGame = request.altitudeFromGame;
    result.mediumHash = AtmoStage::mediumKey(request.medium);
    return result;
}

AtmoStage::FitResult guardedFit(AtmoStage::FitResult (*body)(const AtmoStage::FitRequest&),
                                const AtmoStage::FitRequest& request)
{
    try {
        return body(request);
    } catch (const std::exception& e) {
        return failedFit(request, std::string("the atmosphere's fit stopped: ") + e.what());
    } catch (...) {
        return failedFit(request, "the atmosphere's fit stopped on an unknown failure");
    }
}

} // namespace

bool AtmoStage::drawsFit() const
{
    return options && options->skyMode == SkyMode::physical && drawEnabled && hasRecord && fit.ok && hasCamera;
}

void AtmoStage::noteReadiness()
{
    const bool sunPlaced = record.sunAt[1] > SkyRecord::sunUnstated + 1.0f || sunMeasured ||
                           (medium.present && medium.hasSunElevation());
    switches = {fitReady && fit.ok, sunPlaced, hasRecord, !model.multiScatteringTable.empty()};
}

float AtmoStage::sunFloor() const
{
    if (medium.present && medium.hasSunElevation())
        return -90.0f;
    return options ? options->sunElevation : 0.0f;
}

void AtmoStage::takeSkyRecord(const SkyRecord* frameRecord)
{
    drawnVertexCount = int32_t(drawnSky.size());
    drawnSky.clear();
    if (!options || options->skyMode != SkyMode::physical) {
        hasRecord = false;
        return;
    }
    if (!frameRecord) {
        if (!hasRecord)
            return;
        if (drawnVertexCount > 0) {
            framesWithoutRecord = 0;
        } else if (++framesWithoutRecord >= recordLossFrames) {
            hasCamera = false;
            hasRecord = false;
        }
        return;
    }
    if (hasRecord) {
        if (frameRecord->hash == record.hash) {
            // The record in use, seen again: a new one must now be seen twice running.
            pendingHash = 0;
        } else if (frameRecord->hash == pendingHash) {
            record = *frameRecord;
            newRecord = true;
        } else {
            pendingHash = frameRecord->hash;
        }
    } else {
        record = *frameRecord;
        if (!(fit.ok && fit.recordHash == frameRecord->hash && fitMediumHash == mediumKey(medium)))
            newRecord = true;
        pendingHash = 0;
    }
    hasRecord = true;
    framesWithoutRecord = 0;
}

bool AtmoStage::measureAltitude()
{
    ++framesSinceAltitude;
    if (drawnSky.empty() || record.layers.empty())
        return false;
    const float* r = camera.rotation;
    const float roll = std::atan2(std::fabs(r[1]), std::max(std::fabs(r[4]), 1e-6f)) * kFrameDegrees;
    if (roll > 30.0f) {
        altitudeWhy = "rolled " + formatOneDecimal(roll) + " deg";
        return false;
    }
    const float azimuth = std::atan2(r[6], r[8]) * kFrameDegrees;
    float turned = std::fmod(azimuth - record.sunAt[0] + 540.0f, 360.0f);
    if (turned < 0.0f)
        turned += 360.0f;
    const float heading = std::fabs(turned - 180.0f);
    float sunX = 0.0f;
    float sunY = 0.0f;
    float glow = 0.0f;
    if (sunOnScreen(sunX, sunY) && record.glow[1] > 0.0f)
        glow = record.glow[0] * std::max(0.0f, 1.0f - (std::fabs(sunX) + std::fabs(sunY)) / record.glow[1]);

    const size_t layerCount = record.layers.size();
    std::vector<std::array<float, 3>> colours(layerCount);
    for (size_t i = 0; i < layerCount; ++i)
        SkyRecord::bandColour(record.layers[i], heading, colours[i].data(), glow);
    if (!record.zenithAt.empty() && altitudeUnits > 0.0f) {
        float zenith[3];
        zenithColourAt(record, altitudeUnits, zenith);
        const float g = record.layers[0].glows ? glow : 0.0f;
        for (int c = 0; c < 3; ++c)
            colours[0][size_t(c)] = std::clamp(zenith[c] + g, 0.0f, 255.0f);
    }

    std::vector<float> estimates;
    unsigned matched = 0;
    unsigned narrow = 0;
    for (size_t i = 0; i < layerCount; ++i) {
        bool unique = true;
        for (size_t j = 0; j < layerCount && unique; ++j)
            if (j != i && within(colours[i].data(), colours[j].data()))
                unique = false;
        if (!unique)
            continue;
        const bool last = i + 1 == layerCount;
        const DrawnSkyVertex* left = nullptr;
        const DrawnSkyVertex* right = nullptr;
        for (const DrawnSkyVertex& v : drawnSky) {
            if (v.skip || v.focal <= 0.0f)
                continue;
            const float colour[3] = {float(v.colour[0]), float(v.colour[1]), float(v.colour[2])};
            bool hit = within(colours[i].data(), v.colour);
            if (!hit && last && record.hasGround && within(colour, record.ground)) {
                hit = true;
                for (int c = 0; c < 3; ++c)
                    groundMatch[c] = record.ground[c];
            }
            if (!hit)
                continue;
            if (!left || v.x < left->x)
                left = &v;
            if (!right || v.x > right->x)
                right = &v;
        }
        if (!left)
            continue;
        ++matched;
        if (right->x - left->x < kNarrowEdge) {
            ++narrow;
            continue;
        }
        float g = (right->y - left->y) * (left->centreX - left->x) / (right->x - left->x) + left->y - left->centreY;
        g /= left->focal;
        const float n = std::sqrt(g * g + 1.0f);
        const float worldY = r[4] * g / n + r[7] / n;
        const float e = std::asin(std::clamp(-worldY, -1.0f, 1.0f));
        const SkyRecord::Layer& layer = record.layers[i];
        if (layer.distance > 0.0f)
            estimates.push_back(layer.height - std::tan(e) * layer.distance);
        else if (layer.radius > 0.0f)
            estimates.push_back(layer.height - std::sin(e) * layer.radius);
    }
    if (estimates.empty()) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "of %zu drawn vertices none carried a boundary's colour at heading %.0f deg from the sun (%u "
                      "boundaries matched, %u of them on too narrow an edge)",
                      drawnSky.size(), double(heading), matched, narrow);
        altitudeWhy = text;
        return false;
    }
    std::sort(estimates.begin(), estimates.end());
    const float median = estimates[estimates.size() / 2];
    if (altitudeEstimates > 0 && std::fabs(median - gameAltitude) > 0.3f * std::max(std::fabs(gameAltitude), 2000.0f) &&
        rejectedJumps + 1 < kJumpsTaken) {
        ++rejectedJumps;
        altitudeWhy = formatOneDecimal(median) + " units rejected as a jump from " + formatOneDecimal(gameAltitude);
        return false;
    }
    rejectedJumps = 0;
    altitudeWhy.clear();
    gameAltitude = median;
    gameAltitudeSpread = estimates.back() - estimates.front();
    altitudeEstimates = int32_t(estimates.size());
    framesSinceAltitude = 0;
    return true;
}

void AtmoStage::refit(const float* sunDirection, const Rgb* paintedSun, int32_t frameNumber)
{
    frame = frameNumber;
    const bool advanced = options && options->skyMode == SkyMode::physical;
    if (!advanced || !hasRecord) {
        hasCamera = false;
        drawnSky.clear();
        return;
    }
    if (!hasCamera)
        return;
    const bool own = medium.present;
    const bool measured = !own && measureAltitude();
    altitudeFromGame = false;
    gameSkyOverCamera = -1e9f;
    if (camera.hasPosition) {
        altitudeSource = "the title's own camera";
        altitudeUnits = -camera.position[1];
        altitudeFromGame = true;
        if (measured)
            gameSkyOverCamera = gameAltitude - altitudeUnits;
    } else if (measured) {
        altitudeSource = "the game's own sky boundaries";
        altitudeUnits = gameAltitude;
        altitudeFromGame = true;
    } else if (altitudeEstimates > 0 && framesSinceAltitude < heldAltitudeFrames) {
        altitudeSource = "the game's own sky boundaries, held";
        altitudeUnits = gameAltitude;
        altitudeFromGame = true;
    } else if (camera.knowsFarHeight && camera.farHeight > 0.0f) {
        altitudeSource = "the height above the far geometry in view";
        altitudeUnits = camera.farHeight;
    } else {
        altitudeSource = "unknown, taken as sea level";
        altitudeUnits = 0.0f;
    }

    if (own) {
        sunColourSeen = false;
    } else {
        if (paintedSun) {
            sunColour = *paintedSun;
            sunColourSeen = true;
        }
        if (sunDirection) {
            sunMeasured = true;
            measuredSunElevation = std::asin(std::clamp(-sunDirection[1], -1.0f, 1.0f)) * kFrameDegrees;
        }
    }

    takeFitResult();
    const bool sunIsStated = record.sunAt[1] > SkyRecord::sunUnstated + 1.0f || sunMeasured;
    const char* why = nullptr;
    if (newRecord)
        why = "a new sky record";
    else if (!fit.ok)
        why = "no fit yet";
    else if (record.hash != fit.recordHash)
        why = "the record's identity moved";
    else if (mediumKey(medium) != fitMediumHash)
        why = "a new medium";
    else if (fit.sunFitted && sunIsStated)
        why = "the game has since shown where its sun is";
    else if (std::fabs(fitSunFloor - sunFloor()) > 0.001f)
        why = "the sun's floor changed (modern.sun_elevation)";
    else if (!fit.hasSunColour && sunColourSeen)
        why = "the game has since painted its sun";
    else if (own) {
        const float strength = options ? options->skyMist : 1.0f;
        if (std::fabs(fit.params.mistFloor - mistFloor) > 0.01f || std::fabs(fitMistStrength - strength) > 1e-4f)
            why = "the mist's floor or its strength moved under the prepared medium";
    } else if (!fitAltitudeFromGame && altitudeFromGame &&
               std::fabs(gameAltitude - fit.altitudeUnits) > 0.1f * std::max(gameAltitude, 1000.0f)) {
        why = "the game's own sky has since stated the altitude";
    } else if (options->skyRefit && std::fabs(altitudeUnits - fit.altitudeUnits) > 0.5f) {
        why = "the altitude moved and this host asks for a fit at the one it is at";
    }
    if (why) {
        reason = why;
        fitNow(sunIsStated);
    }
    newRecord = false;

    meter();
    buildConstants();
    if (!drawnSky.empty())
        auditDrawnSky();
}

void AtmoStage::fitNow(bool sunIsStated)
{
    if (fitting)
        return;
    const bool own = medium.present;
    float elevation = record.sunAt[1];
    if (own && medium.hasSunElevation())
        elevation = medium.sunElevation;
    if (elevation <= SkyRecord::sunUnstated + 1.0f)
        elevation = own ? 0.0f : sunMeasured ? measuredSunElevation : elevation;
    const float floor = sunFloor();
    requestSunFloor = floor;
    if (elevation > SkyRecord::sunUnstated + 1.0f)
        elevation = std::max(elevation, floor);

    FitRequest request;
    request.record = record;
    request.metresPerUnit = record.metresPerUnit > 0.0f ? record.metresPerUnit : 0.2f;
    request.altitudeUnits = own ? medium.referenceAltitude / std::max(request.metresPerUnit, 1e-6f) : altitudeUnits;
    request.sunElevation = elevation;
    request.sunGiven = sunIsStated;
    request.hasSunColour = sunColourSeen;
    request.sunColour = sunColour;
    request.altitudeFromGame = altitudeFromGame;
    request.medium = medium;
    request.sunFloor = floor;
    request.mistStrength = options ? options->skyMist : 1.0f;
    requestMistStrength = request.mistStrength;
    request.mistFloor = mistFloor;

    try {
        task = std::async(std::launch::async, [body = fitBody, request] { return guardedFit(body, request); });
    } catch (const std::exception& e) {
        // No worker could be started: the failure is handed over as the fit's result.
        std::promise<FitResult> failed;
        failed.set_value(
            failedFit(request, std::string("the atmosphere's fit could not start its worker: ") + e.what()));
        task = failed.get_future();
    }
    fitting = true;
    fitStartFrame = frame;
}

void AtmoStage::meter()
{
    if (!metered())
        return;
    const float reference = fit.ok ? fit.params.radianceExposure : 1.0f;
    const float range = std::exp2(std::max(medium.meteringRangeEv, 0.0f));
    Metering::ClockSlot& slot = metering.clock[size_t(frame % Metering::clockSlots)];
    slot.frame = frame;
    slot.time = frameTime;
    if (!metering.firstFrameNoted) {
        metering.firstFrameNoted = true;
        metering.firstFrame = frame;
    }
    std::vector<Metering::Reading>& pending = metering.pending;
    size_t kept = 0;
    for (size_t i = 0; i < pending.size(); ++i) {
        if (pending[i].frame <= frame - kMeterDelay)
            metering.applyReading(pending[i], reference, range, frameTime);
        else
            pending[kept++] = pending[i];
    }
    pending.resize(kept);
}

} // namespace qv
