// The models' rays through the renderer's own frame step, on a device without inline ray
// queries whose programs walk the frame's tree of the placed models' triangles. The
// occlusion: the stage's look asks for it and renderer.rt_ao traces it; the square gets a
// fin standing out of its middle toward the eye, seen edge on, which the screen's occlusion
// cannot see and the rays meet. The probes of global illumination (renderer.rt_gi), in a
// frame of the advanced world in linear light: those in front of the square see it lit by a
// stage lamp at the eye, and nothing without the lamp. The sun's shadows (renderer.rt_shadows)
// the fin casts, and the reflections (renderer.rt_reflections) of a card in the square made a
// mirror, by the same rays.
#include "d3d12_square_frame.h"

#include "platform/gfx/d3d12_device.h"
#include "platform/nrd.h"

#include "render/d3d12/device/d3d12_readbacks.h"
#include "render/d3d12/device/d3d12_target_clears.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/d3d12/rays/d3d12_path_flags.h"
#include "render/d3d12/rays/d3d12_path_report.h"
#include "render/d3d12/rays/d3d12_ray_wishes.h"
#include "render/frame/console_batch.h"
#include "render/frame/frame_models_objects.h"
#include "render/image/half_float.h"
#include "render/model_pass/model_material.h"
#include "world/atmosphere/atmo_model.h"
#include "world/atmosphere/atmo_model_block.h"
#include "world/atmosphere/atmo_stage.h"
#include "world/stage/stage_frame.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <regex>
#include <vector>

namespace qv::test {
namespace {

// A square standing beside the square: its four corners and its vertices' normal in
// octahedral form.
struct Standing {
    float corners[4][3];
    int16_t normal[2];
};
// The fin across the square's middle: the plane x = 0 from the square's face (z = -3) half a
// unit toward the eye, which lies in its plane.
constexpr Standing kFin{{{0, -0.5f, -3}, {0, 0.5f, -3}, {0, -0.5f, -2.5f}, {0, 0.5f, -2.5f}}, {32767, 0}};
// A card facing the square a unit and a half before it, beside the eye's view of it: the
// square's +x side (the picture's left) sees it in its reflection.
constexpr Standing kCard{{{0.25f, -0.8f, -1.5f}, {0.25f, 0.8f, -1.5f}, {0.8f, -0.8f, -1.5f}, {0.8f, 0.8f, -1.5f}},
                         {0, 0}};
// A card facing the eye a unit before the square's middle, covering a fifth of it each way.
constexpr Standing kVeil{{{0.2f, -0.2f, -2.0f}, {0.2f, 0.2f, -2.0f}, {-0.2f, -0.2f, -2.0f}, {-0.2f, 0.2f, -2.0f}},
                         {0, 0}};

void addStanding(SquareModelAsset& square, std::vector<uint32_t>& indices, const Standing& standing)
{
    const size_t bytes = ModelAssetView::vertexBytes;
    square.vertices.resize(8 * bytes, 0);
    for (size_t v = 0; v < 4; ++v) {
        uint8_t* vertex = &square.vertices[(4 + v) * bytes];
        std::memcpy(vertex, &square.vertices[0], bytes);
        std::memcpy(vertex, standing.corners[v], 12);
        std::memcpy(vertex + 12, standing.normal, 4);
    }
    indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 6, 5, 7};
    square.asset.vertices = square.vertices;
    square.asset.indices = indices;
    square.primitive.indexCount = uint32_t(indices.size());
}

constexpr std::array<uint32_t, 2> kPicture{320, 240};

// The square's finishes: matte (not metal, as rough as can be), and a smooth metal mirror.
constexpr std::array<float, 2> kMatte{0, 1}, kMirror{1, 0.1f};

// A lamp to the fin's right, facing it, then to its left, then none: the place and facing of
// the lamp, and which half of the square the lit face looks over.
struct FinLampCase {
    bool lamp;
    std::array<float, 6> place;
    bool litLeft;
};
constexpr FinLampCase kFinLampCases[] = {{true, {1.5f, 0.0f, -2.6f, -0.966f, 0.0f, -0.258f}, true},
                                         {true, {-1.5f, 0.0f, -2.6f, 0.966f, 0.0f, -0.258f}, false},
                                         {false, {1.5f, 0.0f, -2.6f, -0.966f, 0.0f, -0.258f}, true}};

// The counts of a depth check's report over a picture of the size ("320x240"): its pixels,
// those that agree, with the plane nearer, farther (at a silhouette), and missed.
std::regex checkCounts(const std::string& picture)
{
    return std::regex("([0-9]+) pixels of " + picture +
                      ": ([0-9]+) agree within 1e-0[24] of the depth .*, ([0-9]+) with the plane nearer, ([0-9]+) "
                      "with the plane FARTHER \\(([0-9]+) of them at a silhouette, the plane showing nothing\\), "
                      "([0-9]+) missed");
}

// A denoiser that hands its noisy light on as it came, so that the traced light at each
// pixel (or the path tracer's diffuse and specular light) reaches the shading as the
// denoised light. The device holds the textures in the common state the pass's own steps
// leave them in for it; they go back in it.
class PassingIntegration final : public plat::nrd::Integration {
public:
    int32_t create(const std::string&, uint32_t, uint32_t, const uint32_t*, uint32_t) override { return 0; }
    void destroy() override {}
    void newFrame() override {}
    void setCommonSettings(const plat::nrd::CommonSettings&) override {}
    void setReblurSettings(uint32_t, const plat::nrd::ReblurSettings&) override {}
    void setRelaxSettings(const plat::nrd::RelaxSettings&) override {}
    void denoise(uint32_t, const plat::nrd::Textures& textures, void* commandList) override
    {
        auto* list = static_cast<ID3D12GraphicsCommandList*>(commandList);
        using plat::nrd::Slot;
        pass(list, textures, Slot::InDiffuseRadianceHitDistance, Slot::OutDiffuseRadianceHitDistance);
        pass(list, textures, Slot::InSpecularRadianceHitDistance, Slot::OutSpecularRadianceHitDistance);
    }
    uint64_t poolBytes() const override { return 0; }

private:
    static void pass(ID3D12GraphicsCommandList* list, const plat::nrd::Textures& textures, plat::nrd::Slot from,
                     plat::nrd::Slot to)
    {
        const auto i = textures.find(from), o = textures.find(to);
        if (i == textures.end() || o == textures.end() || !i->second || !o->second)
            return;
        auto* in = static_cast<ID3D12Resource*>(i->second);
        auto* out = static_cast<ID3D12Resource*>(o->second);
        const auto turn = [&](bool there) {
            const D3D12_RESOURCE_STATES common = D3D12_RESOURCE_STATE_COMMON;
            D3D12_RESOURCE_BARRIER b[2] = {};
            b[0].Type = b[1].Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
            b[0].Transition = {in, D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES,
                               there ? common : D3D12_RESOURCE_STATE_COPY_SOURCE,
                               there ? D3D12_RESOURCE_STATE_COPY_SOURCE : common};
            b[1].Transition = {out, D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES,
                               there ? common : D3D12_RESOURCE_STATE_COPY_DEST,
                               there ? D3D12_RESOURCE_STATE_COPY_DEST : common};
            list->ResourceBarrier(2, b);
        };
        turn(true);
        list->CopyResource(out, in);
        turn(false);
    }
};

std::unique_ptr<plat::nrd::Integration> makePassing(const std::filesystem::path&, void*, void*,
                                                    const plat::nrd::Callbacks&, std::string&)
{
    return std::make_unique<PassingIntegration>();
}

// The light at each pixel's targets after a frame, a pixel each, row by row.
struct LightRun {
    std::string screen; // the pass's screen line
    float metres = 0;   // metres a world unit
    std::vector<float> depth;
    std::vector<uint32_t> normal; // R10G10B10A2
    std::vector<std::array<float, 4>> motion, light, air;
    size_t at(uint32_t x, uint32_t y) const { return size_t(y) * kPicture[0] + x; }
    // The mean of a channel of the light over columns [x0, x1) of rows 105 to 134.
    double meanLight(uint32_t x0, uint32_t x1, size_t channel) const
    {
        double sum = 0;
        for (uint32_t y = 105; y < 135; ++y)
            for (uint32_t x = x0; x < x1; ++x)
                sum += light[at(x, y)][channel];
        return sum / double((x1 - x0) * 30);
    }
};

// The path tracer's outputs after a frame, a pixel each, row by row: the view depth, the
// normal and roughness, and the denoiser's diffuse and specular inputs.
struct PathRun {
    std::string line; // the path tracer's report line
    float metres = 0; // metres a world unit
    std::vector<float> depth;
    std::vector<uint32_t> normal; // R10G10B10A2
    std::vector<std::array<float, 4>> diffuse, specular;
    size_t at(uint32_t x, uint32_t y) const { return size_t(y) * kPicture[0] + x; }
};

struct OcclusionRun {
    std::string screen;      // the pass's screen line
    std::vector<int> shares; // the occlusion's open share (0..255) along the square's middle row
    // Where the models' shading blurs it, the raw half-size texels' shares along that row,
    // columns 65 to 94, in place of the blurred ones.
    bool raw = false;
};

// The picture's middle row's red over columns 130 to 189, and the models report's line of
// what the rays traced.
struct PictureRun {
    std::vector<int> red;
    std::string rays;
};

class D3D12ModelsByRayTest : public D3D12RendererRig {
protected:
    void TearDown() override { renderer.reset(); }

