#include "render/sun/picture_sun_bodies.h"

namespace qv {

bool SunBodyRecord::nearView(float left, float top, float width, float height) const
{
    if (!drawn)
        return false;
    const float u = width == 0.0f ? 0.0f : (x - left) / width;
    const float v = height == 0.0f ? 0.0f : (y - top) / height;
    return u > -1.5f && u < 2.5f && v > -1.5f && v < 2.5f;
}

void PictureSunBodies::keep(uint64_t picture, const SunBodyRecord& record)
{
    if (picture == 0)
        return;
    for (auto& entry : entries_)
        if (entry.first == picture) {
            entry.second = record;
            return;
        }
    entries_.emplace_back(picture, record);
    if (entries_.size() > kLimit)
        entries_.erase(entries_.begin());
}

const SunBodyRecord* PictureSunBodies::find(uint64_t picture) const
{
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry)
        if (entry->first == picture)
            return &entry->second;
    return nullptr;
}

} // namespace qv
