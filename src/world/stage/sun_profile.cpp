#include "world/stage/sun_profile.h"

#include "base/fnv64.h"

#include <algorithm>

namespace qv {

uint64_t SunProfile::hash() const
{
    Fnv64 h;
    for (const Point& p : points) {
        h.f32(p.r);
        h.f32(p.g);
        h.f32(p.b);
        h.f32(p.a);
        h.f32(p.occ);
    }
    for (float value : fit)
        h.f32(value);
    h.f32(quality[0]);
    h.f32(quality[1]);
    if (outlineSpan != 0) {
        h.f32(float(outlineSpan));
        h.f32(float(outlineLevels));
        for (int i = 0; i < std::min<int>(outlineLevels, levelCount); ++i) {
            h.f32(levels[i].value);
            for (float sample : levels[i].samples)
                h.f32(sample);
        }
    }
    for (uint16_t value : where)
        h.f32(float(value));
    h.f32(float(lit));
    h.f32(float(whyNot));
    return h.value;
}

} // namespace qv
