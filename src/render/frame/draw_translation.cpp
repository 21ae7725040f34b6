#include "base/fnv64.h"
#include "console/draw_cmd.h"
#include "console/gpu.h"
#include "core/scene_parts.h"
#include "core/title_module.h"
#include "render/capture/scene_capture.h"
#include "render/frame/captured_vertices.h"
#include "render/frame/console_frame_backend.h"
#include "render/frame/console_frame_builder.h"
#include "render/frame/frame_models_objects.h"
#include "render/frame/frame_textures.h"
#include "render/frame/scene_resolve.h"
#include "render/frame_input.h"
#include "world/render_settings/renderer_options.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace qv {

namespace {

constexpr uint32_t sunBodyPart = 1;
constexpr uint32_t lensFlarePart = 2;
constexpr uint32_t terrainGroundPart = 8;

uint32_t colourOf(const DrawVertex& v)
{
    return packColour(v.r, v.g, v.b);
}

// An upload's 15-bit word as a picture texel: alpha << 24 | red << 16 | green << 8 | blue;
// a word without its top bit (black included) is half transparent.
uint32_t pictureTexel(uint16_t p)
{
    const uint32_t red = uint32_t(p & 31) << 3, green = uint32_t(p >> 5 & 31) << 3, blue = uint32_t(p >> 10 & 31) << 3;
    return (p & 0x8000 ? 0xFFu : 0x80u) << 24 | red << 16 | green << 8 | blue;
}

// A colour as the console stores it in video memory.
uint16_t capturedWord(uint32_t colour, bool maskSet)
{
    const uint32_t red = colour & 0xFF, green = colour >> 8 & 0xFF, blue = colour >> 16 & 0xFF;
    return uint16_t((maskSet ? 0x8000 : 0) | (blue >> 3) << 10 | (green >> 3) << 5 | (red >> 3));
}

uint32_t texelsPerWord(uint8_t depth)
{
    return depth == 1 ? 4 : depth == 2 ? 2 : 1;
}

// The polygon's corner in view space from the GTE record the link located for it, rebuilt
// through its transform with the draw's drawing offset, as every 3D draw is; a corner of the
// pass the title rebuilt its camera for is carried into the rebuilt camera's view.
bool placeFromRecord(const SceneCapture& capture, uint32_t located, const DrawCmd& cmd, const PassOverride& pass,
                     ConsoleVertex& out, uint32_t& flag)
{
    uint32_t index = 0;
    const CaptureFrame* linked = linkedFrame(capture, located, index);
    if (!linked)
        return false;
    const uint32_t depth = uint32_t(linked - capture.frames.data());
    if (!viewVertex(capture.frames, depth, index, cmd, out, nullptr, &pass))
        return false;
    flag = linked->vertices[index].flag;
    return true;
}

uint64_t edgeKey(const DrawCmd& cmd)
{
    const uint32_t paletteWord = uint32_t(cmd.clutY) << 6 | uint32_t(cmd.clutX) >> 4;
    const uint32_t pageWord = uint32_t(cmd.pageX >> 6) | uint32_t(cmd.pageY >> 8) << 4;
    return fnv64Step(fnv64Step(fnv64Start, uint64_t(paletteWord) << 16 | pageWord), cmd.depth);
}

bool windowOff(const ConsoleBatch& batch)
{
    return batch.window[0] == 0 && batch.window[1] == 0;
}

// The title's word on which of its parts' routines made a captured vertex, as the lift reads it.
class TitlePartVertices final : public PartVertexSource {
public:
    explicit TitlePartVertices(const TitleModule& title) : title_(title) {}
    int partOfVertex(uint32_t pc) const override { return title_.partOfVertex(pc); }

private:
    const TitleModule& title_;
};

} // namespace

void ConsoleFrameBuilder::placeSunBatch(FrameContext& frame, const DrawCmd& cmd)
{
    if (frame.sunBatch != none)
        return;
    ConsoleBatch& batch = addBatch(BatchKind::draw, nullptr, cmd);
    batch.sunBatch = 1;
    frame.sunBatch = uint32_t(batches.size() - 1);
    frame.sunFirstVertex = uint32_t(vertices.size());
    for (int i = 0; i < 6; ++i)
        vertices.emplace_back().colour = 0xFFFFFFFF;
    closeBatch();
}

