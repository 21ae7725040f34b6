// The atmosphere section of the frame topic: the fit in force or being made, the mist, the
// stage's light and the camera's exposure, where the sky's own boundaries put the camera,
// the band vertices the game drew, the veil and the audits of the corrected model.
#include "world/atmosphere/atmo_fit_text.h"
#include "world/atmosphere/atmo_stage.h"
#include "world/atmosphere/atmo_status.h"

#include "base/format_text.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr float kReportDegrees = 57.29578f;
// The size the correction is reported as (its rows).
constexpr int kCorrectionRows = 32;

using ull = unsigned long long;

// The levels the veil adds over the 0.6 the title's glow starts from, and that base, from
// the veil's linear value at the fit's exposure and gamma.
void veilLevels(const AtmoStage& stage, float& added, float& base)
{
    const AtmoParams& p = stage.fit.params;
    base = 0.6f * 255.0f;
    added = 0.0f;
    const float veil = stage.constants.atmoVeil[0];
    if (veil <= 0.0f || p.radianceExposure <= 0.0f || p.gamma <= 0.0f)
        return;
    const float lifted = veil * p.radianceExposure + std::pow(0.6f, p.gamma);
    added = (std::min(std::pow(lifted, 1.0f / p.gamma), 1.0f) - 0.6f) * 255.0f;
}

std::string cameraExposureLines(const AtmoStage& stage)
{
    const AtmoStage::Metering& m = stage.metering;
    const StageEnvironment& medium = stage.medium;
    const float onFrame = stage.constants.atmoSun[3];
    if (!stage.metered())
        return formatCut(768, "      camera: fixed exposure %.3f; %s display curve\n", double(onFrame),
                         stage.displayCurveName());
    const float fitted = stage.fit.ok ? stage.fit.params.radianceExposure : 1.0f;
    const float metered = m.exposure > 0.0f ? m.exposure : fitted;
    const char* state = !m.hasMeter ? "no meter on this backend" : m.settledInRow >= 2 ? "settled" : "adapting";
    const float compensation = (stage.options ? stage.options->skyExposure : 1.0f) * medium.exposure;
    std::string text = formatCut(
        768,
        "      camera: metered exposure %.3f heading for %.3f (the world's log2 mean luminance %.3f, %u readings "
        "applied %u frames after they were taken, %s), within %.1f stops of the reference %.3f; compensation %.3f, "
        "so %.3f on the frame; %s display curve\n",
        double(metered), double(m.target), double(m.lastLuminance), m.applied, 5u, state,
        double(medium.meteringRangeEv), double(fitted), double(compensation), double(onFrame),
        stage.displayCurveName());
    if (m.applied > 0)
        text += formatCut(220,
                          "      the largest step of the exposure in one reading: %.2f stops, the reading of frame %u; "
                          "%u readings on a repeated clock, %u at most in a row; %u stalls held to %.2f s\n",
                          double(m.largestStep), unsigned(std::max(m.largestStepFrame, 0)), m.repeatedTotal,
                          m.longestRun, m.stalls, double(0.1f));
    return text + describeBlendBelowBlack(m.belowBlack);
}

std::string environmentLines(const AtmoStage& stage)
{
    const StageEnvironment& medium = stage.medium;
    const AtmoConstants& k = stage.constants;
    std::string text = formatCut(768,
                                 "      environment: title stage profile, reference %.1f m; multiple scattering %.2f; "
                                 "aerial perspective %.2f; no camera-dependent fitting\n",
                                 double(medium.referenceAltitude), double(medium.multipleScattering),
                                 double(medium.aerialPerspective));
    const float diameter = 2.0f * std::atan(k.atmoSolar[1]) * kReportDegrees;
    text += formatCut(768,
                      "      authored light: %.3f solar energy, %.3f deg sun diameter; exposure %.3f, surface gain "
                      "%.3f; disc radiance %.1f (FP16 safety ceiling 60000)\n",
                      double(medium.sunRadiance), double(diameter), double(medium.exposure), double(medium.surfaceGain),
                      double(k.atmoSolar[0]));
    return text + cameraExposureLines(stage);
}

