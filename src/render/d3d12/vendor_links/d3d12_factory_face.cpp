#include "render/d3d12/vendor_links/d3d12_factory_face.h"

namespace qv {

namespace {

// This program's own identifier of the face, answered by nothing else.
constexpr IID kFaceId = {0x5b0e9c41, 0x2d7a, 0x4e63, {0x91, 0x0f, 0x6c, 0x2e, 0x48, 0xa7, 0xd3, 0x15}};

} // namespace

D3D12FactoryFace::D3D12FactoryFace(plat::gfx::DxgiFactory* factory)
    : factory_(plat::gfx::Ref<plat::gfx::DxgiFactory>::share(factory))
{}

D3D12FactoryFace* D3D12FactoryFace::make(plat::gfx::DxgiFactory* factory)
{
    return new D3D12FactoryFace(factory);
}

HRESULT STDMETHODCALLTYPE D3D12FactoryFace::QueryInterface(REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    if (iid == __uuidof(IUnknown) || iid == kFaceId) {
        AddRef();
        *out = static_cast<IUnknown*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE D3D12FactoryFace::AddRef()
{
    return ++count_;
}

ULONG STDMETHODCALLTYPE D3D12FactoryFace::Release()
{
    const ULONG left = --count_;
    if (left == 0)
        delete this;
    return left;
}

plat::gfx::Ref<plat::gfx::DxgiFactory> D3D12FactoryFace::factoryOf(IUnknown* given)
{
    void* face = nullptr;
    if (!given || FAILED(given->QueryInterface(kFaceId, &face)) || !face)
        return {};
    auto* ours = static_cast<D3D12FactoryFace*>(static_cast<IUnknown*>(face));
    plat::gfx::Ref<plat::gfx::DxgiFactory> factory = ours->factory_;
    ours->Release();
    return factory;
}

} // namespace qv