void ConsoleFrameBuilder::placeMarkerBatch(FrameContext& frame, const DrawCmd& cmd)
{
    // The frame's models are drawn where the first of the draws they stand for was, in the
    // title's own order.
    const SceneResolve& scene = *frame.scene;
    if (frame.stage || frame.markerBatch != none || cmd.sequence != scene.worldInsertion ||
        cmd.sequence >= scene.hiddenMarks.size() || !scene.hiddenMarks[cmd.sequence])
        return;
    addBatch(BatchKind::marker, nullptr, cmd);
    closeBatch();
    frame.markerBatch = uint32_t(batches.size() - 1);
}

void ConsoleFrameBuilder::placeGroundBatch(FrameContext& frame, const DrawCmd& cmd, const CaptureLink* link)
{
    SceneResolve& scene = *frame.scene;
    scene.noteGroundDraw(*frame.capture, link, cmd);
    if (frame.groundBatch != none)
        return;
    scene.skyMarksAtGround = scene.skyMarks;
    washBeforeGround(scene, frame.options, cmd);
    addBatch(BatchKind::ground, nullptr, cmd);
    closeBatch();
    frame.groundBatch = uint32_t(batches.size() - 1);
}

void ConsoleFrameBuilder::translateUpload(FrameContext& frame, const DrawCmd& cmd)
{
    if (cmd.writeIndex >= frame.uploads->size())
        return;
    const VramWrite& upload = (*frame.uploads)[cmd.writeIndex];
    std::vector<uint32_t> picture(upload.pixels.size());
    std::transform(upload.pixels.begin(), upload.pixels.end(), picture.begin(), pictureTexel);
    const int number = picture.empty() ? 0 : frame.backend->addImage(picture.data(), upload.width, upload.height);
    ConsoleBatch& batch = addBatch(BatchKind::upload, nullptr, cmd);
    batch.picture = uint32_t(number);
    batch.pixels = upload.pixels;
    batch.pixelRect[0] = upload.x;
    batch.pixelRect[1] = upload.y;
    batch.pixelRect[2] = upload.width;
    batch.pixelRect[3] = upload.height;
    batch.uploadFlag = upload.kind;
    batch.uploadWords[0] = upload.sourceX;
    batch.uploadWords[1] = upload.sourceY;
    if (upload.kind != VramWrite::upload)
        ++flaggedUploads;
    addRect(float(upload.x), float(upload.y), float(upload.x + upload.width), float(upload.y + upload.height), 0, 0, 1,
            1, 0xFFFFFFFF);
    closeBatch();
}

void ConsoleFrameBuilder::translateFill(const DrawCmd& cmd, std::optional<uint32_t> recolour)
{
    ConsoleBatch& batch = addBatch(BatchKind::fill, nullptr, cmd);
    const DrawVertex& at = cmd.vertices[0];
    const uint32_t colour = recolour.value_or(colourOf(at));
    batch.pixels.assign(size_t(cmd.width) * cmd.height, capturedWord(colour, false));
    batch.pixelRect[0] = uint16_t(at.x);
    batch.pixelRect[1] = uint16_t(at.y);
    batch.pixelRect[2] = cmd.width;
    batch.pixelRect[3] = cmd.height;
    addRect(float(at.x), float(at.y), float(at.x + cmd.width), float(at.y + cmd.height), 0, 0, 0, 0, colour);
}

