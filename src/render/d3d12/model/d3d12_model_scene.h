#pragma once
// The frame's own scene for its top levels, made from the placed models the pass draws:
// each placement with a copy takes the copy's node levels (built on its first frame), its
// nodes' matrices from the frame's origin, and the copy's primitives and materials in the
// order those levels were built from.

#include <span>
#include <vector>

namespace qv {

class D3D12Gpu;
struct D3D12ModelGpu;
struct ModelAssetView;
struct ModelMaterialView;
struct PlacedModelView;
struct RtMaterial;
struct RtSceneFrame;

// What the rows read of a material as the model packages lend it: its base colour factors
// and picture with its mapping, its mask, sides and lamp; the metal and roughness factors
// keep their defaults (the packages lend none).
RtMaterial rtMaterialOf(const ModelMaterialView& material);

// Fills the scene's placements and surfaces, one a placed model of the first 127: copies
// holds each placed model's copy (none for a model without one). Nothing is built below
// ray tracing tier 1.1, where the top level is refused anyway.
void placeSceneModels(D3D12Gpu& gpu, std::span<const PlacedModelView> placed, std::span<D3D12ModelGpu* const> copies,
                      RtSceneFrame& scene);

} // namespace qv
