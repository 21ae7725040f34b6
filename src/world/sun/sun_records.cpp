#include "world/sun/sun_records.h"

namespace qv {

const SunProfile* SunRecords::find(const SunProfile& profile)
{
    const auto [at, added] = profiles.try_emplace(profile.hash(), profile);
    if (added)
        ++count;
    return &at->second;
}

} // namespace qv