void ConsoleFrameBuilder::translateSprite(FrameContext& frame, const DrawCmd& cmd, std::optional<uint32_t> recolour,
                                          bool starSprite)
{
    SceneResolve& scene = *frame.scene;
    ConsoleBatch& batch = batches.back();
    if (starSprite) {
        const DrawVertex& at = cmd.vertices[0];
        scene.skyCapture.stars.push_back({float(at.x), float(at.y), at.r / 255.0f, at.g / 255.0f, at.b / 255.0f});
        const StarPlace place = scene.starPlace(scene.skyCapture.stars.size() - 1);
        addRect(place.rect[0], place.rect[1], place.rect[2], place.rect[3], 0, 0, 0, 0, colourOf(at));
        return;
    }
    DrawCmd cut;
    const PictureSource& source = batch.feedbackSource;
    const DrawCmd& sprite = source.known && !source.mustFind && cmd.clipSprite(cut) ? cut : cmd;
    const DrawVertex& at = sprite.vertices[0];
    const float x = float(at.x), y = float(at.y), w = float(sprite.width), h = float(sprite.height);
    float left = float(at.u), right = float(at.u) + w, top = float(at.v), bottom = float(at.v) + h;
    if (sprite.flipX)
        std::swap(left, right);
    if (sprite.flipY)
        std::swap(top, bottom);
    const float du = left <= right ? 1.0f / 256.0f : -1.0f / 256.0f;
    const float dv = top <= bottom ? 1.0f / 256.0f : -1.0f / 256.0f;
    left += du, right -= du, top += dv, bottom -= dv;
    const uint32_t colour = recolour.value_or(colourOf(at));
    if (!recordSpritePixels(batch, sprite, colour) && frame.display->depth24)
        ++draws24;
    addRect(x, y, x + w, y + h, left, top, right, bottom, colour);
}

bool ConsoleFrameBuilder::recordSpritePixels(ConsoleBatch& batch, const DrawCmd& sprite, uint32_t colour)
{
    // An untextured, opaque sprite the mask does not test writes its colour over its
    // rectangle within the drawing area.
    if (sprite.depth != 0 || sprite.blend != 0 || sprite.maskCheck)
        return false;
    const DrawVertex& at = sprite.vertices[0];
    const int32_t x0 = std::max<int32_t>(at.x, sprite.areaX1), y0 = std::max<int32_t>(at.y, sprite.areaY1);
    const int32_t x1 = std::min<int32_t>(at.x + sprite.width - 1, sprite.areaX2);
    const int32_t y1 = std::min<int32_t>(at.y + sprite.height - 1, sprite.areaY2);
    if (x0 <= x1 && y0 <= y1) {
        batch.pixels.assign(size_t(x1 - x0 + 1) * size_t(y1 - y0 + 1), capturedWord(colour, sprite.maskSet));
        batch.pixelRect[0] = uint16_t(x0);
        batch.pixelRect[1] = uint16_t(y0);
        batch.pixelRect[2] = uint16_t(x1 - x0 + 1);
        batch.pixelRect[3] = uint16_t(y1 - y0 + 1);
    }
    return true;
}

bool ConsoleFrameBuilder::liftObjectQuad(FrameContext& frame, const DrawCmd& cmd, const CaptureLink* link,
                                         bool plainDraw)
{
    SceneResolve& scene = *frame.scene;
    if (frame.heldDraws || !frame.capture || !scene.title || !scene.objectModels || scene.caps.maxModels == 0 ||
        frame.options->consoleGeometry)
        return false;
    const ModelResolver& resolver = scene.objectModels->resolver;
    const uint32_t part = cmd.sequence < scene.modelClass.size() ? scene.modelClass[cmd.sequence] : 0;
    if (part == 0 || part >= partSlots)
        return false;
    const bool polygon = cmd.kind == DrawCmd::triangle || cmd.kind == DrawCmd::quad;
    if (polygon && link && link->linked) {
        // Its own corners carry it into view space: drawn as the title drew it.
        ++scene.objectQuadsHandled[part];
        return false;
    }
    if (!plainDraw)
        return false;
    ConsoleVertex corners[4];
    const TitlePartVertices title(*scene.title);
    const int lifted = liftToCapture(*frame.capture, &title, part, cmd, scene.captureDepth,
                                     resolver.partVertices.parts[part], resolver.partVertices.anchors, corners);
    ++(lifted != 0 ? scene.objectQuadsHandled : scene.objectQuadsNotHandled)[part];
    if (lifted == 0)
        return false;
    ConsoleBatch& batch = batches.back();
    if (cmd.kind == DrawCmd::rectangle) {
        const DrawVertex& at = cmd.vertices[0];
        float left = float(at.u), right = float(at.u) + float(cmd.width);
        float top = float(at.v), bottom = float(at.v) + float(cmd.height);
        if (cmd.flipX)
            std::swap(left, right);
        if (cmd.flipY)
            std::swap(top, bottom);
        const float us[4] = {left, right, left, right}, vs[4] = {top, top, bottom, bottom};
        for (int i = 0; i < 4; ++i) {
            corners[i].u = us[i];
            corners[i].v = vs[i];
        }
        recordSpritePixels(batch, cmd, colourOf(at));
    } else {
        for (uint32_t i = 0; i < std::min<uint32_t>(cmd.vertexCount, 4); ++i) {
            corners[i].u = float(cmd.vertices[i].u);
            corners[i].v = float(cmd.vertices[i].v);
        }
    }
    batch.is3D = 1;
    static constexpr int lineOrder[6] = {0, 2, 1, 1, 2, 3};
    static constexpr int triangleOrder[3] = {0, 1, 2};
    static constexpr int quadOrder[6] = {0, 1, 2, 2, 1, 3};
    const std::span<const int> order = lifted == 2   ? std::span<const int>(lineOrder)
                                       : lifted == 4 ? std::span<const int>(triangleOrder)
                                                     : std::span<const int>(quadOrder);
    for (const int corner : order)
        vertices.push_back(corners[corner]);
    return true;
}

