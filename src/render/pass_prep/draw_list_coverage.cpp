#include "render/pass_prep/draw_list_coverage.h"

#include <algorithm>
#include <climits>

namespace qv {
namespace {

constexpr int64_t kVramWidth = 1024;
constexpr int64_t kVramHeight = 512;

struct Rect {
    int64_t x0, y0, x1, y1;

    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// The command's rectangle in video memory, and whether it covers that rectangle exactly.
Rect commandRect(const DrawCmd& cmd, bool& exact)
{
    const DrawVertex& at = cmd.vertices[0];
    if (cmd.kind == DrawCmd::fill || cmd.kind == DrawCmd::vramWrite || cmd.kind == DrawCmd::rectangle) {
        exact = cmd.kind != DrawCmd::rectangle;
        return {at.x, at.y, int64_t(at.x) + cmd.width, int64_t(at.y) + cmd.height};
    }
    exact = false;
    Rect r{LLONG_MAX, LLONG_MAX, LLONG_MIN, LLONG_MIN};
    const int corners = std::clamp<int>(cmd.vertexCount, 1, 4);
    for (int i = 0; i < corners; ++i) {
        r.x0 = std::min<int64_t>(r.x0, cmd.vertices[i].x);
        r.y0 = std::min<int64_t>(r.y0, cmd.vertices[i].y);
        r.x1 = std::max<int64_t>(r.x1, int64_t(cmd.vertices[i].x) + 1);
        r.y1 = std::max<int64_t>(r.y1, int64_t(cmd.vertices[i].y) + 1);
    }
    return r;
}

} // namespace

DrawCoverage drawListCoverage(std::span<const DrawCmd> draws, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    DrawCoverage result;
    for (const DrawCmd& cmd : draws) {
        bool exact = false;
        Rect r = commandRect(cmd, exact);
        if (!exact) {
            r.x0 = std::max<int64_t>(r.x0, cmd.areaX1);
            r.y0 = std::max<int64_t>(r.y0, cmd.areaY1);
            r.x1 = std::min<int64_t>(r.x1, int64_t(cmd.areaX2) + 1);
            r.y1 = std::min<int64_t>(r.y1, int64_t(cmd.areaY2) + 1);
            if (r.empty())
                continue;
        }
        if (r.x0 < 0 || r.y0 < 0 || r.x1 > kVramWidth || r.y1 > kVramHeight) {
            result.touched = true;
            return result;
        }
        const int64_t w = std::min<int64_t>(r.x1, x1) - std::max<int64_t>(r.x0, x0);
        const int64_t h = std::min<int64_t>(r.y1, y1) - std::max<int64_t>(r.y0, y0);
        if (w <= 0 || h <= 0)
            continue;
        if (!exact) {
            result.touched = true;
            return result;
        }
        result.area += w * h;
    }
    return result;
}

} // namespace qv
