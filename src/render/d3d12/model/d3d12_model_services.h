#pragma once
// Small per-frame services of the model pass: whether the path tracer's radiance cache is
// wanted, the self-shadow slots of the placements and the report's words on the shadow
// array's trouble, the trim of idle livery textures, the frame's photo texture, and the
// states of the upscaler's textures forgotten once it ran.

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/model_pass/model_frame.h"
#include "render/model_pass/model_resource_trim.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qv {

class D3D12Gpu;
struct ImageFile;

// The radiance cache's switch and what else decides it.
struct PathCacheAsk {
    bool forestTablesBound = false; // the forest's tables are in this frame's ray queries
    uint32_t mode = 0;              // 2 off, 1 on, anything else automatic
    bool clearingPending = false;   // the cache's buffers are still to be cleared
};

// Automatic only for the plain path-traced picture: no debug view, fill or cache view, no
// accumulation, and the flags word (mfDbg.w) with exactly the default sampling choices.
[[nodiscard]] bool pathCacheWanted(uint32_t flags, const ModelFrame& block, const PathCacheAsk& ask);

inline constexpr uint32_t kSelfShadowSlots = 4;
inline constexpr size_t kShadowPlacements = 127;

struct SelfShadowPlacement {
    int32_t partner = -1; // the placement whose slot it shares; -1 none
    bool hasCopy = false; // an asset and its GPU copy
    bool shown = true;    // a part of it drawn: one whose parts are all cut away casts nothing
};

// Fills every placement's slot (-1 none) and gives the number of slots given (0 to 4): the
// first four placements of no partner take one, each where it or a placement sharing its slot
// is shown; a partner's placement shares its partner's slot.
uint32_t selfShadowSlots(const std::vector<SelfShadowPlacement>& placements,
                         std::array<int32_t, kShadowPlacements>& slots);

// The self-shadow pass's record of the array's failures.
struct SelfShadowArrayTrouble {
    bool wholeRefused = false;
    uint32_t failedTries = 0;
    std::string lastReason;
};

// Empty without trouble, else "; the whole array refused, N tries that made none, the
// last: ...".
std::string selfShadowArrayTrouble(const SelfShadowArrayTrouble& trouble);

inline constexpr uint64_t kLiveryIdleFrames = 240;
inline constexpr uint64_t kLiveryIdleBytes = uint64_t(1) << 28; // 256 MiB

// Idle liveries (unused for more than 240 frames) go, oldest first, while they hold more
// than 256 MiB; their textures are released as the entries go.
template <typename Key, typename Entry>
void trimLiveries(std::map<Key, Entry>& cache, uint64_t frame)
{
    trimModelResources(cache, frame, kLiveryIdleFrames, kLiveryIdleBytes);
}

// The frame's photo as a texture, made again only when another photo comes.
struct ModelPhoto {
    D3D12Texture texture;
    uint64_t identity = 0;
    bool known = false;

    // No photo: nothing. The same one with its texture: nothing. Otherwise the texture is
    // made from it, and its identity kept whatever came of that.
    void update(D3D12Gpu& gpu, const ImageFile* photo, uint64_t photoIdentity);
};

// An RGBA8 texture of the image, decoding a copy of its stored bytes when its pixels are
// not there; false when it has no pixels or does not decode.
[[nodiscard]] bool makePhotoTexture(D3D12Gpu& gpu, const ImageFile& image, D3D12Texture& texture);

// The textures the upscaler was given.
struct UpscalerTextures {
    std::array<D3D12Texture*, 4> main{};
    D3D12Texture* exposure = nullptr;
    bool usesExposure = false;
    bool autoExposure = false;
    std::array<D3D12Texture*, 4> guides{};
};

// After the upscaler ran (or tagging its resources failed): each of its textures that
// holds a resource is taken to be in the common layout, all sync, no access, so that the
// next barrier starts from where the upscaler left it.
void forgetUpscalerStates(const UpscalerTextures& textures, bool withGuides);

} // namespace qv
