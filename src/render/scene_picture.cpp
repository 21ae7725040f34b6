#include "render/scene_picture.h"

#include "render/options/renderer_options.h"
#include "render/scene_resolve.h"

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
        feedback.note(rect);
    }
    if (picturePlan.continues && (picturePlan.slot == 0 || picturePlan.slot == 1)) {
        pictures.current = picturePlan.slot;
        ++pictures.counts.continued;
    } else
        pictures.current = picturePlan.hasPicture ? pictures.freeSlot(-1) : -1;
}

PictureResult SceneResolve::preparePicture(const PictureInput& input, PictureTargets& targets)
{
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

    if (picturePlan.hasPicture) {
        std::string error;
        if (!targets.ensureTarget(picturePlan.targetSize(), &error))
            refusePicture(error.empty() ? "no targets for the frame's picture"
                                        : "no targets for the frame's picture: " + error);
    }
    result.worldOnDisplay = ledger.worlds.idFor(input.displayRect);
    openFrame(input.hasWorldRect ? input.worldRect : LedgerRect{}, input.hasWorldRect && input.drawsIntoPicture,
              input.drawsWorld, input.hostFrame);
    if (picturePlan.hasPicture && !picturePlan.continues) {
        std::string error;
        if (pictures.current < 0 ||
            !targets.ensureTargetAt(unsigned(pictures.current), picturePlan.targetSize(), &error))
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
