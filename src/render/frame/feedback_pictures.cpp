#include "render/frame/feedback_pictures.h"

#include "console/draw_cmd.h"

#include <algorithm>

namespace qv {

bool paletteSprite(const DrawCmd& cmd)
{
    return cmd.kind == DrawCmd::rectangle && cmd.depth == 1 && cmd.paletteUpload != 0;
}

PictureSource FeedbackPictures::pictureSource(const DrawCmd& cmd, bool heldDraws) const
{
    if (!tracked() || !paletteSprite(cmd))
        return spriteSource(cmd, heldDraws);
    PictureSource row;
    row.known = 1;
    row.x0 = cmd.clutX;
    row.y0 = cmd.clutY;
    row.x1 = cmd.clutX + 16;
    row.y1 = cmd.clutY + 1;
    row.mustFind = 1;
    return row;
}

PictureSource FeedbackPictures::spriteSource(const DrawCmd& cmd, bool heldDraws) const
{
    PictureSource source;
    if (!tracked() || heldDraws || cmd.kind != DrawCmd::rectangle || cmd.depth != 3)
        return source;
    DrawCmd cut;
    const DrawCmd& sprite = cmd.clipSprite(cut) ? cut : cmd;
    int uMin = 0, vMin = 0, uMax = 0, vMax = 0;
    sprite.texelBounds(uMin, vMin, uMax, vMax);
    const DrawVertex& corner = sprite.vertices[0];
    source.known = 1;
    source.x0 = sprite.pageX + uMin;
    source.y0 = sprite.pageY + vMin;
    source.x1 = sprite.pageX + uMax + 1;
    source.y1 = sprite.pageY + vMax + 1;
    source.dx = sprite.pageX + corner.u - corner.x;
    source.dy = sprite.pageY + corner.v - corner.y;
    return source;
}

void FeedbackPictures::note(const LedgerRect& rect)
{
    std::erase_if(pictures, [&rect](const LedgerRect& held) { return held.overlaps(rect); });
    pictures.insert(pictures.begin(), rect);
    if (pictures.size() > named)
        pictures.resize(named);
}

bool FeedbackPictures::matchBatch(ConsoleBatch& batch, const LedgerRect& view)
{
    PictureSource& source = batch.feedbackSource;
    const LedgerRect rect{source.x0, source.y0, source.x1, source.y1};
    const bool inView = view.contains(rect);
    const int32_t width = view.x1 - view.x0, height = view.y1 - view.y0;
    const LedgerRect* found = nullptr;
    LedgerRect placed = rect;
    for (const LedgerRect& picture : pictures) {
        if (picture.overlaps(view))
            continue;
        if (!inView) {
            if (picture.contains(rect)) {
                found = &picture;
                break;
            }
            continue;
        }
        if (picture.x1 - picture.x0 != width || picture.y1 - picture.y0 != height)
            continue;
        placed = {rect.x0 - view.x0 + picture.x0, rect.y0 - view.y0 + picture.y0, rect.x1 - view.x0 + picture.x0,
                  rect.y1 - view.y0 + picture.y0};
        if (picture.contains(placed))
            found = &picture;
        break;
    }
    batch.insetMatched = found ? 1 : 0;
    if (!found) {
        if (inView)
            batch.vertexCount = 0;
        return false;
    }
    batch.insetRect[0] = found->x0;
    batch.insetRect[1] = found->y0;
    batch.insetRect[2] = found->x1;
    batch.insetRect[3] = found->y1;
    if (inView) {
        source.dx += placed.x0 - rect.x0;
        source.dy += placed.y0 - rect.y0;
        source.x0 = placed.x0;
        source.y0 = placed.y0;
        source.x1 = placed.x1;
        source.y1 = placed.y1;
        ++moved;
    }
    ++matched;
    return true;
}

bool FeedbackPictures::countRead(const ConsoleBatch& batch, bool found, bool plainPass)
{
    const bool drawn = found || (!batch.insetMatched && !batch.feedbackSource.mustFind);
    if (plainPass)
        ++(found ? fromPicture : drawn ? fromConsole : skipped);
    return drawn;
}

} // namespace qv
