#include "render/frame/frame_draws.h"

#include "core/title_module.h"

#include <unordered_set>

namespace qv {

void FrameDraws::clear()
{
    marks.clear();
    draws.clear();
    drawUploads.clear();
    drawValues.clear();
    drawBytes.clear();
    kept.clear();
    for (VramWrite& upload : uploads)
        std::vector<uint16_t>().swap(upload.pixels);
    uploads.clear();
    valid = false;
    frameSerial = 0;
    keptCount = 0;
    originX = noOrigin;
    originY = noOrigin;
    reason.clear();
    world.clear();
    worldHeld = false;
    worldVertices = carriedDraws = carried3D = carriedExtras = twoDAgain = 0;
}

void FrameDraws::takeWorldOverlay(TitleModule* title, const std::vector<DrawCmd>& list, uint64_t serial,
                                  const std::vector<uint8_t>* hudRecord, int32_t x, int32_t y,
                                  const std::vector<VramWrite>& gpuUploads, const UploadOf& uploadOf)
{
    ++calls;
    if (!list.empty()) {
        marks.clear();
        reason.clear();
        const bool answered = title && title->worldOverlay(list, hudRecord, marks, reason);
        valid = answered && marks.size() == list.size();
        if (!valid && reason.empty())
            reason = !title     ? "no title module"
                     : answered ? "the title's marks do not match the list"
                                : "the title marks none of its draws as 2D over the world";
        if (valid) {
            draws = list;
        } else {
            draws.clear();
            marks.clear();
        }
        frameSerial = serial;
        originX = originY = noOrigin;
        ++listsTaken;
        indexUploads(gpuUploads, uploadOf);
    }
    kept.assign(marks.size(), 0);
    keptCount = hudCount = 0;
    for (size_t i = 0; i < marks.size(); ++i) {
        kept[i] = marks[i] == 2 || (marks[i] == 1 && !hudRecord) ? 1 : 0;
        keptCount += kept[i];
        hudCount += marks[i] == 1 ? 1 : 0;
    }
    hudState = hudRecord != nullptr;
    moveTo(x, y);
    missingTextures = 0;
}

void FrameDraws::carryWorld(const std::vector<ConsoleBatch>& built, uint32_t vertexCount)
{
    std::unordered_set<uint32_t> keptDraws;
    for (size_t i = 0; i < draws.size() && i < kept.size(); ++i)
        if (kept[i])
            keptDraws.insert(draws[i].sequence);
    world.clear();
    carriedDraws = carried3D = carriedExtras = 0;
    for (const ConsoleBatch& batch : built) {
        if (!batch.fromExtra && keptDraws.count(batch.sequence) != 0)
            continue;
        world.push_back(batch);
        carriedExtras += batch.fromExtra;
        carriedDraws += batch.fromExtra ? 0 : 1;
        carried3D += !batch.fromExtra && batch.is3D ? 1 : 0;
    }
    worldVertices = vertexCount;
    worldHeld = true;
}

void FrameDraws::endWorld()
{
    clear();
    reason = "the title's world is not drawn";
    ++worldsEnded;
}

KeptTwoD FrameDraws::twoD() const
{
    KeptTwoD two;
    two.stateSeen = calls != 0;
    two.gameSeen = valid;
    two.reason = reason;
    two.vblank = frameSerial;
    two.hudPrimitives = hudCount;
    // With a HUD state the engine's HUD stands and the console's own HUD is not kept.
    two.hudLeftOut = hudState;
    two.kept = keptCount;
    two.droppedNow = missingTextures;
    two.dropped = missingInAll;
    two.listsMarked = listsTaken;
    two.worldsEnded = worldsEnded;
    two.posedAgain = redraws;
    return two;
}

void FrameDraws::indexUploads(const std::vector<VramWrite>& gpuUploads, const UploadOf& uploadOf)
{
    drawUploads.assign(draws.size(), WorldOverlay::Upload{});
    drawValues.assign(draws.size(), 0);
    drawBytes.assign(draws.size(), 0);
    for (VramWrite& upload : uploads)
        std::vector<uint16_t>().swap(upload.pixels);
    uploads.clear();
    for (size_t i = 0; i < draws.size() && i < marks.size(); ++i) {
        if (marks[i] == 0)
            continue;
        DrawCmd& cmd = draws[i];
        if (cmd.textureUpload != 0 && uploadOf)
            drawUploads[i] = uploadOf(cmd);
        if (cmd.kind != DrawCmd::vramWrite)
            continue;
        if (cmd.writeIndex < gpuUploads.size()) {
            uploads.push_back(gpuUploads[cmd.writeIndex]);
            cmd.writeIndex = uint32_t(uploads.size() - 1);
        } else {
            cmd.writeIndex = 0xFFFFFFFF;
        }
    }
}

void FrameDraws::moveTo(int32_t x, int32_t y)
{
    if (x == originX && y == originY)
        return;
    for (size_t i = 0; i < draws.size() && i < marks.size(); ++i) {
        if (marks[i] == 0)
            continue;
        DrawCmd& cmd = draws[i];
        const int32_t dx = x - cmd.areaX1, dy = y - cmd.areaY1;
        for (DrawVertex& v : cmd.vertices) {
            v.x += dx;
            v.y += dy;
        }
        cmd.areaX2 = int16_t(cmd.areaX2 + dx);
        cmd.areaY2 = int16_t(cmd.areaY2 + dy);
        cmd.areaX1 = int16_t(x);
        cmd.areaY1 = int16_t(y);
    }
    originX = x;
    originY = y;
}

} // namespace qv
