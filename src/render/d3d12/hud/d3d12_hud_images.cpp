// The HUD's image cache: entries are never removed, and a texture is made again only
// when an image's size changes.
#include "render/d3d12/hud/d3d12_hud_images.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/hud/scale2x.h"

namespace qv {

namespace {

// The largest side a texture may have; an image enlarged past it is not drawn.
constexpr uint64_t kSideLimit = 16384;

} // namespace

D3D12HudImages::Key D3D12HudImages::keyOf(const OverlayImage& image)
{
    Key key;
    key.id = image.pictureId;
    key.enlarged = image.sampling == HudImageRef::pixelArt;
    if (key.id == 0) {
        key.colourMode = image.colourMode;
        for (int i = 0; i < 4; ++i)
            key.fields[i] = image.source[3 - i];
    }
    return key;
}

bool D3D12HudImages::imageTexture(const OverlayImage& image, const HudImageSource& source, int64_t generation,
                                  D3D12Texture*& texture, uint32_t& width, uint32_t& height)
{
    if (!source)
        return false;
    const Key key = keyOf(image);
    Entry& entry = entries_[key];
    const auto answer = [&] {
        entry.generation = generation;
        texture = &entry.texture;
        width = entry.width;
        height = entry.height;
        return true;
    };
    if (entry.texture.resource && (key.id != 0 || entry.generation == generation))
        return answer();

    std::vector<uint32_t> pixels;
    uint32_t w = 0;
    uint32_t h = 0;
    if (!source(image, pixels, w, h) || w == 0 || h == 0 || pixels.size() < uint64_t(w) * h)
        return false;
    pixels.resize(uint64_t(w) * h);
    if (entry.texture.resource && w == entry.width && h == entry.height && pixels == entry.pixels)
        return answer();

    const uint64_t scale = key.enlarged ? 4 : 1;
    if (w * scale > kSideLimit || h * scale > kSideLimit)
        return false;
    entry.pixels = std::move(pixels);
    entry.width = w;
    entry.height = h;
    std::vector<uint32_t> enlarged;
    const uint32_t* upload = entry.pixels.data();
    if (key.enlarged) {
        std::vector<uint32_t> twice;
        scale2x(entry.pixels.data(), w, h, twice);
        scale2x(twice.data(), w * 2, h * 2, enlarged);
        upload = enlarged.data();
    }
    const uint32_t tw = uint32_t(w * scale);
    const uint32_t th = uint32_t(h * scale);
    if (!entry.texture.resource || entry.textureWidth != tw || entry.textureHeight != th) {
        entry.texture.reset();
        D3D12TextureDesc desc;
        desc.width = tw;
        desc.height = th;
        desc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.shaderView = true;
        if (!gpu_.createCommittedTexture(desc, entry.texture, nullptr))
            return false;
        entry.textureWidth = tw;
        entry.textureHeight = th;
    }
    // A staging refusal leaves the texture unfilled this time; the entry keeps the new
    // pixels, so the same image is not uploaded again.
    gpu_.uploadTexels(entry.texture, upload, int32_t(tw * 4), 0, 0, tw, th, 4, 0);
    ++uploads_;
    return answer();
}

} // namespace qv
