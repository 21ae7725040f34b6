#include "render/reports/frame_topic.h"

#include "base/format_text.h"
#include "core/scene_parts.h"
#include "core/title_module.h"
#include "render/frame/scene_resolve.h"
#include "render/frame/sprite_shapes.h"
#include "render/reports/haze_report.h"
#include "render/reports/objects_section.h"
#include "render/reports/round_sprites.h"
#include "render/reports/scene_status.h"
#include "render/reports/sky_topic.h"
#include "render/reports/small_texts.h"
#include "render/reports/terrain_section.h"
#include "render/sun/sun_law_check.h"
#include "world/ground/live_palettes.h"
#include "world/ground/terrain_stage.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace qv {

namespace {

using ull = unsigned long long;

std::string titleText(const SceneResolve& scene, std::string (TitleModule::*text)() const)
{
    return scene.title ? (scene.title->*text)() : std::string("no title module");
}

std::string fogLine(const SceneResolve& scene)
{
    const RendererOptions* o = scene.options;
    const std::string rules = titleText(scene, &TitleModule::paletteRules);
    // The frame builder counts the primitives it left with their own upload's palette, not
    // those it drew through the unstaged one.
    return formatCut(768,
                     "  fog: vertex %s (%llu colours taken from their depth-cue event, %llu left alone because their "
                     "ramp was not the frame's atmosphere, %llu because their frame had none), texture %s (%llu "
                     "primitives through the unstaged palette, %llu left alone with the palette where its own upload "
                     "put it, %s)\n",
                     o && o->vertexFogOff ? "off" : "console", ull(scene.coloursFromEvent), ull(scene.coloursOtherRamp),
                     ull(scene.coloursNoCue), o && o->textureFogOff ? "off" : "console", 0ull, ull(scene.palettesKept),
                     rules.c_str());
}

std::string compositeGroundLine(const SceneResolve& scene)
{
    if (scene.washes == 0 && scene.washMisses == 0)
        return {};
    return formatCut(400,
                     "    under the composited ground, below where the backdrop stopped: the haze's colour, %llu "
                     "frames%s; withheld %llu frames%s, their backdrop leaving the mask bit clear or unmeasured (the "
                     "sky's mask bit %s)\n",
                     ull(scene.washes), scene.washed ? ", this one" : "", ull(scene.washMisses),
                     scene.washMissed ? ", this one" : "",
                     !scene.stage.skyMaskStated  ? "unmeasured"
                     : scene.stage.skyMaskRaised ? "raised"
                                                 : "left clear");
}

// The engine's drawings from the title's sun law of a sun part, by its kind (sun_body,
// lens_flare, sun_glare); 0 for any other part.
uint64_t drawnFromLaw(const SceneResolve& scene, uint32_t id)
{
    static const char* const kinds[] = {"sun_body", "lens_flare", "sun_glare"};
    for (size_t k = 0; k < 3; ++k)
        if (std::string_view(partName(id)) == kinds[k])
            return scene.sunDrawnFromLaw[k];
    return 0;
}

// What became of one sun part, the first that applies. The frame keeps no count of the
// sprites it redrew from a fitted profile, so a recognised sprite is one left to the console.
std::string sunPartFate(const SceneResolve& scene, uint32_t id)
{
    const auto n = [&](PartTally which) { return scene.tally(which, id); };
    const uint64_t fromLaw = drawnFromLaw(scene, id);
    std::string text;
    if (n(PartTally::taken) != 0)
        text = " replaced by the sun stage";
    else if (n(PartTally::hiddenByMode) != 0)
        text = " not drawn";
    else if (n(PartTally::uploadKept) != 0)
        text = " left to the console, because they are VRAM transfers and not shapes";
    else if (fromLaw != 0)
        text = " shapes, not sprites";
    else
        text = " left to the console";
    if (fromLaw != 0)
        text += ", " + std::to_string(fromLaw) + " of them the engine's from the title's law";
    return text;
}

// "; N sprites fitted, worst W% of its own peak, T texels offered to the fit, largest WxH",
// the worst the largest residual against its peak of the sprites taken; empty with none.
std::string spritesFittedClause(const SpriteShapes& shapes)
{
    const std::vector<const SpriteProfile*> sprites = shapes.analysed();
    if (sprites.empty())
        return {};
    float worst = 0.0f;
    for (const SpriteProfile* sprite : sprites)
        if (sprite->accepted && sprite->peak > 0.0f)
            worst = std::max(worst, sprite->residual / sprite->peak);
    return "; " + std::to_string(sprites.size()) + (sprites.size() == 1 ? " sprite fitted" : " sprites fitted") +
           ", worst " + std::to_string(unsigned(worst * 100.0f + 0.5f)) + "% of its own peak, " +
           std::to_string(shapes.texelsAnalysed) + " texels offered to the fit, largest " +
           std::to_string(shapes.largestWidth) + "x" + std::to_string(shapes.largestHeight);
}

std::string sunLine(const SceneResolve& scene)
{
    const RendererOptions* o = scene.options;
    const int mode = o ? int(o->sunMode) : 0;
    std::string text = std::string("  sun: ") + modeName(mode) + " (";
    std::string list;
    uint64_t total = 0;
    for (uint32_t id = 1; id <= 21; ++id) {
        const uint64_t seen = scene.tally(PartTally::handled, id);
        if (partGroup(id) != uint8_t(PartGroup::sun) || seen == 0)
            continue;
        total += seen;
        if (!list.empty())
            list += ", ";
        list += std::string(partName(id)) + " " + std::to_string(seen) + sunPartFate(scene, id);
    }
    if (mode == 2) {
        const SunLawCheck& law = scene.sunLaw;
        if (law.greysReplaced != 0)
            list += "; " + std::to_string(law.greysReplaced) + " screen-wide greys the engine's from the title's law";
        if (law.lawNotBuiltFrames != 0 || law.gameWithoutLawSprite != 0 || law.lawSpritesNotDrawn != 0)
            list += "; the law not built on " + std::to_string(law.lawNotBuiltFrames) +
                    " frames (the game's sun drawn), " + std::to_string(law.gameWithoutLawSprite) +
                    " of the game's primitives drawn as the game's, with no sprite of the law's, " +
                    std::to_string(law.lawSpritesNotDrawn) +
                    " of the law's sprites not drawn with no primitive of the game's to be drawn through";
    }
    text += !list.empty() ? list : mode == 0 ? "not asked" : "nothing matched";
    for (size_t why = 1; why < scene.sunSpritesLeft.size(); ++why)
        if (scene.sunSpritesLeft[why] != 0)
            text += "; " + std::to_string(scene.sunSpritesLeft[why]) + " because " + spriteWhyNotText(uint8_t(why));
    if (total != 0)
        text += spritesFittedClause(scene.spriteShapes);
    text += ", " + titleText(scene, &TitleModule::effectRules);
    if (total != 0)
        text += ", counted since modern.sun was last moved";
    if (o && !o->sunWordKnown)
        text += ", the setting was not a value this build knows";
    if (o && !o->badKeys.empty())
        text += ", and " + o->badKeys + " could not be read and took the default";
    return text + ")\n";
}

std::string sceneryLine(const SceneResolve& scene)
{
    if (scene.sceneryPlaced == 0 && scene.sceneryMissed == 0)
        return {};
    std::string text = "  scenery: the stage's scenery was the world in " + std::to_string(scene.sceneryPlaced) +
                       " frames; ";
    if (scene.sceneryMissed == 0)
        return text + "none had it ready and could not place it\n";
    return text + std::to_string(scene.sceneryMissed) +
           " had it ready and could not place it, the game's own drawing standing - the last at frame " +
           std::to_string(scene.sceneryMissFrame) + ": " + scene.sceneryMiss + "\n";
}

std::string cameraLines(const SceneResolve& scene)
{
    const RendererOptions* o = scene.options;
    if (!o)
        return {};
    if (!o->motionWordKnown)
        return "  camera (modern.motion): modern.motion was not a value this build knows - the game's camera\n";
    if (!o->modernMotion)
        return {};
    const TitleCameraTally& t = scene.titleCameras;
    std::string text = formatCut(400,
                                 "  camera (modern.motion): the world drawn through the title's camera without its "
                                 "rounding in %llu frames, the game's own in %llu",
                                 ull(t.rebuilt), ull(t.refusals));
    if (t.refusals != 0)
        text += " - the last at frame " + std::to_string(t.refusedFrame) + ": " +
                (t.refusal.empty() ? std::string("?") : t.refusal);
    text += "\n";
    // The tally keeps no label of the rebuild, nor whether the game's own geometry came with it.
    if (t.rebuilt != 0)
        text += formatCut(400,
                          "    the last rebuilt (%s): pitch %+.2f, heading %+.2f, roll %+.2f of the title's angle "
                          "units from the game's rounded camera; the most %.2f; the game's own geometry carried with "
                          "it: %s\n",
                          "?", double(t.corrections[0]), double(t.corrections[1]), double(t.corrections[2]),
                          double(t.largestCorrection), "not this frame");
    return text;
}

std::string objectListLine(const SceneResolve& scene)
{
    const ObjectList& list = scene.stageTake.objects;
    const ObjectList::Counts& c = list.counts();
    uint32_t kinds[5] = {};
    list.eachKeptPose([&kinds](const ObjectList::Pose& pose) {
        if (pose.identityTop >= 1 && pose.identityTop <= 4)
            ++kinds[pose.identityTop];
    });
    return formatCut(
        700,
        "  object list (render/scene/object_list.h): %u models the last frame built, %u with the pose they "
        "were drawn at the frame drawn before, %u new, %u without an identity, %u whose identity another "
        "took, %u put elsewhere (no history); %zu identities kept (%u the title's objects, %u bodies, %u "
        "stores, %u the host's); %llu frames built, %llu of them drawn, %llu built and never drawn (their "
        "poses not kept), %llu let go; %llu put elsewhere in all\n",
        unsigned(c.modelsThisFrame), unsigned(c.carriedThisFrame), unsigned(c.newModels), unsigned(c.withoutIdentity),
        unsigned(c.identityTaken), unsigned(c.jumpsThisFrame), list.keptCount(), kinds[1], kinds[2], kinds[3], kinds[4],
        ull(c.framesBuilt), ull(c.framesDrawn), ull(c.builtNeverDrawn), ull(c.letGo), ull(c.jumps));
}

// What the scene took of the last stage frame handed in: its sun placed through the stage's
// camera, the models whose poses it carried, the dome on the world camera and the insets, the
// camera the sky fit read the record against; and the poses drawn from what the frame built
// last held: the title's own world it carried, and its 2D over the world drawn again.
std::string stageTakeLine(const SceneResolve& scene)
{
    const StageTake& take = scene.stageTake;
    if (take.taken == 0)
        return "  stage take: no stage frame taken\n";
    char sun[120];
    if (!take.sunHeld)
        std::snprintf(sun, sizeof sun, "the stage holds no sun");
    else if (!take.sunPlaced)
        std::snprintf(sun, sizeof sun, "the sun out of the stage camera's view");
    else
        std::snprintf(sun, sizeof sun, "the sun placed at %.1f,%.1f through the stage's camera", double(take.sunAt[0]),
                      double(take.sunAt[1]));
    size_t insetTriangles = 0;
    for (const std::vector<ColouredVertex>& inset : take.insetDomes)
        insetTriangles += inset.size() / 3;
    const std::string dome = take.dome.empty() && insetTriangles == 0
                                 ? std::string("no dome projected")
                                 : "the dome " + std::to_string(take.dome.size() / 3) + " triangles on the world " +
                                       "camera, " + std::to_string(insetTriangles) + " in the insets";
    const std::string fit = take.skyFitRun ? std::string("the sky fit read against ") + take.skyCamera.message
                                           : std::string("no sky fit");
    const FrameDraws& held = scene.heldDraws;
    const std::string twoD = held.valid ? std::to_string(held.twoDAgain) + " batches of its 2D over the world drawn "
                                                                           "again from the held draws"
                                        : "none of its 2D held (" + held.reason + ")";
    return formatCut(900,
                     "  stage take: %llu stage frames taken, the last (frame %llu) %s: %s; %zu models' poses carried; "
                     "%s; %s; %llu poses drawn, %llu from what the frame built last held: the title's own world "
                     "carried as it drew it (%u batches of its draws, %u of them placed in 3D, and %u extras), %s\n",
                     ull(take.taken), ull(take.lastFrame),
                     take.lastFromTitle ? "the host world's stage of the title" : "a stage folder's", sun,
                     take.models.size(), dome.c_str(), fit.c_str(), ull(held.redraws), ull(held.posesFromHeld),
                     held.carriedDraws, held.carried3D, held.carriedExtras, twoD.c_str());
}

// The draws of the title's object parts placed in view space for the models' depth, by part:
// those placed (lifted from their part's vertices, or by their own links) and those not.
std::string objectQuadsLine(const SceneResolve& scene)
{
    std::string list;
    for (uint32_t id = 1; id < partSlots; ++id) {
        const uint64_t handled = scene.objectQuadsHandled[id], left = scene.objectQuadsNotHandled[id];
        if (handled == 0 && left == 0)
            continue;
        list += (list.empty() ? "" : "; ") + std::string(partName(id)) + " " + std::to_string(handled) + " placed, " +
                std::to_string(left) + " not";
    }
    return list.empty() ? std::string() : "  object parts in view space: " + list + "\n";
}

// The primitives of the named scene part the resolve handled.
uint64_t partsSeen(const SceneResolve& scene, std::string_view name)
{
    for (const ScenePart& part : partNames())
        if (name == part.name)
            return scene.tally(PartTally::handled, part.id);
    return 0;
}

} // namespace

