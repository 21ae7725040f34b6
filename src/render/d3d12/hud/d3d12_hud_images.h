#pragma once
// The HUD's image textures on Direct3D 12: one texture per distinct image, the provider
// asked again only when the HUD's image generation moved on (never for an image with an
// id), and an upload only when the pixels really changed. Pixel-art images are enlarged
// four times with the two-times pixel scaler, applied twice.

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/hud/hud_image_source.h"

#include <compare>
#include <cstdint>
#include <map>
#include <vector>

namespace qv {

class D3D12Gpu;

class D3D12HudImages {
public:
    struct Key {
        uint32_t id = 0; // alone identifies the image when not 0
        bool enlarged = false;
        uint8_t colourMode = 0;
        int16_t fields[4] = {}; // the image source's words, the last first
        auto operator<=>(const Key&) const = default;
    };
    struct Entry {
        D3D12Texture texture; // R8G8B8A8_UNORM, shader view only
        uint32_t textureWidth = 0;
        uint32_t textureHeight = 0;
        int64_t generation = -1; // the image generation it was last asked in
        std::vector<uint32_t> pixels;
        uint32_t width = 0;
        uint32_t height = 0;
    };

    explicit D3D12HudImages(D3D12Gpu& gpu) : gpu_(gpu) {}

    static Key keyOf(const OverlayImage& image);
    // On true, the texture and the image's own size (not the enlarged one).
    [[nodiscard]] bool imageTexture(const OverlayImage& image, const HudImageSource& source, int64_t generation,
                                    D3D12Texture*& texture, uint32_t& width, uint32_t& height);
    const std::map<Key, Entry>& entries() const { return entries_; }
    uint64_t uploads() const { return uploads_; }

private:
    D3D12Gpu& gpu_;
    std::map<Key, Entry> entries_;
    uint64_t uploads_ = 0;
};

} // namespace qv
