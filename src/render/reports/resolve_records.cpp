#include "render/reports/resolve_records.h"

#include "render/display/display_map.h"

#include <algorithm>
#include <cmath>

namespace qv {

void ResolveRecords::note(const ResolveRecord& record, const std::array<float, 4>& area)
{
    ring_[next_] = record;
    next_ = (next_ + 1) % kKept;
    if (count_ < kKept)
        ++count_;
    ++resolves_;
    lastArea_ = area;
}

const ResolveRecord* ResolveRecords::resolveRecordFor(const int32_t rect[4]) const
{
    for (size_t i = 1; i <= count_; ++i) {
        const ResolveRecord& r = ring_[(next_ + kKept - i) % kKept];
        if (r.rect[0] <= rect[0] && r.rect[1] <= rect[1] && rect[2] <= r.rect[2] && rect[3] <= r.rect[3])
            return &r;
    }
    return nullptr;
}

const ResolveRecord* ResolveRecords::atPixel(float x, float y, const int32_t shown[4], int64_t& px, int64_t& py) const
{
    const ResolveRecord* record = nullptr;
    if (x >= 0 && x < 1024 && y >= 0 && y < 512) {
        px = std::min<int64_t>(int64_t(std::floor(x)), 1023);
        py = std::min<int64_t>(int64_t(std::floor(y)), 511);
        const int32_t one[4] = {int32_t(px), int32_t(py), int32_t(px + 1), int32_t(py + 1)};
        record = resolveRecordFor(one);
    }
    if (!record && std::isfinite(x) && std::isfinite(y)) {
        // A pixel in the margins of a wide picture on display, probed without clamping.
        const ResolveRecord* wide = resolveRecordFor(shown);
        if (wide && wide->plane > 0) {
            record = wide;
            px = int64_t(std::floor(double(x)));
            py = int64_t(std::floor(double(y)));
        }
    }
    return record;
}

ResolveRecord depthResolveRecord(const DisplayMap& map, const int32_t rect[4], int32_t picture, const ViewRows& rows,
                                 bool lens, double metresPerUnit, bool placed)
{
    ResolveRecord record;
    std::copy(rect, rect + 4, record.rect);
    record.picture = picture;
    record.scale[0] = map.scaleX;
    record.scale[1] = map.scaleY;
    record.origin[0] = map.originX + (map.scaleX != 0 ? map.offsetX / map.scaleX : 0.0);
    record.origin[1] = map.originY + (map.scaleY != 0 ? map.offsetY / map.scaleY : 0.0);
    DepthCamera& c = record.camera;
    c.focal = lens ? rows[4][0] : 0.0;
    c.centreX = rows[4][1];
    c.centreY = rows[4][2];
    c.metresPerUnit = metresPerUnit;
    c.known = placed ? 1.0f : 0.0f;
    for (size_t i = 0; i < 3; ++i) {
        c.position[i] = rows[3][i];
        for (size_t j = 0; j < 3; ++j)
            c.axes[i][j] = rows[i][j];
    }
    return record;
}

void planePixel(const ResolveRecord& record, int64_t x, int64_t y, int64_t& planeX, int64_t& planeY)
{
    planeX = int64_t(std::floor((double(x) + 0.5 - record.origin[0]) * record.scale[0]));
    planeY = int64_t(std::floor((double(y) + 0.5 - record.origin[1]) * record.scale[1]));
}

} // namespace qv
