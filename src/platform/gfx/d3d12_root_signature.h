#pragma once
// Turns a root signature's description into the bytes the device makes the root signature
// from, as the Direct3D 12 runtime's serialiser does: a version 1.1 description only (the
// one this system writes), every parameter and range checked.

#include "platform/gfx/d3d12_api.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv::plat::gfx {

// False, with a sentence naming the parameter or range at fault, for a description the
// device could not take.
[[nodiscard]] bool serializeRootSignature(const D3D12_VERSIONED_ROOT_SIGNATURE_DESC& desc, std::vector<uint8_t>& bytes,
                                          std::string& error);

} // namespace qv::plat::gfx
