#pragma once
// The recreated HUD on Direct3D 12: the HUD stage's triangles drawn into a paint plane and
// a light plane (multisampled when the device can), the glowing shapes blurred through a
// chain of four smaller planes, and everything composited over the picture in one
// triangle. The batch kinds, their blocks and scissors are the ones Direct3D 11 draws.

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/hud/d3d12_hud_shape_layer.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"
#include "render/hud/hud_geometry.h"
#include "render/hud/hud_planes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv {

class D3D12Gpu;
class D3D12Programs;
struct D3D12DrawState;
struct D3D12Program;
struct HudOverlayBlock;

class D3D12HudOverlay {
public:
    static constexpr uint32_t glowLevels = 4;
    static constexpr uint32_t vertexBytes = 20;

    // OverlayVS, OverlayPS, GlowShapePS, FullVS, CompositePS, CompositeSamplesPS, DownPS, UpPS.
    using Programs = std::array<const D3D12Program*, 8>;
    // A batch's image: its texture and its own width and height; false when it has none.
    using ImageLookup = std::function<bool(const HudBatch&, D3D12Texture*&, uint32_t&, uint32_t&)>;

    struct Counts {
        uint64_t frames = 0;
        uint64_t groups = 0;
        uint64_t triangles = 0;
        uint64_t missingImages = 0;
    };

    // The eight programs in the order Programs lists them.
    static std::vector<ProgramEntry> programEntries();

    explicit D3D12HudOverlay(D3D12Gpu& gpu) : gpu_(gpu), layer_(gpu) {}

    // The vertex layout, the two samplers and a white texel; false with "overlay programs" when one of
    // the eight is missing, "overlay samplers" when a sampler was refused.
    [[nodiscard]] bool create(D3D12Programs& programs, const Programs& overlay, std::string& reason);
    bool ready() const { return ready_; }

    // The shape passes, the glow and the composite onto the target; whether anything was
    // drawn. The draw state's bindings are the overlay's afterwards.
    bool drawMesh(D3D12DrawState& state, const HudMesh& mesh, D3D12Texture& target, uint32_t width, uint32_t height,
                  uint32_t samples, float glow, const ImageLookup& image);
    // The shape passes and the glow alone, for a target of the size, the composite left due,
    // so that the target's own draws and the composite can be one rendering of it.
    bool drawPlanes(D3D12DrawState& state, const HudMesh& mesh, uint32_t width, uint32_t height, uint32_t samples,
                    float glow, const ImageLookup& image);
    // The planes the last drawPlanes drew composited onto the target of its size, once; false
    // when none are due or a draw was refused.
    bool composite(D3D12DrawState& state, D3D12Texture& target);
    // One pass over the mesh's batches into the bound targets: 0 the shapes into paint and
    // light, 1 the glowing shapes into the glow plane.
    void drawGroups(D3D12DrawState& state, const HudMesh& mesh, uint32_t width, uint32_t height, int pass,
                    const ImageLookup& image);
    // One full-screen step of the glow chain: the program over the target inside the area (in
    // the target's pixels), sampling the source.
    bool drawChainStep(D3D12DrawState& state, const D3D12Program* pixel, D3D12Texture& source, D3D12Texture& target,
                       const D3D12_BLEND_DESC& blend, const D3D12_RECT& area);

    // The glow plane's sides by level: the HUD's size (at least 1), then each side halved
    // while above 3, else 1.
    static std::array<std::array<uint32_t, 2>, glowLevels> glowSizes(uint32_t width, uint32_t height);

    const Counts& counts() const { return counts_; }
    uint64_t framesDrawn() const { return frames_; }
    bool hasGlowChain() const { return bool(glow_[0].resource); }
    const HudShapeLayer& layer() const { return layer_; }

private:
    // The glow's half chain at the HUD's size: its base, then three levels each half the one
    // above (glowSizes); kept while the base has that size. A refused level drops the chain.
    bool ensureHalfChain(uint32_t width, uint32_t height);
    // The chain's base: a four-half-float target of the size (at least 1 a side) cleared to 0.
    bool ensureChainBase(uint32_t width, uint32_t height, D3D12Texture& texture);
    // The overlay's samplers and rasteriser, every other binding cleared.
    void bindOverlay(D3D12DrawState& state, bool multisampled);
    // The white texel in the overlay's four texture slots, for the ones a draw does not use.
    void bindBlank(D3D12DrawState& state);
    // The full-screen triangle's programs, target, viewport and blend, with blank textures.
    void bindFullScreen(D3D12DrawState& state, const D3D12Program* pixel, D3D12Texture& target, uint32_t width,
                        uint32_t height, const D3D12_BLEND_DESC& blend);
    void bindBlock(D3D12DrawState& state, const HudOverlayBlock& block);

    D3D12Gpu& gpu_;
    bool ready_ = false;
    Programs programs_{};
    uint32_t layout_ = 0;
    uint32_t linear_ = 0;
    uint32_t point_ = 0;
    HudShapeLayer layer_;
    // The areas this draw packs into the layer, kept to reuse their memory.
    HudPlanes planes_;
    std::array<D3D12Texture, glowLevels> glow_;
    D3D12Texture blank_;
    // What the planes drawn last hand to their composite.
    struct Composite {
        bool due = false;
        bool glowing = false;
        float glow = 0.0f;
        uint32_t width = 0, height = 0;
        uint32_t planeWidth = 0, planeHeight = 0;
    };
    Composite composite_;
    Counts counts_;
    uint64_t frames_ = 0;
};

} // namespace qv