// The camera's angles and the band vertices the game drew, at most ten.
std::string bandVerticesLine(const AtmoStage& stage)
{
    const float* r = stage.camera.rotation;
    const float bearing = std::atan2(r[5], r[7]) * kReportDegrees;
    const float pitch = std::asin(std::clamp(-r[6], -1.0f, 1.0f)) * kReportDegrees;
    const float roll = std::atan2(std::fabs(r[0]), std::max(std::fabs(r[3]), 0.000001f)) * kReportDegrees;
    std::string text = formatCut(768, "      camera: bearing %.1f, pitch %.1f, roll %.1f deg; band vertices drawn:",
                                 double(bearing), double(pitch), double(roll));
    size_t listed = 0;
    for (const AtmoStage::DrawnSkyVertex& v : stage.drawnSky) {
        if (listed == 10) {
            text += " ...";
            break;
        }
        const float s = std::max(v.focal, 0.001f);
        const float ex = (v.x - v.centreX) / s;
        const float ey = (v.y - v.centreY) / s;
        const float n = std::sqrt(ex * ex + ey * ey + 1.0f);
        const float d = std::clamp(-(ey / n * r[3] + ex / n * r[0] + 1.0f / n * r[6]), -1.0f, 1.0f);
        text += formatCut(768, " (%.0f,%.0f)%s %02X%02X%02X@%.1f", double(v.x), double(v.y), v.skip ? "c" : "",
                          v.colour[0], v.colour[1], v.colour[2], double(std::asin(d) * kReportDegrees));
        ++listed;
    }
    return text + "\n";
}

std::string veilLine(const AtmoStage& stage)
{
    const AtmoConstants& k = stage.constants;
    const bool prepared = stage.medium.present;
    float added = 0.0f;
    float base = 0.0f;
    veilLevels(stage, added, base);
    const std::string measured = "measured at " + formatOneDecimal(stage.fitSamplesAltitude) + " units, refreshed " +
                                 std::to_string(stage.sampleSets) + " times";
    const float fidelity = prepared ? stage.medium.paletteFidelity : stage.options ? stage.options->skyFidelity : 1.0f;
    std::string comparison;
    if (stage.tableCheck.compared)
        comparison = " (shader and CPU model " + formatOneDecimal(stage.tableCheck.mean) + " levels apart, worst " +
                     formatOneDecimal(stage.tableCheck.worst) + " at " + stage.tableCheck.worstText + ")";
    return formatCut(768,
                     "      altitude %.0f units (%s), sun azimuth %.1f deg%s; the view axis %.0f deg from the sun so "
                     "the veil is +%.0f of %.0f levels (%.5f linear at exposure %.2f; the title's own glow for where "
                     "its sun falls on its screen would be +%.0f); the artist's %s %s: mean |%.1f| worst %.1f %s over "
                     "%d rows, at fidelity %.2f%s\n",
                     double(stage.altitudeUnits), stage.altitudeSource, double(stage.record.sunAt[0]),
                     stage.sunMeasured ? "" : ", the game has not shown its sun yet", double(k.atmoVeil[1]),
                     double(added), double(base), double(k.atmoVeil[0]), double(k.atmoSun[3]), double(k.atmoVeil[3]),
                     prepared ? "radiance tint" : "correction", measured.c_str(), double(stage.correction.mean),
                     double(stage.correction.worst), prepared ? "ratio" : "levels", stage.correction.rows,
                     double(fidelity), comparison.c_str());
}

std::string auditLine(const AtmoStage::SkyAudit& a)
{
    if (a.vertices <= 0)
        return "      audit: no band vertices drawn this frame\n";
    return formatCut(768,
                     "      audit: %u drawn band vertices this frame against the corrected model: by each pixel's own "
                     "bearing to the sun mean %.1f worst %.1f levels, by the frame's heading as the game blends mean "
                     "%.1f worst %.1f; worst over the run %.1f at frame %u\n",
                     unsigned(a.vertices), double(a.meanOwn), double(a.worstOwn), double(a.meanFrame),
                     double(a.worstFrame), double(a.worstEver), unsigned(std::max(a.worstEverFrame, 0)));
}

} // namespace

std::string AtmoStage::statusText() const
{
    AtmosphereState state;
    state.options = options;
    state.backendHasPass = drawEnabled;
    state.titleNamedSky = hasRecord;
    state.worldCamera = hasCamera;
    state.prepared = medium.present;
    state.fitSucceeded = fit.ok;
    state.fitMessage = fit.why;
    return atmosphereStatusName(state);
}