    // The renderer with these options and the square with its fin placed, lit by a stage
    // lamp at the eye when asked; then the frame step that draws the world's models.
    D3D12ModelPass& drawSquare(RendererOptions options, bool lamp, bool advancedLinear,
                               const std::array<float, 6>& lampPlace = {0, 0, 0, 0, 0, -1}, int frames = 1)
    {
        options.depth = true;
        options.objectsMode = LayerMode::modern;
        if (airMetres)
            options.skyMode = SkyMode::physical;
        // A renderer and a square of their own each time, the one lent the other.
        renderer.reset();
        square = std::make_unique<SquareFrame>();
        if (camera)
            std::copy(camera->begin(), camera->end(), square->camera);
        renderer = make({}, {}, options);
        start(*renderer);
        D3D12Renderer::Impl& impl = renderer->impl();
        D3D12HubProbe::planes(impl).setOptions(options);
        addStanding(square->catalogue.square, indices, *standing);
        if (standingOutOfRays) {
            // The standing piece a part of its own, of a material the package leaves out of
            // the rays: the rasteriser draws it, the rays pass through it.
            SquareModelAsset& asset = square->catalogue.square;
            parts = {asset.primitive, asset.primitive};
            parts[0].indexCount = parts[1].indexCount = 6;
            parts[1].firstIndex = 6;
            parts[1].material = 1;
            parts[0].box = parts[1].box = {-1, -1, -3, 1, 1, -1};
            materials = {asset.material, asset.material};
            materials[1].skipRays = true;
            asset.asset.primitives = parts;
            asset.asset.materials = materials;
        }
        if (finish) {
            // The square's material in full, of the metal and roughness asked: matte, its
            // red is its diffuse colour, which the light reaches.
            finishPart = modelMaterialPart(square->catalogue.square.material);
            finishPart.facts.metallic = (*finish)[0];
            finishPart.facts.roughness = (*finish)[1];
            square->catalogue.square.asset.materialParts = std::span(&finishPart, 1);
        }
        square->build(*renderer);
        if (lamp) {
            StageLight light;
            light.reach = 100.0f;
            light.colour[0] = light.colour[1] = light.colour[2] = 5.0f;
            for (size_t i = 0; i < 3; ++i) {
                light.position[i] = lampPlace[i];
                light.facing[i] = lampPlace[3 + i];
            }
            light.radius = 0.01f;
            D3D12HubProbe::resolve(impl).stage.lights = {light};
            resolveObjectModels(*D3D12HubProbe::resolve(impl).objectModels, D3D12HubProbe::resolve(impl),
                                *square->capture, &square->gpu.publishedDraws);
            impl.takeObjectModels();
        }
        // What the frame's draw lays out for the advanced world drawn in linear light.
        D3D12HubProbe::advancedWorld(impl) = advancedLinear;
        D3D12HubProbe::frameDestination(impl).linear = advancedLinear;
        impl.createModelPrograms();
        EXPECT_EQ(D3D12HubProbe::models(impl)->programs().failure(), "");
        if (airMetres)
            bakeAir(*airMetres);
        if (passingDenoiser)
            D3D12HubProbe::models(impl)->useDenoiser({}, makePassing);
        // The self-shadow map's draws lay depth only, which the executor does not run.
        D3D12HubProbe::models(impl)->setShadowMapMaker(
            [](uint32_t, uint32_t, D3D12Texture&, std::string&) { return false; });
        for (int frame = 0; frame < frames; ++frame) {
            // A later frame of the same picture: as the frame's start does, the depth is
            // cleared and the world's models draw again, under the next frame number.
            if (frame > 0) {
                impl.clearDepthPlane(true, false);
                D3D12HubProbe::modelViews(impl).startFrame();
                ++D3D12HubProbe::framesBuilt(impl);
            }
            // The world the passes before the models drew, where the frame has one.
            if (worldColour)
                clearColourTarget(D3D12HubProbe::gpu(impl), D3D12HubProbe::planes(impl).vramMirror,
                                  worldColour->data());
            impl.drawWorldModels();
            D3D12HubProbe::gpu(impl).submit(false);
            D3D12HubProbe::gpu(impl).finish();
        }
        for (const std::string& m : static_cast<gfx::D3d12Device*>(D3D12HubProbe::gpu(impl).device())->messages())
            ADD_FAILURE() << m;
        D3D12ModelPass& pass = *D3D12HubProbe::models(impl);
        EXPECT_EQ(pass.state().refusedDraws, 0u) << pass.state().lastRefusal;
        EXPECT_EQ(pass.state().world.instances, 1u) << pass.state().world.reason;
        return pass;
    }

    // The physical atmosphere as the frame's start readies it: the sky's stage made of the
    // host's model, its metres a world unit as given, its tables made by the renderer's own
    // bake and its block the frame's b3 record.
    void bakeAir(float metresPerUnit)
    {
        D3D12Renderer::Impl& impl = renderer->impl();
        AtmoModel model;
        model.params.sunElevation = 25.0f;
        model.derive();
        model.buildTransmittance();
        AtmoStage& sky = D3D12HubProbe::resolve(impl).atmosphere;
        sky.options = &D3D12HubProbe::planes(impl).options();
        sky.switches = {true, true, true, true};
        sky.fitsAdopted = 1;
        sky.constants = atmoBlockOf(model, 300.0f, metresPerUnit);
        D3D12HubProbe::gpu(impl).openCommandList();
        ASSERT_TRUE(impl.updateAtmosphereTables()) << D3D12HubProbe::atmosphere(impl).reason;
        AtmoConstants atmo;
        sky.envConstants(atmo);
        std::memcpy(D3D12HubProbe::viewConstants(impl).data(), &atmo, sizeof atmo);
    }

    // The path light (the still view's mean, four floats) of the last frame, a pixel each.
    std::vector<std::array<float, 4>> pathLight(D3D12ModelPass& pass)
    {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(readRect(D3D12HubProbe::gpu(renderer->impl()), pass.pathTargets().light.texture, 0, 0, kPicture[0],
                           kPicture[1], 16, bytes),
                  "");
        std::vector<std::array<float, 4>> out(size_t(kPicture[0]) * kPicture[1]);
        std::memcpy(out.data(), bytes.data(), std::min(bytes.size(), out.size() * 16));
        return out;
    }

    // With renderer.rt_ao as asked: the occlusion the pass made, read from its blurred
    // target along row 120, columns 130 to 189 (the square covers 140 to 179, the fin
    // stands at 160).
    OcclusionRun occlusion(bool rtAo)
    {
        RendererOptions options;
        options.rtAo = rtAo;
        const D3D12ModelPass& pass = drawSquare(options, false, false);
        OcclusionRun out;
        out.screen = pass.state().world.screen;
        out.raw = pass.occlusion().blurInShading;
        std::vector<uint8_t> bytes;
        uint32_t pitch = 0;
        D3D12Gpu& gpu = D3D12HubProbe::gpu(renderer->impl());
        if (out.raw) {
            EXPECT_TRUE(gpu.readPlaneRect(const_cast<D3D12Texture&>(pass.occlusion().raw[1].texture), 65, 60, 30, 1,
                                          bytes, pitch));
            for (size_t i = 0; i < 30 && !bytes.empty(); ++i) {
                float share = 0;
                std::memcpy(&share, &bytes[i * 16], sizeof share);
                out.shares.push_back(int(std::lround(share * 255)));
            }
            return out;
        }
        EXPECT_TRUE(gpu.readPlaneRect(const_cast<D3D12Texture&>(pass.occlusion().blurred.texture), 130, 120, 60, 1,
                                      bytes, pitch));
        for (size_t i = 0; i < 60 && !bytes.empty(); ++i)
            out.shares.push_back(bytes[i * 4]);
        return out;
    }

    // With renderer.rt_gi, in the advanced world drawn in linear light: the rows of the
    // square's slice of the probes, and the frames the probes were traced.
    std::vector<std::array<float, 4>> probeRows(bool lamp, uint64_t& frames)
    {
        RendererOptions options;
        options.rtGi = true;
        const D3D12ModelPass& pass = drawSquare(options, lamp, true);
        frames = pass.giProbes().frames;
        std::vector<std::array<float, 4>> rows;
        if (!pass.giProbes().buffer.resource)
            return rows;
        std::vector<uint8_t> bytes;
        std::string failure;
        EXPECT_TRUE(readBuffer(D3D12HubProbe::gpu(renderer->impl()), const_cast<D3D12Texture&>(pass.giProbes().buffer),
                               0, 74 * 16, bytes, failure))
            << failure;
        rows.resize(bytes.size() / 16);
        std::memcpy(rows.data(), bytes.data(), rows.size() * 16);
        return rows;
    }

    // With renderer.path_tracing, in the advanced world drawn in linear light, the lamp at
    // the place given: the picture's middle row over columns 130 to 189, blue, green, red
    // and alpha a pixel.
    std::vector<uint8_t> pathRow(bool lamp, const std::array<float, 6>& lampPlace, std::string& line,
                                 int32_t hitView = 0)
    {
        RendererOptions options;
        options.pathTracing = true;
        options.ptHitView = hitView;
        const D3D12ModelPass& pass = drawSquare(options, lamp, true, lampPlace);
        line = pathTracerText(pass.pathGate(), pass.pathPasses().record());
        return pictureRow();
    }

