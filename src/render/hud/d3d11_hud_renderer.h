#pragma once
// The recreated HUD on Direct3D 11: the HUD stage's triangles drawn into a paint plane and
// a light plane (multisampled when the device can), the glowing shapes blurred through a
// chain of smaller planes, and everything composited over the frame in one triangle. The
// planes are cleared, blurred and composited only over the areas the shapes reach, and the
// composite reads a multisampled plane's samples itself, so nothing of the planes outside
// those areas is touched. Images are kept in a cache of textures, refreshed at most once a
// draw.

#include "render/hud/hud_areas.h"
#include "render/hud/hud_geometry.h"
#include "render/hud/hud_image_source.h"
#include "render/hud/hud_layer_counts.h"
#include "render/hud/hud_planes.h"

#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_device.h"

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qv {

struct ShaderLogHandle;

// The Overlay block as one batch fills it.
struct HudOverlayBlock {
    std::array<float, 4> target{};
    std::array<float, 4> mode{};
    std::array<float, 4> texel{};
    std::array<float, 4> circle{};
    std::array<float, 4> box{};
};
static_assert(sizeof(HudOverlayBlock) == 80, "the Overlay block is five float4");

// The batch kinds, as the style's blend byte names them.
enum class HudBatchKind : uint8_t { paint = 0, glow = 1, light = 2 };
HudBatchKind hudBatchKind(const HudBatch& batch);

// The composite's block for one area of the target, read from where the area lies on planes of
// that size: the glow's amount (0 for none) and the planes' sample count.
HudOverlayBlock hudCompositeBlock(uint32_t targetWidth, uint32_t targetHeight, uint32_t planeWidth,
                                  uint32_t planeHeight, const plat::gfx::D3d11Rect& area,
                                  const plat::gfx::D3d11Rect& placed, float glow, uint32_t samples);

// The main layer draws into the target and the light plane; the glow layer into the
// target alone, only the batches marked glow.
enum class HudLayer : uint8_t { main = 0, glow = 1 };

// The block for one batch on a target, with its image's size (0 when it draws none).
HudOverlayBlock hudOverlayBlock(const HudBatch& batch, uint32_t targetWidth, uint32_t targetHeight, uint32_t imageWidth,
                                uint32_t imageHeight);

class D3D11HudRenderer {
public:
    static constexpr uint32_t vertexBytes = 20;
    static constexpr uint32_t minVertexBufferBytes = 65536;
    static constexpr uint32_t glowLevels = 3;

    struct Stats {
        uint32_t samples = 0;
        uint32_t width = 0;
        uint32_t height = 0;
        uint64_t batches = 0;
        uint64_t triangles = 0;
        uint64_t imageFailures = 0;
    };

    // Compiles the overlay programs and makes the layout, block, states and samplers;
    // false with the reason.
    [[nodiscard]] bool createOverlay(plat::gfx::D3d11Device& device, const ShaderLogHandle& shaders,
                                     std::string& reason);
    bool ready() const { return ready_; }
    // Lets go of every device object and cached image; only create makes them again.
    void release();

    // The paint and light planes at the size, with the largest sample count not above the
    // one asked that the device draws with; true when both exist.
    [[nodiscard]] bool makeHudTargets(uint32_t width, uint32_t height, uint32_t samples);
    // Uploads the geometry's vertices and binds what every shape is drawn with: layout,
    // vertex buffer and program, the viewport over the target, the multisampled
    // rasterizer, no depth, and the samplers.
    [[nodiscard]] bool bindShapes(plat::gfx::D3d11Context& context, const HudGeometry& geometry, uint32_t width,
                                  uint32_t height);
    // Draws the geometry's batches of one layer into the target (the main layer into it and
    // the light plane), each inside its clip and the canvas, and adds to the counts. Needs
    // bindShapes first and, for the main layer, the HUD targets.
    void drawOverlayLayers(plat::gfx::D3d11Context& context, HudLayer layer, plat::gfx::D3d11RenderTargetView& target,
                           const HudGeometry& geometry, uint32_t width, uint32_t height, HudLayerCounts& counts);

    // Draws the mesh into the planes and composites them onto the target.
    void draw(plat::gfx::D3d11Context& context, const HudMesh& mesh, plat::gfx::D3d11RenderTargetView& target,
              uint32_t width, uint32_t height, uint32_t samples, float glow);
    // The image's texture and its width and height (before any 4x scaling); false when the
    // image has no pixels.
    bool imageTexture(const OverlayImage& image, plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView>& view,
                      uint32_t& width, uint32_t& height);

    HudImageSource imageSource;
    const Stats& stats() const { return stats_; }
    uint32_t vertexCapacity() const { return vertexCapacity_; }
    uint32_t planeSamples() const { return planeSamples_; }
    bool hasPlanes() const { return bool(paint_.target); }
    size_t cachedImages() const { return images_.size(); }

private:
    // One plane, drawn into and read at the planes' sample count.
    struct Plane {
        plat::gfx::Ref<plat::gfx::D3d11Texture2D> texture;
        plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> view;
        plat::gfx::Ref<plat::gfx::D3d11RenderTargetView> target;
    };
    struct GlowLevel {
        plat::gfx::Ref<plat::gfx::D3d11Texture2D> texture;
        plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> view;
        plat::gfx::Ref<plat::gfx::D3d11RenderTargetView> target;
        uint32_t width = 0;
        uint32_t height = 0;
    };
    struct ImageKey {
        uint32_t picture = 0;
        bool fourX = false;
        uint8_t depth = 0;
        int16_t clutX = 0, clutY = 0, pageX = 0, pageY = 0;
        auto operator<=>(const ImageKey&) const = default;
    };
    struct ImageEntry {
        plat::gfx::Ref<plat::gfx::D3d11Texture2D> texture;
        plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> view;
        uint32_t textureWidth = 0;
        uint32_t textureHeight = 0;
        int64_t stamp = -1;
        std::vector<uint32_t> pixels;
        uint32_t width = 0;
        uint32_t height = 0;
    };

    uint32_t sampleCount(uint32_t asked);
    bool makePlane(uint32_t width, uint32_t height, uint32_t samples, Plane& plane);
    bool makeGlowChain(uint32_t width, uint32_t height);
    bool uploadVertices(plat::gfx::D3d11Context& context, const HudMesh& mesh);
    // Writes the block and binds it for both stages; a refused map leaves the buffer and
    // its bindings as they were.
    void setOverlayBlock(plat::gfx::D3d11Context& context, const HudOverlayBlock& block);
    // What one batch is drawn with: its block, its image (the blank picture for none) and
    // the layer's blend for its kind.
    void bindBatch(plat::gfx::D3d11Context& context, const HudBatch& batch, HudLayer layer,
                   const HudOverlayBlock& block, plat::gfx::D3d11ShaderResourceView* image);
    // The full-screen triangle of a program over the target inside the area, sampling the source.
    void fullScreenPass(plat::gfx::D3d11Context& context, plat::gfx::D3d11Shader* program,
                        plat::gfx::D3d11RenderTargetView* target, uint32_t width, uint32_t height,
                        plat::gfx::D3d11ShaderResourceView* source, uint32_t sourceWidth, uint32_t sourceHeight,
                        plat::gfx::D3d11BlendState* blend, const plat::gfx::D3d11Rect& area);
    // Down the chain from the glow plane and back up to its first smaller level, which the
    // composite reads, each pass only round the areas.
    void runGlowChain(plat::gfx::D3d11Context& context, const std::vector<plat::gfx::D3d11Rect>& areas, uint32_t width,
                      uint32_t height);
    void unbindViews(plat::gfx::D3d11Context& context);

    bool ready_ = false;
    plat::gfx::Ref<plat::gfx::D3d11Device> device_;
    plat::gfx::Ref<plat::gfx::D3d11Shader> vertexProgram_, overlayProgram_, glowProgram_, fullProgram_,
        compositeProgram_, compositeSamplesProgram_, downProgram_, upProgram_;
    plat::gfx::Ref<plat::gfx::D3d11InputLayout> layout_;
    plat::gfx::Ref<plat::gfx::D3d11Buffer> block_;
    plat::gfx::Ref<plat::gfx::D3d11RasterizerState> rasterizer_, glowRasterizer_;
    plat::gfx::Ref<plat::gfx::D3d11DepthStencilState> depthOff_;
    plat::gfx::Ref<plat::gfx::D3d11SamplerState> linear_, point_;
    std::array<plat::gfx::Ref<plat::gfx::D3d11BlendState>, 3> planeBlends_;
    std::array<plat::gfx::Ref<plat::gfx::D3d11BlendState>, 3> glowBlends_;
    plat::gfx::Ref<plat::gfx::D3d11BlendState> compositeBlend_, addBlend_, opaqueBlend_;
    // Bound where a program reads a texture that the draw does not use.
    plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> blank_;

    // The areas this draw packs into the planes, kept to reuse their memory.
    HudPlanes planes_;
    Plane paint_, light_;
    uint32_t planeWidth_ = 0, planeHeight_ = 0, planeSamples_ = 0;
    std::array<GlowLevel, glowLevels + 1> glow_;
    plat::gfx::Ref<plat::gfx::D3d11Buffer> vertices_;
    uint32_t vertexCapacity_ = 0;
    std::map<ImageKey, ImageEntry> images_;
    int64_t frameStamp_ = 0;
    Stats stats_;
};

} // namespace qv
