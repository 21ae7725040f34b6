#pragma once
// The compiler's buffer of program bytes, reference-counted as the compiler's own buffers
// are, so a program can be handed from the compile workers to whoever makes the device's
// program object.

#include "platform/gfx/ref_counted.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qv::plat::gfx {

class ShaderBlob;

// A new blob holding a copy of the bytes; false, with `out` empty, when there is no memory
// for it.
[[nodiscard]] bool createShaderBlob(const void* bytes, std::size_t size, Ref<ShaderBlob>& out);

class ShaderBlob : public RefCounted {
public:
    const uint8_t* data() const { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }

private:
    explicit ShaderBlob(std::vector<uint8_t> bytes) : RefCounted(nullptr), bytes_(std::move(bytes)) {}
    friend bool createShaderBlob(const void*, std::size_t, Ref<ShaderBlob>&);

    std::vector<uint8_t> bytes_;
};

} // namespace qv::plat::gfx