    // The picture's middle row over columns 130 to 189 as the last frame left it, blue,
    // green, red and alpha a pixel.
    std::vector<uint8_t> pictureRow()
    {
        std::vector<uint8_t> bytes;
        uint32_t pitch = 0;
        D3D12Renderer::Impl& impl = renderer->impl();
        EXPECT_TRUE(D3D12HubProbe::gpu(impl).readPlaneRect(D3D12HubProbe::planes(impl).vramMirror, 130, 120, 60, 1,
                                                           bytes, pitch));
        return bytes;
    }

    // The last frame's picture row's red and the rays line.
    PictureRun pictureRun()
    {
        PictureRun out;
        const std::vector<uint8_t> row = pictureRow();
        for (size_t i = 2; i < row.size() && out.red.size() < 60; i += 4)
            out.red.push_back(row[i]);
        const std::string report = renderer->info("models");
        const size_t at = report.find("  rays");
        if (at != std::string::npos)
            out.rays = report.substr(at, report.find('\n', at) - at);
        return out;
    }

    // With renderer.rt_gi and debug.rt_gi_pixel_rays 16, in the advanced world drawn in linear
    // light, over the frames asked: the light at each pixel's guides and its light, as the
    // frame's history slot holds them.
    LightRun lightEachPixel(bool lamp, const std::array<float, 6>& lampPlace = {0, 0, 0, 0, 0, -1}, int frames = 1)
    {
        RendererOptions options;
        options.rtGi = true;
        options.rtGiPixelRays = 16;
        D3D12ModelPass& pass = drawSquare(options, lamp, true, lampPlace, frames);
        LightRun run;
        run.screen = pass.state().world.screen;
        run.metres = pass.state().frameBlock.mfDepth[2];
        ModelHistorySlot& now = pass.pathTargets().history[pass.rays().history.pingPong() & 1u];
        D3D12Gpu& gpu = D3D12HubProbe::gpu(renderer->impl());
        const auto read = [&](D3D12Texture& texture, uint32_t bytes, std::vector<uint8_t>& out) {
            EXPECT_EQ(readRect(gpu, texture, 0, 0, kPicture[0], kPicture[1], bytes, out), "");
        };
        std::vector<uint8_t> depth, normal, motion, light, air;
        read(now.viewDepth.texture, 4, depth);
        read(now.normal.texture, 4, normal);
        read(now.motion.texture, 8, motion);
        read(const_cast<D3D12Texture&>(pass.occlusion().light.noisy.texture), 8, light);
        read(now.air.texture, 8, air);
        const size_t pixels = size_t(kPicture[0]) * kPicture[1];
        if (depth.size() != pixels * 4 || normal.size() != pixels * 4 || motion.size() != pixels * 8 ||
            light.size() != pixels * 8 || air.size() != pixels * 8)
            return run;
        run.depth.resize(pixels);
        std::memcpy(run.depth.data(), depth.data(), pixels * 4);
        run.normal.resize(pixels);
        std::memcpy(run.normal.data(), normal.data(), pixels * 4);
        const auto halves = [&](const std::vector<uint8_t>& bytes, std::vector<std::array<float, 4>>& out) {
            out.resize(pixels);
            for (size_t i = 0; i < pixels * 4; ++i) {
                uint16_t h = 0;
                std::memcpy(&h, &bytes[i * 2], 2);
                out[i / 4][i % 4] = halfToFloat(h);
            }
        };
        halves(motion, run.motion);
        halves(light, run.light);
        halves(air, run.air);
        return run;
    }

    // With renderer.path_tracing and the noise frame fixed, in the advanced world drawn in
    // linear light, the lamp at the eye's right: the path tracer's outputs after the frame.
    PathRun pathOutputs()
    {
        RendererOptions options;
        options.pathTracing = true;
        options.ptSeed = 0;
        D3D12ModelPass& pass = drawSquare(options, true, true, kFinLampCases[0].place);
        PathRun run;
        run.line = pathTracerText(pass.pathGate(), pass.pathPasses().record());
        run.metres = pass.state().frameBlock.mfDepth[2];
        ModelPathTargets& t = pass.pathTargets();
        ModelHistorySlot& now = t.history[pass.rays().history.pingPong() & 1u];
        D3D12Gpu& gpu = D3D12HubProbe::gpu(renderer->impl());
        const size_t pixels = size_t(kPicture[0]) * kPicture[1];
        const auto read = [&](D3D12Texture& texture, uint32_t bytes) {
            std::vector<uint8_t> out;
            EXPECT_EQ(readRect(gpu, texture, 0, 0, kPicture[0], kPicture[1], bytes, out), "");
            out.resize(pixels * bytes);
            return out;
        };
        const auto halves = [&](D3D12Texture& texture, std::vector<std::array<float, 4>>& out) {
            const std::vector<uint8_t> bytes = read(texture, 8);
            out.resize(pixels);
            for (size_t i = 0; i < pixels * 4; ++i) {
                uint16_t h = 0;
                std::memcpy(&h, &bytes[i * 2], 2);
                out[i / 4][i % 4] = halfToFloat(h);
            }
        };
        const std::vector<uint8_t> depth = read(now.viewDepth.texture, 4), normal = read(now.normal.texture, 4);
        run.depth.resize(pixels);
        std::memcpy(run.depth.data(), depth.data(), pixels * 4);
        run.normal.resize(pixels);
        std::memcpy(run.normal.data(), normal.data(), pixels * 4);
        halves(t.diffuseIn.texture, run.diffuse);
        halves(t.specularIn.texture, run.specular);
        return run;
    }

    // The next frame of the same picture, as drawSquare's later frames draw it.
    // The models drawn again over a depth plane holding nothing, or the wall the title drew
    // at `wall` over the columns left of `skyFrom` (the whole view unless given) before them.
    void drawAgain(float wall = 0.0f, LONG skyFrom = 1024)
    {
        D3D12Renderer::Impl& impl = renderer->impl();
        if (wall > 0.0f)
            fillDepthPlane(impl, wall, skyFrom);
        else
            impl.clearDepthPlane(true, false);
        D3D12HubProbe::modelViews(impl).startFrame();
        ++D3D12HubProbe::framesBuilt(impl);
        impl.drawWorldModels();
        D3D12HubProbe::gpu(impl).submit(false);
        D3D12HubProbe::gpu(impl).finish();
    }