std::string buildTimingsReport(BuildTimings& t)
{
    if (t.timedFrames == 0)
        return {};
    const auto line = [](const char* which, const std::array<float, 4>& times, uint64_t frame, uint32_t draws) {
        const float total = times[1] + times[0] + times[2] + times[3];
        return formatCut(400,
                         "    the frame's build, %s (frame %llu, %u primitives): %.2f ms - before the cameras %.2f, "
                         "the cameras and objects %.2f, the walk %.2f, after it %.2f\n",
                         which, ull(frame), draws, double(total), double(times[0]), double(times[1]), double(times[2]),
                         double(times[3]));
    };
    std::string text = line("the last", t.last, t.lastFrame, t.lastDraws) +
                       line("the worst since asked", t.worst, t.worstFrame, t.worstDraws);
    t.worst = {};
    t.worstFrame = 0;
    t.worstDraws = 0;
    return text;
}

std::string frameTopic(SceneResolve& scene)
{
    std::string text = fogLine(scene);
    // The kept palettes are the palette words the title's own ground keeps; without it none.
    const LivePalettes palettes = scene.terrain ? scene.terrain->tiles.livePalettes() : LivePalettes{};
    text += "    live palettes (world/ground/live_palettes.h): " + livePalettesStatus(palettes) + "\n";
    text += hazeReport(scene.fog, scene.gradientSeen);
    text += buildTimingsReport(scene.buildTimings);
    text += compositeGroundLine(scene);
    text += sunLine(scene);
    // The modern sun redraws its sprites from their fitted profiles: each one fitted; the
    // advanced sun tells where its stage placed it.
    if (scene.options && scene.options->sunMode == SunMode::modern)
        text += spriteFitsReport(scene.spriteShapes);
    else if (scene.options && scene.options->sunMode == SunMode::advanced)
        text += "    light: " + scene.sunOnScreen.describe() + "\n";
    text += describeSunRecord(scene.sunLaw, scene.stageTake.folderSun.text);
    text += skyTopic(scene);
    if (scene.terrain)
        text += terrainSection(*scene.terrain, titleText(scene, &TitleModule::courseBindings),
                               partsSeen(scene, "terrain_object"));
    text += sceneryLine(scene);
    text += cameraLines(scene);
    text += describeSceneObjects(scene);
    text += objectQuadsLine(scene);
    text += objectListLine(scene);
    text += stageTakeLine(scene);
    return text;
}

} // namespace qv
