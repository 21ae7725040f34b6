#pragma once

// The defaults a device that draws on the CPU takes in place of the settings' own, for the
// settings the user left to the program. On such a device (lavapipe) the water's wave
// cascades are the dearest work of an advanced picture: each is a fast Fourier transform of
// 256 × 256 and nine mip levels of three fields, every frame. One cascade keeps the sea's
// large waves, with the finer bands' slope taken into the surface's roughness as a smaller
// `modern.water_cascades` always does. A cascade count the settings name is kept as given.
// Each cascade's spectrum and fields are 128 texels a side there in place of 256: the same
// sea's waves down to twice the shortest a full cascade holds, with the same phases, and the
// shorter ones' slope in the roughness; the transforms, the packing and the fields' mip
// chains, every frame, are a quarter of the work.
// The models' self-shadow slices, each fitted around the models it shadows, are 1024 texels
// a side there in place of 4096: the models cover a few hundred pixels of the picture, so a
// slice still holds several texels for each pixel they cover, while the device rasterises
// each slice it draws again (every frame for a model that moves) over a sixteenth of the
// texels, and the four slices' 256 MiB of memory, which such a device keeps in the
// program's own, are 16 MiB.
// The models' self-shadow filters each shadowed pixel through 64 taps of its map and seeks
// the blockers at 32 more: a CPU device takes a quarter of them, the same disk more sparsely.
// The ground's three sun-shadow cascades are drawn again (the ground, the city and the trees
// whose shadow may fall on its slice of the view) whenever the view moves: a CPU device
// rasterises them at 1024 texels a side in place of 2048, a quarter of the texels, each
// cascade's fit snapped to its own texel and the filter's spread kept at half a texel. There
// the two near cascades are also kept while the view's slices stay within 8 texels of what
// they were drawn for (their casters chosen that much wider), with the same sun, ground and
// city, for at most 30 frames, as the far one is held: what they draw stands still, and a
// kept map's texels lie where a new fit, snapped to them, would lay the same depths.
// The near ground, the city and the near trees lay their depth in their colour passes there,
// with no depth pass of their own: such a device spends its frame transforming
// and setting up triangles on one thread, and a depth pass draws them all a second time to
// spare the colour passes pixels its other threads shade; the picture is the same.
// The far trees reach a quarter as far there when the settings leave `modern.terrain_tree_reach`
// to the program: round a lap the view places up to some seventy thousand trees beyond the
// intermediate band, nearly all of them cards under two pixels high, and their cull, their
// cards and the test of each card against the others are most of the ground's device time.
// A reach the settings name is kept as given.
// A near tree's whole mesh there (some two thousand triangles, twigs and leaf cards) is drawn
// only while the tree stands at least 64 pixels high in the world's target: round a lap a
// dozen near trees took over twenty thousand triangles for the two or three thousand pixels
// they showed, about eleven a pixel, each set up on the device's one command thread. A
// smaller tree is drawn as its card, which shows its mesh's baked view shaded as the mesh's
// leaves show at its size. While the picture's rays walk the trees' meshes, every near tree
// stays its mesh, so that the depth the forest lays is where the rays meet it.
// The recreated HUD's paint and light planes are drawn, cleared and read by its composite at
// each of their samples, every frame: a CPU device (lavapipe holds four samples or one) draws
// them with one in place of the four the settings' eight come to, a quarter of the samples
// each HUD pixel costs; the shapes' edges are then stepped. A count the settings name is kept.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct RendererOptions;

class SoftwareDefaults {
public:
    // The wave cascades a CPU device draws when the settings leave the count to the program.
    static constexpr int kWaterCascades = 1;
    // The wave spectrum's side a CPU device transforms.
    static constexpr uint32_t kWaveSide = 128;
    // The self-shadow slices' side in texels on a CPU device.
    static constexpr uint32_t kSelfShadowSide = 1024;
    // The self-shadow filter's taps a pixel on a CPU device.
    static constexpr int kShadowTaps = 16;
    // The ground's sun-shadow cascades' side in texels on a CPU device.
    static constexpr uint32_t kGroundCascadeSide = 1024;
    // The far trees' reach on a CPU device, when the settings leave it to the program.
    static constexpr float kTreeReach = 0.25f;
    // The height in target pixels from which a CPU device draws a near tree as its mesh.
    static constexpr float kNearTreeMeshFloor = 64.0f;
    // The recreated HUD's samples a pixel on a CPU device, when the settings leave them.
    static constexpr uint32_t kHudSamples = 1;

    // What a backend draws of the work these defaults spare. A backend that transforms no
    // waves (it draws no physical water) leaves the cascades' count as the settings give it,
    // since a smaller one would spare it nothing; one that draws no folder ground of its own
    // passes (its ground cascades keep their own side, it has no city's or trees' depth
    // passes) leaves those; one that places no folder trees leaves their reach; one that keeps
    // its HUD's samples as the settings give them leaves those.
    struct BackendWork {
        bool transformsWaves = true;
        bool drawsFolderGround = true;
        bool placesFolderTrees = true;
        bool keepsHudSamples = true;
    };

    SoftwareDefaults() = default;
    explicit SoftwareDefaults(BackendWork work) : work_(work) {}

    // Applies the device's defaults to options just read from the settings.
    void apply(RendererOptions& options, bool cpuDevice);
    // The choices in words once they changed since the last call ("" when they did not): for
    // the log.
    std::string takeNote();
    // The choices in force in words, a line each, for the renderer's report; none when none
    // applies.
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
    BackendWork work_;
    bool changed_ = false;
};

} // namespace qv