    std::unique_ptr<SquareFrame> square;
    const Standing* standing = &kFin;
    bool standingOutOfRays = false; // the standing piece a part the rays pass through
    std::array<ModelPrimitiveView, 2> parts;
    std::array<ModelMaterialView, 2> materials;
    std::optional<std::array<float, 2>> finish;      // the square's metal and roughness, when not its own
    bool passingDenoiser = false;                    // its light at each pixel denoised by PassingIntegration
    std::optional<std::array<float, 4>> worldColour; // the picture the world drew under the models
    std::optional<float> airMetres;                  // the physical atmosphere's metres a unit, when baked
    std::optional<std::array<float, 9>> camera;      // the frame's camera, when not the square's own
    ModelMaterialPart finishPart;
    std::vector<uint32_t> indices;
    std::unique_ptr<D3D12Renderer> renderer;
};

// The depth pass marks the square's and the fin's pixels; the occlusion is then searched
// where they read it and blurred as they are shaded: every raw texel a pixel of the square
// blurs holds its open share (the fin edge on, nothing occludes it), and no other was drawn. A raw texel left out where
// a model's pixel blurs it would bring the target's zero into its shading.
TEST_F(D3D12ModelsByRayTest, TheOcclusionIsMadeAtEveryTexelTheModelsPixelsBlurAndNoOther)
{
    RendererOptions options;
    const D3D12ModelPass& pass = drawSquare(options, false, false);
    EXPECT_TRUE(pass.occlusion().marked);
    EXPECT_TRUE(pass.occlusion().blurInShading);
    EXPECT_EQ(pass.occlusion().blurred.texture.resource, nullptr) << "no blurred texture";
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    ASSERT_TRUE(
        D3D12HubProbe::gpu(renderer->impl())
            .readPlaneRect(const_cast<D3D12Texture&>(pass.occlusion().raw[1].texture), 64, 44, 32, 32, bytes, pitch));
    // The square covers columns 140 to 179 and rows 100 to 139, whose pixels blur the
    // half-size texels 68 to 90 and 48 to 70, and only those are drawn, though the square's
    // rectangle (139..180, 99..140) halved and two texels wider reaches 67..92 and 47..72.
    size_t read = 0;
    for (uint32_t y = 44; y < 76; ++y)
        for (uint32_t x = 64; x < 96; ++x) {
            float share = 0;
            std::memcpy(&share, &bytes[size_t(y - 44) * pitch + size_t(x - 64) * 16], sizeof share);
            if (x >= 68 && x <= 90 && y >= 48 && y <= 70) {
                EXPECT_GE(share, 254.0f / 255.0f) << "a texel a model's pixel blurs at " << x << ", " << y;
                ++read;
            } else {
                EXPECT_EQ(share, 0.0f) << "no model's pixel blurs the texel at " << x << ", " << y;
            }
        }
    EXPECT_EQ(read, 23u * 23u);
}

// The depth pass takes the picture before's marks off the whole mask as it marks this one's:
// a mask left marked everywhere, as by models over the whole view a picture before, holds
// after the next frame the square's pixels alone.
TEST_F(D3D12ModelsByRayTest, TheNextFramesMarksAreTheModelsPixelsAloneWhateverTheMaskHeld)
{
    RendererOptions options;
    D3D12ModelPass& pass = drawSquare(options, false, false);
    ASSERT_TRUE(pass.occlusion().marked);
    D3D12Renderer::Impl& impl = renderer->impl();
    D3D12Gpu& gpu = D3D12HubProbe::gpu(impl);
    D3D12Texture& mask = const_cast<D3D12Texture&>(pass.occlusion().mask.texture);
    const float marked[4] = {1, 1, 1, 1};
    clearColourTarget(gpu, mask, marked);
    impl.clearDepthPlane(true, false);
    D3D12HubProbe::modelViews(impl).startFrame();
    ++D3D12HubProbe::framesBuilt(impl);
    impl.drawWorldModels();
    gpu.submit(false);
    gpu.finish();
    ASSERT_TRUE(pass.occlusion().marked);

    std::vector<uint8_t> bytes;
    uint32_t width = 0, rows = 0;
    std::string failure;
    ASSERT_TRUE(readSubresource(gpu, mask, 0, 1, bytes, width, rows, failure)) << failure;
    ASSERT_EQ(width, mask.width);
    ASSERT_EQ(rows, mask.height);
    size_t marks = 0, stray = 0;
    for (uint32_t y = 0; y < rows; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const bool mark = bytes[size_t(y) * width + x] != 0;
            marks += mark;
            stray += mark && !(x >= 140 && x < 180 && y >= 100 && y < 140);
        }
    EXPECT_EQ(marks, 1600u) << "the square's 40 x 40 pixels";
    EXPECT_EQ(stray, 0u);
}

TEST_F(D3D12ModelsByRayTest, RaysDarkenTheSquareBesideTheFinTheScreensOcclusionCannotSee)
{
    // The occlusion is drawn over the square's and the fin's rectangle alone (columns 139 to
    // 180 of the row read, texels 67 to 92 two wider at half the size), and there only at the
    // raw texels their own pixels (140 to 179) blur as they are shaded (68 to 90): the rest
    // is left as the target was made.
    const OcclusionRun screen = occlusion(false);
    EXPECT_EQ(
        screen.screen,
        "occlusion (GTAO, at half the size) and contact shadows over 320x240, the occlusion "
        "drawn over the models' 42x42 at 139,99, only where the models' pixels read it, blurred as they are shaded");
    ASSERT_TRUE(screen.raw);
    ASSERT_EQ(screen.shares.size(), 30u);
    for (size_t i = 3; i <= 25; ++i)
        EXPECT_GE(screen.shares[i], 254) << "texel " << 65 + i << ": the fin is edge on to the screen";
    for (size_t i : {0u, 1u, 2u, 26u, 27u, 28u, 29u})
        EXPECT_EQ(screen.shares[i], 0) << "texel " << 65 + i << ": no model's pixel blurs it";

    const OcclusionRun rays = occlusion(true);
    // The occlusion's reach is how far about the models the rays wish the forest's trees.
    const RayWishInputs wished = renderer->impl().rayWishInputs(true);
    EXPECT_GT(wished.occlusionReach, 0.0f);
    EXPECT_EQ(wished.occlusionReach, D3D12HubProbe::models(renderer->impl())->state().frameBlock.mfAo[0]);
    EXPECT_EQ(rayWishes(wished).nearRadius, wished.occlusionReach) << "the occlusion alone asks for the forest";
    EXPECT_EQ(rays.screen, "occlusion (by ray, traced in software through the placed models' 4 triangles) and "
                           "contact shadows over 320x240, the occlusion drawn over the models' 42x42 at 139,99");
    ASSERT_EQ(rays.shares.size(), 60u);
    // Off the square, inside the rectangle, nothing is occluded; beside the fin about half the
    // hemisphere is.
    for (size_t i : {9u, 50u})
        EXPECT_EQ(rays.shares[i], 255) << "column " << 130 + i;
    for (size_t i : {29u, 30u, 31u})
        EXPECT_LT(rays.shares[i], 150) << "column " << 130 + i;
    // The fin's shadow on the occlusion fades toward the square's edges on both sides.
    for (size_t i = 12; i < 29; ++i)
        EXPECT_GE(rays.shares[i] + 2, rays.shares[i + 1]) << "column " << 130 + i;
    for (size_t i = 32; i < 48; ++i)
        EXPECT_LE(rays.shares[i], rays.shares[i + 1] + 2) << "column " << 130 + i;
    EXPECT_GT(rays.shares[12], 240);
    EXPECT_GT(rays.shares[47], 240);
}

// Through a camera whose rows are not unit and lean off square, as the title's geometry engine
// runs its camera, the occlusion's rays still start on the square where the rasteriser drew
// it: away from the fin the square stays open, and beside it the fin still darkens it.
TEST_F(D3D12ModelsByRayTest, TheOcclusionsRaysStartOnTheSquareThroughADriftedCamera)
{
    camera = std::array<float, 9>{-1.03f, 0.02f, 0.0f, 0.0f, 0.97f, 0.04f, 0.03f, 0.0f, -1.02f};
    const OcclusionRun rays = occlusion(true);
    ASSERT_EQ(rays.shares.size(), 60u);
    // Walked through the rows' transpose the rays started under the square, which hid them
    // from 230 down to 50 across it.
    for (size_t i : {12u, 13u, 14u, 15u, 45u, 46u, 47u, 48u})
        EXPECT_GT(rays.shares[i], 240) << "column " << 130 + i;
    for (size_t i : {29u, 30u, 31u})
        EXPECT_LT(rays.shares[i], 150) << "column " << 130 + i;
}

// `renderer info rtdepth` asks, the next frame's check traces a ray through every pixel of the
// view into the models' tree and compares its hit with the rasterised depth, and the report
// after it reads the counts back: the square and the fin agree with their depth; asked of the
// world, which this frame has none of, every pixel the models drew is missed. The same holds
// through a camera whose rows are not unit and lean off square, as the title's geometry engine
// runs its camera after many small turns: the rays follow the camera's inverse, not its
// transpose (which put most of the race's car off its depth). Over a wall the title drew
// behind them the models' check compares the same pixels, those the models drew, and misses
// none: the wall is not the models'.
TEST_F(D3D12ModelsByRayTest, TheDepthCheckTracesTheSquareWhereTheRasteriserDrewIt)
{
    const std::regex counts = checkCounts("320x240");
    struct Case {
        const char* topic;
        const char* head;
        float wall; // the depth the title drew over the view before the models, 0 none
    };
    const std::array<float, 9> drifted = {-1.03f, 0.02f, 0.0f, 0.0f, 0.97f, 0.04f, 0.03f, 0.0f, -1.02f};
    for (const std::optional<std::array<float, 9>>& view : {std::optional<std::array<float, 9>>(), {drifted}}) {
        SCOPED_TRACE(view ? "the drifted camera" : "the square's own camera");
        camera = view;
        RendererOptions options;
        options.rtAo = true; // the models' tree is made for the occlusion's rays
        drawSquare(options, false, false);
        // The models' report tells the walk: its frame, the occlusion, the one model's instance,
        // and its own structures: the models' tree packed once on the CPU, no world beside it.
        const std::string models = renderer->info("models");
        EXPECT_TRUE(std::regex_search(
            models, std::regex("\n  by ray \\(phase 6\\): this frame, the occlusion \\(renderer.rt_ao\\); 1 frames "
                               "\\(the ground took the models' shadow in 0\\); 1 instances in the models' top level "
                               "\\(1 spheres about them for the ground's rays\\), and 0 of the world's with them in a "
                               "second \\(less the eye [-0-9. ]+\\), 1 structures \\(made in \\d+ ms on the CPU in "
                               "all, the last asset's \\d+\\); 1 structures built, 0 of them over one in place\n")))
            << models;
        unsigned long squarePixels = 0;
        for (const Case& c : {Case{"rtdepth", "  ray-traced depth of the models (phase 6): ", 0.0f},
                              Case{"rtdepth world", "  ray-traced depth of the world (phase 6): ", 0.0f},
                              Case{"rtdepth", "  ray-traced depth of the models (phase 6): ", 1e-6f}}) {
            SCOPED_TRACE(c.wall > 0.0f ? "over a wall" : c.topic);
            EXPECT_EQ(renderer->info(c.topic).rfind(c.head + std::string("asked: "), 0), 0u) << c.topic;
            drawAgain(c.wall);
            const std::string report = renderer->info(c.topic);
            const bool models = std::string(c.topic) == "rtdepth";
            if (!models) {
                // No ground's step in this frame: the world's check compares the pixels it laid
                // depth in, so it does not run (it once compared the models' and missed them).
                EXPECT_EQ(report, c.head + std::string("asked: the next frame the models draw checks it - ask "
                                                       "again after it; the last could not run: the ground's "
                                                       "step laid no depth in this frame\n"));
                continue;
            }
            std::smatch m;
            ASSERT_TRUE(std::regex_search(report, m, counts)) << report;
            const auto word = [&](size_t i) { return std::stoul(m[i].str()); };
            const unsigned long pixels = word(1), agree = word(2), nearer = word(3), farther = word(4),
                                missed = word(6);
            EXPECT_EQ(pixels, agree + nearer + farther + missed) << report;
            // What was traced: the models' tree of the square's one part and one model.
            EXPECT_NE(report.find("; 1 structures (1 draws in, 0 morphed, 0 left out: transparent or cut out), 1 "
                                  "instances in the top level, 1 samples a pixel"),
                      std::string::npos)
                << report;
            EXPECT_GT(agree, 1000u) << "the square's pixels: " << report;
            EXPECT_LE(nearer + farther, pixels / 50) << "a few at the square's and the fin's edges: " << report;
            EXPECT_EQ(missed, 0u) << report;
            if (c.wall == 0.0f)
                squarePixels = pixels;
            else
                EXPECT_EQ(pixels, squarePixels) << "the models' pixels alone: " << report;
        }
    }
}

// A card before the square whose material the package leaves out of the rays: the rasteriser
// draws it, the rays pass through it to the square, so the check finds the plane nearer than
// the ray over the card and counts the part left out. Asked of the three targets before one
// frame, each check keeps its own result: the world's and the near forest's, which compare
// only the pixels the ground's step and its near trees laid depth in, do not run in a frame
// with neither (they once compared every pixel and missed them all), and each report shows
// its own target's last result beside the ask, never another's (a world's ask once showed the
// near forest's figures, traced last).
TEST_F(D3D12ModelsByRayTest, TheDepthCheckFindsThePlaneNearerOverAPartTheRaysPassThrough)
{
    const std::regex counts = checkCounts("320x240");
    standing = &kVeil;
    standingOutOfRays = true;
    RendererOptions options;
    options.rtAo = true;
    drawSquare(options, false, false);
    const char* heads[] = {
        "  ray-traced depth of the models (phase 6): ", "  ray-traced depth of the world (phase 6): ",
        "  ray-traced depth of the near forest (phase 6): "};
    const char* topics[] = {"rtdepth", "rtdepth world", "rtdepth forest"};
    for (size_t t = 0; t < 3; ++t)
        EXPECT_EQ(renderer->info(topics[t]), std::string(heads[t]) +
                                                 "asked: the next frame the models draw checks it - ask again after "
                                                 "it\n");
    drawAgain();
    // Each report asks again, and gives its own check's result beside the ask.
    std::string results[3];
    for (size_t t = 0; t < 3; ++t) {
        const std::string report = renderer->info(topics[t]);
        if (t > 0) {
            results[t] = report;
            EXPECT_EQ(report, std::string(heads[t]) +
                                  "asked: the next frame the models draw checks it - ask again after it; the last "
                                  "could not run: " +
                                  (t == 1 ? "the ground's step" : "the near forest") +
                                  " laid no depth in this frame\n");
            continue;
        }
        ASSERT_EQ(report.rfind(heads[t] + std::string("asked: the next frame the models draw checks it - ask again "
                                                      "after it; the last: "),
                               0),
                  0u)
            << report;
        results[t] = report;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(report, m, counts)) << report;
        const auto word = [&](size_t i) { return std::stoul(m[i].str()); };
        if (t == 0) {
            // The veil, 0.4 across at two units: 24 pixels a side of the square's 40.
            EXPECT_GT(word(3), 400u) << "the plane nearer over the veil: " << report;
            EXPECT_LT(word(3), 700u) << report;
            EXPECT_GT(word(2), 800u) << "the square beside the veil agrees: " << report;
            EXPECT_LE(word(4), word(1) / 50) << report;
            EXPECT_EQ(word(6), 0u) << "the square lies behind the whole veil: " << report;
            EXPECT_NE(report.find("; 1 structures (1 draws in, 0 morphed, 1 left out: transparent or cut out), 1 "
                                  "instances in the top level, 1 samples a pixel\n"),
                      std::string::npos)
                << report;
        }
    }
    // Asked again before a frame ran, each still shows its own last result.
    for (size_t t = 0; t < 3; ++t)
        EXPECT_EQ(renderer->info(topics[t]), results[t]) << topics[t];
}

