#include "render/reports/frame_report.h"

#include "base/format_text.h"
#include "render/pictures/sprite_profile.h"
#include "render/reports/ground_at_point.h"
#include "render/reports/round_sprites.h"
#include "render/sun/sun_sprite_profile.h"
#include "world/stage/stage_frame.h"

#include <cmath>

namespace qv {

namespace {

const char* sourceWords(StageSource source)
{
    switch (source) {
    case StageSource::gameFrame: return "a game frame";
    case StageSource::stageFolder: return "a stage folder";
    case StageSource::titleWorld: return "the title's state, drawn by the engine";
    default: return "nothing";
    }
}

std::string absent(const StageFrame& stage, StagePart part, const char* label, const char* defaultReason)
{
    return noneLine(label, defaultReason, stage.missing(part));
}

std::string sunLines(const StageFrame& stage)
{
    if (!stage.hasSunLight)
        return absent(stage, StagePart::sun, "sun", "no light, so the sun stage draws nothing");
    const SunLight& sun = stage.sun;
    std::string text = formatCut(256, "  sun: %s, world %.3f,%.3f,%.3f, power %.4f, from %u primitives\n",
                                 sun.drawn ? "present" : "held", double(sun.world[0]), double(sun.world[1]),
                                 double(sun.world[2]), double(sun.power), sun.primitives);
    if (sun.angle[1] > 0)
        text += formatCut(256, "    subtends %.4f x %.4f deg (core x corona)\n",
                          double(2.0f * std::atan(sun.angle[0]) * 57.29578f),
                          double(2.0f * std::atan(sun.angle[1]) * 57.29578f));
    else
        text += formatCut(256,
                          "    no angle: %.1f x %.1f px in the pixels of whatever drew it, which another lens cannot "
                          "use\n",
                          double(sun.size[0]), double(sun.size[1]));
    const auto line = [](const char* label, const SunProfile& profile) {
        return std::string("    ") + label + ": " + describeRoundSprite(spriteProfileOf(profile)) + "\n";
    };
    if (stage.hasSunCore && stage.hasSunCorona)
        return text + line("disc", stage.sunCore) + line("halo", stage.sunCorona);
    text += absent(stage, StagePart::sunProfiles, "  sun profiles",
                   "the disc and the halo are drawn round, not along the artwork's own curve");
    if (stage.hasSunCore)
        text += line("disc", stage.sunCore);
    if (stage.hasSunCorona)
        text += line("halo", stage.sunCorona);
    return text;
}

std::string sunRecordLine(const StageFrame& stage)
{
    if (!stage.hasSunRecord)
        return absent(stage, StagePart::sunRecord, "sun record", "the engine has no sun of its own to draw");
    const SunRecord& r = stage.sunRecord;
    const char* glare = !r.glareBase   ? "no glare"
                        : r.glareRules ? "a glare and its rules"
                                       : "a glare without its rules";
    return formatCut(360,
                     "  sun record: %s, %s; the vector %d,%d,%d%s, measured at H %u; %zu chain elements; %zu sprite "
                     "profiles; %s%s\n",
                     r.hasRules ? "rules" : "no rules", r.hasLight ? "a light" : "no light", r.lightVector[0],
                     r.lightVector[1], r.lightVector[2], r.drawsDisc ? " with a disc" : "", unsigned(r.measuredAtH),
                     r.elements.size(), stage.sunRecordProfiles.size(), glare,
                     r.glareBase && !r.hubColourKnown ? ", its colour unknown" : "");
}

std::string sceneryLines(const StageFrame& stage)
{
    std::string text;
    for (const StageFrame::Scenery& item : stage.scenery) {
        const bool loaded = item.package != nullptr;
        std::string place = loaded ? formatCut(200, " at %.1f,%.1f,%.1f, %.3f units a metre", item.at[0], item.at[1],
                                               item.at[2], double(item.unitsPerMetre))
                                   : " - not drawn: " + item.why;
        std::string shown;
        if (loaded && item.shown == SceneryShown::lit) {
            shown = "; drawn only where the world is lit by its own air (scenery_shown lit)";
        } else if (loaded && item.shown == SceneryShown::unlit) {
            bool counterpartRead = item.keepsPlaceOf.empty();
            for (const StageFrame::Scenery& other : stage.scenery)
                counterpartRead = counterpartRead || (other.name == item.keepsPlaceOf && other.package != nullptr);
            shown = counterpartRead ? "; drawn only where the world is not lit by its own air (scenery_shown unlit)"
                                    : "; drawn in every frame: " + item.keepsPlaceOf +
                                          ", which it keeps the place of where the world is lit, did not read";
        }
        text += "  scenery: " + item.name + place + shown + "\n";
    }
    return text;
}

} // namespace

std::string frameReport(const StageFrame& stage, const std::vector<ReportedModel>& models)
{
    std::string text = std::string("stage: from ") + sourceWords(stage.source);
    if (stage.frame != 0)
        text += " at frame " + std::to_string(stage.frame);
    text += formatCut(64, ", world clock %.3f s", stage.worldClock) + "\n";

    text += "  cameras: " + std::to_string(stage.cameras.size());
    if (stage.cameras.empty()) {
        const char* why = stage.missing(StagePart::cameras);
        text += std::string(" - ") + (why ? why : "nothing can be drawn from this frame");
    } else {
        text += " at capture depth " + std::to_string(stage.captureDepth);
        if (const FrameCamera* placed = stage.firstPlacedCamera())
            text += formatCut(160, ", the first with a position at %.1f,%.1f,%.1f", double(placed->position[0]),
                              double(placed->position[1]), double(placed->position[2]));
        else if (stage.firstCamera())
            text += ", none with an absolute position - the ground cannot be placed";
    }
    text += "\n";

    const StageFrame::Projection& p = stage.projection;
    if (p.present) {
        text += formatCut(200, "  projection: H %.1f centre %.1f,%.1f clip %d,%d..%d,%d\n", double(p.h),
                          double(p.centre[0]), double(p.centre[1]), p.area[0], p.area[1], p.area[2], p.area[3]);
        if (p.yStretch != 1.0f) // NaN too
            text += formatCut(200, "    the eye's y stretched %.4f by the pass's transforms (its y row the longer)\n",
                              double(p.yStretch));
    } else {
        text += absent(stage, StagePart::projection, "projection", "nothing knows where the picture plane is");
    }

    const StageFrame::Display& d = stage.display;
    text += d.present
                ? formatCut(140, "  display: %d,%d %ux%u%s\n", d.x, d.y, d.width, d.height, d.depth24 ? " 24-bit" : "")
                : absent(stage, StagePart::display, "display", "no rectangle is being scanned out");

    if (stage.hasRamp)
        text += formatCut(
            220, "  ramp: DQA %d DQB %d H %u, far %.0f,%.0f,%.0f; %.0f%% of the frame's cues, %u distinct%s\n",
            stage.ramp[0], stage.ramp[1], stage.rampH, double(float(stage.rampFar[0]) * 0.0625f),
            double(float(stage.rampFar[1]) * 0.0625f), double(float(stage.rampFar[2]) * 0.0625f),
            stage.rampShare * 100.0, stage.rampDistinct, stage.rampOverflow ? ", and more than the table holds" : "");
    else
        text += absent(stage, StagePart::ramp, "ramp", "the renderer's own haze has no distance to measure against");

    text += stage.hasHaze ? formatCut(80, "  haze colour: %u,%u,%u\n", stage.haze[0], stage.haze[1], stage.haze[2])
                          : absent(stage, StagePart::hazeColour, "haze colour",
                                   "the hardware's far colour stands, which is a tint rather than a haze");

    const StageFrame::FogBand& band = stage.fogBand;
    text += stage.hasFogBand
                ? formatCut(160, "  fog band: %.3f to %.3f, curve %.2f, %s, %s\n", double(band.start), double(band.end),
                            double(band.curve),
                            !band.metricStated ? "shape unsaid"
                            : band.radial      ? "from the camera"
                                               : "along the view axis",
                            band.ownColour ? "toward the title's own haze colour" : "toward the hardware's far colour")
                : absent(stage, StagePart::fogBand, "fog band", "the fog is the hardware's own ramp");

    text += stage.hasSky ? std::string("  sky record: yes\n")
                         : absent(stage, StagePart::skyRecord, "sky record", "the atmosphere has nothing to fit to");
    text += !stage.skyMaskStated  ? "  sky's mask bit: unsaid (the backdrop raises none)\n"
            : stage.skyMaskRaised ? "  sky's mask bit: raised by the backdrop\n"
                                  : "  sky's mask bit: left clear by the backdrop\n";
    if (stage.hasSkyElements) {
        unsigned layers = 0;
        for (size_t slot = 0; slot < 21 && slot < stage.skyElements.slots.size(); ++slot)
            layers += stage.skyElements.slots[slot].kind != 0 ? 1 : 0;
        text += formatCut(160, "  sky elements: %zu stars, %u layers\n", stage.skyElements.stars.size(), layers);
    } else {
        text += absent(stage, StagePart::skyElements, "sky elements", "no stars, no horizon bank, no cloud layers");
    }

    text += sunLines(stage);
    text += sunRecordLine(stage);
    // The stage record keeps no placed models of its own: they are the model resolver's,
    // given beside it.
    if (models.empty())
        text += absent(stage, StagePart::models, "models", "nothing placed a model in this world");
    for (const ReportedModel& model : models)
        text += formatCut(200, "  model: %s at %.1f,%.1f,%.1f, %.3f units a metre, level %d%s%s\n",
                          model.name.empty() ? "(no asset)" : model.name.c_str(), model.position[0], model.position[1],
                          model.position[2], double(model.scale), model.level,
                          model.fadeLevel >= 0 ? strprintf(" fading to %d", model.fadeLevel).c_str() : "",
                          model.hasAsset ? "" : " - no asset, so nothing is drawn");
    text += sceneryLines(stage);
    if (!stage.lights.empty())
        text += formatCut(160,
                          "  lights: %zu of the folder's own (the model look holds %zu); the lamp dials %.3f %.3f "
                          "%.3f %.3f\n",
                          stage.lights.size(), stage.modelLook.lights.size(), double(stage.environment.lampDial[0]),
                          double(stage.environment.lampDial[1]), double(stage.environment.lampDial[2]),
                          double(stage.environment.lampDial[3]));
    if (stage.hasTerrain) {
        text += "  ground: " + stage.terrainName + " at " + stage.terrainFolder + "\n";
        text += stage.groundLevelVertices != 0
                    ? formatCut(160, "    the game's own level this frame: %.3f over %u vertices\n",
                                double(stage.groundLevel), stage.groundLevelVertices)
                    : "    nothing said about its level this frame; the last one stands\n";
    } else {
        text += absent(stage, StagePart::ground, "ground", "the terrain stage leaves the ground to whoever drew it");
    }
    return text;
}

} // namespace qv
