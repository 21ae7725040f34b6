#include "app/debug/draw_cmd_text.h"

#include <cstdio>

#include "app/debug/debug_words.h"
#include "console/draw_cmd.h"

namespace qv {

void describeDrawCmd(std::string& out, const DrawCmd& cmd)
{
    char source[24] = "";
    if (cmd.sourceAddress != 0)
        std::snprintf(source, sizeof source, "  src %08X", cmd.sourceAddress | 0x80000000u);
    char suffix[128];
    std::snprintf(suffix, sizeof suffix, "  mask %s%s  clip %d,%d..%d,%d%s%s", cmd.maskSet ? "set" : "-",
                  cmd.maskCheck ? "+check" : "", cmd.areaX1, cmd.areaY1, cmd.areaX2, cmd.areaY2,
                  cmd.textureWindow != 0 ? "  win" : "", source);
    const DrawVertex* v = cmd.vertices;
    const unsigned number = cmd.sequence;
    const char* shading = cmd.shaded ? "gouraud" : "flat";
    const char* raw = cmd.raw ? " raw" : "";
    switch (cmd.kind) {
    case DrawCmd::vramWrite:
        appendLine(out, "  %4u image %4d,%-4d %3ux%-3u  (an upload or copy, as it landed)%s", number, v[0].x, v[0].y,
                   unsigned(cmd.width), unsigned(cmd.height), suffix);
        return;
    case DrawCmd::rectangle:
        appendLine(out,
                   "  %4u rect  %4d,%-4d %3ux%-3u  uv %3u,%-3u  page %u,%u  clut %u,%u  fmt %d  rgb %02X%02X%02X  "
                   "blend %d%s%s",
                   number, v[0].x, v[0].y, unsigned(cmd.width), unsigned(cmd.height), unsigned(v[0].u),
                   unsigned(v[0].v), unsigned(cmd.pageX), unsigned(cmd.pageY), unsigned(cmd.clutX), unsigned(cmd.clutY),
                   int(cmd.depth), v[0].r, v[0].g, v[0].b, int(cmd.blend), raw, suffix);
        return;
    case DrawCmd::fill:
        appendLine(out, "  %4u fill  %4d,%-4d %3ux%-3u  rgb %02X%02X%02X%s", number, v[0].x, v[0].y,
                   unsigned(cmd.width), unsigned(cmd.height), v[0].r, v[0].g, v[0].b, suffix);
        return;
    case DrawCmd::line:
        appendLine(out, "  %4u line  %4d,%-4d %4d,%-4d  rgb %02X%02X%02X/%02X%02X%02X  %s blend %d%s", number, v[0].x,
                   v[0].y, v[1].x, v[1].y, v[0].r, v[0].g, v[0].b, v[1].r, v[1].g, v[1].b, shading, int(cmd.blend),
                   suffix);
        return;
    case DrawCmd::quad:
        appendLine(out,
                   "  %4u quad %4d,%-4d %4d,%-4d %4d,%-4d %4d,%-4d  uv %3u,%-3u %3u,%-3u %3u,%-3u %3u,%-3u  fmt %d "
                   "page %u,%u clut %u,%u  rgb %02X%02X%02X/%02X%02X%02X/%02X%02X%02X/%02X%02X%02X  %s blend %d%s%s",
                   number, v[0].x, v[0].y, v[1].x, v[1].y, v[2].x, v[2].y, v[3].x, v[3].y, unsigned(v[0].u),
                   unsigned(v[0].v), unsigned(v[1].u), unsigned(v[1].v), unsigned(v[2].u), unsigned(v[2].v),
                   unsigned(v[3].u), unsigned(v[3].v), int(cmd.depth), unsigned(cmd.pageX), unsigned(cmd.pageY),
                   unsigned(cmd.clutX), unsigned(cmd.clutY), v[0].r, v[0].g, v[0].b, v[1].r, v[1].g, v[1].b, v[2].r,
                   v[2].g, v[2].b, v[3].r, v[3].g, v[3].b, shading, int(cmd.blend), raw, suffix);
        return;
    default:
        appendLine(out,
                   "  %4u tri  %4d,%-4d %4d,%-4d %4d,%-4d  uv %3u,%-3u %3u,%-3u %3u,%-3u  fmt %d page %u,%u clut "
                   "%u,%u  rgb %02X%02X%02X/%02X%02X%02X/%02X%02X%02X  %s blend %d%s%s",
                   number, v[0].x, v[0].y, v[1].x, v[1].y, v[2].x, v[2].y, unsigned(v[0].u), unsigned(v[0].v),
                   unsigned(v[1].u), unsigned(v[1].v), unsigned(v[2].u), unsigned(v[2].v), int(cmd.depth),
                   unsigned(cmd.pageX), unsigned(cmd.pageY), unsigned(cmd.clutX), unsigned(cmd.clutY), v[0].r, v[0].g,
                   v[0].b, v[1].r, v[1].g, v[1].b, v[2].r, v[2].g, v[2].b, shading, int(cmd.blend), raw, suffix);
        return;
    }
}

} // namespace qv