// The world carried through the plain upscaler at render scale 0.75: the frame draws the
// models into the world's own set, 240x180 over the title's 320x240, and the check traces the
// set's grid over the set's depth, the square's pixels alone, as at full scale.
TEST_F(D3D12ModelsByRayTest, AtARenderScaleUnderOneTheCheckTracesTheWorldsOwnSet)
{
    const std::regex counts = checkCounts("240x180");
    RendererOptions options;
    options.rtAo = true;
    options.terrainMode = TerrainMode::modern;
    options.upscaler = Upscaler::plain;
    options.renderScale = 0.75f;
    drawSquare(options, false, false);
    D3D12Renderer::Impl& impl = renderer->impl();
    // The frame's world: the title's models where its marker stands, no ground folder.
    D3D12HubProbe::resolve(impl).noGroundFolder = true;
    ConsoleBatch marker;
    marker.batchKind = BatchKind::marker;
    marker.sequence = 0;
    D3D12HubProbe::builder(impl).batches = {marker};
    D3D12HubProbe::builder(impl).mainView.count = 1;
    D3D12HubProbe::worldRect(impl) = {0, 0, 320, 240};
    EXPECT_NE(renderer->info("rtdepth").find("asked: "), std::string::npos);
    ++D3D12HubProbe::framesHooked(impl);
    ++D3D12HubProbe::framesBuilt(impl);
    D3D12HubProbe::gpu(impl).openCommandList();
    impl.drawFrame();
    D3D12HubProbe::gpu(impl).finish();
    EXPECT_TRUE(D3D12HubProbe::upscalePlan(impl).active) << D3D12HubProbe::upscalePlan(impl).reason;
    EXPECT_EQ(D3D12HubProbe::upscalePlan(impl).renderScale, 0.75f);
    const std::string report = renderer->info("rtdepth");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(report, m, counts)) << report;
    const auto word = [&](size_t i) { return std::stoul(m[i].str()); };
    EXPECT_GT(word(2), 500u) << "the square's 30 by 30 pixels: " << report;
    EXPECT_LT(word(1), 1000u) << report;
    EXPECT_LE(word(3) + word(4), word(1) / 50) << report;
    EXPECT_EQ(word(6), 0u) << report;
}

// The title's mirror: the frame draws an inset after the world's models, and the inset's block,
// its view's place on the picture, stays bound while the next frame draws (no wait between
// them, as frames follow each other). That frame's check keeps the depth before the models
// where its own view lies: over a wall the title drew across the view's left hundred columns,
// away from the square and the inset, it compares the square's pixels alone and misses none,
// as in the frame before the inset (read at the inset's place, the whole wall counted missed).
TEST_F(D3D12ModelsByRayTest, AfterAnInsetTheCheckKeepsTheDepthBeforeWhereTheWorldsViewLies)
{
    const std::regex counts = checkCounts("320x240");
    RendererOptions options;
    options.rtAo = true;
    drawSquare(options, false, false);
    D3D12Renderer::Impl& impl = renderer->impl();
    StageInset mirror;
    mirror.camera.hasRotation = true;
    mirror.camera.rotation[0] = mirror.camera.rotation[4] = mirror.camera.rotation[8] = 1.0f;
    mirror.lens = 160.0f;
    mirror.x0 = 200;
    mirror.y0 = 20;
    mirror.x1 = 300;
    mirror.y1 = 100;
    for (const bool inset : {false, true}) {
        SCOPED_TRACE(inset ? "after an inset" : "no inset before");
        EXPECT_EQ(renderer->info("rtdepth").rfind("  ray-traced depth of the models (phase 6): asked: ", 0), 0u);
        drawAgain(1e-6f, 100);
        const std::string report = renderer->info("rtdepth");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(report, m, counts)) << report;
        const auto word = [&](size_t i) { return std::stoul(m[i].str()); };
        EXPECT_GT(word(2), 1000u) << "the square's pixels: " << report;
        EXPECT_LT(word(1), 2000u) << "the square's pixels alone, not the wall's: " << report;
        EXPECT_EQ(word(6), 0u) << report;
        // The frame's inset, drawn after its world's models; the next frame follows at once.
        D3D12HubProbe::resolve(impl).stage.insets = {mirror};
        D3D12HubProbe::gpu(impl).openCommandList();
        impl.drawInsetModels(0);
        ASSERT_TRUE(D3D12HubProbe::models(impl)->state().inset.drew)
            << D3D12HubProbe::models(impl)->state().inset.reason;
    }
}