bool ConsoleFrameBuilder::translatePolygon(FrameContext& frame, const DrawCmd& cmd, const CaptureLink* link,
                                           std::optional<uint32_t> recolour, SkyLayer layer, uint32_t part)
{
    SceneResolve& scene = *frame.scene;
    const bool consoleGeometry = frame.options->consoleGeometry;
    const int corners = cmd.kind == DrawCmd::quad ? 4 : 3;
    const bool linked = link && link->linked;
    ConsoleVertex placed[4];
    float distance[4] = {};
    for (int i = 0; i < corners; ++i) {
        ConsoleVertex& v = placed[i];
        v.colour = recolour        ? *recolour
                   : frame.capture ? scene.vertexColour(*frame.capture, link, i, cmd)
                                   : colourOf(cmd.vertices[i]);
        v.u = float(cmd.vertices[i].u);
        v.v = float(cmd.vertices[i].v);
        if (linked) {
            uint32_t flag = 0;
            if (!frame.capture ||
                !placeFromRecord(*frame.capture, link->chosen[i], cmd, frame.scene->passOverride, v, flag))
                return false;
            if (flag >> 16 & 7)
                ++overflowVertices;
            distance[i] = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        } else {
            const float half = consoleGeometry ? 0.5f : 0.0f;
            v.x = float(cmd.vertices[i].x) + half;
            v.y = float(cmd.vertices[i].y) + half;
        }
    }
    ConsoleBatch& batch = batches.back();
    const uint32_t batchIndex = uint32_t(batches.size() - 1);
    batch.is3D = linked ? 1 : 0;
    const uint32_t first = uint32_t(vertices.size());
    static constexpr int triangleOrder[3] = {0, 1, 2};
    static constexpr int quadOrder[6] = {0, 1, 2, 2, 1, 3};
    const int* order = corners == 4 ? quadOrder : triangleOrder;
    const int emitted = corners == 4 ? 6 : 3;
    for (int k = 0; k < emitted; ++k)
        vertices.push_back(placed[order[k]]);
    if (layer == SkyLayer::gradient && corners == 4 && !linked) {
        // A strip one pixel deep below the quad's lowest edge hides the seam to the next band.
        int a = -1, b = -1;
        for (int i = 0; i < 4; ++i) {
            if (a < 0 || cmd.vertices[i].y > cmd.vertices[a].y) {
                b = a;
                a = i;
            } else if (b < 0 || cmd.vertices[i].y > cmd.vertices[b].y) {
                b = i;
            }
        }
        if (a > b)
            std::swap(a, b);
        ConsoleVertex c = placed[a], d = placed[b];
        c.y += 1.0f;
        d.y += 1.0f;
        for (const ConsoleVertex& v : {placed[a], placed[b], c, c, placed[b], d})
            vertices.push_back(v);
    }
    if (layer == SkyLayer::bankAndClouds)
        scene.skyCapture.depths.add(part, distance, size_t(corners));
    if (layer == SkyLayer::bankAndClouds && linked)
        for (int k = 0; k < emitted; ++k)
            fadeList.push_back({first + uint32_t(k), distance[order[k]], uint8_t(part)});
    if (batch.is3D) {
        depthSpans.push_back({first, uint32_t(vertices.size()) - first});
        screenPositions.resize(vertices.size());
        for (int k = 0; k < emitted; ++k) {
            const DrawVertex& source = cmd.vertices[order[k]];
            screenPositions[first + k] = {int16_t(source.x), int16_t(source.y)};
        }
        if (batch.texture && frame.options->textureLinear && windowOff(batch)) {
            EdgeRecord& record = edgeRecords.emplace_back();
            record.batch = batchIndex;
            record.corners = uint8_t(corners);
            for (int i = 0; i < corners; ++i) {
                record.x[i] = int16_t(cmd.vertices[i].x);
                record.y[i] = int16_t(cmd.vertices[i].y);
                record.u[i] = cmd.vertices[i].u;
                record.v[i] = cmd.vertices[i].v;
            }
            record.key = edgeKey(cmd);
            record.pageWord = uint32_t(cmd.pageX) << 16 | cmd.pageY;
        }
    }
    return true;
}

