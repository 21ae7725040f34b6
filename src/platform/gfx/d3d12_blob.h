#pragma once
// Bytes handed out as a blob interface (ID3DBlob), as the runtime's serialiser answers:
// the serialised root signature, or its error's text with a closing zero.

#include "platform/gfx/d3d12_api.h"
#include "platform/gfx/ref_counted.h"

#include <cstdint>
#include <vector>

namespace qv::plat::gfx {

class D3d12Blob final : public ID3DBlob, public RefCounted {
public:
    explicit D3d12Blob(std::vector<uint8_t> bytes) : RefCounted(nullptr), bytes_(std::move(bytes)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return addRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return release(); }
    LPVOID STDMETHODCALLTYPE GetBufferPointer() override { return bytes_.data(); }
    SIZE_T STDMETHODCALLTYPE GetBufferSize() override { return bytes_.size(); }

private:
    std::vector<uint8_t> bytes_;
};

} // namespace qv::plat::gfx
