#include "render/frame/scene_picture.h"

#include "platform/log.h"
#include "render/frame/scene_resolve.h"
#include "world/render_settings/renderer_options.h"

namespace qv {

void SceneResolve::refusePicture(const std::string& reason)
{
    if (picturePlan.granted && pictureAsk.granted)
        pictureAsk.refuse(reason);
    picturePlan = PicturePlan{};
    pictures.current = -1;
}

void SceneResolve::openFrame(const LedgerRect& rect, bool hasPicture, bool hasWorld, uint64_t hostFrame)
{
    ledger.open(rect, hasPicture, hasWorld, hostFrame);
    if (ledger.currentPicture != 0) {
        sunBodies.keep(ledger.currentPicture, frameSunBody);
        pictureRecords.label(ledger.currentPicture);
        feedback.note(rect);
        // The HUD drawn over this picture is the one read on the console frame it shows.
        hud.notePictureFrame(ledger.currentPicture, hud.readFrame);
    }
    if (picturePlan.continues && (picturePlan.slot == 0 || picturePlan.slot == 1)) {
        pictures.current = picturePlan.slot;
        ++pictures.counts.continued;
    } else
        pictures.current = picturePlan.hasPicture ? pictures.freeSlot(-1) : -1;
}

bool SceneResolve::followCopy(const LedgerRect& source, const LedgerRect& destination, uint64_t hostFrame,
                              PictureTargets& targets)
{
    if (ledger.currentPicture != 0 || ledger.currentWorld != 0 || pictures.current >= 0)
        return false;
    const int from = pictures.findPicture(source);
    if (from < 0)
        return false;
    const uint64_t held = ledger.pictures.idFor(source);
    const uint64_t copy = ledger.copyWhole(source, destination, hostFrame);
    if (copy == 0)
        return false;
    hud.notePictureCopy(held, copy);
    // The picture's sun stands where the picture was copied to.
    if (const SunBodyRecord* body = sunBodies.find(held)) {
        SunBodyRecord kept = *body;
        kept.x += float(destination.x0 - source.x0);
        kept.y += float(destination.y0 - source.y0);
        sunBodies.keep(copy, kept);
    }
    feedback.note(destination);
    const int to = pictures.freeSlot(from);
    std::string error;
    // Without the backend's copy the destination is shown from video memory, which holds
    // the console's copy of the picture.
    if (!targets.copyTarget(from, to, &error)) {
        logLine("frame", "the picture at %d,%d..%d,%d was not carried to its copy at %d,%d: %s", source.x0, source.y0,
                source.x1, source.y1, destination.x0, destination.y0,
                error.empty() ? "the backend could not copy it" : error.c_str());
        return true;
    }
    const PictureSlot& moved = pictures.slots[size_t(from)];
    pictures.slots[size_t(to)] = {destination,
                                  moved.map.shifted(destination.x0 - source.x0, destination.y0 - source.y0), hostFrame};
    pictures.setSlot(copy, to);
    ++pictures.counts.carried;
    return true;
}

PictureResult SceneResolve::preparePicture(const PictureInput& input, PictureTargets& targets)
{
    modelHistory.commit();
    commitPending();
    PictureResult result;
    const bool diagnosticView = options &&
                                (options->skyShow != 0 || options->terrainShow != 0 || options->waterShow != 0);
    result.advancedLinear = linearLight && input.advancedWorld && input.drawsWorld && !diagnosticView;
    if (!result.advancedLinear)
        result.modern = input.drawsWorld && options && options->modernTerrainPicture() &&
                        (input.stageTilesDrawn || noGroundFolder);

    PictureRequest request;
    request.advancedLinear = result.advancedLinear;
    request.modern = result.modern;
    request.ask = input.hasWorldRect && input.hasBatches;
    request.rect = input.worldRect;
    request.scale = input.internalScale;
    const bool fixed = input.fixedSize && input.fixedWidth > 0 && input.hostWidth == 0;
    request.width = fixed ? input.fixedWidth : input.chosenWidth;
    request.height = input.fixedSize && input.fixedHeight > 0 && input.hostHeight == 0 ? input.fixedHeight
                                                                                       : input.chosenHeight;
    request.continues = !input.drawsWorld && input.hasWorldRect && input.drawsIntoPicture;
    picturePlan = pictures.planPicture(request, pictureAsk);

    TargetSize size = picturePlan.targetSize();
    size.linear = result.advancedLinear;
    if (picturePlan.hasPicture) {
        std::string error;
        if (!targets.ensureTarget(size, &error))
            refusePicture(error.empty() ? "no targets for the frame's picture"
                                        : "no targets for the frame's picture: " + error);
    }
    result.worldOnDisplay = ledger.worlds.idFor(input.displayRect);
    openFrame(input.hasWorldRect ? input.worldRect : LedgerRect{}, input.hasWorldRect && input.drawsIntoPicture,
              input.drawsWorld, input.hostFrame);
    // The HUD over this present belongs to the picture the display shows, which may be an
    // earlier frame's while the title draws the next one off display.
    hud.displayedPicture = ledger.pictureFor(input.displayRect);
    if (picturePlan.hasPicture && !picturePlan.continues) {
        std::string error;
        if (pictures.current < 0 || !targets.ensureTargetAt(unsigned(pictures.current), size, &error))
            refusePicture(error.empty() ? "no slot for the frame's picture" : error);
    }
    if (picturePlan.hasPicture && !picturePlan.continues && !result.advancedLinear && !result.modern)
        refusePicture("a picture of its own with no world to draw into it");

    result.plan = picturePlan;
    result.kind = !picturePlan.hasPicture ? PictureKind::none
                  : picturePlan.continues ? PictureKind::continued
                  : result.advancedLinear ? PictureKind::advancedLinear
                                          : PictureKind::modern;
    return result;
}

} // namespace qv
