#pragma once

#include "platform/gfx/d3d11_device.h"
#include "platform/gfx/d3d11_objects.h"

#include <cstddef>
#include <cstdint>

namespace qv {

// Lets go of the buffer `out` holds and makes an immutable buffer of the bytes with the
// bind flags in its place; false, `out` empty, for no bytes, more than 4 GiB or a refusal.
[[nodiscard]] bool createImmutableBuffer(plat::gfx::D3d11Device& device, const void* bytes, size_t length,
                                         uint32_t bind, plat::gfx::Ref<plat::gfx::D3d11Buffer>& out);

} // namespace qv
