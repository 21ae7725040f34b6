#include "render/reports/sky_topic.h"

#include "base/format_text.h"
#include "core/scene_parts.h"
#include "core/title_module.h"
#include "render/frame/scene_resolve.h"
#include "render/reports/scene_status.h"

namespace qv {

namespace {

constexpr uint32_t kSkyGroup = 1;

// What became of one sky part, the first that applies.
std::string partFate(const SceneResolve& scene, uint32_t id, int mode)
{
    const auto n = [&](PartTally which) { return scene.tally(which, id); };
    const uint64_t stage = n(PartTally::bySkyStage);
    if (n(PartTally::byEngineSky) != 0)
        return stage == 0 ? " drawn by the engine from the sky record"
                          : " drawn by the engine from the sky record, " + std::to_string(stage) +
                                " by the sky stage without one";
    if (n(PartTally::byAtmosphere) != 0)
        return stage == 0 ? " drawn by the atmosphere"
                          : " drawn by the atmosphere, " + std::to_string(stage) +
                                " by the sky stage before it was "
                                "fitted";
    if (stage != 0 && mode == 3 && partLayer(id) == SkyLayer::gradient)
        return " drawn by the sky stage, not the atmosphere: " + scene.atmosphere.statusText();
    if (stage != 0)
        return " drawn by the sky stage";
    if (n(PartTally::noSkyStage) != 0)
        return " left to the console, because this backend has no sky stage";
    if (n(PartTally::nothingToRebuild) != 0)
        return " left to the console, because there is nothing about one to rebuild";
    if (n(PartTally::recoloured) != 0)
        return " drawn flat as the frame's clear";
    if (n(PartTally::keptGradient) != 0)
        return " left to the console, because this backend does not draw a backdrop";
    if (n(PartTally::uploadKept) != 0)
        return " left to the console, because they are VRAM transfers and not shapes";
    if (n(PartTally::hiddenByMode) != 0)
        return " not drawn";
    if (n(PartTally::notInSkyParts) != 0)
        return " left to the console, not in sky_parts";
    return " left to the console";
}

std::string backdropClause(const SceneResolve& scene)
{
    const uint32_t c = scene.skyFillColour;
    std::string text = formatCut(96, "; the backdrop is %02X%02X%02X", c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF);
    const RendererOptions* o = scene.options;
    if (scene.skyFillFromTitle)
        return text + ", the haze this title reaches on this frame";
    if (o && !o->skyColourUnderstood)
        return text + ", because sky_colour was not a value this build can read";
    if (o && o->skyColour < 0)
        return text + ", because this title named no haze for this frame";
    return text + ", as the settings asked";
}

std::string preparedLines(const SceneResolve& scene)
{
    if (scene.titleWorld)
        return "    prepared world: validated title state -> Vada R; physical altitude, authored sun, no legacy fog "
               "curve\n";
    if (scene.folderGround) {
        std::string text = "    prepared ground: the modern ground stands on the prepared stage " +
                           scene.stage.terrainFolder +
                           " - its record, level and haze numbers the folder's, placed by the world camera's pass";
        if (!scene.stage.projection.present)
            text += " (none this frame: the ground's own projection)";
        // No recording keeps the folder it drew with: a replay's folder is the one its sky
        // record names.
        if (!scene.titleAsked)
            text += "; the folder the replay's drawn sky record names";
        return text + "\n";
    }
    if (!scene.folderLookup.reason.empty())
        return "    prepared world: could not be read (" + scene.folderLookup.reason + "); retrying while selected\n";
    return {};
}

} // namespace

std::string skyTopic(const SceneResolve& scene)
{
    const RendererOptions* o = scene.options;
    const int mode = o ? int(o->skyMode) : 0;
    std::string text = std::string("  ") + partGroupName(kSkyGroup) + ": " + modeName(mode) + " (";

    std::string list;
    uint64_t total = 0;
    for (uint32_t id = 1; id <= 21; ++id) {
        const uint64_t seen = scene.tally(PartTally::handled, id);
        if (partGroup(id) != kSkyGroup || seen == 0)
            continue;
        total += seen;
        if (!list.empty())
            list += ", ";
        list += std::string(partName(id)) + " " + std::to_string(seen) + partFate(scene, id, mode);
    }
    text += !list.empty() ? list : mode == 0 ? "not asked" : "nothing matched";

    const uint32_t group = partMaskOfGroup(PartGroup::sky);
    if (o && o->skyParts != group) {
        std::string asked;
        for (uint32_t id = 1; id <= 21; ++id)
            if ((o->skyParts & group) >> id & 1)
                asked += (asked.empty() ? "" : ", ") + std::string(partName(id));
        text += "; asked about " + (asked.empty() ? std::string("nothing") : asked);
    }
    if (mode == 1)
        text += backdropClause(scene);
    text += ", " + (scene.titleWorld ? std::string("authored stage selected from validated world state")
                    : scene.title    ? scene.title->domeDescription()
                                     : std::string("no title module"));
    if (total != 0)
        text += ", counted since modern.sky was last moved";
    if (mode == 1 && !scene.caps.skyRecolour && (o && (o->skyParts >> 4 & 1)))
        text += ", so the sky is not gone: its backdrop is still the console's";
    if (o && !o->skyWordKnown)
        text += ", the setting was not a value this build knows";
    if (o && !o->skyPartsUnmatched.empty())
        text += ", and sky_parts named " + o->skyPartsUnmatched + " which this build does not know";
    text += ")\n";

    if (mode == 2 || mode == 3)
        text += "    sky stage: " + scene.skyStage.describe() + "\n";
    // The backdrop the engine draws from the sky record, then the sun's audit.
    const bool engineBackdrop = o && mode == 2 && o->engineSky && scene.caps.engineSky;
    if (engineBackdrop)
        text += scene.skyBackdrop.report();
    if ((engineBackdrop || mode == 3) && !scene.sunTally.auditText.empty())
        text += scene.sunTally.auditText + " (frame " + std::to_string(scene.sunTally.auditFrame) + ")\n";
    text += preparedLines(scene);
    if (mode == 3)
        text += scene.atmosphere.report();
    return text;
}

} // namespace qv
