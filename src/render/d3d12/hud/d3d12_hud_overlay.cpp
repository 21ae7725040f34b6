#include "render/d3d12/hud/d3d12_hud_overlay.h"

#include "platform/log.h"
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"
#include "render/hud/d3d11_hud_renderer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace qv {

namespace {

enum : size_t { kOverlayVS, kOverlayPS, kGlowShapePS, kFullVS, kCompositePS, kCompositeSamplesPS, kDownPS, kUpPS };

// The overlay's texture slots: the batch's image, the paint plane, the glow, the light plane.
constexpr uint32_t kImageSlot = 0;
constexpr uint32_t kPaintSlot = 1;
constexpr uint32_t kGlowSlot = 2;
constexpr uint32_t kLightSlot = 3;
// The paint and light planes when they are multisampled, read sample by sample.
constexpr uint32_t kPaintSamplesSlot = 4;
constexpr uint32_t kLightSamplesSlot = 5;

D3D12_RENDER_TARGET_BLEND_DESC written(D3D12_BLEND source, D3D12_BLEND destination, D3D12_BLEND sourceAlpha,
                                       D3D12_BLEND destinationAlpha, D3D12_BLEND_OP op = D3D12_BLEND_OP_ADD)
{
    D3D12_RENDER_TARGET_BLEND_DESC t{};
    t.BlendEnable = TRUE;
    t.SrcBlend = source;
    t.DestBlend = destination;
    t.SrcBlendAlpha = sourceAlpha;
    t.DestBlendAlpha = destinationAlpha;
    t.BlendOp = t.BlendOpAlpha = op;
    t.LogicOp = D3D12_LOGIC_OP_NOOP;
    t.RenderTargetWriteMask = D3D12_COLOR_WRITE_ENABLE_ALL;
    return t;
}

D3D12_RENDER_TARGET_BLEND_DESC over()
{
    return written(D3D12_BLEND_ONE, D3D12_BLEND_INV_SRC_ALPHA, D3D12_BLEND_ONE, D3D12_BLEND_INV_SRC_ALPHA);
}

D3D12_RENDER_TARGET_BLEND_DESC added()
{
    return written(D3D12_BLEND_ONE, D3D12_BLEND_ONE, D3D12_BLEND_ONE, D3D12_BLEND_ONE);
}

D3D12_RENDER_TARGET_BLEND_DESC brightest()
{
    return written(D3D12_BLEND_ONE, D3D12_BLEND_ONE, D3D12_BLEND_ONE, D3D12_BLEND_ONE, D3D12_BLEND_OP_MAX);
}

D3D12_RENDER_TARGET_BLEND_DESC plain()
{
    D3D12_RENDER_TARGET_BLEND_DESC t = written(D3D12_BLEND_ONE, D3D12_BLEND_ZERO, D3D12_BLEND_ONE, D3D12_BLEND_ZERO);
    t.BlendEnable = FALSE;
    return t;
}

D3D12_BLEND_DESC blendOf(const D3D12_RENDER_TARGET_BLEND_DESC& first, const D3D12_RENDER_TARGET_BLEND_DESC& second)
{
    D3D12_BLEND_DESC d{};
    d.IndependentBlendEnable = TRUE;
    for (D3D12_RENDER_TARGET_BLEND_DESC& t : d.RenderTarget)
        t = plain();
    d.RenderTarget[0] = first;
    d.RenderTarget[1] = second;
    return d;
}

D3D12_BLEND_DESC single(const D3D12_RENDER_TARGET_BLEND_DESC& target)
{
    return blendOf(target, plain());
}

// The shape pass's blend of a kind over paint and light, and the glow pass's over the glow
// plane. Paint covers what lies below it in both planes; the glow kind adds light; the
// light kind keeps the brightest light.
D3D12_BLEND_DESC shapeBlend(HudBatchKind kind, int pass)
{
    if (pass == 1)
        return single(kind == HudBatchKind::paint ? over() : kind == HudBatchKind::glow ? added() : brightest());
    D3D12_RENDER_TARGET_BLEND_DESC unwritten = plain();
    unwritten.RenderTargetWriteMask = 0;
    switch (kind) {
    case HudBatchKind::paint: return blendOf(over(), over());
    case HudBatchKind::glow: return blendOf(unwritten, added());
    case HudBatchKind::light: break;
    }
    return blendOf(unwritten, brightest());
}

D3D12_SAMPLER_DESC clampedSampler(D3D12_FILTER filter)
{
    D3D12_SAMPLER_DESC desc{};
    desc.Filter = filter;
    desc.AddressU = desc.AddressV = desc.AddressW = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
    desc.MaxAnisotropy = 1;
    desc.ComparisonFunc = D3D12_COMPARISON_FUNC_NEVER;
    desc.MinLOD = 0;
    desc.MaxLOD = FLT_MAX;
    return desc;
}

D3D12_RECT rectOf(const plat::gfx::D3d11Rect& r)
{
    return {LONG(r.left), LONG(r.top), LONG(r.right), LONG(r.bottom)};
}

// The area grown by the margin at a level of the glow chain.
D3D12_RECT chainArea(const plat::gfx::D3d11Rect& area, int32_t margin, uint32_t width, uint32_t height,
                     const D3D12Texture& level)
{
    return rectOf(hudAreaAt(hudAreaGrown(area, margin, width, height), width, height, level.width, level.height));
}

HudOverlayBlock targetBlock(uint32_t width, uint32_t height)
{
    HudOverlayBlock b;
    b.target = {float(width), float(height), 1.0f / float(width), 1.0f / float(height)};
    b.circle[3] = 1.0f;
    return b;
}

} // namespace

