#pragma once
// What a placed model's view gives each of its primitives' draw blocks, the same on both
// backends: the colour scale of its vertex colours, its material's tint, its materials'
// console look and the decal laid over its paint.

#include "render/model_pass/model_frame_views.h"

#include <cstddef>

namespace qv {

// Writes mdLook.x (the view's colour scale where the primitive carries vertex colours) and
// mdParams (the view's tint of the primitive's material, when it holds one a material).
// Left as they are otherwise; a draw filler may write its own after.
void writePlacedLook(const PlacedModelView& placed, const ModelPrimitiveView& primitive, ModelDrawBlock& block);

// Writes mdLod.x and mdLod.y: the view's cross-fade and the primitive's fade class (a
// negative class as 0), by which the programs dither the two levels of a cross-fade.
void writeFadeClass(const PlacedModelView& placed, int32_t fadeClass, ModelDrawBlock& block);

// Writes mdLook.w and mdConsole: the material's console look, when it has one, the frame does
// not withhold it and the view holds the console's light (for a baked look, 2, also when the
// view asks for its console look alone); else mdLook.w = 0.
void writeConsoleLook(const ModelMaterialView* material, const PlacedModelView& placed, bool withheld,
                      ModelDrawBlock& block);

// Where a primitive's decal is read from: the sheet of the livery the placed model wears, the
// paint sheet material's own picture, or nowhere.
struct DecalSource {
    enum class Kind : uint8_t { none, livery, picture };
    Kind kind = Kind::none;
    size_t index = 0; // into the device copy's livery sheets or material textures
};

// The decal of a primitive that takes the paint sheet, when the asset has a paint sheet
// material or the placed model wears a livery: the livery's sheet when the copy holds one for
// it (sheets of them), else the material's picture when the copy holds it (pictures of them).
DecalSource decalSource(const ModelAssetView& asset, const PlacedModelView& placed, size_t sheets, size_t pictures);

// Writes a decal read from the source into mdDecal0 and mdDecal1 (the paint sheet material's
// mapping rows, the sheet's width and its sampler code), mdLook.z (its height) and
// mdDecalFactor (the material's factors); identity rows, code 1 and factors of 1 without a
// paint sheet material. A livery's size is its picture's, else the one it states; a picture's
// is the copy's size of it. Nothing is written for no source.
void writeDecal(const ModelAssetView& asset, DecalSource source, std::span<const uint32_t> widths,
                std::span<const uint32_t> heights, ModelDrawBlock& block);

} // namespace qv