const char* AtmoStage::displayCurveName() const
{
    switch (std::lround(constants.atmoCamera[0])) {
    case 1: return "film (AgX)";
    case 2: return "film (AgX, punchy)";
    case 3: return "film (Khronos PBR Neutral)";
    default: return "shoulder";
    }
}

std::string AtmoStage::boundaryAngles() const
{
    const float altitude = medium.present ? fit.altitudeUnits : altitudeUnits;
    std::string text;
    for (const SkyRecord::Layer& layer : record.layers) {
        const float diff = layer.height - altitude;
        float angle;
        if (layer.distance > 0.0f)
            angle = std::atan2(diff, layer.distance) * kReportDegrees;
        else if (layer.radius > 0.0f && layer.radius <= std::fabs(diff))
            angle = diff < 0.0f ? -90.0f : 90.0f;
        else if (layer.radius > 0.0f)
            angle = std::asin(diff / layer.radius) * kReportDegrees;
        else
            continue;
        if (!text.empty())
            text += " / ";
        text += formatOneDecimal(angle);
    }
    return text.empty() ? std::string("none") : text;
}

std::string AtmoStage::report() const
{
    if (!options || options->skyMode != SkyMode::physical)
        return {};
    if (!hasRecord)
        return "    atmosphere: no sky record from the title this frame\n";
    const AtmoConstants& k = constants;
    std::string text;
    if (k.atmoMist[0] > 0.0f)
        text += formatCut(768,
                          "    mist: extinction %.5f per m at its floor (%.0f m up), scale height %.0f m, albedo "
                          "%.2f; on surfaces, not the sky\n",
                          double(k.atmoMist[0]), double(k.atmoMist[2]), double(k.atmoMist[1]), double(k.atmoMist[3]));
    if (fitting)
        text += formatCut(768,
                          "    atmosphere: a fit is being made on a worker thread (%s), since frame %u, %u frames "
                          "ago%s\n",
                          reason.c_str(), unsigned(fitStartFrame), unsigned(frame - fitStartFrame),
                          fit.ok ? "; the previous fit draws meanwhile" : "; the sky stage draws meanwhile");
    const bool drawing = drawsFit();
    const std::string status = drawing ? std::string("the gradient, by world direction") : statusText();
    text += formatCut(768, "    atmosphere: %s (%s) fitted to %s: %s\n", drawing ? "drawing" : "not drawing",
                      status.c_str(), record.name.c_str(), describeAtmoFit(fit).c_str());
    if (medium.present)
        text += environmentLines(*this);
    if (altitudeEstimates != 0) {
        std::string fromCamera;
        if (gameSkyOverCamera > -100000000.0f)
            fromCamera = ", " + formatOneDecimal(gameSkyOverCamera) + " from the title's camera";
        text += formatCut(768,
                          "      the sky's own boundaries put the camera at %.0f units (%u edges, spread %.0f, %u "
                          "frames ago)%s\n",
                          double(gameAltitude), unsigned(altitudeEstimates), double(gameAltitudeSpread),
                          unsigned(framesSinceAltitude), fromCamera.c_str());
    }
    if (!altitudeWhy.empty())
        text += "      no altitude from the boundaries this frame: " + altitudeWhy + "\n";
    text += bandVerticesLine(*this);
    text += veilLine(*this);
    text += auditLine(audit);

    SkyNode nodes[SkyRecord::maxNodes];
    bool ringUsable = false;
    int dropped = 0;
    record.nodes(medium.present ? fit.altitudeUnits : altitudeUnits, nodes, ringUsable, dropped);
    if (dropped > 0)
        text += formatCut(768,
                          "      the record has more boundaries than the correction holds: %d rows dropped past %d, "
                          "the lowest first - the horizon and under it are uncorrected\n",
                          dropped, kCorrectionRows);
    const std::string circle = k.atmoExtra[0] > -999.0f ? formatOneDecimal(k.atmoExtra[0]) : "none in view";
    text += formatCut(
        768,
        "      fits made %u, the last at frame %u (%s); the boundaries this frame at %s deg, ground circle "
        "%s; %d of %d correction rows this frame\n",
        unsigned(fitsAdopted), unsigned(std::max(lastAdoptionFrame, 0)), reason.c_str(), boundaryAngles().c_str(),
        circle.c_str(), int(k.atmoMisc[3]), kCorrectionRows);
    return text;
}

} // namespace qv
