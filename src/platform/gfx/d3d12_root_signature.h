#pragma once
// A root signature's serialised form, both ways: its description turned into the bytes the
// device makes the root signature from, as the Direct3D 12 runtime's serialiser does (a
// version 1.1 description only, the one this system writes, every parameter and range
// checked), and those bytes read back into a description the reader owns.

#include "platform/gfx/d3d12_api.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace qv::plat::gfx {

// False, with a sentence naming the parameter or range at fault, for a description the
// device could not take.
[[nodiscard]] bool serializeRootSignature(const D3D12_VERSIONED_ROOT_SIGNATURE_DESC& desc, std::vector<uint8_t>& bytes,
                                          std::string& error);

// A root signature read back from its bytes: its parameters, and the ranges their tables
// point into, kept here.
class D3d12RootLayout {
public:
    D3d12RootLayout() = default;
    D3d12RootLayout(const D3d12RootLayout&) = delete;
    D3d12RootLayout& operator=(const D3d12RootLayout&) = delete;

    // False, with a sentence naming what is wrong where, for bytes the serialiser could not
    // have written; the layout is then empty.
    [[nodiscard]] bool read(const void* bytes, size_t size, std::string& error);
    // The description, pointing into the layout.
    const D3D12_VERSIONED_ROOT_SIGNATURE_DESC& desc() const { return desc_; }
    const std::vector<D3D12_ROOT_PARAMETER1>& parameters() const { return parameters_; }

private:
    D3D12_VERSIONED_ROOT_SIGNATURE_DESC desc_{};
    std::vector<D3D12_ROOT_PARAMETER1> parameters_;
    std::deque<std::vector<D3D12_DESCRIPTOR_RANGE1>> ranges_;
};

} // namespace qv::plat::gfx
