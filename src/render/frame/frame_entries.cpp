#include "render/frame/frame_entries.h"

#include "base/fnv64.h"

namespace qv {

uint64_t FrameEntries::keyOf(const Entry& entry)
{
    uint64_t hash = fnv64Start;
    for (uint32_t word : entry)
        hash = fnv64Step(hash, word);
    return hash;
}

void FrameEntries::commit()
{
    if (pending.empty())
        return;
    for (const Entry& entry : pending)
        if (committed.insert_or_assign(keyOf(entry), entry).second)
            ++newKeys;
    pending.clear();
    ++commits;
}

void PictureRecords::label(uint64_t picture)
{
    if (records.empty() || built != drawn || records.back().marker != built)
        return;
    records.back().picture = picture;
}

} // namespace qv
