#include "render/scene/model_history.h"

#include "base/fnv64.h"

namespace qv {

size_t ModelHistory::IdentityHash::operator()(uint64_t identity) const
{
    uint64_t hash = fnv64Start;
    for (int i = 0; i < 8; ++i)
        hash = fnv64Step(hash, identity >> (8 * i) & 0xFF);
    return size_t(hash);
}

void ModelHistory::record(std::vector<std::pair<uint64_t, Entry>> models)
{
    pendingList = std::move(models);
    pending = true;
}

void ModelHistory::discard()
{
    pendingList.clear();
    pending = false;
}

void ModelHistory::commit()
{
    if (!pending)
        return;
    uint64_t kept = 0;
    for (const auto& [identity, entry] : pendingList)
        kept += history.count(identity);
    dropped += history.size() - kept;
    history.clear();
    for (auto& [identity, entry] : pendingList)
        history.try_emplace(identity, std::move(entry));
    pendingList.clear();
    pendingList.shrink_to_fit();
    ++commits;
    pending = false;
}

const ModelHistory::Entry* ModelHistory::find(uint64_t identity) const
{
    const auto found = history.find(identity);
    return found == history.end() ? nullptr : &found->second;
}

} // namespace qv