TEST_F(D3D12ModelsByRayTest, TheProbesBeforeTheSquareSeeItLitByTheLampAndNothingWithoutIt)
{
    for (const bool lamp : {true, false}) {
        uint64_t frames = 0;
        const std::vector<std::array<float, 4>> rows = probeRows(lamp, frames);
        ASSERT_EQ(rows.size(), 74u) << lamp;
        EXPECT_EQ(frames, 1u);
        // The slice's last two rows: the square's box from the eye, with its fin.
        EXPECT_EQ(rows[72], (std::array<float, 4>{-0.5f, -0.5f, -3.0f, 1.0f}));
        EXPECT_EQ(rows[73], (std::array<float, 4>{0.5f, 0.5f, -2.5f, 1.0f}));
        for (size_t probe = 0; probe < 8; ++probe) {
            // Probes 4 to 7 stand at the box's near face, half a unit before the square.
            const std::array<float, 4>& first = rows[probe * 9];
            if (!lamp || probe < 4) {
                for (size_t k = 0; k < 9; ++k)
                    for (size_t c = 0; c < 3; ++c)
                        EXPECT_EQ(rows[probe * 9 + k][c], 0.0f) << lamp << " probe " << probe << " " << k;
                continue;
            }
            // The square's material is a red four times its green and blue.
            EXPECT_GT(first[0], 0.2f) << "probe " << probe;
            EXPECT_NEAR(first[0], 4 * first[1], 0.01f * first[0]) << "probe " << probe;
            EXPECT_FLOAT_EQ(first[1], first[2]) << "probe " << probe;
        }
    }
}

// The light at each pixel's guides where the square lies: its view depth (3 units) in
// metres, its normal toward the eye packed with roughness 1, its slot (0) with no motion;
// everywhere else the targets keep their clear values.
TEST_F(D3D12ModelsByRayTest, TheLightsGuidesHoldTheSquaresDepthNormalAndSlotWhereItLies)
{
    const LightRun run = lightEachPixel(false);
    ASSERT_EQ(run.depth.size(), size_t(kPicture[0]) * kPicture[1]);
    EXPECT_EQ(run.screen,
              "occlusion (GTAO, at half the size) and contact shadows, the light at each pixel by ray "
              "over 320x240, the occlusion drawn over the models' 42x42 at 139,99, only where the models' pixels "
              "read it, blurred as they are shaded");
    ASSERT_GT(run.metres, 0.0f);
    int square = 0;
    for (uint32_t y = 105; y < 135; ++y)
        for (uint32_t x = 141; x < 179; ++x) {
            if (x >= 158 && x <= 162)
                continue; // the fin, edge on
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            const size_t i = run.at(x, y);
            ASSERT_NEAR(run.depth[i], 3 * run.metres, 1e-4f * run.metres);
            // (0, 0, 1) as (0.5, 0.5, 1), roughness 1, in ten-bit channels.
            const uint32_t n = run.normal[i];
            ASSERT_NEAR(double(n & 1023), 511.5, 0.5);
            ASSERT_NEAR(double((n >> 10) & 1023), 511.5, 0.5);
            ASSERT_EQ((n >> 20) & 1023, 1023u);
            ASSERT_EQ(n >> 30, 3u);
            ASSERT_EQ(run.motion[i], (std::array<float, 4>{0, 0, 0, 0}));
            ++square;
        }
    EXPECT_EQ(square, 30 * 33);
    for (const auto& [x, y] : {std::pair{20u, 20u}, {100u, 120u}, {200u, 120u}, {160u, 200u}, {160u, 60u}}) {
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        EXPECT_EQ(run.depth[run.at(x, y)], 1e6f);
        EXPECT_EQ(run.motion[run.at(x, y)], (std::array<float, 4>{0, 0, 0, 127}));
        EXPECT_EQ(run.light[run.at(x, y)], (std::array<float, 4>{0, 0, 0, 0}));
    }
}

// A lamp beside the fin lights the fin's face on its side: the pixels of the square's half
// there see it lit (in the square's red, four times its green), those of the other half its
// dark face, and without the lamp nothing is lit.
TEST_F(D3D12ModelsByRayTest, TheLightAtEachPixelShowsTheFinsLitFaceToTheHalfFacingIt)
{
    for (const FinLampCase& c : kFinLampCases) {
        SCOPED_TRACE(testing::Message() << "lamp " << c.lamp << " at " << c.place[0]);
        const LightRun run = lightEachPixel(c.lamp, c.place);
        ASSERT_EQ(run.light.size(), size_t(kPicture[0]) * kPicture[1]);
        const double left = run.meanLight(148, 158, 0), right = run.meanLight(163, 173, 0);
        if (!c.lamp) {
            EXPECT_EQ(left + right, 0.0);
            continue;
        }
        const double lit = c.litLeft ? left : right, unlit = c.litLeft ? right : left;
        EXPECT_GT(lit, 1.0);
        EXPECT_LT(unlit, 0.02 * lit);
        const uint32_t x0 = c.litLeft ? 148 : 163;
        EXPECT_NEAR(lit, 4 * run.meanLight(x0, x0 + 10, 1), 0.02 * lit);
    }
}

// Over two frames the air's estimate of the second is averaged with the first's where the
// last frame saw the same surface: two frames counted on the square, one in the first.
TEST_F(D3D12ModelsByRayTest, TheAirAtEachPixelKeepsTheFramesBefore)
{
    for (const int frames : {1, 2}) {
        SCOPED_TRACE(frames);
        const LightRun run = lightEachPixel(true, {1.5f, 0.0f, -2.6f, -0.966f, 0.0f, -0.258f}, frames);
        ASSERT_EQ(run.air.size(), size_t(kPicture[0]) * kPicture[1]);
        double byTheFin = 0, byTheEdge = 0;
        for (uint32_t y = 105; y < 135; ++y) {
            for (uint32_t x = 141; x < 179; ++x)
                if (x < 158 || x > 162)
                    ASSERT_EQ(run.air[run.at(x, y)][3], float(frames)) << x << ", " << y;
            for (uint32_t x : {155u, 156u, 164u, 165u})
                byTheFin += run.air[run.at(x, y)][2] / 120;
            for (uint32_t x : {141u, 142u, 177u, 178u})
                byTheEdge += run.air[run.at(x, y)][2] / 120;
        }
        // The share of rays that left the scene: the fin stands in the way of those beside it.
        EXPECT_LT(byTheFin, byTheEdge);
        EXPECT_GT(byTheEdge, 0.8);
    }
}

// A lamp beside the fin, a little before the square, lights the square's half on its side
// (the picture shows world +x to the left); the fin stands between it and the other half,
// which the rays through the tree find in its shadow. Without the lamp the stage holds no
// light at all.
TEST_F(D3D12ModelsByRayTest, ThePathTracerLightsTheLampsHalfOfTheSquareAndTheFinShadowsTheOther)
{
    for (const FinLampCase& c : kFinLampCases) {
        std::string line;
        const std::vector<uint8_t> row = pathRow(c.lamp, c.place, line);
        EXPECT_EQ(line.substr(0, 20), "on, 1 frames drawn, ") << line;
        ASSERT_GE(row.size(), 60u * 4u);
        const auto red = [&](size_t first, size_t end) {
            double sum = 0;
            for (size_t i = first; i < end; ++i)
                sum += row[i * 4 + 2];
            return sum / double(end - first);
        };
        // Off the square (columns 130 to 139 and 180 to 189) the picture holds nothing.
        EXPECT_EQ(red(0, 10) + red(50, 60), 0.0) << c.place[0];
        const double left = red(11, 29), right = red(32, 49);
        if (!c.lamp) {
            EXPECT_EQ(left + right, 0.0);
            continue;
        }
        const double lit = c.litLeft ? left : right, shadowed = c.litLeft ? right : left;
        EXPECT_GT(lit, 30.0) << c.place[0];
        EXPECT_LT(shadowed, 0.1 * lit) << c.place[0];
        // The square's red is four times its green, the lit half's nearest pixel the brightest.
        const size_t near = c.litLeft ? 10 : 49, inner = c.litLeft ? 29 : 30;
        EXPECT_NEAR(row[near * 4 + 2], 4 * row[near * 4 + 1], 4) << c.place[0];
        EXPECT_GT(row[near * 4 + 2], row[inner * 4 + 2] + 30) << c.place[0];
    }
}

// The path tracer lays its light over the square's pixels alone: beside the square the
// world drawn before the models keeps its colour, whether the lamp lights the square, no
// light reaches it (the square black) or a study view shows its normals.
TEST_F(D3D12ModelsByRayTest, ThePathTracersCompositeLeavesTheWorldBesideTheSquareAsDrawn)
{
    worldColour = std::array<float, 4>{0.25f, 0.5f, 0.125f, 1};
    struct Case {
        const char* name;
        bool lamp;
        int32_t hitView;
    };
    for (const Case& c : {Case{"the lamp's light", true, 0}, Case{"no light", false, 0}, Case{"normals", false, 4}}) {
        SCOPED_TRACE(c.name);
        std::string line;
        const std::vector<uint8_t> row = pathRow(c.lamp, kFinLampCases[0].place, line, c.hitView);
        EXPECT_EQ(line.substr(0, 20), "on, 1 frames drawn, ") << line;
        ASSERT_GE(row.size(), 60u * 4u);
        // Columns 130 to 139 and 180 to 189 lie beside the square, 141 to 178 on it.
        for (size_t i = 0; i < 60; ++i) {
            const uint8_t* bgr = &row[i * 4];
            const bool world = std::abs(bgr[0] - 32) <= 1 && std::abs(bgr[1] - 128) <= 1 && std::abs(bgr[2] - 64) <= 1;
            const bool beside = i < 10 || i >= 50, on = i > 10 && i < 49;
            if (beside || on) {
                EXPECT_EQ(world, beside) << "column " << 130 + i << ": " << int(bgr[2]) << ", " << int(bgr[1]) << ", "
                                         << int(bgr[0]);
            }
        }
    }
}

