#pragma once
// What a placed model's view gives each of its primitives' draw blocks, the same on both
// backends: the colour scale of its vertex colours, its material's tint and its materials'
// console look.

#include "render/model_pass/model_frame_views.h"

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

} // namespace qv
