#pragma once

#include "platform/gfx/shader_blob.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// Puts a copy of the program's bytes into `out`, releasing what it held; false with
// "D3DCreateBlob failed" when the blob cannot be made.
[[nodiscard]] bool blobFromBytes(const std::vector<uint8_t>& code, plat::gfx::Ref<plat::gfx::ShaderBlob>& out,
                                 std::string* reason);

} // namespace qv