// The models' picture with renderer.rt_gi against without, the square matte and the lamp
// beside the fin as above. Without the denoiser (none here) the light at each pixel is
// traced but shades nothing, so the square takes its light from around it from its probes:
// those at its corners on the lamp's side see the fin's lit face, those on the other side
// its dark one. With a denoiser the square takes the light at each pixel instead. Either
// way the lamp's half brightens, the other hardly; without the lamp nothing changes.
TEST_F(D3D12ModelsByRayTest, TheLightFromAroundBrightensTheSquaresHalfBesideTheFinsLitFace)
{
    for (const FinLampCase& c : kFinLampCases) {
        SCOPED_TRACE(testing::Message() << "lamp " << c.lamp << " at " << c.place[0]);
        finish = kMatte;
        // Without rt_gi, with it (its light undenoised), with it denoised.
        std::array<std::vector<uint8_t>, 3> rows;
        for (const int run : {0, 1, 2}) {
            RendererOptions options;
            options.rtGi = run > 0;
            options.rtGiPixelRays = 16;
            passingDenoiser = run == 2;
            const D3D12ModelPass& pass = drawSquare(options, c.lamp, true, c.place);
            if (run > 0) {
                EXPECT_EQ(pass.giProbes().frames, 1u);
                EXPECT_TRUE(pass.occlusion().light.drawn);
                EXPECT_EQ(pass.occlusion().light.denoisedPresent, run == 2);
            }
            rows[run] = pictureRow();
            ASSERT_GE(rows[run].size(), 60u * 4u);
            rows[run].resize(60 * 4);
        }
        const auto red = [&](const std::vector<uint8_t>& row, size_t first, size_t end) {
            double sum = 0;
            for (size_t i = first; i < end; ++i)
                sum += row[i * 4 + 2];
            return sum / double(end - first);
        };
        if (!c.lamp) {
            EXPECT_EQ(rows[0], rows[1]);
            EXPECT_EQ(rows[0], rows[2]);
            continue;
        }
        const size_t litFirst = c.litLeft ? 11 : 32, darkFirst = c.litLeft ? 32 : 11;
        const auto gain = [&](int run, size_t first) {
            return red(rows[size_t(run)], first, first + 17) - red(rows[0], first, first + 17);
        };
        for (const int run : {1, 2}) {
            SCOPED_TRACE(run == 1 ? "by the probes" : "by the light at each pixel");
            EXPECT_GT(gain(run, litFirst), 2.0);
            EXPECT_LT(gain(run, darkFirst), 0.5 * gain(run, litFirst));
            // The light from around is the fin's red, four times its green, on the square's.
            const size_t at = c.litLeft ? 25 : 34;
            EXPECT_GE(rows[size_t(run)][at * 4 + 2], rows[0][at * 4 + 2]);
            EXPECT_GE(rows[size_t(run)][at * 4 + 1], rows[0][at * 4 + 1]);
            // Off the square the picture holds nothing either way.
            EXPECT_EQ(red(rows[size_t(run)], 0, 10) + red(rows[size_t(run)], 50, 60), 0.0);
        }
        // Each pixel's own rays see the fin's lit face nearer than the probes at the
        // square's corners do.
        EXPECT_GT(gain(2, litFirst), gain(1, litFirst));
    }
}

// The key light, up and to the square's +x side (the picture's left) and before it, casts
// the fin's shadow by ray on the square's other side: dark beside the fin, its edge softened
// by the light's breadth a few columns out, where the light's rays pass the fin's end. The
// square is matte and the self-shadow's maps are not drawn, so without the rays nothing casts
// a shadow; with them every pixel whose rays run free is lit exactly as without.
TEST_F(D3D12ModelsByRayTest, TheSunsShadowByRayFallsFromTheFinOnTheSquareBesideIt)
{
    finish = kMatte;
    const auto run = [&](bool rtShadows, int32_t rays) {
        RendererOptions options;
        options.rtShadows = rtShadows;
        options.rtShadowRays = rays;
        const D3D12ModelPass& pass = drawSquare(options, false, false);
        EXPECT_EQ(pass.state().frameBlock.mfRt[0], rtShadows ? 1.0f : 0.0f);
        return pictureRun();
    };
    const PictureRun unshadowed = run(false, 16), shadowed = run(true, 16), oneRay = run(true, 1);
    ASSERT_EQ(unshadowed.red.size(), 60u);
    ASSERT_EQ(shadowed.red.size(), 60u);
    EXPECT_EQ(shadowed.rays, "  rays (the sun's shadows): traced in software through the placed models' 4 triangles "
                             "(the device has no inline ray queries)");
    EXPECT_EQ(unshadowed.rays, "  rays: none asked");

    for (size_t i = 0; i < 60; ++i) {
        const size_t column = 130 + i;
        if (column >= 163 && column <= 165)
            EXPECT_LT(shadowed.red[i] + 80, unshadowed.red[i]) << "column " << column << ": in the fin's shadow";
        else if (column >= 166 && column <= 174)
            EXPECT_LE(shadowed.red[i - 1], shadowed.red[i]) << "column " << column << ": the shadow's edge";
        else if (column <= 157 || column >= 175)
            EXPECT_EQ(shadowed.red[i], unshadowed.red[i]) << "column " << column << ": in the light";
    }
    EXPECT_LT(shadowed.red[166 - 130], shadowed.red[174 - 130]);
    // debug.rt_shadow_rays 1: one ray over the light's breadth, so a hard edge: the shadow's
    // darkness from the fin out, then the light as without the rays.
    ASSERT_EQ(oneRay.red.size(), 60u);
    size_t dark = 0;
    for (size_t column = 163; column <= 178; ++column) {
        const int red = oneRay.red[column - 130];
        const bool inShadow = column - 163 == dark && red == shadowed.red[163 - 130];
        EXPECT_TRUE(inShadow || red == unshadowed.red[column - 130]) << "column " << column;
        dark += inShadow;
    }
    EXPECT_GE(dark, 4u);
    EXPECT_LE(dark, 12u);
}

// A card facing the square before it, lit by a lamp between them that faces the card, is seen
// in the reflections by ray of the mirror-smooth square on its side (the picture's left):
// bright there, and the rest of the square as the environment's cube shows it. Without
// renderer.rt_reflections, or with the square rougher than debug.rt_reflect_roughness, the
// square shows the cube alone.
TEST_F(D3D12ModelsByRayTest, TheMirrorSquareReflectsTheLitCardByRayWhereItFacesIt)
{
    standing = &kCard;
    finish = kMirror;
    const std::array<float, 6> lamp = {0.5f, 0.0f, -2.2f, 0.0f, 0.0f, 1.0f};
    const auto run = [&](bool rtReflections, float limit) {
        RendererOptions options;
        options.rtReflections = rtReflections;
        options.rtReflectRoughness = limit;
        const D3D12ModelPass& pass = drawSquare(options, true, false, lamp);
        EXPECT_EQ(pass.state().frameBlock.mfRt2[0], rtReflections ? 1.0f : 0.0f);
        return pictureRun();
    };
    const PictureRun cube = run(false, 0.25f), traced = run(true, 0.25f), tooRough = run(true, 0.05f);
    ASSERT_EQ(cube.red.size(), 60u);
    ASSERT_EQ(traced.red.size(), 60u);
    EXPECT_EQ(tooRough.red, cube.red);
    EXPECT_EQ(traced.rays, "  rays (the reflections): traced in software through the placed models' 4 triangles "
                           "(the device has no inline ray queries)");
    // The square's points whose reflection meets the card: a sixth of a unit out from its
    // middle to its +x edge (columns 141 to 152).
    for (size_t column = 141; column <= 152; ++column)
        EXPECT_GT(traced.red[column - 130], cube.red[column - 130] + 40) << "column " << column;
    // Its other side reflects nothing the rays meet: the cube as without them.
    for (size_t column = 157; column <= 178; ++column)
        EXPECT_EQ(traced.red[column - 130], cube.red[column - 130]) << "column " << column;
}

// The study view of the first hits' normals: the square faces the eye, (0, 0, 1) shown as
// (0.5, 0.5, 1); the pass that draws it writes the light alone.
TEST_F(D3D12ModelsByRayTest, ThePathTracersNormalViewShowsTheSquareFacingTheEye)
{
    std::string line;
    const std::vector<uint8_t> row = pathRow(false, {}, line, 4);
    EXPECT_EQ(line.substr(0, 20), "on, 1 frames drawn, ") << line;
    ASSERT_GE(row.size(), 60u * 4u);
    for (const size_t i : {12u, 20u, 40u, 48u}) {
        EXPECT_EQ(row[i * 4], 255) << "column " << 130 + i;
        EXPECT_NEAR(row[i * 4 + 1], row[i * 4 + 2], 1) << "column " << 130 + i;
        EXPECT_GT(row[i * 4 + 2], 100) << "column " << 130 + i;
        EXPECT_LT(row[i * 4 + 2], 230) << "column " << 130 + i;
    }
    EXPECT_EQ(row[2 * 4], 0) << "off the square";
}

