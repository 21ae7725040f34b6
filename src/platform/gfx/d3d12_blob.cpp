#include "platform/gfx/d3d12_blob.h"

namespace qv::plat::gfx {

namespace {

// The blob interface's identifier: the system's headers declare it without defining it.
constexpr GUID kBlobId = {0x8ba5fb08, 0x5195, 0x40e2, {0xac, 0x58, 0x0d, 0x98, 0x9c, 0x3a, 0x01, 0x02}};

} // namespace

HRESULT D3d12Blob::QueryInterface(REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    if (iid != __uuidof(IUnknown) && iid != kBlobId) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    addRef();
    *out = static_cast<ID3DBlob*>(this);
    return S_OK;
}

} // namespace qv::plat::gfx