void ConsoleFrameBuilder::translateDraw(FrameContext& frame, const DrawCmd& cmd, const CaptureLink* link)
{
    SceneResolve& scene = *frame.scene;
    DrawRoute route = DrawRoute::console;
    uint32_t part = 0;
    if (!frame.heldDraws)
        route = scene.classifyDraw(cmd, part);
    if (route == DrawRoute::hidden) {
        if (cmd.sequence < scene.areaMarks.size() && scene.areaMarks[cmd.sequence] &&
            (!scene.heldArea.held || cmd.sequence >= scene.heldArea.sequence))
            scene.heldArea = {true, {cmd.areaX1, cmd.areaY1, cmd.areaX2 + 1, cmd.areaY2 + 1}, cmd.sequence};
        placeMarkerBatch(frame, cmd);
        return;
    }
    const std::optional<uint32_t> recolour = route == DrawRoute::recoloured ? std::optional<uint32_t>(scene.skyColour)
                                                                            : std::nullopt;
    if (route == DrawRoute::sunBodyNoted && part == sunBodyPart && frame.capture)
        scene.noteSunBody(*frame.capture, link, cmd);
    if (route == DrawRoute::worldMarker) {
        if (part == sunBodyPart) {
            if (frame.capture)
                scene.noteSunBody(*frame.capture, link, cmd);
            placeSunBatch(frame, cmd);
        } else if (part == terrainGroundPart) {
            placeGroundBatch(frame, cmd, link);
        } else if (part == lensFlarePart) {
            scene.sunDraws.addFlare(cmd, scene.spriteShapes.find(cmd).shape);
        }
        return;
    }
    if (cmd.kind == DrawCmd::vramWrite) {
        translateUpload(frame, cmd);
        return;
    }
    if (cmd.kind == DrawCmd::fill) {
        translateFill(cmd, recolour);
        closeBatch();
        return;
    }

    const ScenePart* row = partRow(part);
    const bool skyRoute = route == DrawRoute::skyLayer || route == DrawRoute::atmosphereSky ||
                          route == DrawRoute::engineSky;
    const SkyLayer layer = skyRoute && row ? row->layer : SkyLayer::none;
    const BackendTexture* texture = nullptr;
    bool keyed = false;
    uint64_t texelsKey = 0;
    if (cmd.depth != 0 && !recolour) {
        uint64_t textureId = cmd.paletteHash;
        if (frame.input->gpu && !frame.heldDraws)
            scene.stagedPalette(*frame.input->gpu, cmd, textureId);
        const bool namesUpload = frame.capture && cmd.textureUpload != 0 &&
                                 cmd.textureUpload < frame.capture->uploads.size();
        if (namesUpload)
            texelsKey = frame.capture->uploads[cmd.textureUpload].hash;
        // The cache keys a texture by its upload under the same rule it notes the draw by.
        if (namesUpload && frame_textures::keyedLookup(cmd)) {
            const ReplacementKey key{frame.capture->uploads[cmd.textureUpload].hash, textureId,
                                     uint8_t(cmd.depth == 1   ? 4
                                             : cmd.depth == 2 ? 8
                                                              : 15)};
            texture = frame.backend->findTexture(key);
            keyed = true;
            if (texture)
                shownTextures.insert(key);
        } else {
            texture = frame.backend->findTextureById(cmd.sequence);
        }
        if (!texture) {
            ++drawsWithoutTexture;
            if (frame.heldDraws) {
                ++scene.heldDraws.missingTextures;
                ++scene.heldDraws.missingInAll;
            }
            return;
        }
    }
    const TextureIdRecord* identity = nullptr;
    if (route == DrawRoute::replacement && frame.capture)
        identity = scene.lookupTextureId(*frame.capture, cmd, part);

    ConsoleBatch& batch = addBatch(BatchKind::draw, texture, cmd);
    batch.texelsKey = texelsKey;
    if (layer == SkyLayer::gradient) {
        batch.skyCode = route == DrawRoute::atmosphereSky ? 10.0f : route == DrawRoute::engineSky ? 11.0f : 8.0f;
        if (batch.skyCode > 9.5f && !scene.glows.empty()) {
            batch.glow[0] = float(scene.glows.front().x) / 65536.0f + float(cmd.offsetX);
            batch.glow[1] = float(scene.glows.front().y) / 65536.0f + float(cmd.offsetY);
            batch.glow[2] = float(scene.glows.front().size);
        }
        const int count = cmd.kind == DrawCmd::quad ? 4 : cmd.kind == DrawCmd::triangle ? 3 : 1;
        batch.uniformColour = 1;
        for (int i = 1; i < count; ++i)
            if (colourOf(cmd.vertices[i]) != colourOf(cmd.vertices[0]))
                batch.uniformColour = 0;
    } else if (layer == SkyLayer::stars) {
        batch.skyCode = 9.0f;
        batch.starIndex = uint32_t(scene.skyCapture.stars.size());
    }
    if (identity && identity->picture) {
        batch.textureHandle = uint64_t(frame.backend->textureHandle(identity->picture, 0));
    }
    if (cmd.depth != 0 && !recolour) {
        int uMin = 0, vMin = 0, uMax = 0, vMax = 0;
        bool wraps = false;
        cmd.texelBounds(uMin, vMin, uMax, vMax, &wraps);
        if (wraps) {
            ++wrappingDraws;
            if (cmd.kind == DrawCmd::rectangle)
                batch.pageCross = uint8_t((cmd.vertices[0].u + cmd.width > 256 ? 1 : 0) |
                                          (cmd.vertices[0].v + cmd.height > 256 ? 2 : 0));
        }
    }
    if (frame.display->depth24 && cmd.kind != DrawCmd::rectangle)
        ++draws24;
    if (texture) {
        const uint32_t perWord = texelsPerWord(cmd.depth);
        if (keyed) {
            const CaptureUpload::Origin origin = texelPlacement(*frame.capture, cmd);
            batch.textureOrigin[0] = int32_t(origin.x * perWord);
            batch.textureOrigin[1] = origin.y;
        } else {
            batch.textureOrigin[0] = texture->originX;
            batch.textureOrigin[1] = texture->originY;
        }
        batch.pageOrigin[0] = int32_t(cmd.pageX * perWord);
        batch.pageOrigin[1] = cmd.pageY;
        const uint32_t w = cmd.textureWindow;
        batch.window[0] = (w & 31) * 8;
        batch.window[1] = (w >> 5 & 31) * 8;
        batch.window[2] = (w & (w >> 10) & 31) * 8;
        batch.window[3] = ((w >> 5) & (w >> 15) & 31) * 8;
        batch.feedbackSource = scene.feedback.pictureSource(cmd, frame.heldDraws);
    }

    if (liftObjectQuad(frame, cmd, link, !recolour && layer == SkyLayer::none)) {
        closeBatch();
        return;
    }
    if (cmd.kind == DrawCmd::line) {
        if (frame.options->modernLines && scene.caps.lines)
            addLineStrip(cmd, recolour);
        else
            addLineSteps(cmd, recolour);
    } else if (cmd.kind == DrawCmd::rectangle) {
        translateSprite(frame, cmd, recolour, layer == SkyLayer::stars);
    } else if (!translatePolygon(frame, cmd, link, recolour, layer, part)) {
        batches.pop_back();
        return;
    }
    closeBatch();
}

