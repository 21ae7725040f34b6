#include "render/present/software_defaults.h"

#include "base/format_text.h"
#include "world/render_settings/renderer_options.h"

namespace qv {

namespace {

// Whether the picture's rays walk the near trees' meshes (the shadows, the occlusion, the
// reflections, the light from around or the path tracer): the depth the near forest lays must
// then be its meshes', where the rays meet them.
bool raysWalkTheTrees(const RendererOptions& options)
{
    return options.rtShadows || options.rtAo || options.rtReflections || options.rtGi || options.pathTracing;
}

} // namespace

void SoftwareDefaults::apply(RendererOptions& options, bool cpuDevice)
{
    std::vector<std::string> lines;
    if (cpuDevice && work_.transformsWaves && !options.cascadesAsked && options.cascades > kWaterCascades) {
        lines.push_back(strprintf("modern.water_cascades %d on a device that draws on the CPU, in place of %d: each "
                                  "cascade transforms its waves and makes their mip chains every frame (set the key "
                                  "to keep its own)",
                                  kWaterCascades, options.cascades));
        options.cascades = kWaterCascades;
    }
    if (cpuDevice && work_.transformsWaves && options.waveSide > kWaveSide) {
        lines.push_back(strprintf("the waves' spectrum %u texels a side on a device that draws on the CPU, in place "
                                  "of %u: the same sea's longer waves, the shortest left to the water's roughness, "
                                  "transformed every frame at a quarter of the work",
                                  unsigned(kWaveSide), unsigned(options.waveSide)));
        options.waveSide = kWaveSide;
    }
    if (cpuDevice && options.selfShadowSide > kSelfShadowSide) {
        lines.push_back(strprintf("the models' self-shadow slices %u texels a side on a device that draws on the CPU, "
                                  "in place of %u: a slice fitted around its models still holds several texels for "
                                  "each pixel they cover, and one drawn again rasterises a sixteenth of the texels",
                                  unsigned(kSelfShadowSide), unsigned(options.selfShadowSide)));
        options.selfShadowSide = kSelfShadowSide;
    }
    if (cpuDevice && options.shadowTaps > kShadowTaps) {
        lines.push_back(strprintf("the models' self-shadow filtered through %d taps a pixel on a device that draws on "
                                  "the CPU, in place of %d: each tap is a read of its map at every shadowed pixel",
                                  kShadowTaps, options.shadowTaps));
        options.shadowTaps = kShadowTaps;
    }
    if (cpuDevice && work_.drawsFolderGround && options.groundCascadeSide > kGroundCascadeSide) {
        lines.push_back(
            strprintf("the ground's sun-shadow cascades %u texels a side on a device that draws on the CPU, "
                      "in place of %u: a cascade drawn again rasterises a quarter of the texels",
                      unsigned(kGroundCascadeSide), unsigned(options.groundCascadeSide)));
        options.groundCascadeSide = kGroundCascadeSide;
    }
    if (cpuDevice && work_.drawsFolderGround && !options.nearCascadesKept) {
        lines.push_back("the ground's two near sun-shadow cascades kept on a device that draws on the CPU while the "
                        "view's slices stay within 8 of their texels of what they were drawn for, with the same sun, "
                        "ground and city, for at most 30 frames: the ground, the city and the trees stand still, so a "
                        "kept map holds the depths a new one snapped to the same texels would (but for trees at the "
                        "view's edges); the cars and the moving models cast no shadow into the cascades");
        options.nearCascadesKept = true;
    }
    if (cpuDevice && work_.drawsFolderGround && !options.worldDepthInColour) {
        lines.push_back("the near ground, the city and the near trees lay their depth in their colour passes on a "
                        "device that draws on the CPU, with no depth pass of their own: the picture is the same, and "
                        "their triangles are transformed and set up once a frame in place of twice");
        options.worldDepthInColour = true;
    }
    if (cpuDevice && work_.placesFolderTrees && !options.treeReachAsked && options.treeReach > kTreeReach) {
        lines.push_back(strprintf("modern.terrain_tree_reach %g on a device that draws on the CPU, in place of %g: "
                                  "no tree stands beyond a quarter of the far trees' reach, and those, nearly all "
                                  "cards under two pixels high, are no longer placed, culled and tested against one "
                                  "another every frame (set the key to keep its own)",
                                  double(kTreeReach), double(options.treeReach)));
        options.treeReach = kTreeReach;
    }
    if (cpuDevice && work_.drawsFolderGround && work_.placesFolderTrees && !raysWalkTheTrees(options) &&
        options.nearTreeMeshFloor < kNearTreeMeshFloor) {
        lines.push_back(strprintf("a near tree drawn as its whole mesh on a device that draws on the CPU only while it "
                                  "stands %g pixels high in the world's picture, as its card below: a near tree's "
                                  "mesh is some two thousand triangles, each set up on the device's one command "
                                  "thread, and one under %g pixels high shows a few hundred pixels",
                                  double(kNearTreeMeshFloor), double(kNearTreeMeshFloor)));
        options.nearTreeMeshFloor = kNearTreeMeshFloor;
    }
    if (cpuDevice && !work_.keepsHudSamples && !options.hudSamplesAsked && options.hudSamples > kHudSamples) {
        lines.push_back(strprintf("modern.hud_samples %u on a device that draws on the CPU, in place of %u: the "
                                  "HUD's planes are drawn, cleared and composed at each of their samples every frame, "
                                  "and such a device holds four or one: its edges stepped (set the key to keep its "
                                  "own)",
                                  unsigned(kHudSamples), unsigned(options.hudSamples)));
        options.hudSamples = kHudSamples;
    }
    if (lines != lines_) {
        lines_ = std::move(lines);
        changed_ = true;
    }
}

std::string SoftwareDefaults::takeNote()
{
    if (!changed_)
        return {};
    changed_ = false;
    if (lines_.empty())
        return "the settings' own defaults in force";
    std::string note;
    for (const std::string& line : lines_)
        note += (note.empty() ? "" : "; ") + line;
    return note;
}

} // namespace qv
