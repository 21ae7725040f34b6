#include "render/frame/fog_pass.h"
#include "render/frame/scene_resolve.h"
#include "render/sky/fog.h"
#include "world/atmosphere/atmo_stage.h"
#include "world/render_settings/renderer_options.h"

namespace qv {

std::array<float, 4> fogPassConstants(const AtmoStage& atmosphere, const FogBand& band)
{
    const bool applies = band.applies();
    std::array<float, 4> fogA{0.0f, 0.0f, -1.0f, 0.0f};
    if (!atmosphere.environmentPresent && applies)
        fogA = band.shaderConstants();
    fogA[3] = !atmosphere.environmentPresent && applies && band.radial() ? 4.0f : 3.0f;
    return fogA;
}

FogPass FogBand::compose(const SceneResolve& scene, const RendererOptions& options, bool useSkyHaze, bool texDFlag,
                         float texDValue)
{
    const FogBand& band = scene.bandInForce();
    const bool skyHaze = useSkyHaze && scene.atmosphere.options && scene.atmosphere.options->skyHaze > 0.0f;
    const bool bandUsed = !skyHaze && band.applies();

    FogPass pass;
    BatchConstants& block = pass.batch;
    if (bandUsed) {
        block.fogA = band.shaderConstants();
        // The haze goes to the background when compositing is asked for, or when the
        // extended distance reaches past a backdrop the frame drew before its ground.
        const bool backdrop = band.canComposite && options.depth && scene.skyMarksAtGround.ownGradient &&
                              band.drawDistanceScale() > 1.0f;
        if ((options.fogColourBlend && band.canComposite) || backdrop) {
            block.fogB = {0.0f, 0.0f, 0.0f, 1.0f};
        } else {
            const std::array<float, 3> rgb = band.colour();
            block.fogB = {rgb[0], rgb[1], rgb[2], 0.0f};
        }
    } else if (skyHaze) {
        block.fogA = fogPassConstants(scene.atmosphere, band);
        block.fogB = {0.0f, 0.0f, 0.0f, 1.0f};
    }
    block.mode = {2.0f, 1.0f, 1.0f, options.trueColour ? 0.0f : 1.0f};
    block.texB = {1.0f, 1.0f, 0.0f, 0.0f};
    block.depthA = {0.0f, 0.0625f, 1.0f, 0.5f};
    block.texD = {1.0f, texDFlag ? 1.0f : 0.0f, texDFlag ? texDValue : 0.0f, 0.0f};
    pass.fogOn = bandUsed && block.fogB[3] > 0.0f;
    pass.fogDepth = pass.fogOn && options.depth;
    return pass;
}

} // namespace qv