// The denoiser's inputs of the lit square, finished at a roughness of two thirds: the normal
// faces the eye with that roughness (a third of the two bits' range short of 1); each pixel's
// bounce took one lobe, so one input holds its hit distance and the other none; a bounce
// into the sky holds the whole of the reach, one that met the fin (less than two units
// away) its metres over 3 + 0.1 × the view depth.
TEST_F(D3D12ModelsByRayTest, TheDenoisersInputsHoldTheSquaresNormalRoughnessAndNormalisedHitDistances)
{
    finish = std::array<float, 2>{0, 2.0f / 3.0f};
    const PathRun run = pathOutputs();
    EXPECT_EQ(run.line.substr(0, 20), "on, 1 frames drawn, ") << run.line;
    ASSERT_EQ(run.depth.size(), size_t(kPicture[0]) * kPicture[1]);
    ASSERT_GT(run.metres, 0.0f);
    size_t sky = 0, fin = 0, lit = 0;
    for (uint32_t y = 110; y < 130; ++y) {
        for (uint32_t x = 142; x < 178; ++x) {
            const size_t i = run.at(x, y);
            const float z = run.depth[i];
            ASSERT_LT(z, 500000.0f) << x << ", " << y;
            const uint32_t n = run.normal[i];
            EXPECT_NEAR((n & 1023u) / 1023.0, 0.5, 0.002) << x << ", " << y;
            EXPECT_NEAR(((n >> 10) & 1023u) / 1023.0, 0.5, 0.002) << x << ", " << y;
            EXPECT_GE(((n >> 20) & 1023u) / 1023.0, 0.998) << x << ", " << y;
            EXPECT_EQ(n >> 30, 2u) << x << ", " << y;
            const float d = run.diffuse[i][3], s = run.specular[i][3];
            EXPECT_TRUE(d == 0.0f || s == 0.0f) << x << ", " << y << ": " << d << ", " << s;
            const float h = std::max(d, s);
            if (h == 1.0f) {
                ++sky;
            } else if (h > 0.0f) {
                ++fin;
                EXPECT_LT(h * (3.0f + 0.1f * z), 2.0f * run.metres) << x << ", " << y;
            }
            for (size_t c = 0; c < 3; ++c) {
                EXPECT_GE(run.diffuse[i][c], 0.0f);
                EXPECT_GE(run.specular[i][c], 0.0f);
            }
            lit += run.diffuse[i][0] > 0.0f ? 1 : 0;
        }
    }
    EXPECT_GT(sky, 100u);
    EXPECT_GT(fin, 20u);
    EXPECT_GT(lit, 100u);
}

// The denoised branch of the composite, through a denoiser that passes its inputs through,
// rebuilds the plain composite's picture: the light over its factors and back, the emission
// and the air, within the half floats' rounding. The square is half metal, so that neither
// factor is a whole one.
TEST_F(D3D12ModelsByRayTest, TheDenoisedCompositeThroughAPassingDenoiserIsThePlainOnesPicture)
{
    finish = std::array<float, 2>{0.5f, 0.5f};
    std::vector<uint8_t> rows[2];
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "plain" : "denoised");
        passingDenoiser = run == 1;
        const PathRun outputs = pathOutputs();
        EXPECT_EQ(outputs.line.substr(0, 20), "on, 1 frames drawn, ") << outputs.line;
        const D3D12ModelPass& pass = *D3D12HubProbe::models(renderer->impl());
        EXPECT_EQ(pass.pathPasses().record().denoisedThisFrame, run == 1) << pass.pathPasses().record().denoiserReason;
        rows[run] = pictureRow();
        ASSERT_GE(rows[run].size(), 60u * 4u);
    }
    double lit = 0;
    for (size_t i = 0; i < 60; ++i) {
        for (size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(rows[1][i * 4 + c], rows[0][i * 4 + c], 2) << "column " << 130 + i << " channel " << c;
        lit += rows[0][i * 4 + 2];
    }
    EXPECT_GT(lit, 30.0 * 18);
}

// The path-traced square, lit by the lamp beside the fin, through the physical atmosphere the
// renderer's own bake made tables of, at 0.2 m a unit (the square 0.6 m away) and at 5000 m
// (15 km away).
TEST_F(D3D12ModelsByRayTest, TheAirHazesThePathTracedSquareFarAwayAndLeavesItNear)
{
    std::array<std::vector<uint8_t>, 2> rows;
    const float scales[2] = {0.2f, 5000.0f};
    for (size_t run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        airMetres = scales[run];
        std::string line;
        rows[run] = pathRow(true, kFinLampCases[0].place, line);
        EXPECT_EQ(line.substr(0, 20), "on, 1 frames drawn, ") << line;
        ASSERT_GE(rows[run].size(), 60u * 4u);
    }
    const std::vector<uint8_t>&near = rows[0], &far = rows[1];
    const auto at = [](const std::vector<uint8_t>& row, size_t column, size_t channel) {
        return int(row[(column - 130) * 4 + 2 - channel]);
    };
    constexpr size_t kRed = 0, kGreen = 1, kBlue = 2;
    // The lit half (columns 141 to 157): near, the square's own colour, its red some four times
    // its green and its blue as its green; far, red dimmed and the air's blue laid over it.
    std::array<int, 3> nearSum{}, farSum{};
    for (size_t column = 141; column <= 157; ++column) {
        SCOPED_TRACE(column);
        EXPECT_GT(at(near, column, kRed), 3 * at(near, column, kGreen));
        EXPECT_NEAR(at(near, column, kBlue), at(near, column, kGreen), 2);
        for (const size_t c : {kRed, kGreen, kBlue}) {
            nearSum[c] += at(near, column, c);
            farSum[c] += at(far, column, c);
        }
    }
    EXPECT_LT(farSum[kRed], nearSum[kRed] - 17 * 2);
    EXPECT_GT(farSum[kBlue], nearSum[kBlue] + 17 * 3);
    EXPECT_GT(farSum[kBlue], farSum[kGreen] + 17 * 2);
    // The fin's shadow (columns 162 to 178): near, as dark as the light reaching it; far, the
    // air's own light over it, bluer than red.
    for (size_t column = 162; column <= 178; ++column) {
        SCOPED_TRACE(column);
        EXPECT_LE(at(near, column, kBlue), at(near, column, kRed) + 2);
        EXPECT_GE(at(far, column, kBlue), at(near, column, kBlue) + 5);
        EXPECT_GT(at(far, column, kBlue) - at(near, column, kBlue), at(far, column, kRed) - at(near, column, kRed));
    }
}

// The square placed from the title's object record is a moving body, so the frame step's
// tree of a path-traced frame gathers it as one: its slot, and a sphere about it that holds
// it. The movers' passes wait on Ray Reconstruction's denoising as well as on the shade being
// asked: the frame step, with no Streamline here, leaves them out; the same renderer's next
// frame, denoised by Ray Reconstruction, lets them in and they run.
TEST_F(D3D12ModelsByRayTest, ThePlacedObjectIsAMovingBodyWhoseShadeThePathTracerMakes)
{
    RendererOptions options;
    options.pathTracing = true;
    options.ptMoverShade = true;
    options.rayReconstruction = true;
    D3D12ModelPass& pass = drawSquare(options, true, true);
    D3D12Renderer::Impl& impl = renderer->impl();
    const D3D12ModelTopLevels& levels = pass.rays().topLevels;
    ASSERT_EQ(levels.movingBodyCount(), 1u);
    EXPECT_EQ(levels.movingInstances(), 1u);
    EXPECT_TRUE(levels.movingSlots()[0]);
    ASSERT_EQ(levels.movingBodySpheres().size(), 1u);
    const std::array<float, 4>& sphere = levels.movingBodySpheres()[0];
    const std::array<float, 8>& box = levels.modelBoxes()[0];
    ASSERT_EQ(box[3], 1.0f) << "the square's box in the tree";
    for (size_t a = 0; a < 3; ++a) {
        EXPECT_NEAR(sphere[a], (box[a] + box[4 + a]) * 0.5f, 1e-5f) << a;
        EXPECT_GE(sphere[3], box[4 + a] - box[a]) << a;
    }
    EXPECT_EQ(pass.pathGate().flags() & kPtMovers, 0u) << "no Ray Reconstruction in the frame step";
    EXPECT_FALSE(pass.pathPasses().record().moversRan);

    // The next frame of the same picture, with Ray Reconstruction denoising it.
    D3D12ModelFrame frame;
    std::string reason;
    ASSERT_TRUE(impl.prepareModelFrame(frame, reason)) << reason;
    frame.rayReconstruction = true;
    impl.clearDepthPlane(true, false);
    ++D3D12HubProbe::framesBuilt(impl);
    pass.drawModels(D3D12HubProbe::gpu(impl), D3D12HubProbe::drawState(impl), frame);
    D3D12HubProbe::gpu(impl).submit(false);
    D3D12HubProbe::gpu(impl).finish();
    for (const std::string& m : static_cast<gfx::D3d12Device*>(D3D12HubProbe::gpu(impl).device())->messages())
        ADD_FAILURE() << m;
    EXPECT_EQ(pass.state().refusedDraws, 0u) << pass.state().lastRefusal;
    EXPECT_NE(pass.pathGate().flags() & kPtMovers, 0u) << pathTracerText(pass.pathGate(), pass.pathPasses().record());
    EXPECT_EQ(pass.scopeTotals().count("models path movers"), 1u);
    EXPECT_TRUE(pass.pathPasses().record().moversRan);
    EXPECT_EQ(pass.pathPasses().record().moverFrames, 1u);
}

} // namespace
} // namespace qv::test