void ConsoleFrameBuilder::translateExtra(FrameContext& frame, const ExtraRecord& extra)
{
    SceneResolve& scene = *frame.scene;
    const DrawCmd& cmd = extra.cmd;
    switch (extra.kind) {
    case 0: {
        scene.skyMarks.ownGradient = true;
        scene.skyMarks.allSemiTransparent = cmd.blend != 0;
        ConsoleBatch& batch = addBatch(BatchKind::draw, nullptr, cmd);
        if (extra.hasSkyCode) {
            batch.skyCode = extra.skyCode;
            std::copy(extra.glow, extra.glow + 3, batch.glow);
        }
        addRect(float(extra.rect[0]), float(extra.rect[1]), float(extra.rect[2] + 1), float(extra.rect[3] + 1), 0, 0, 0,
                0, extra.colour);
        break;
    }
    case 1: placeSunBatch(frame, cmd); return;
    case 2:
        if (!frame.stage && scene.ground.kind == GroundKind::tileSet)
            ++groundFrames;
        groundAtMarker = frame.groundBatch == none;
        placeGroundBatch(frame, cmd, nullptr);
        return;
    case 3:
    case 4:
        if (!translateHudQuad(frame, extra))
            return;
        break;
    case 5:
    case 9: {
        ConsoleBatch& batch = addBatch(BatchKind::draw, nullptr, cmd);
        batch.skyCode = extra.skyCode;
        addPoints(extra.kind == 5 ? scene.frameRecord.points : scene.insetPoints(extra.index));
        break;
    }
    case 7:
    case 8: {
        if (extra.index >= scene.stage.insets.size())
            return;
        const StageInset& inset = scene.stage.insets[extra.index];
        const float x = float(scene.stage.drawOffset[0]), y = float(scene.stage.drawOffset[1]);
        // The inset's window, or the backing behind it.
        const float* r = inset.values;
        const float window[4] = {inset.x0, inset.y0, inset.x1, inset.y1};
        if (extra.kind == 8)
            r = window;
        addBatch(BatchKind::draw, nullptr, cmd);
        addRect(r[0] + x, r[1] + y, r[2] + x, r[3] + y, 0, 0, 0, 0, extra.colour);
        break;
    }
    case 6:
    case 10: {
        ConsoleBatch& batch = addBatch(BatchKind::extraMarker, nullptr, cmd);
        batch.extraIndex = uint16_t(extra.index);
        batch.extraIsKind10 = extra.kind == 10 ? 1 : 0;
        break;
    }
    default: return;
    }
    closeBatch();
}

