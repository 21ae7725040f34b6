// The modern ground's frame: the tile chunks the title's view sees, at the ground's place and
// at every repeat the title draws, and the palette words the title changed in video memory.
#include "world/ground/ground_projection.h"
#include "world/ground/terrain_stage.h"
#include "world/ground/tile_map_follow.h"
#include "world/ground/tile_stage.h"
#include "world/ground/vram_word_map.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// The term a 5-bit colour channel adds to the programs' colour law.
double paletteTerm(uint32_t channel)
{
    return double(channel) * 8 / 255 + 0.03137255;
}

} // namespace

void TileStage::cullChunks(const GroundCamera& cam, float h, float centreX, float centreY, int32_t x0, int32_t y0,
                           int32_t x1, int32_t y1, float fullDepth, bool radialFog, float groundReach,
                           const std::vector<RepeatOffset>* repeatOffsets)
{
    visibleChunks.clear();
    chunkTriangles = repeatChunks = repeatTriangles = 0;
    repeats = repeatOffsets ? uint32_t(repeatOffsets->size()) : 0;
    if (!tileGround || !tileGround->built)
        return;
    const TileGround& ground = *tileGround;
    fogFullDepth = fullDepth;
    reach = groundReach;
    radial = radialFog;
    view = TileView{};
    view.tileR0 = {cam.rotation[0], cam.rotation[1], cam.rotation[2], 0};
    view.tileR1 = {cam.rotation[3], cam.rotation[4], cam.rotation[5], 0};
    view.tileR2 = {cam.rotation[6], cam.rotation[7], cam.rotation[8], 0};
    view.tileProj = {h, centreX, centreY, std::max(fullDepth, 0.0f)};
    view.tileChunk = {0, 0, 0, radialFog ? 1.0f : 0.0f};
    view.tileAtlas = {float(ground.atlasWidth), float(ground.atlasHeight),
                      1.0f / float(std::max(ground.atlasWidth, 1u)), 1.0f / float(std::max(ground.atlasHeight, 1u))};
    view.tileReach = {std::max(groundReach, 0.0f), paletteLive ? 1.0f : 0.0f, 0, 0};

    const double left = double(x0) - centreX, right = double(x1) + 1 - centreX;
    const double top = double(y0) - centreY, bottom = double(y1) + 1 - centreY;
    const float* r = cam.rotation;
    std::vector<RepeatOffset> offsets{RepeatOffset{}};
    if (repeatOffsets)
        offsets.insert(offsets.end(), repeatOffsets->begin(), repeatOffsets->end());
    for (size_t o = 0; o < offsets.size(); ++o) {
        const double eye[3] = {cam.position[0] + offsets[o].x, cam.position[1] + offsets[o].y,
                               cam.position[2] + offsets[o].z};
        for (uint32_t index = 0; index < ground.chunks.size(); ++index) {
            const TileChunk& chunk = ground.chunks[index];
            const double lo[3] = {chunk.originX, chunk.lowest, chunk.originZ};
            const double hi[3] = {chunk.originX + chunk.extentX, chunk.highest, chunk.originZ + chunk.extentZ};
            int nearCount = 0, leftCount = 0, rightCount = 0, topCount = 0, bottomCount = 0;
            double least = 1e300;
            for (int corner = 0; corner < 8; ++corner) {
                const double d[3] = {(corner & 1 ? hi[0] : lo[0]) - eye[0], (corner & 2 ? hi[1] : lo[1]) - eye[1],
                                     (corner & 4 ? hi[2] : lo[2]) - eye[2]};
                const double depth = r[6] * d[0] + r[7] * d[1] + r[8] * d[2];
                const double sx = h * (r[0] * d[0] + r[1] * d[1] + r[2] * d[2]);
                const double sy = h * (r[3] * d[0] + r[4] * d[1] + r[5] * d[2]);
                nearCount += depth <= 1;
                leftCount += left * depth > sx;
                rightCount += sx > right * depth;
                topCount += top * depth > sy;
                bottomCount += sy > bottom * depth;
                least = std::min(least, depth);
            }
            if (nearCount == 8 || leftCount == 8 || rightCount == 8 || topCount == 8 || bottomCount == 8)
                continue;
            const double nearest = std::max(least, 0.0);
            if (fullDepth > 0) {
                double n = nearest;
                if (radialFog) {
                    double squared = 0;
                    for (int axis = 0; axis < 3; ++axis) {
                        const double e = std::clamp(eye[axis], lo[axis], hi[axis]) - eye[axis];
                        squared += e * e;
                    }
                    n = std::sqrt(squared);
                }
                // Wholly in the full fog and past the title's own ground.
                if (n > fullDepth && nearest > groundReach)
                    continue;
            }
            visibleChunks.push_back(
                {index, float(chunk.originX - eye[0]), float(-eye[1]), float(chunk.originZ - eye[2]), float(nearest)});
            chunkTriangles += chunk.indexCount / 3;
            if (o > 0) {
                ++repeatChunks;
                repeatTriangles += chunk.indexCount / 3;
            }
        }
    }
    std::sort(visibleChunks.begin(), visibleChunks.end(), [](const VisibleChunk& a, const VisibleChunk& b) {
        return a.depth != b.depth ? a.depth < b.depth : a.chunk < b.chunk;
    });
}

