#include "render/reports/resolve_records.h"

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

const ResolveRecord* ResolveRecords::holding(const int32_t rect[4]) const
{
    for (size_t i = 1; i <= count_; ++i) {
        const ResolveRecord& r = ring_[(next_ + kKept - i) % kKept];
        if (r.rect[0] <= rect[0] && r.rect[1] <= rect[1] && rect[2] <= r.rect[2] && rect[3] <= r.rect[3])
            return &r;
    }
    return nullptr;
}

void planePixel(const ResolveRecord& record, int64_t x, int64_t y, int64_t& planeX, int64_t& planeY)
{
    planeX = int64_t(std::floor((double(x) + 0.5 - record.origin[0]) * record.scale[0]));
    planeY = int64_t(std::floor((double(y) + 0.5 - record.origin[1]) * record.scale[1]));
}

} // namespace qv
