#pragma once
// A model part's material as both backends' model passes bind it: its factors, the sixteen
// texture slots with their references, and the two pictures that may stand in for its base
// colour; and the 688-byte ModelMaterial block (b6) filled from it.

#include <array>
#include <cstddef>
#include <cstdint>

namespace qv {

struct ModelAssetView;
struct ModelMaterialView;

// One texture reference of a material: the texture (into the model copy's material
// textures, or a replacement's id), its coordinate set, the affine map of the coordinates,
// its addressing (0 wrap, 1 clamp, 2 mirror on each axis) and whether it is read nearest.
struct ModelSlotRef {
    int32_t texture = -1; // negative: none
    int32_t texCoord = 0;
    std::array<float, 6> transform{1, 0, 0, 0, 1, 0}; // two rows of three
    uint8_t wrapU = 0;
    uint8_t wrapV = 0;
    bool nearest = false;
};

// The factors of a material, with the glTF defaults a part without a material takes.
struct ModelMaterialFacts {
    std::array<float, 4> baseColour{1, 1, 1, 1};
    std::array<float, 3> emissive{0, 0, 0};
    float emissiveStrength = 1;
    uint8_t alphaMode = 0; // 0 opaque, 1 mask, 2 blend
    bool display = false;  // a screen: alpha code 3
    float alphaCutoff = 0.5f;
    float metallic = 1;
    float roughness = 1;
    float normalScale = 1;
    float occlusionStrength = 1;
    float clearcoat = 0;
    float clearcoatRoughness = 0;
    float clearcoatNormalScale = 1;
    float transmission = 0;
    float ior = 1.5f;
    float iridescence = 0;
    float iridescenceIor = 1.3f;
    float thicknessMinimum = 100;
    float thicknessMaximum = 400;
    float specular = 1;
    bool doubleSided = false;
    std::array<float, 3> specularColour{1, 1, 1};
    bool water = false;
    float anisotropy = 0;
    float anisotropyRotation = 0;
    float detailNormalScale = 1;
    float vertexColourShading = 0;
    bool blackbody = false;
    float kelvinLow = 500;
    float kelvinHigh = 1500;
    float blackbodyIntensity = 1;
    std::array<float, 3> tint{1, 1, 1};
    bool tinted = false;
    // A lamp face with a zone: the beam's direction (x, z), (zone + 1) × side, spread.
    std::array<float, 4> beam{0, 0, 0, 0};
};

// A drawn part of a model: its material's facts and slots, and the pictures that may
// replace its base colour: the console's own texture (while the console's look is less than
// half blended in) and its upscaled twin (where both the pass and the part ask for it).
// `emissiveFlag` lets a pass that turns emission off do so for this part.
struct ModelMaterialPart {
    ModelMaterialFacts facts;
    std::array<ModelSlotRef, 16> slots;
    ModelSlotRef alternativeBase;
    ModelSlotRef secondBase;
    bool secondBaseFlag = false;
    bool emissiveFlag = false;
};

// A part from what the primitive draws read of a material, on the glTF defaults: its
// factors as the base colour, its alpha mode and sidedness, and its picture in slot 0 with
// the picture's map, addressing and nearest sampling; its alternate picture, read the same
// way, as the alternative base.
ModelMaterialPart modelMaterialPart(const ModelMaterialView& view);

// Whether the asset's material (an index into its materials) cuts every texel away: it cuts
// texels out below a cut-off its base alpha is already under, and a texture's alpha only
// lowers that. Nothing of such a part is seen, so no ray meets it.
bool cutAwayWholly(const ModelAssetView& asset, int32_t material);

// Whether a part of that material is drawn by no pass but the wireframe view: its material
// cuts every texel away, and it is no screen's (a screen is drawn whatever its alpha).
bool partCutAway(const ModelAssetView& asset, int32_t material);

// Whether the asset has parts and every one is cut away (partCutAway): no pass but the
// wireframe view draws anything of it.
bool everyPartCutAway(const ModelAssetView& asset);

// Which reference slot 0 is drawn with: the part's own, its alternative or its second one.
enum class ModelBaseChoice : uint8_t { Own = 0, Alternative = 1, Second = 2 };

using ModelMaterialBlock = std::array<std::array<float, 4>, 43>; // 688 bytes

// The sampler code of a slot: 0 without a texture, else 1 + U × 3 + V, plus 16 when nearest.
uint32_t slotSamplerCode(const ModelSlotRef& ref, bool present);

// Fills the block's eleven rows from the part's facts and, for each slot, its two transform
// rows: the map, the coordinate set and the sampler code (0 where the slot is not present).
// Slot 0 takes the reference of the base choice.
void fillMaterialBlock(const ModelMaterialPart& part, const std::array<bool, 16>& present, ModelMaterialBlock& block,
                       ModelBaseChoice base);

} // namespace qv