void TileStage::followPalette(const VramWordMap& words)
{
    if (!tileGround || !tileGround->built || !tileGround->paletteVram || tileGround->paletteWords.empty()) {
        if (paletteLive) {
            ++paletteChanges;
            paletteLive = false;
        }
        liveMapCount = -1;
        return;
    }
    ++paletteFrames;
    if (liveMapCount == int64_t(words.changes()) && liveGeneration == generation) {
        paletteWritten = 0;
        return;
    }
    // A new tile set keeps palette words of its own: what the title's map held of the last
    // one's says nothing of them.
    const bool newSet = liveGeneration != generation;
    liveMapCount = int64_t(words.changes());
    liveGeneration = generation;
    const TileGround& ground = *tileGround;
    livePalette.assign(ground.paletteWords.size() * 4, 1.0f);
    ++paletteGeneration;
    if (newSet || paletteSeen.size() != ground.paletteWords.size())
        paletteSeen.assign(ground.paletteWords.size(), 0);
    liveWords = 0;
    paletteWritten = 0;
    for (size_t i = 0; i < ground.paletteWords.size(); ++i) {
        float* live = &livePalette[i * 4];
        live[3] = 2; // unchanged
        const uint16_t old = ground.paletteWords[i];
        uint16_t word = 0;
        const bool held = words.find(ground.paletteVramX + uint32_t(i % 16), ground.paletteVramY + uint32_t(i / 16),
                                     word);
        if (held && word != paletteSeen[i])
            ++paletteWritten;
        paletteSeen[i] = held ? word : 0;
        if (old == 0 || !held || word == old)
            continue;
        for (int c = 0; c < 3; ++c)
            live[c] = float(paletteTerm((word >> (5 * c)) & 31u) / paletteTerm((old >> (5 * c)) & 31u));
        live[3] = word == 0 ? -1.0f : (word & 0x8000u) ? 1.0f : 0.0f;
        ++liveWords;
    }
    ++paletteChanges;
    paletteLive = liveWords > 0;
}

void TerrainStage::prepareTileFrame(const TileFrameFog& fog)
{
    if (!projectionStated && camera.h != 0)
        h = uint16_t(camera.h);
    if (compareTitleMap(tiles, titleMapHanded ? &titleMap : nullptr))
        groundChanged = true;
    const float cx = float(offsetX) + centreX, cy = float(offsetY) + centreY;
    tiles.cullChunks(camera, h, cx, cy, x0 + offsetX, y0 + offsetY, x1 + offsetX, y1 + offsetY, fog.fullDepth,
                     fog.radial, fog.reach, &repeatOffsets);
    tiles.camera = {};
    tiles.camera[0] = {camera.rotation[0], camera.rotation[1], camera.rotation[2], 0};
    tiles.camera[1] = {camera.rotation[3], camera.rotation[4], camera.rotation[5], 0};
    tiles.camera[2] = {camera.rotation[6], camera.rotation[7], camera.rotation[8], 0};
    tiles.camera[3] = {camera.position[0], camera.position[1], camera.position[2], 0};
    tiles.camera[4] = {float(h), cx, cy, 0};
}

} // namespace qv