bool ConsoleFrameBuilder::translateHudQuad(FrameContext& frame, const ExtraRecord& extra)
{
    const SceneResolve& scene = *frame.scene;
    const float dx = float(scene.stage.drawOffset[0]) + scene.stage.subPixelOffset[0];
    const float dy = float(scene.stage.drawOffset[1]) + scene.stage.subPixelOffset[1];
    if (extra.kind == 3) {
        const HudQuad* quad = scene.quadRecord(extra.index);
        // A textured quad needs its picture, which no list gives yet.
        if (!quad || !quad->flat)
            return false;
        addBatch(BatchKind::draw, nullptr, extra.cmd);
        addRect(quad->corners[0][0] + dx, quad->corners[0][1] + dy, quad->corners[3][0] + dx, quad->corners[3][1] + dy,
                0, 0, 0, 0, quad->colour);
        return true;
    }
    if (extra.index >= scene.frameRecord.flatQuads.size())
        return false;
    const FlatQuad& flat = scene.frameRecord.flatQuads[extra.index];
    addBatch(BatchKind::draw, nullptr, extra.cmd);
    for (int corner : {0, 1, 2, 2, 1, 3}) {
        ConsoleVertex& vertex = vertices.emplace_back();
        vertex.x = flat.corners[corner][0] + dx;
        vertex.y = flat.corners[corner][1] + dy;
        vertex.colour = flat.colours[corner] | 0xFF000000u;
    }
    return true;
}

void ConsoleFrameBuilder::addPoints(const std::vector<ScreenPoint>& points)
{
    // Three points to a triangle; a last partial triangle is not drawn.
    for (size_t i = 0; i < points.size() - points.size() % 3; ++i) {
        ConsoleVertex& vertex = vertices.emplace_back();
        vertex.x = points[i].x;
        vertex.y = points[i].y;
        vertex.colour = points[i].colour;
    }
}

} // namespace qv
