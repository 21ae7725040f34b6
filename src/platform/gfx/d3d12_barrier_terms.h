#pragma once
// A legacy barrier's resource state in the enhanced barriers' terms: the sync, access and
// layout a use in that state has, so that the executor orders work by one kind of barrier.

#include "platform/gfx/d3d12_api.h"

namespace qv::plat::gfx {

struct D3d12Use {
    D3D12_BARRIER_SYNC sync = D3D12_BARRIER_SYNC_NONE;
    D3D12_BARRIER_ACCESS access = D3D12_BARRIER_ACCESS_COMMON;
    D3D12_BARRIER_LAYOUT layout = D3D12_BARRIER_LAYOUT_COMMON; // a texture's
};

// The use of a resource in the state: the syncs and accesses of every state it combines;
// its layout the one those states share, a depth read with shader reads the depth-read one,
// and any other mixture of reads the generic-read one.
D3d12Use useOfState(D3D12_RESOURCE_STATES state);

} // namespace qv::plat::gfx
