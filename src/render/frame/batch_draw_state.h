#pragma once

// How a batch of the modern frame is drawn: its passes with their kind, texture source,
// blend, mask and depth mode, the 13 rows of the batch shader's `Batch` constants of a
// pass, and the placements of a batch drawn through a display placement.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

class SceneResolve;
struct ConsoleBatch;
struct RendererOptions;

// Pass kinds, as the batch shader tests them (mode.x).
enum class PassKind : uint8_t {
    textureOpaque,      // 0: texels with the semi-transparency bit discarded
    textureTranslucent, // 1: texels without it discarded
    colour,             // 2: the console's colour path
    picture,            // 3: a modern picture, scaled by misc.xy
    pictureCut,         // 4: as 3, texels with alpha below 0.75 discarded
    spriteProfile,      // 5: a glow or lens sprite from a radial profile
    sunMask,            // 6
    sun,                // 7: the sun's disc and glare
    skyGradient,        // 8
    star,               // 9
    atmosphereSky,      // 10
    domeThroughGlow,    // 11
};

// Where a pass's texels come from.
enum class PassTexture : uint8_t { none, batchTexture, batchPicture };
// Whether a pass tests depth from sz: not at all, for an opaque pass, or for a blended one.
enum class PassDepth : uint8_t { none, opaque, blended };

struct BatchPass {
    float kind = 2.0f;
    PassTexture textureSource = PassTexture::none;
    uint8_t blend = 0;
    uint8_t maskCheck = 0;
    uint32_t maskSet = 0;
    PassDepth depthMode = PassDepth::none;
    uint8_t fogged = 1;
};

struct BatchDrawState {
    BatchPass passes[2];
    uint32_t passCount = 0;
    uint8_t atmosphereAsGradient = 0;
};

using ShaderRow = std::array<float, 4>;

// The `Batch` constant buffer's rows in order, and whether the pass fades by alpha.
struct BatchDrawInfo {
    ShaderRow mode{}, texA{}, texB{}, texC{}, depthA{}, misc{}, fogA{}, fogB{}, texD{}, fbMap{}, texE{}, texF{}, texG{};
    uint8_t fadeByAlpha = 0;

    static constexpr size_t rowCount = 13;
    const ShaderRow& row(size_t i) const { return (&mode)[i]; }
};

BatchDrawState batchDrawState(const ConsoleBatch& batch, bool depthSwitch, bool atmosphereSwitch);

BatchDrawInfo batchDrawInfo(const ConsoleBatch& batch, const BatchPass& pass, bool textured, uint32_t worldEnd,
                            bool atmosphereSwitch, const SceneResolve& scene, const RendererOptions* options,
                            bool displayToLight, float displayToLightParameter);

// The placements of one batch a backend draws through a display placement.
struct BatchMesh {
    struct Spec {
        float originX = 0.0f;
        float rest[7] = {}; // y, width, then the rest of the placement
        float p = 0.0f;
        float q = 0.0f;
        uint64_t word = 0;
    };
    struct Placement {
        float x = 0.0f;
        float rest[7] = {};
        float pair[2] = {};
        uint64_t word = 0;
    };
    static constexpr size_t repeatLimit = 64;

    // Type 1 places at p, type 2 ends at q, others at the origin; type 3 takes the pair
    // (p, q without one); type 4 also repeats the placement every b - a across (p, q).
    void build(uint32_t type, float a, float b, const Spec& spec, const float* pair);

    std::vector<Placement> placements;
    std::vector<float> repeats;
    uint64_t repeatCount = 0;
};

} // namespace qv
