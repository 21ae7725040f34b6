#pragma once
// The sprite-profile textures the frame builder hands out as handles: per form (plain,
// premultiplied) the texture of each profile address (null where its making failed), and
// every texture handed out, whose 1-based place is its handle; kept for the backend's life.

#include "platform/gfx/d3d11_device.h"
#include "platform/gfx/d3d11_objects.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace qv {

struct SpriteProfile;

class D3D11ProfileTextures {
public:
    // The handle of the profile's texture in the form (its colours multiplied by their
    // coverage when premultiplied), made on the device the first time it is asked for; 0
    // when it cannot be made.
    int handle(plat::gfx::D3d11Device* device, const SpriteProfile* profile, bool premultiplied);
    // The texture of a handle; null for 0 or a handle never given.
    plat::gfx::D3d11ShaderResourceView* texture(uint64_t handle) const;

private:
    plat::gfx::D3d11ShaderResourceView* profileTexture(plat::gfx::D3d11Device* device, const SpriteProfile* profile,
                                                       bool premultiplied);

    std::array<std::map<const SpriteProfile*, plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView>>, 2> textures_;
    std::vector<plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView>> handles_;
    std::map<const plat::gfx::D3d11ShaderResourceView*, int> handleOf_;
};

} // namespace qv
