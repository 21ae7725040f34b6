#include <algorithm>

#include "base/fnv64.h"
#include "console/draw_cmd.h"
#include "console/gpu.h"
#include "render/capture/scene_capture.h"

// What a textured draw samples: the uploads its texel corners and its palette come
// from, where a 4-bit palette was copied from, and the movie frame it shows.
namespace qv {

namespace {

uint32_t throughWindow(uint32_t coordinate, uint32_t mask, uint32_t offset)
{
    return (coordinate & ~(mask << 3)) | ((mask & offset) << 3);
}

} // namespace

void SceneCapture::noteTextureSource(const Gpu& gpu, DrawCmd& cmd)
{
    const uint32_t shift = cmd.depth == 1 ? 2 : cmd.depth == 2 ? 1 : 0;
    if (cmd.depth == 1) {
        for (auto it = gpu.rowCopies.rbegin(); it != gpu.rowCopies.rend(); ++it) {
            if (it->y == cmd.clutY && it->x <= cmd.clutX && it->x + it->width >= cmd.clutX + 16) {
                cmd.paletteCopyMask = it->maskSet;
                cmd.paletteSourceX = uint16_t(cmd.clutX + it->sourceX - it->x);
                cmd.paletteSourceY = it->sourceY;
                break;
            }
        }
    }

    uint32_t u0, u1, v0, v1;
    if (cmd.kind == DrawCmd::rectangle) {
        const DrawVertex& corner = cmd.vertices[0];
        u0 = corner.u;
        v0 = corner.v;
        u1 = cmd.width ? std::min<uint32_t>(u0 + cmd.width - 1, 255) : u0;
        v1 = cmd.height ? std::min<uint32_t>(v0 + cmd.height - 1, 255) : v0;
    } else {
        u0 = v0 = UINT32_MAX;
        u1 = v1 = 0;
        for (int i = 0; i < cmd.vertexCount && i < 4; ++i) {
            u0 = std::min<uint32_t>(u0, cmd.vertices[i].u);
            u1 = std::max<uint32_t>(u1, cmd.vertices[i].u);
            v0 = std::min<uint32_t>(v0, cmd.vertices[i].v);
            v1 = std::max<uint32_t>(v1, cmd.vertices[i].v);
        }
    }

    const uint32_t maskX = cmd.textureWindow & 0x1F, maskY = (cmd.textureWindow >> 5) & 0x1F;
    const uint32_t offsetX = (cmd.textureWindow >> 10) & 0x1F, offsetY = (cmd.textureWindow >> 15) & 0x1F;
    auto ownerAt = [&](uint32_t u, uint32_t v) {
        const uint32_t x = (cmd.pageX + (throughWindow(u, maskX, offsetX) >> shift)) & 1023;
        const uint32_t y = (cmd.pageY + throughWindow(v, maskY, offsetY)) & 511;
        return vramOwner[y * 1024 + x];
    };
    const uint32_t a = ownerAt(u0, v0);
    const uint32_t b = ownerAt(u1, v1);
    if (a == b && a != 0) {
        cmd.textureUpload = a;
        cmd.textureSource = 1;
        ++uploads[a].sampled;
    } else {
        cmd.textureUpload = 0;
        cmd.textureSource = a == 0 && b == 0 ? 2 : (a == 0 || b == 0) ? 4 : 3;
    }

    if ((!decodes.empty() || !movieState.watched.empty()) && maskX == 0 && maskY == 0) {
        if (cmd.kind != DrawCmd::rectangle) {
            if (u0 < u1)
                --u1;
            if (v0 < v1)
                --v1;
        }
        const MovieDecode* movie = movieFrameAt(cmd.pageX + (u0 >> shift), cmd.pageY + v0, cmd.pageX + (u1 >> shift),
                                                cmd.pageY + v1);
        if (movie)
            cmd.movieFrame = movie->id;
    }

    if (cmd.depth == 1 || cmd.depth == 2) {
        const uint32_t palette = vramOwner[(cmd.clutY & 511) * 1024 + (cmd.clutX & 1023)];
        cmd.paletteUpload = palette;
        if (palette != 0) {
            ++uploads[palette].palettes;
            cmd.paletteInsideUpload = uploads[palette].covers(cmd.clutX, cmd.clutY);
        }
        uint64_t hash = fnv64Start;
        const uint32_t entries = cmd.depth == 1 ? 16 : 256;
        for (uint32_t i = 0; i < entries; ++i)
            hash = fnv64Step(hash, gpu.paletteEntry(cmd, i));
        cmd.paletteHash = hash;
    }
}

} // namespace qv
