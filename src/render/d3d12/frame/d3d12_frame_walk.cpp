#include "render/d3d12/frame/d3d12_frame_walk.h"

#include "render/frame/console_batch.h"

namespace qv {

namespace {

// Whether a record drawn plainly into the mirror may be drawn into the picture after the
// records that follow it: a draw that reads nothing the draws before it left (no held
// picture, no depth cleared before it). Its textures were made before the walk.
bool drawnBesideThePicture(const ConsoleBatch& batch)
{
    return batch.batchKind == BatchKind::draw && batch.vertexCount > 0 && !batch.feedbackSource.known &&
           !batch.clearDepthBefore;
}

} // namespace

PicturePlace placeAgainstWorld(const LedgerRect& rect, const LedgerRect& world, bool fogBand)
{
    if (fogBand || world.contains(rect))
        return PicturePlace::inside;
    return rect.overlaps(world) ? PicturePlace::across : PicturePlace::outside;
}

void FrameWalk::run(const std::vector<ConsoleBatch>& batches, const Start& start, FrameWalkSteps& steps)
{
    start_ = start;
    radiance_ = start.ownPicture && start.radiance;
    plain_ = start.ownPicture && !radiance_ && start.plain;
    modelsDone_ = trailsDone_ = motionDone_ = pictureDone_ = false;
    map_.assign(batches.size(), '.');
    batches_ = &batches;
    intoPicture_.clear();
    for (uint32_t index = 0; index < batches.size(); ++index) {
        const ConsoleBatch& batch = batches[index];
        if (!drawnBesideThePicture(batch))
            drawHeldIntoPicture(steps);
        // A record the title draws after the world ends the world: its steps run first.
        if (start_.worldOrder < batch.sequence)
            worldSteps(steps, true);
        switch (batch.batchKind) {
        case BatchKind::marker: models(steps); break;
        case BatchKind::extraMarker:
            if (batch.extraIsKind10) {
                steps.insetModels(batch.extraIndex);
                break;
            }
            models(steps);
            trails(steps);
            break;
        case BatchKind::ground:
            if (start_.drawsGround)
                steps.ground();
            break;
        default:
            if (batch.vertexCount > 0)
                drawWithVertices(batch, index, steps);
            break;
        }
    }
    worldSteps(steps, false);
    drawHeldIntoPicture(steps);
}

void FrameWalk::drawHeldIntoPicture(FrameWalkSteps& steps)
{
    for (const uint32_t index : intoPicture_)
        steps.drawIntoPicture((*batches_)[index], index);
    intoPicture_.clear();
}

void FrameWalk::models(FrameWalkSteps& steps)
{
    if (!modelsDone_) {
        modelsDone_ = true;
        steps.worldModels();
    }
}

void FrameWalk::trails(FrameWalkSteps& steps)
{
    if (!trailsDone_) {
        trailsDone_ = true;
        steps.trails();
    }
}

void FrameWalk::worldSteps(FrameWalkSteps& steps, bool recordsFollow)
{
    // The picture is finished last: once it is, every step has run.
    if (pictureDone_)
        return;
    drawHeldIntoPicture(steps);
    models(steps);
    trails(steps);
    if (!motionDone_) {
        motionDone_ = true;
        // The depth's resolve leaves its own programs bound. A picture being drawn is
        // bound again as it is finished; records drawn straight into the mirror need the
        // frame bound for them.
        if (steps.motionVectors() && !inPicture() && recordsFollow)
            steps.bindFrameAgain();
    }
    pictureDone_ = true;
    // From here on every record is drawn plainly; one over the world goes into the
    // picture a second time.
    if (radiance_) {
        radiance_ = false;
        steps.finishPicture(true, recordsFollow);
    } else if (plain_) {
        plain_ = false;
        steps.finishPicture(false, recordsFollow);
    }
}

void FrameWalk::drawWithVertices(const ConsoleBatch& batch, uint32_t index, FrameWalkSteps& steps)
{
    bool band = false;
    if (batch.batchKind == BatchKind::draw) {
        bool applies = false;
        band = steps.fogBand(batch, applies);
        if (band) {
            ++counts_.fogBands;
            counts_.fogBandsApplied += applies ? 1 : 0;
        }
    }
    const LedgerRect rect = batchRect(batch);
    PicturePlace place = PicturePlace::plain;
    const bool wasRadiance = radiance_;
    if (inPicture())
        place = placeAgainstWorld(rect, start_.world, band);
    map_[index] = char(place);
    if (place == PicturePlace::outside) {
        ++counts_.outside;
        radiance_ = plain_ = false;
        steps.leavePicture();
    } else if (place == PicturePlace::across) {
        ++counts_.across;
    }
    steps.drawRecord(batch, index);
    if (start_.ownPicture && !inPicture() && place == PicturePlace::plain && rect.overlaps(start_.world)) {
        // Held while the records after it draw into the mirror alone, so that the mirror's
        // draws and the picture's each run together in their own order.
        intoPicture_.push_back(index);
        if (!drawnBesideThePicture(batch))
            drawHeldIntoPicture(steps);
    }
    if (place == PicturePlace::across) {
        radiance_ = plain_ = false;
        steps.leavePicture();
        steps.drawRecord(batch, index);
    }
    if (place == PicturePlace::outside || place == PicturePlace::across) {
        radiance_ = wasRadiance;
        plain_ = !wasRadiance;
        steps.enterPicture();
    }
}

} // namespace qv
