#pragma once

// Which of the sun's layer effects the frame on display gets: bloom, light shafts and the
// lens flare, worked out from the options and the sun of the picture that is shown.

namespace qv {

struct RendererOptions;

struct LayerEffects {
    bool any = false; // bloom or shafts: the layer planes are wanted
    bool bloom = false;
    bool shafts = false;
    bool flare = false;

    bool operator==(const LayerEffects&) const = default;
};

// `marked`: the frame composition marked the frame for bloom. `sunInView`: the shown
// picture's sun lies near the shown rectangle. Nothing without the advanced sun.
LayerEffects layerEffectsFor(const RendererOptions& options, bool marked, bool sunInView, float sunWeight);

} // namespace qv
