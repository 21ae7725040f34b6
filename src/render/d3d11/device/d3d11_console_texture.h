#pragma once
// A console texture as the Direct3D 11 backend keeps it in the console texture cache: the
// view the batches sample, and the record the frame builder reads of it.
#include "platform/gfx/d3d11_objects.h"
#include "render/frame/console_frame_backend.h"
#include "render/frame/console_pass.h"

namespace qv {

struct D3D11ConsoleTexture {
    plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> view;
    // Filled from the cache entry each time a lookup hands the texture out.
    BackendTexture seen;
    // Which of the batch program's texture passes its texels reach.
    TexelKinds kinds{true, true};

    explicit operator bool() const { return bool(view); }
};

} // namespace qv