std::vector<ProgramEntry> D3D12HudOverlay::programEntries()
{
    constexpr uint8_t overlaySource = 5;
    return {{overlaySource, "OverlayVS", "vs_5_0"},   {overlaySource, "OverlayPS", "ps_5_0"},
            {overlaySource, "GlowShapePS", "ps_5_0"}, {overlaySource, "FullVS", "vs_5_0"},
            {overlaySource, "CompositePS", "ps_5_0"}, {overlaySource, "CompositeSamplesPS", "ps_5_0"},
            {overlaySource, "DownPS", "ps_5_0"},      {overlaySource, "UpPS", "ps_5_0"}};
}

bool D3D12HudOverlay::create(D3D12Programs& programs, const Programs& overlay, std::string& reason)
{
    ready_ = false;
    if (std::any_of(overlay.begin(), overlay.end(), [](const D3D12Program* p) { return p == nullptr; })) {
        reason = "overlay programs";
        return false;
    }
    linear_ = gpu_.createSampler(clampedSampler(D3D12_FILTER_MIN_MAG_MIP_LINEAR));
    point_ = gpu_.createSampler(clampedSampler(D3D12_FILTER_MIN_MAG_MIP_POINT));
    if (linear_ == 0 || point_ == 0) {
        reason = "overlay samplers";
        return false;
    }
    const uint32_t white = 0xFFFFFFFFu;
    if (!blank_.resource && !gpu_.textureFromPixels(&white, 1, 1, blank_)) {
        reason = "overlay blank image";
        return false;
    }
    if (layout_ == 0)
        layout_ = programs.createInputLayout({{"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, 0, 0},
                                              {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 8, 0, 0},
                                              {"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 16, 0, 0}});
    programs_ = overlay;
    ready_ = true;
    return true;
}

std::array<std::array<uint32_t, 2>, D3D12HudOverlay::glowLevels> D3D12HudOverlay::glowSizes(uint32_t width,
                                                                                            uint32_t height)
{
    std::array<std::array<uint32_t, 2>, glowLevels> sizes{};
    sizes[0] = {std::max(1u, width), std::max(1u, height)};
    for (uint32_t i = 1; i < glowLevels; ++i)
        for (int side = 0; side < 2; ++side)
            sizes[i][side] = sizes[i - 1][side] > 3 ? sizes[i - 1][side] / 2 : 1;
    return sizes;
}

bool D3D12HudOverlay::ensureChainBase(uint32_t width, uint32_t height, D3D12Texture& texture)
{
    return makeHalfFloatTarget(gpu_, width, height, texture);
}

bool D3D12HudOverlay::ensureHalfChain(uint32_t width, uint32_t height)
{
    const auto sizes = glowSizes(width, height);
    if (glow_[0].resource && glow_[0].width == sizes[0][0] && glow_[0].height == sizes[0][1])
        return true;
    if (!ensureChainBase(width, height, glow_[0]))
        return false;
    uint64_t bytes = uint64_t(sizes[0][0]) * sizes[0][1] * 8;
    for (uint32_t i = 1; i < glowLevels; ++i) {
        if (!makeHalfFloatTarget(gpu_, sizes[i][0], sizes[i][1], glow_[i])) {
            glow_[0].reset();
            return false;
        }
        bytes += uint64_t(sizes[i][0]) * sizes[i][1] * 8;
    }
    logStatus("d3d12", "the HUD's glow chain made from %ux%u: %.1f MiB", sizes[0][0], sizes[0][1],
              double(bytes) / 1048576.0);
    return true;
}

void D3D12HudOverlay::bindBlock(D3D12DrawState& state, const HudOverlayBlock& block)
{
    state.constants[0] = gpu_.uploadConstants(&block, sizeof block, 0);
}

void D3D12HudOverlay::bindOverlay(D3D12DrawState& state, bool multisampled)
{
    state.clearBindings();
    state.samplers[0] = linear_;
    state.samplers[1] = point_;
    state.samplersChanged = true;
    state.depthTarget = nullptr;
    state.desc.raster.FillMode = D3D12_FILL_MODE_SOLID;
    state.desc.raster.CullMode = D3D12_CULL_MODE_NONE;
    state.desc.raster.DepthClipEnable = TRUE;
    state.desc.raster.MultisampleEnable = multisampled ? TRUE : FALSE;
    state.desc.topologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
}

void D3D12HudOverlay::bindBlank(D3D12DrawState& state)
{
    std::fill(std::begin(state.textures), std::begin(state.textures) + 6, &blank_);
    state.texturesChanged = true;
}

void D3D12HudOverlay::drawGroups(D3D12DrawState& state, const HudMesh& mesh, uint32_t width, uint32_t height, int pass,
                                 const ImageLookup& image)
{
    state.pixelAsked = programs_[pass == 0 ? kOverlayPS : kGlowShapePS];
    for (const HudBatch& batch : mesh.batches) {
        const HudBatchKind kind = hudBatchKind(batch);
        if (pass == 1 && (!batch.glow || kind == HudBatchKind::light))
            continue;
        D3D12Texture* texture = nullptr;
        uint32_t imageWidth = 0;
        uint32_t imageHeight = 0;
        if (batch.image && !(image && image(batch, texture, imageWidth, imageHeight) && texture)) {
            if (pass == 0)
                ++counts_.missingImages;
            continue;
        }
        plat::gfx::D3d11Rect cut;
        if (!hudScissor(batch, mesh, width, height, cut))
            continue;
        bindBlock(state, hudOverlayBlock(batch, width, height, imageWidth, imageHeight));
        state.textures[kImageSlot] = texture ? texture : &blank_;
        state.texturesChanged = true;
        state.blend = shapeBlend(kind, pass);
        state.scissor = {cut.left, cut.top, cut.right, cut.bottom};
        if (!state.draw(batch.vertexCount, batch.firstVertex))
            continue;
        ++counts_.groups;
        if (pass == 0)
            counts_.triangles += batch.vertexCount / 3;
    }
}

void D3D12HudOverlay::bindFullScreen(D3D12DrawState& state, const D3D12Program* pixel, D3D12Texture& target,
                                     uint32_t width, uint32_t height, const D3D12_BLEND_DESC& blend)
{
    state.vertexProgram = programs_[kFullVS];
    state.desc.vertexProgram = state.vertexProgram->id;
    state.pixelAsked = pixel;
    state.desc.inputLayout = 0;
    state.vertexBuffer = {};
    state.targets[0] = &target;
    state.targets[1] = nullptr;
    state.targetsChanged = true;
    bindBlank(state);
    state.blend = blend;
    state.viewport = {0, 0, float(width), float(height), 0, 1};
    state.scissor = {0, 0, LONG(width), LONG(height)};
}

bool D3D12HudOverlay::drawChainStep(D3D12DrawState& state, const D3D12Program* pixel, D3D12Texture& source,
                                    D3D12Texture& target, const D3D12_BLEND_DESC& blend, const D3D12_RECT& area)
{
    HudOverlayBlock block = targetBlock(target.width, target.height);
    block.texel = {float(source.width), float(source.height), 1.0f / float(source.width), 1.0f / float(source.height)};
    bindBlock(state, block);
    bindFullScreen(state, pixel, target, target.width, target.height, blend);
    state.scissor = area;
    state.textures[kGlowSlot] = &source;
    return state.draw(3, 0);
}

bool D3D12HudOverlay::drawMesh(D3D12DrawState& state, const HudMesh& mesh, D3D12Texture& target, uint32_t width,
                               uint32_t height, uint32_t samples, float glow, const ImageLookup& image)
{
    const bool planesDrawn = drawPlanes(state, mesh, width, height, samples, glow, image);
    return composite(state, target) && planesDrawn;
}

bool D3D12HudOverlay::drawPlanes(D3D12DrawState& state, const HudMesh& mesh, uint32_t width, uint32_t height,
                                 uint32_t samples, float glow, const ImageLookup& image)
{
    counts_ = Counts{};
    composite_ = Composite{};
    if (!ready_ || mesh.vertices.empty() || width == 0 || height == 0)
        return false;
    const bool glowAsked = glow > 0.0f && std::any_of(mesh.batches.begin(), mesh.batches.end(),
                                                      [](const HudBatch& b) { return b.glow != 0; });
    placeHudAreas(mesh, width, height, glowAsked, planes_);
    if (planes_.areas.empty())
        return false;
    const uint32_t planeWidth = hudPlaneSide(planes_.width, layer_.width(), width);
    const uint32_t planeHeight = hudPlaneSide(planes_.height, layer_.height(), height);
    const ID3D12Resource* lastPlane = layer_.paint().resource.Get();
    const ID3D12Resource* lastGlow = glow_[0].resource.Get();
    if (!layer_.ensureTargets(planeWidth, planeHeight, samples)) {
        planes_.redrawAll();
        return false;
    }
    const bool multisampled = layer_.samples() > 1;
    D3D12Texture& paint = layer_.paint();
    D3D12Texture& light = layer_.light();
    const bool glowing = glowAsked && ensureHalfChain(planeWidth, planeHeight);
    planes_.skipHeldAreas(layer_.paint().resource.Get() == lastPlane &&
                          (!glowing || glow_[0].resource.Get() == lastGlow));
    const HudMesh& moved = planes_.mesh;

    const uint64_t bytes = uint64_t(moved.vertices.size()) * vertexBytes;
    gpu_.openCommandList();
    const D3D12RingSpan span = bytes <= D3D12Gpu::uploadPageBytes
                                   ? gpu_.stageInRing(gpu_.uploadRing(), bytes, 256, false)
                                   : gpu_.stageOwnPage(bytes, false);
    if (!span) {
        planes_.redrawAll();
        return false;
    }
    std::memcpy(span.cpu, moved.vertices.data(), size_t(bytes));

    const float clear[4] = {0, 0, 0, 0};
    // Only the areas drawn again are cleared; the others hold what the last draw left.
    std::vector<D3D12_RECT> drawnAreas, glowAreas;
    std::vector<plat::gfx::D3d11Rect> chains;
    for (size_t i = 0; i < planes_.areas.size(); ++i)
        if (planes_.redraws(uint32_t(i))) {
            drawnAreas.push_back(rectOf(planes_.placed[i]));
            chains.push_back(planes_.chains[i]);
            glowAreas.push_back(rectOf(hudAreaGrown(planes_.chains[i], hudChainMargin[0], planeWidth, planeHeight)));
        }
    if (!drawnAreas.empty()) {
        clearColourRects(gpu_, paint, clear, drawnAreas);
        clearColourRects(gpu_, light, clear, drawnAreas);
        if (glowing)
            clearColourRects(gpu_, glow_[0], clear, glowAreas);
    }

    bindOverlay(state, multisampled);
    state.desc.inputLayout = layout_;
    state.vertexBuffer = {span.gpuAddress, uint32_t(bytes), vertexBytes};
    bindBlank(state);
    state.vertexProgram = programs_[kOverlayVS];
    state.desc.vertexProgram = state.vertexProgram->id;
    state.viewport = {0, 0, float(planeWidth), float(planeHeight), 0, 1};
    state.targets[0] = &paint;
    state.targets[1] = &light;
    state.targetsChanged = true;
    drawGroups(state, moved, planeWidth, planeHeight, 0, image);
    if (glowing) {
        state.desc.raster.MultisampleEnable = FALSE;
        state.targets[0] = &glow_[0];
        state.targets[1] = nullptr;
        state.targetsChanged = true;
        drawGroups(state, moved, planeWidth, planeHeight, 1, image);
    }
    state.targets[0] = state.targets[1] = nullptr;
    state.targetsChanged = true;
    bindBlank(state);

    state.desc.raster.MultisampleEnable = FALSE;
    bool drawn = true;
    if (glowing) {
        // Down the chain with plain writes, then back up to level 1, each level adding the
        // blurred smaller one to what it holds.
        for (uint32_t i = 1; i < glowLevels; ++i)
            for (const plat::gfx::D3d11Rect& area : chains)
                drawn = drawChainStep(state, programs_[kDownPS], glow_[i - 1], glow_[i], single(plain()),
                                      chainArea(area, hudChainMargin[i], planeWidth, planeHeight, glow_[i])) &&
                        drawn;
        for (uint32_t i = glowLevels - 1; i > 1; --i)
            for (const plat::gfx::D3d11Rect& area : chains)
                drawn = drawChainStep(state, programs_[kUpPS], glow_[i], glow_[i - 1], single(added()),
                                      chainArea(area, hudUpMargin[i - 1], planeWidth, planeHeight, glow_[i - 1])) &&
                        drawn;
    }

    // The planes go to be read now, so that the barrier does not fall between the target's
    // own draws and the composite.
    gpu_.transition(paint, d3d12_state::shaderRead);
    gpu_.transition(light, d3d12_state::shaderRead);
    if (glowing)
        gpu_.transition(glow_[1], d3d12_state::shaderRead);
    gpu_.flushBarriers();
    composite_ = Composite{true, glowing, glowing ? glow : 0.0f, width, height, planeWidth, planeHeight};
    return drawn;
}

bool D3D12HudOverlay::composite(D3D12DrawState& state, D3D12Texture& target)
{
    if (!composite_.due)
        return false;
    const Composite asked = composite_;
    composite_ = Composite{};
    const bool multisampled = layer_.samples() > 1;
    bindOverlay(state, false);
    // The picture's alpha is kept. Multisampled planes are read sample by sample where the
    // composite draws, in place of a resolve of each whole plane.
    bindFullScreen(state, programs_[multisampled ? kCompositeSamplesPS : kCompositePS], target, asked.width,
                   asked.height,
                   single(written(D3D12_BLEND_ONE, D3D12_BLEND_INV_SRC_ALPHA, D3D12_BLEND_ZERO, D3D12_BLEND_ONE)));
    state.textures[multisampled ? kPaintSamplesSlot : kPaintSlot] = &layer_.paint();
    state.textures[multisampled ? kLightSamplesSlot : kLightSlot] = &layer_.light();
    if (asked.glowing)
        state.textures[kGlowSlot] = &glow_[1];
    bool drawn = true;
    for (size_t i = 0; i < planes_.areas.size(); ++i) {
        bindBlock(state, hudCompositeBlock(asked.width, asked.height, asked.planeWidth, asked.planeHeight,
                                           planes_.areas[i], planes_.placed[i], asked.glow, layer_.samples()));
        state.scissor = rectOf(planes_.areas[i]);
        drawn = state.draw(3, 0) && drawn;
    }
    std::fill(std::begin(state.textures), std::begin(state.textures) + 6, nullptr);
    state.targets[0] = nullptr;
    state.texturesChanged = state.targetsChanged = true;
    ++frames_;
    ++counts_.frames;
    return drawn;
}

} // namespace qv
