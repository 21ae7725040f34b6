#include "platform/gfx/d3d12_work.h"

namespace qv::plat::gfx {

namespace {

template <class T>
void keepBounded(std::deque<T>& list, T item, size_t limit)
{
    if (list.size() >= limit)
        list.pop_front();
    list.push_back(std::move(item));
}

} // namespace

D3d12Snapshot D3d12Snapshot::named() const
{
    D3d12Snapshot out = *this;
    out.pipelineState.letGo();
    out.rootSignature.letGo();
    for (auto& heap : out.descriptorHeaps)
        heap.letGo();
    out.shadingRateImage.letGo();
    out.commandSignature.letGo();
    out.argumentBuffer.letGo();
    out.countBuffer.letGo();
    return out;
}

void D3d12Work::keepBarriers(const std::vector<D3d12BarrierRecord>& group)
{
    std::lock_guard hold(lock_);
    keepBounded(barrierGroups_, group, kLimit);
}

std::vector<std::vector<D3d12BarrierRecord>> D3d12Work::barrierGroups() const
{
    std::lock_guard hold(lock_);
    return {barrierGroups_.begin(), barrierGroups_.end()};
}

void D3d12Work::keepBuild(const D3d12StructureBuild& build)
{
    std::lock_guard hold(lock_);
    keepBounded(builds_, build, kLimit);
}

std::vector<D3d12StructureBuild> D3d12Work::builds() const
{
    std::lock_guard hold(lock_);
    return {builds_.begin(), builds_.end()};
}

void D3d12Work::keepBreadcrumbs(D3d12Breadcrumbs crumbs)
{
    std::lock_guard hold(lock_);
    keepBounded(breadcrumbs_, std::move(crumbs), 16);
}

void D3d12Work::scriptFinished(size_t index, uint32_t finished)
{
    std::lock_guard hold(lock_);
    if (index < breadcrumbs_.size())
        breadcrumbs_[index].finished = finished;
}

std::vector<D3d12Breadcrumbs> D3d12Work::breadcrumbs() const
{
    std::lock_guard hold(lock_);
    return {breadcrumbs_.begin(), breadcrumbs_.end()};
}

} // namespace qv::plat::gfx
