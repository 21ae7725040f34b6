// The far forest's stands captured as pictures: each stand's trees drawn under the frame's
// sky and sun from three low directions and from above into small multisampled targets,
// resolved into two arrays and packed into one mip-mapped array the far bucket samples;
// taken again only when the layout's key changes.
#include "render/d3d11/ground/d3d11_ground.h"
#include "world/ground/terrain_stage.h"
#include "world/terrain/terrain_ground.h"

#include <chrono>

namespace qv {

namespace gfx = plat::gfx;

namespace {

constexpr uint32_t kStandViewSide = 64;
constexpr uint32_t kShadowSide = 1024;

// The working targets of one capture.
struct CaptureTargets {
    std::array<gfx::Ref<gfx::D3d11Texture2D>, 2> views, samples;
    std::array<gfx::Ref<gfx::D3d11ShaderResourceView>, 2> viewReads;
    std::array<gfx::Ref<gfx::D3d11RenderTargetView>, 2> sampleTargets;
    gfx::Ref<gfx::D3d11Texture2D> depth, shadow;
    gfx::Ref<gfx::D3d11DepthStencilView> depthView, shadowView;
    gfx::Ref<gfx::D3d11ShaderResourceView> shadowRead;
};

bool makeTargets(gfx::D3d11Device& device, uint32_t slices, CaptureTargets& t)
{
    gfx::D3d11Texture2DDesc desc;
    desc.width = desc.height = kStandViewSide;
    desc.format = DXGI_FORMAT_R11G11B10_FLOAT;
    desc.arraySize = slices;
    desc.bindFlags = gfx::kBindRenderTarget | gfx::kBindShaderResource;
    for (size_t i = 0; i < 2; ++i)
        if (gfx::failed(device.createTexture2D(desc, nullptr, t.views[i])) ||
            gfx::failed(device.createShaderResourceView(*t.views[i], nullptr, t.viewReads[i])))
            return false;
    desc.arraySize = 1;
    desc.sampleCount = 4;
    desc.bindFlags = gfx::kBindRenderTarget;
    for (size_t i = 0; i < 2; ++i)
        if (gfx::failed(device.createTexture2D(desc, nullptr, t.samples[i])) ||
            gfx::failed(device.createRenderTargetView(*t.samples[i], nullptr, t.sampleTargets[i])))
            return false;
    desc.format = DXGI_FORMAT_D32_FLOAT;
    desc.bindFlags = gfx::kBindDepthStencil;
    if (gfx::failed(device.createTexture2D(desc, nullptr, t.depth)) ||
        gfx::failed(device.createDepthStencilView(*t.depth, nullptr, t.depthView)))
        return false;
    gfx::D3d11Texture2DDesc shadow;
    shadow.width = shadow.height = kShadowSide;
    shadow.format = DXGI_FORMAT_R32_TYPELESS;
    shadow.bindFlags = gfx::kBindDepthStencil | gfx::kBindShaderResource;
    gfx::D3d11ViewDesc depthView;
    depthView.format = DXGI_FORMAT_D32_FLOAT;
    depthView.dimension = gfx::D3d11ViewDimension::Texture2D;
    gfx::D3d11ViewDesc readView;
    readView.format = DXGI_FORMAT_R32_FLOAT;
    readView.dimension = gfx::D3d11ViewDimension::Texture2D;
    return gfx::succeeded(device.createTexture2D(shadow, nullptr, t.shadow)) &&
           gfx::succeeded(device.createDepthStencilView(*t.shadow, &depthView, t.shadowView)) &&
           gfx::succeeded(device.createShaderResourceView(*t.shadow, &readView, t.shadowRead));
}

} // namespace

void D3D11Ground::captureStands(const D3D11GroundFace& face)
{
    D3D11Ground& w = *this;
    D3D11Ground::StandCapture& capture = w.stand;
    const auto made = [&](WorldProgram p) { return w.programs[size_t(p)] != nullptr; };
    if (!face.options.canopyCapture || !made(WorldProgram::VsCanopyCapture) || !made(WorldProgram::PsCanopyCapture) ||
        !made(WorldProgram::PsCanopyCaptureShadow) || !made(WorldProgram::VsCanopyPack) ||
        !made(WorldProgram::PsCanopyPack) || !face.scene.terrain)
        return;
    const TerrainStage& stage = *face.scene.terrain;
    const bool atmosphere = stage.constants.tAtmo[0] > 0.5f;
    if (!stage.ground || !stage.ground->built || !stage.set)
        return;
    // Under the atmosphere the pictures wait for its fit, the frame's camera and a Terrain
    // block built from the tables in force.
    if (atmosphere && (face.scene.atmosphere.isPending(nullptr) || !stage.cameraTaken ||
                       stage.skyGeneration != uint32_t(face.scene.atmosphere.fitsAdopted)))
        return;
    w.standLayout.refresh(*stage.set, w.standGround, stage.constants, atmosphere ? stage.skyGeneration : 0);
    const uint32_t n = w.standGround.count;
    if (n == 0)
        return;
    const uint32_t slices = 4 * n;
    if (n > kMostStands) {
        capture.status = "stand capture exceeds texture-array limit";
        return;
    }
    if ((capture.captured && capture.key == w.standLayout.key) || !capture.status.empty())
        return;
    const auto started = std::chrono::steady_clock::now();
    CaptureTargets t;
    const auto fail = [&] {
        capture.captured = false;
        capture.status = "stand capture texture allocation failed";
    };
    if (!makeTargets(*face.device, slices, t))
        return fail();
    bindWorldResources(face, false);
    gfx::D3d11ShaderResourceView* noPictures[2] = {};
    face.context->setShaderResources(gfx::ShaderStage::Pixel, 46, 2, noPictures);
    face.context->setInputLayout(nullptr);
    face.context->setShader(gfx::ShaderStage::Vertex, w.programs[size_t(WorldProgram::VsCanopyCapture)].get());
    face.context->setRasterizerState(w.rasterizers[1].get());
    const auto square = [&](uint32_t side) {
        const gfx::D3d11Viewport viewport{0, 0, float(side), float(side), 0, 1};
        const gfx::D3d11Rect scissor{0, 0, int32_t(side), int32_t(side)};
        face.context->setViewports(1, &viewport);
        face.context->setScissorRects(1, &scissor);
    };
    face.context->setDepthStencilState(w.cascadeDepth.get(), 0);
    face.context->setBlendState(w.foliageBlends[0].get(), nullptr, 0xFFFFFFFF);
    const std::array<float, 16> zeroPass{};
    face.uploadBuffer(w.passBlock.get(), zeroPass.data(), sizeof zeroPass);
    const StandLayout& layout = w.standLayout;
    gfx::D3d11ShaderResourceView* noShadow = nullptr;
    for (uint32_t s = 0; s < n; ++s) {
        const std::array<float, 4>& stand = s < layout.stands.size() ? layout.stands[s] : std::array<float, 4>{};
        const std::array<uint32_t, 2> trees = s < w.standGround.trees.size() ? w.standGround.trees[s]
                                                                             : std::array<uint32_t, 2>{};
        const auto block = [&](float fourth, const std::array<float, 4>& eye) {
            const std::array<float, 12> values{0, float(trees[0]), stand[0], fourth, stand[1], stand[2], stand[3],
                                               0, eye[0],          eye[1],   eye[2], eye[3]};
            face.uploadBuffer(w.canopyBlock.get(), values.data(), sizeof values);
        };
        const auto drawTrees = [&] {
            if (trees[1] != 0)
                face.context->drawInstanced(6, 9 * trees[1], 0, 0);
        };
        face.context->setShaderResources(gfx::ShaderStage::Pixel, 48, 1, &noShadow);
        face.context->setRenderTargets(0, nullptr, t.shadowView.get());
        face.context->clearDepthStencilView(*t.shadowView, gfx::kClearDepth, 1.0f, 0);
        square(kShadowSide);
        face.context->setShader(gfx::ShaderStage::Pixel, w.programs[size_t(WorldProgram::PsCanopyCaptureShadow)].get());
        block(4.0f, layout.sun);
        drawTrees();
        face.context->setRenderTargets(0, nullptr, nullptr);
        gfx::D3d11ShaderResourceView* shadowRead = t.shadowRead.get();
        face.context->setShaderResources(gfx::ShaderStage::Pixel, 48, 1, &shadowRead);
        face.context->setShader(gfx::ShaderStage::Pixel, w.programs[size_t(WorldProgram::PsCanopyCapture)].get());
        square(kStandViewSide);
        for (uint32_t v = 0; v < 4; ++v) {
            gfx::D3d11RenderTargetView* targets[2] = {t.sampleTargets[0].get(), t.sampleTargets[1].get()};
            face.context->setRenderTargets(2, targets, t.depthView.get());
            face.context->clearRenderTargetView(*t.sampleTargets[0], layout.tint.data());
            const float black[4] = {0, 0, 0, 1};
            face.context->clearRenderTargetView(*t.sampleTargets[1], black);
            face.context->clearDepthStencilView(*t.depthView, gfx::kClearDepth, 1.0f, 0);
            block(float(v), v == 3 ? layout.top : layout.directions[v]);
            drawTrees();
            face.context->setRenderTargets(0, nullptr, nullptr);
            for (size_t i = 0; i < 2; ++i)
                face.context->resolveSubresource(*t.views[i], 4 * s + v, *t.samples[i], 0, DXGI_FORMAT_R11G11B10_FLOAT);
        }
    }
    // The pack: every slice of the two arrays into one array with its chain of levels.
    D3D11Ground::Picture pack;
    if (!makeChainedTexture(*face.device, kStandViewSide, kStandViewSide, slices, DXGI_FORMAT_R16G16B16A16_FLOAT,
                            pack.texture, &pack.view))
        return fail();
    gfx::D3d11ShaderResourceView* arrays[2] = {t.viewReads[0].get(), t.viewReads[1].get()};
    face.context->setShaderResources(gfx::ShaderStage::Pixel, 46, 2, arrays);
    face.context->setShaderResources(gfx::ShaderStage::Pixel, 48, 1, &noShadow);
    face.context->setShader(gfx::ShaderStage::Vertex, w.programs[size_t(WorldProgram::VsCanopyPack)].get());
    face.context->setShader(gfx::ShaderStage::Pixel, w.programs[size_t(WorldProgram::PsCanopyPack)].get());
    face.context->setDepthStencilState(face.depthOff.get(), 0);
    face.context->setBlendState(face.consoleBlend[0].get(), nullptr, 0xFFFFFFFF);
    for (uint32_t k = 0; k < slices; ++k) {
        gfx::D3d11ViewDesc slice;
        slice.dimension = gfx::D3d11ViewDimension::Texture2DArray;
        slice.firstMip = 0;
        slice.firstSlice = k;
        slice.sliceCount = 1;
        gfx::Ref<gfx::D3d11RenderTargetView> target;
        if (gfx::failed(face.device->createRenderTargetView(*pack.texture, &slice, target))) {
            face.context->setRenderTargets(0, nullptr, nullptr);
            return fail();
        }
        gfx::D3d11RenderTargetView* targets[1] = {target.get()};
        face.context->setRenderTargets(1, targets, nullptr);
        const std::array<float, 12> values{0, float(k)};
        face.uploadBuffer(w.canopyBlock.get(), values.data(), sizeof values);
        face.context->draw(3, 0);
    }
    face.context->setRenderTargets(0, nullptr, nullptr);
    face.mipChain.build(face.context.get(), pack.texture.get());
    capture.pictures[0] = pack;
    capture.pictures[1] = {};
    capture.captured = true;
    capture.key = layout.key;
    ++capture.captures;
    capture.seconds =
        double(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started).count()) /
        1e9;
    std::array<gfx::D3d11ShaderResourceView*, 45> none{};
    for (gfx::ShaderStage stage : {gfx::ShaderStage::Vertex, gfx::ShaderStage::Pixel})
        face.context->setShaderResources(stage, 4, 45, none.data());
}

} // namespace qv
