#include "render/d3d12/model/d3d12_model_services.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/pictures/image_file.h"

namespace qv {

namespace {

// Multiple importance sampling, resampling, cones and mirrors on; matte, subsurface, no
// sun, no sky, few resamples, the hit view (bits 19 to 21) and every bit from 23 off.
constexpr uint32_t kPlainPathMask = 0xFFBBF260;
constexpr uint32_t kPlainPathFlags = 0x00030240;
constexpr uint32_t kCacheOff = 2;
constexpr uint32_t kCacheOn = 1;

void forget(D3D12Texture* t)
{
    if (!t || !t->resource)
        return;
    t->layout = D3D12_BARRIER_LAYOUT_COMMON;
    t->sync = D3D12_BARRIER_SYNC_ALL;
    t->access = D3D12_BARRIER_ACCESS_NO_ACCESS;
}

} // namespace

bool pathCacheWanted(uint32_t flags, const ModelFrame& block, const PathCacheAsk& ask)
{
    if (ask.forestTablesBound || ask.mode == kCacheOff)
        return false;
    if (ask.mode == kCacheOn)
        return true;
    // The fill mode is the low three bits of mfCache.z and the cache's view the bits above.
    const uint32_t cacheModes = uint32_t(block.mfCache[2]);
    const uint32_t word = uint32_t(float(flags));
    return cacheModes == 0 && !ask.clearingPending && (word & kPlainPathMask) == kPlainPathFlags &&
           block.mfShow[0] == 0 && block.mfTexel[2] <= 0.5f && !(block.mfDbg[0] > 0) && block.mfDbg[1] == 0 &&
           block.mfDbg[2] == 0;
}

uint32_t selfShadowSlots(const std::vector<SelfShadowPlacement>& placements,
                         std::array<int32_t, kShadowPlacements>& slots)
{
    slots.fill(-1);
    const size_t n = std::min(placements.size(), kShadowPlacements);
    // The placement each one's slot would come from, as the sharing below hands them on, and
    // whether a shown placement shares it.
    std::vector<int32_t> owner(n, -1);
    std::vector<bool> shown(n, false);
    for (size_t b = 0; b < n; ++b) {
        const int32_t p = placements[b].partner;
        if (p == -1)
            owner[b] = int32_t(b);
        else if (p >= 0 && size_t(p) < n && size_t(p) != b)
            owner[b] = size_t(p) < b ? owner[size_t(p)] : (placements[size_t(p)].partner == -1 ? p : -1);
        if (owner[b] >= 0 && placements[b].hasCopy && placements[b].shown)
            shown[size_t(owner[b])] = true;
    }
    uint32_t given = 0;
    for (size_t b = 0; b < n && given < kSelfShadowSlots; ++b)
        if (placements[b].partner == -1 && placements[b].hasCopy && shown[b])
            slots[b] = int32_t(given++);
    for (size_t b = 0; b < n; ++b) {
        const int32_t p = placements[b].partner;
        if (p >= 0 && size_t(p) < n && size_t(p) != b)
            slots[b] = slots[size_t(p)];
    }
    return given;
}

std::string selfShadowArrayTrouble(const SelfShadowArrayTrouble& trouble)
{
    if (!trouble.wholeRefused && trouble.failedTries == 0)
        return {};
    std::string text = "; ";
    if (trouble.wholeRefused)
        text += "the whole array refused";
    if (trouble.wholeRefused && trouble.failedTries > 0)
        text += ", ";
    if (trouble.failedTries > 0)
        text += std::to_string(trouble.failedTries) + " tries that made none";
    return text + ", the last: " + trouble.lastReason;
}

bool makePhotoTexture(D3D12Gpu& gpu, const ImageFile& image, D3D12Texture& texture)
{
    ImageFile scratch;
    const ImageFile* decoded = &image;
    const bool hasPixels = image.width != 0 && image.height != 0 &&
                           image.pixels.size() >= size_t(image.width) * image.height * 4;
    if (!hasPixels && !image.bytes.empty()) {
        decoded = decodedImage(image, scratch, nullptr);
        if (!decoded)
            return false;
    }
    if (decoded->width == 0 || decoded->height == 0 ||
        decoded->pixels.size() < size_t(decoded->width) * decoded->height * 4)
        return false;
    D3D12TextureDesc desc;
    desc.width = decoded->width;
    desc.height = decoded->height;
    desc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.shaderView = true;
    if (!gpu.createCommittedTexture(desc, texture, nullptr))
        return false;
    gpu.uploadTexels(texture, decoded->pixels.data(), int32_t(decoded->width * 4), 0, 0, decoded->width,
                     decoded->height, 4, 0);
    return true;
}

void ModelPhoto::update(D3D12Gpu& gpu, const ImageFile* photo, uint64_t photoIdentity)
{
    if (!photo)
        return;
    if (known && identity == photoIdentity && texture.resource)
        return;
    texture = D3D12Texture{};
    (void)makePhotoTexture(gpu, *photo, texture);
    identity = photoIdentity;
    known = true;
}

void forgetUpscalerStates(const UpscalerTextures& textures, bool withGuides)
{
    for (D3D12Texture* t : textures.main)
        forget(t);
    if (textures.usesExposure && !textures.autoExposure)
        forget(textures.exposure);
    if (withGuides)
        for (D3D12Texture* t : textures.guides)
            forget(t);
}

} // namespace qv
