// The model pass's frame drawn through the Vulkan executor on lavapipe: placed models land
// where their vertices put them, in the colour their per-draw blocks carry, the nearer one
// kept by the reversed depth whatever the order, and a model whose nodes are not ready
// leaves its pixels alone.
#include "render/d3d12/model/d3d12_model_pass.h"

#include "d3d12_model_asset_fixture.h"
#include "platform/gfx/d3d12_executor.h"
#include "platform/gfx/vk/vulkan_d3d12_executor.h"
#include "render/d3d12/lights/d3d12_model_lamp_grid.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_history.h"
#include "render/d3d12/model/d3d12_model_programs.h"
#include "render/d3d12/pipelines/d3d12_draw_state.h"
#include "render/d3d12/pipelines/d3d12_pipeline_rig.h"
#include "render/d3d12/rays/d3d12_path_flags.h"
#include "render/d3d12/vendor_links/d3d12_rt_restir.h"
#include "render/model_pass/model_pass_lighting.h"
#include "render/shaders/shader_compiler_identity.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

namespace qv::test {
namespace {

// The model vertex's position is taken as clip space; a model's colour is its per-draw
// block's mdParams row, which the placed model fills.
constexpr const char* kModelPrograms = R"(
cbuffer ModelDraw : register(b5) { float4 md[28]; };
float4 vsModel(float3 p : POSITION) : SV_Position { return float4(p, 1); }
float4 vsFull(uint id : SV_VertexID) : SV_Position
{ return float4(float(id & 1) * 4 - 1, float(id >> 1) * 4 - 1, 0, 1); }
float4 psModel(float4 p : SV_Position) : SV_Target { return md[13]; }
float4 psOther(float4 p : SV_Position) : SV_Target { return float4(0, 0, 0, 1); }
Texture2D photograph : register(t115);
float4 psPhoto(float4 p : SV_Position) : SV_Target { return photograph.Load(int3(p.xy, 0)); }
)";

class ColourFiller : public ModelDrawFiller {
public:
    explicit ColourFiller(std::array<float, 4> colour) : colour_(colour) {}
    void fillDraw(const ModelDrawContext&, ModelDrawBlock& block) const override
    {
        std::memcpy(&block[13 * 4], colour_.data(), sizeof colour_);
    }

private:
    std::array<float, 4> colour_;
};

// A quad over x0..x1 (clip space) from top to bottom at depth z, as two triangles.
struct Quad {
    Quad(uint64_t serial, float x0, float x1, float z) : asset(serial, 4)
    {
        const float corners[4][3] = {{x0, -1, z}, {x1, -1, z}, {x0, 1, z}, {x1, 1, z}};
        for (size_t i = 0; i < 4; ++i)
            std::memcpy(&asset.vertices[i * ModelAssetView::vertexBytes], corners[i], sizeof corners[i]);
        asset.indices = {0, 1, 2, 2, 1, 3};
        asset.view.indices = asset.indices;
        asset.view.primitives = primitives;
        asset.view.materials = materials;
    }
    OwnedModelAsset asset;
    // Masked, so the opaque pass's second sweep draws it and lays its depth (the executor
    // does not run the depth pre-pass's draws, which have no colour target); double-sided,
    // so the winding of the corners does not matter here.
    const std::vector<ModelMaterialView> materials = {{true, false, true}};
    const std::vector<ModelPrimitiveView> primitives = {{0, 6, 0, -1, false, 0}};
};

// The advanced world's model programs: the vertex placed by its per-draw block's pose rows
// (rotation and scale, then its position from the eye), seen through the frame block's
// camera rows and projection; its colour the block's albedo lit by the frame's key light
// on a face that looks back at the camera.
constexpr const char* kLitPrograms = R"(
cbuffer ModelFrame : register(b4) { float4 mfR0, mfR1, mfR2, mfProj, mfDepth, mfSun, mfSunE; };
cbuffer ModelDraw : register(b5) { float4 md[28]; };
float4 vsModel(float3 p : POSITION) : SV_Position
{
    float3 r = float3(dot(md[0].xyz, p) + md[0].w, dot(md[1].xyz, p) + md[1].w, dot(md[2].xyz, p) + md[2].w);
    float3 v = float3(dot(mfR0.xyz, r), dot(mfR1.xyz, r), dot(mfR2.xyz, r));
    return float4(mfProj.x * v.x / v.z + mfProj.z, mfProj.w - mfProj.y * v.y / v.z, 0.5, 1);
}
float4 vsFull(uint id : SV_VertexID) : SV_Position
{ return float4(float(id & 1) * 4 - 1, float(id >> 1) * 4 - 1, 0, 1); }
float4 psModel(float4 p : SV_Position) : SV_Target
{ return float4(md[13].rgb * mfSunE.rgb * saturate(dot(float3(0, 0, -1), mfSun.xyz)), 1); }
float4 psOther(float4 p : SV_Position) : SV_Target { return float4(0, 0, 0, 1); }
float4 psPhoto(float4 p : SV_Position) : SV_Target { return float4(0, 0, 0, 1); }
)";

const D3D12Program* addProgram(PipelineRig& r, const char* text, const char* entry, const char* profile)
{
    std::vector<uint8_t> code;
    std::string error;
    EXPECT_TRUE(compileShaderText(text, entry, profile, 0, code, error)) << entry << ": " << error;
    const D3D12Program* program = r.programs.addProgram(std::move(code), &error);
    EXPECT_NE(program, nullptr) << error;
    return program;
}

// The pass over an 8 × 8 picture and depth, its programs those above, drawing through the
// executor.
struct PictureRig {
    explicit PictureRig(const char* text = kModelPrograms)
    {
        if (!openExecutor())
            return;
        const D3D12Program* vsModel = addProgram(r, text, "vsModel", "vs_5_0");
        const D3D12Program* vsFull = addProgram(r, text, "vsFull", "vs_5_0");
        const D3D12Program* psModel = addProgram(r, text, "psModel", "ps_5_0");
        const D3D12Program* psPhoto = addProgram(r, text, "psPhoto", "ps_5_0");
        const D3D12Program* psOther = addProgram(r, text, "psOther", "ps_5_0");
        pass.createModelPrograms(
            [=](const ModelProgramRow& row, const char*, bool, const D3D12Program*& out, bool& refusedByList) {
                refusedByList = false;
                const std::string entry = row.entry;
                out = entry == "vsModel" ? vsModel
                      : entry[0] == 'v'  ? vsFull
                      // The one-sampler form of psModel stands in as psModel does.
                      : entry == "psModel" || entry == "psModelOneSampler" ? psModel
                      : entry.rfind("psPhoto", 0) == 0                     ? psPhoto
                                                                           : psOther;
                return std::string();
            },
            false, MicromapAsk{}, r.programs, true);
        makeTargets();
    }
    // The pass with the program's own model programs, compiled into the folder given.
    explicit PictureRig(const std::filesystem::path& cacheFolder)
    {
        if (!openExecutor())
            return;
        const D3D12CompileSetup setup{cacheFolder, {}, nullptr};
        testing::internal::CaptureStdout();
        pass.createModelPrograms(modelProgramMaker(setup, 0, r.programs, log), false, MicromapAsk{}, r.programs, true);
        testing::internal::GetCapturedStdout();
        makeTargets();
    }
    bool openExecutor()
    {
        std::string reason;
        EXPECT_TRUE(plat::gfx::VulkanD3d12Executor::open(executor, reason)) << reason;
        if (!executor)
            return false;
        scope = std::make_unique<plat::gfx::D3d12ExecutorScope>(r.rig.softDevice(), *executor);
        return true;
    }
    void makeTargets()
    {
        picture = r.rig.committed(8, 8, 1, true);
        depth = sampledDepth(r.rig.gpu, 8, 8);
        frame.picture = &picture;
        frame.depth = &depth;
        frame.hasDepth = true;
        frame.viewport = {0, 0, 8, 8};
        frame.scissor = {0, 0, 8, 8};

        // The resources are made and the targets cleared as the world passes leave them
        // (reversed depth clears to 0).
        EXPECT_TRUE(pass.ensureResources(r.rig.gpu, state)) << pass.resourceFailure();
        // The self-shadow map's draws lay depth only, which the executor does not run.
        pass.setShadowMapMaker([](uint32_t, uint32_t, D3D12Texture&, std::string&) { return false; });
        const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        pass.clearTarget(picture, grey, 0);
        pass.clearDepth(depth, 0.0f, 0);
    }
    ~PictureRig()
    {
        state.targets[0] = nullptr;
        state.depthTarget = nullptr;
        for (D3D12Texture*& t : state.textures)
            t = nullptr;
    }
    // The picture's pixels, row by row.
    std::vector<std::array<uint8_t, 4>> pixels()
    {
        std::vector<uint8_t> bytes;
        uint32_t pitch = 0;
        EXPECT_TRUE(r.rig.gpu.readPlaneRect(picture, 0, 0, 8, 8, bytes, pitch));
        std::vector<std::array<uint8_t, 4>> out;
        for (uint32_t y = 0; y < 8 && !bytes.empty(); ++y)
            for (uint32_t x = 0; x < 8; ++x) {
                const uint8_t* p = &bytes[y * pitch + x * 4];
                out.push_back({p[0], p[1], p[2], p[3]});
            }
        return out;
    }

    PipelineRig r;
    ProgramLog log;
    std::unique_ptr<plat::gfx::VulkanD3d12Executor> executor;
    std::unique_ptr<plat::gfx::D3d12ExecutorScope> scope;
    D3D12DrawState state{r.rig.gpu, r.pipelines};
    D3D12ModelPass pass;
    D3D12Texture picture;
    D3D12Texture depth;
    D3D12ModelFrame frame;
};

constexpr std::array<uint8_t, 4> kRed = {255, 0, 0, 255}, kGreen = {0, 255, 0, 255};

TEST(D3D12ModelPassPictureTest, TheNearerModelKeepsItsPixelsAndAnUnreadyModelDrawsNone)
{
    PictureRig p;
    ASSERT_TRUE(p.executor);
    // Model 0 is near (greater depth) over the left half; model 1 far, drawn after it over
    // columns 2 to 7; model 2 would cover everything nearest of all, but its nodes are not
    // ready.
    Quad nearLeft(1, -1.0f, 0.0f, 0.75f), farRight(2, -0.5f, 1.0f, 0.25f), everywhere(3, -1.0f, 1.0f, 1.0f);
    const ColourFiller red({1, 0, 0, 1}), green({0, 1, 0, 1}), blue({0, 0, 1, 1});
    std::vector<PlacedModelView> placed = {{&nearLeft.asset.view, &red},
                                           {&farRight.asset.view, &green},
                                           {&everywhere.asset.view, &blue}};
    placed[0].nodeRows = placed[1].nodeRows = oneNodeRows(); // the third has no nodes ready
    p.frame.placedModels = &placed;
    p.pass.drawModels(p.r.rig.gpu, p.state, p.frame);
    EXPECT_EQ(p.pass.state().refusedDraws, 0u) << p.pass.state().lastRefusal;
    EXPECT_EQ(p.pass.state().world.instances, 2u);

    const std::vector<std::array<uint8_t, 4>> pixels = p.pixels();
    ASSERT_EQ(pixels.size(), 64u);
    for (uint32_t i = 0; i < 64; ++i)
        EXPECT_EQ(pixels[i], i % 8 < 4 ? kRed : kGreen) << i % 8 << ", " << i / 8;
    EXPECT_EQ(p.executor->skipped(), 0u);
}

TEST(D3D12ModelPassPictureTest, ThePhotographIsLaidBehindAndOverByTheModelsOpacity)
{
    PictureRig p;
    ASSERT_TRUE(p.executor);
    // A blue photograph behind; the left model drawn over it, then the photograph over all
    // at half the model's opacity.
    p.pass.photograph() = p.r.rig.committed(8, 8);
    const std::vector<uint32_t> blue(64, 0xFFFF0000u);
    p.r.rig.gpu.uploadTexels(p.pass.photograph(), blue.data(), 32, 0, 0, 8, 8, 4, 0);
    Quad left(1, -1.0f, 0.0f, 0.75f);
    const ColourFiller red({1, 0, 0, 1});
    std::vector<PlacedModelView> placed = {{&left.asset.view, &red}};
    placed[0].nodeRows = oneNodeRows();
    p.frame.placedModels = &placed;
    ModelLighting look;
    int photograph = 0;
    look.sourceHandle = &photograph;
    look.photographName = "blue.png";
    look.photoValue = 0.5f;
    p.frame.look = &look;
    p.pass.drawModels(p.r.rig.gpu, p.state, p.frame);
    EXPECT_EQ(p.pass.state().refusedDraws, 0u) << p.pass.state().lastRefusal;
    EXPECT_EQ(p.pass.state().world.photograph, "blue.png behind, over the model at 0.500000");

    const std::vector<std::array<uint8_t, 4>> pixels = p.pixels();
    ASSERT_EQ(pixels.size(), 64u);
    for (uint32_t i = 0; i < 64; ++i) {
        // Where the model is: half red, half blue; elsewhere the photograph over itself.
        const std::array<int, 4> expected = i % 8 < 4 ? std::array<int, 4>{128, 0, 128, 255}
                                                      : std::array<int, 4>{0, 0, 255, 255};
        for (size_t c = 0; c < 4; ++c)
            EXPECT_NEAR(pixels[i][c], expected[c], 1) << i % 8 << ", " << i / 8 << " channel " << c;
    }
}

// Places a model by its pose: its rotation rows scaled, and its position from the eye.
class PoseFiller : public ModelDrawFiller {
public:
    PoseFiller(const MotionPose& pose, const std::array<double, 3>& eye, std::array<float, 4> albedo)
        : pose_(pose), eye_(eye), albedo_(albedo)
    {}
    void fillDraw(const ModelDrawContext&, ModelDrawBlock& block) const override
    {
        for (size_t row = 0; row < 3; ++row) {
            for (size_t c = 0; c < 3; ++c)
                block[row * 4 + c] = pose_.rotation[row * 3 + c] * pose_.scale;
            block[row * 4 + 3] = float(pose_.position[row] - eye_[row]);
        }
        std::memcpy(&block[13 * 4], albedo_.data(), sizeof albedo_);
    }

private:
    MotionPose pose_;
    std::array<double, 3> eye_;
    std::array<float, 4> albedo_;
};

TEST(D3D12ModelPassPictureTest, APlacedModelIsDrawnLitInTheAdvancedWorldWhereItsPoseIsSeen)
{
    // The advanced world: lit by the stage's sky and sun at the frame's exposure, or the
    // sky's where the frame has none.
    struct Case {
        float frameExposure, skyExposure, exposure;
    };
    for (const Case c : {Case{2, 0.5f, 2}, Case{0, 4, 4}}) {
        PictureRig p(kLitPrograms);
        ASSERT_TRUE(p.executor);
        // The camera at the eye looks along +z with y down; its lens of 8 console pixels over a
        // shown 8 × 8 centred at (4, 4). The model stands 4 units ahead and 1 to the right, a
        // quad 1 wide and 2 high: it covers columns 5 and 6, rows 2 to 5.
        p.frame.eye = {100, -20, 50};
        p.frame.lensH = 8;
        p.frame.displaySize = {8, 8};
        p.frame.screenOffset = {4, 4};
        p.frame.metresPerUnit = 1;
        // The sun 60 degrees off the face's normal.
        p.frame.worldFlags = {true, true};
        p.frame.exposure = c.frameExposure;
        p.frame.skyExposure = c.skyExposure;
        p.frame.sunDirection = {0, -0.8660254037844386, -0.5};
        MotionPose pose;
        pose.position = {101, -20, 54};
        Quad model(1, -0.5f, 0.5f, 0.0f);
        const PoseFiller filler(pose, p.frame.eye, {1, 0.5f, 0.25f, 1});
        std::vector<PlacedModelView> placed = {{&model.asset.view, &filler}};
        placed[0].nodeRows = oneNodeRows();
        p.frame.placedModels = &placed;
        p.pass.drawModels(p.r.rig.gpu, p.state, p.frame);
        EXPECT_EQ(p.pass.state().refusedDraws, 0u) << p.pass.state().lastRefusal;
        EXPECT_TRUE(p.pass.state().lighting.worldLit);
        EXPECT_EQ(p.pass.state().lighting.exposure, c.exposure);

        // The sun's light is pi over the exposure, at a cosine of one half.
        const double lit = 3.14159265358979 / c.exposure * 0.5;
        const std::array<int, 4> expectedLit = {int(std::lround(255 * std::min(1.0, lit))),
                                                int(std::lround(255 * lit / 2)), int(std::lround(255 * lit / 4)), 255};
        const std::vector<std::array<uint8_t, 4>> pixels = p.pixels();
        ASSERT_EQ(pixels.size(), 64u);
        for (uint32_t i = 0; i < 64; ++i) {
            const uint32_t x = i % 8, y = i / 8;
            const bool covered = x >= 5 && x <= 6 && y >= 2 && y <= 5;
            const std::array<int, 4> expected = covered ? expectedLit : std::array<int, 4>{128, 128, 128, 255};
            for (size_t ch = 0; ch < 4; ++ch)
                EXPECT_NEAR(pixels[i][ch], expected[ch], 1)
                    << x << ", " << y << " channel " << ch << " at exposure " << c.exposure;
        }
    }
}

// A flame drawn by the program's own effect programs adds its light along the view ray only
// up to the scene's depth, as the screen's depth holds it: all of it with nothing or
// something far behind, part of it with the scene inside the flame, none with the scene
// before it.
TEST(D3D12ModelPassPictureTest, AFlamesLightIsCutWhereTheScenesDepthStandsBeforeIt)
{
    TempFolder cache;
    PictureRig p(cache.root());
    ASSERT_TRUE(p.executor);
    ASSERT_EQ(p.pass.programs().failure(), "");
    // The camera looks along +z with y down, a lens of 8 pixels over the 8 x 8 picture; the
    // flame's sphere (radius 0.5) stands 4.5 ahead, before pixel (4, 4).
    p.frame.eye = {0, 0, 0};
    p.frame.lensH = 8;
    p.frame.displaySize = {8, 8};
    p.frame.screenOffset = {4, 4};
    p.frame.metresPerUnit = 1;
    const std::array<std::array<float, 4>, 3> flames[] = {{{{0, 0, 4, 0.5f}, {0, 0, 1, 1}, {0.5f, 0, 0, 1}}}};
    p.frame.flames = flames;
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    // The red the flame leaves at (4, 4) and at (0, 0), over a scene at view depth z (0: none).
    const auto drawnOver = [&](float z) {
        const Float4 depth = p.pass.state().frameBlock.mfDepth;
        p.pass.clearTarget(p.picture, grey, 0);
        p.pass.clearDepth(p.depth, z > 0 ? depth[0] + depth[1] / z : 0.0f, 0);
        p.pass.drawSmokeFlamesStreaks(p.r.rig.gpu, p.state, p.frame);
        EXPECT_EQ(p.pass.state().smoke, "");
        EXPECT_EQ(p.pass.effectCounts().flames, 1u);
        const std::vector<std::array<uint8_t, 4>> pixels = p.pixels();
        EXPECT_EQ(pixels.at(0), (std::array<uint8_t, 4>{128, 128, 128, 255})) << "outside the flame's box";
        return int(pixels.at(4 * 8 + 4)[0]) - 128;
    };
    drawnOver(0); // the frame block's depth words are the pass's from here on
    ASSERT_GT(p.pass.state().frameBlock.mfDepth[1], 0.0f);
    const int whole = drawnOver(0);
    EXPECT_GT(whole, 40);
    EXPECT_NEAR(drawnOver(20), whole, 1) << "the scene far behind the flame";
    const int half = drawnOver(4.5f);
    EXPECT_GT(half, whole / 4);
    EXPECT_LT(half, whole * 3 / 4);
    EXPECT_EQ(drawnOver(2), 0) << "the scene before the flame";
    EXPECT_EQ(p.executor->skipped(), 0u);
}

// The light at each pixel's and the path tracer's programs stood in for (they trace rays,
// which this compiler does not take): fixed guides, a light that reads the view depth, a
// first path pass that writes the path light, a bounce pass that writes the hit distance,
// and a composite that shows the path light.
constexpr const char* kRayStandIns = R"(
struct Guides { float depth : SV_Target0; float4 normal : SV_Target1; float4 motion : SV_Target2; };
Guides psGuides(float4 p : SV_Position)
{ Guides g; g.depth = 7.0; g.normal = float4(0.5, 0.5, 1.0, 1.0); g.motion = float4(0, 0, 0, 3); return g; }
Texture2D<float> viewDepth : register(t62);
struct Light { float4 light : SV_Target0; float4 air : SV_Target1; };
Light psLight(float4 p : SV_Position)
{ Light l; l.light = float4(viewDepth.Load(int3(p.xy, 0)) / 8.0, 0.25, 0.5, 1.0); l.air = float4(1, 1, 1, 1); return l; }
RWTexture2D<float4> pathLight : register(u0);
RWTexture2D<float> hit : register(u3);
[numthreads(8, 8, 1)] void csFirst(uint3 id : SV_DispatchThreadID) { pathLight[id.xy] = float4(0.25, 0.5, 0.75, 1.0); }
[numthreads(8, 8, 1)] void csBounce(uint3 id : SV_DispatchThreadID) { hit[id.xy] = 2.0; }
[numthreads(8, 8, 1)] void csNothing(uint3 id : SV_DispatchThreadID) {}
Texture2D<float4> shownLight : register(t76);
float4 psComposite(float4 p : SV_Position) : SV_Target { return shownLight.Load(int3(p.xy, 0)); }
float4 psNothing(float4 p : SV_Position) : SV_Target { return float4(0, 0, 0, 1); }
float4 psLamp(float4 p : SV_Position) : SV_Target { return float4(0.5, 0.75, 0, 1); }
RWTexture2D<float4> moverOut : register(u2);
Texture2D<float4> moverSums : register(t89);
[numthreads(8, 8, 1)] void csSums(uint3 id : SV_DispatchThreadID) { moverOut[id.xy] = float4(0.25, 0.5, 0, 1); }
[numthreads(8, 8, 1)] void csHold(uint3 id : SV_DispatchThreadID)
{ moverOut[id.xy] = moverSums.Load(int3(id.xy, 0)) * 2.0; }
)";

// ReSTIR DI's context stood in for: one reservoir array of the render size.
struct LampsContext final : RtxdiContext {
    LampsContext(uint32_t w, uint32_t h) : width(w), height(h) {}
    RtxdiReservoirLayout reservoirLayout() const override { return {width * 16, width * height}; }
    void setFrameIndex(uint32_t) override {}
    RtxdiResampling resampling() const override { return {}; }
    void setResampling(const RtxdiResampling&) override {}
    RtxdiRuntime runtime() const override { return {}; }
    uint32_t width, height;
};

// What the denoiser was asked, recorded by a stand-in for NRD's integration.
struct DenoiseRecord {
    std::vector<plat::nrd::CommonSettings> common;
    std::vector<uint32_t> denoisers;
    std::vector<plat::nrd::Textures> textures;
};
DenoiseRecord* gDenoiseRecord = nullptr;

class RecordingIntegration final : public plat::nrd::Integration {
public:
    int32_t create(const std::string&, uint32_t, uint32_t, const uint32_t*, uint32_t) override { return 0; }
    void destroy() override {}
    void newFrame() override {}
    void setCommonSettings(const plat::nrd::CommonSettings& settings) override
    {
        gDenoiseRecord->common.push_back(settings);
    }
    void setReblurSettings(uint32_t, const plat::nrd::ReblurSettings&) override {}
    void setRelaxSettings(const plat::nrd::RelaxSettings&) override {}
    void denoise(uint32_t denoiser, const plat::nrd::Textures& textures, void*) override
    {
        gDenoiseRecord->denoisers.push_back(denoiser);
        gDenoiseRecord->textures.push_back(textures);
    }
    uint64_t poolBytes() const override { return 0; }
};

std::unique_ptr<plat::nrd::Integration> makeRecording(const std::filesystem::path&, void*, void*,
                                                      const plat::nrd::Callbacks&, std::string&)
{
    return std::make_unique<RecordingIntegration>();
}

// The picture rig with the ray and path programs stood in for and a placed model, its
// denoiser recording its requests.
struct RayPictureRig : PictureRig {
    RayPictureRig()
    {
        if (!executor)
            return;
        gDenoiseRecord = &record;
        made = {{"psGuides", addProgram(r, kRayStandIns, "psGuides", "ps_5_0")},
                {"psLight", addProgram(r, kRayStandIns, "psLight", "ps_5_0")},
                {"psComposite", addProgram(r, kRayStandIns, "psComposite", "ps_5_0")},
                {"psLamp", addProgram(r, kRayStandIns, "psLamp", "ps_5_0")},
                {"psNothing", addProgram(r, kRayStandIns, "psNothing", "ps_5_0")},
                {"csFirst", addProgram(r, kRayStandIns, "csFirst", "cs_5_0")},
                {"csBounce", addProgram(r, kRayStandIns, "csBounce", "cs_5_0")},
                {"csNothing", addProgram(r, kRayStandIns, "csNothing", "cs_5_0")},
                {"csSums", addProgram(r, kRayStandIns, "csSums", "cs_5_0")},
                {"csHold", addProgram(r, kRayStandIns, "csHold", "cs_5_0")}};
        const auto maker = [this](const ModelProgramRow& row, const char*, bool, const D3D12Program*& out,
                                  bool& refusedByList) {
            refusedByList = false;
            const std::string entry = row.entry;
            const char* standIn = entry == "psGiGuides"                ? "psGuides"
                                  : entry == "psGiRt"                  ? "psLight"
                                  : entry == "psLampRt"                ? "psLamp"
                                  : entry == "csMoverShade"            ? "csSums"
                                  : entry == "csMoverShadeHold"        ? "csHold"
                                  : entry == "psPathComposite"         ? "psComposite"
                                  : entry.rfind("csPathFirst", 0) == 0 ? "csFirst"
                                  : entry.rfind("csPath", 0) == 0 && entry.rfind("csPathCache", 0) != 0 &&
                                          entry != "csPathHitView"
                                      ? "csBounce"
                                  : entry[0] == 'c' ? "csNothing"
                                                    : "psNothing";
            out = made.at(standIn);
            return std::string();
        };
        pass.programs().createRayQueryPrograms(maker, true, MicromapAsk{});
        pass.programs().createPathPrograms(maker, true, MicromapAsk{});
        pass.useDenoiser({}, makeRecording);
        placed = {{&model.asset.view, &red}};
        placed[0].nodeRows = oneNodeRows();
        frame.placedModels = &placed;
    }
    ~RayPictureRig() { gDenoiseRecord = nullptr; }

    // A 32-bit float texture's texels.
    std::vector<float> floats(D3D12Texture& texture)
    {
        std::vector<uint8_t> bytes;
        uint32_t pitch = 0;
        EXPECT_TRUE(r.rig.gpu.readPlaneRect(texture, 0, 0, texture.width, texture.height, bytes, pitch));
        std::vector<float> out(size_t(texture.width) * texture.height);
        for (uint32_t y = 0; y < texture.height && !bytes.empty(); ++y)
            std::memcpy(&out[size_t(y) * texture.width], &bytes[y * pitch], texture.width * 4);
        return out;
    }
    // The frame's light at each pixel on, as the ray frame's start sees it when the top
    // level and the global illumination by ray are ready, then the occlusion step.
    // Gives whether the occlusion was drawn.
    bool drawLight(bool shadowsByRay = false)
    {
        if (!started)
            pass.drawModels(r.rig.gpu, state, frame);
        started = true;
        pass.state().frameBlock.mfRt10[3] = 2;
        pass.state().frameBlock.mfRt[0] = shadowsByRay ? 1.0f : 0.0f;
        pass.beginFrameHistory(frame);
        const bool occlusion = pass.drawModelOcclusion(frame);
        pass.beginScope(nullptr);
        r.rig.gpu.submit(false);
        r.rig.gpu.finish();
        return occlusion;
    }

    // The path tracer's passes after the surfaces pass: its targets given to the draw state,
    // taken off it again, then the passes; false when the targets were refused.
    bool drawPath()
    {
        if (!pass.ensurePathTargets(frame))
            return false;
        state.directTarget = nullptr;
        state.directSet = {};
        pass.drawPathTracer(frame);
        pass.beginScope(nullptr);
        return true;
    }
    // A texture's texels as RGBA8, shown through the composite's stand-in from t76.
    std::vector<std::array<uint8_t, 4>> shown(D3D12Texture& texture)
    {
        D3D12Texture target = r.rig.committed(texture.width, texture.height, 1, true);
        state.textures[76] = &texture;
        state.texturesChanged = true;
        pass.drawFullScreen(target, 0, texture.width, texture.height, made.at("psComposite"), nullptr, nullptr,
                            nullptr);
        state.textures[76] = nullptr;
        r.rig.gpu.submit(false);
        r.rig.gpu.finish();
        std::vector<uint8_t> bytes;
        uint32_t pitch = 0;
        EXPECT_TRUE(r.rig.gpu.readPlaneRect(target, 0, 0, target.width, target.height, bytes, pitch));
        std::vector<std::array<uint8_t, 4>> out;
        for (uint32_t y = 0; y < target.height && !bytes.empty(); ++y)
            for (uint32_t x = 0; x < target.width; ++x) {
                const uint8_t* t = &bytes[y * pitch + x * 4];
                out.push_back({t[0], t[1], t[2], t[3]});
            }
        return out;
    }

    std::map<std::string, const D3D12Program*> made;
    DenoiseRecord record;
    bool started = false;
    Quad model{1, -1.0f, 1.0f, 0.5f};
    const ColourFiller red{{1, 0, 0, 1}};
    std::vector<PlacedModelView> placed;
};

TEST(D3D12ModelPassPictureTest, TheLightAtEachPixelDrawsItsGuidesAndLightInTheViewAndIsDenoisedFrameByFrame)
{
    RayPictureRig p;
    ASSERT_TRUE(p.executor);
    p.frame.scissor = {2, 0, 8, 8}; // the view's rectangle: columns 2 to 7
    p.drawLight();
    const ModelOcclusion& o = p.pass.occlusion();
    ASSERT_TRUE(o.light.drawn);
    EXPECT_EQ(p.pass.state().refusedDraws, 0u) << p.pass.state().lastRefusal;
    for (const char* scope : {"models light guides", "models light at each pixel", "models light denoised"})
        EXPECT_EQ(p.pass.scopeTotals().count(scope), 1u) << scope;

    // The guides and the light inside the view's rectangle; the clear values outside it.
    ModelHistorySlot& now = const_cast<ModelHistorySlot&>(
        p.pass.pathTargets().history[p.pass.rays().history.pingPong()]);
    const std::vector<float> depth = p.floats(now.viewDepth.texture);
    const std::vector<std::array<uint8_t, 4>> light = p.shown(const_cast<D3D12Texture&>(o.light.noisy.texture));
    ASSERT_EQ(depth.size(), 64u);
    ASSERT_EQ(light.size(), 64u);
    for (uint32_t i = 0; i < 64; ++i) {
        const bool inside = i % 8 >= 2;
        EXPECT_EQ(depth[i], inside ? 7.0f : 1.0e6f) << i % 8 << ", " << i / 8;
        if (inside) {
            EXPECT_EQ(light[i], (std::array<uint8_t, 4>{223, 64, 128, 255})) << i % 8 << ", " << i / 8;
        }
    }

    // The denoiser took the slot's guides, the noisy light in and the denoised light out,
    // restarting its history on the first frame; the busy query says the history fills.
    ASSERT_EQ(p.record.textures.size(), 1u);
    EXPECT_EQ(p.record.denoisers[0], plat::nrd::kReblurDiffuse);
    plat::nrd::Textures& taken = p.record.textures[0];
    EXPECT_EQ(taken[plat::nrd::Slot::InViewZ], now.viewDepth.texture.resource.Get());
    EXPECT_EQ(taken[plat::nrd::Slot::InDiffuseRadianceHitDistance], o.light.noisy.texture.resource.Get());
    EXPECT_EQ(taken[plat::nrd::Slot::OutDiffuseRadianceHitDistance], o.light.denoised.texture.resource.Get());
    EXPECT_TRUE(p.record.common[0].restart);
    EXPECT_EQ(p.record.common[0].rectSize, (std::array<uint32_t, 2>{8, 8}));
    EXPECT_TRUE(o.denoisedThisFrame);
    EXPECT_EQ(o.denoisedInARow, 1u);
    std::string text;
    EXPECT_TRUE(p.pass.lightFillingText(&text));
    EXPECT_EQ(text, "the light at each pixel by ray is filling: 1 of " +
                        std::to_string(p.pass.rays().history.historyLength()) + " frames kept");

    // The next frame keeps the history: the other slot, the frame index one on, no restart.
    const uint32_t slot = p.pass.rays().history.pingPong();
    p.drawLight();
    EXPECT_NE(p.pass.rays().history.pingPong(), slot);
    ASSERT_EQ(p.record.common.size(), 2u);
    EXPECT_FALSE(p.record.common[1].restart);
    EXPECT_EQ(p.record.common[1].frameIndex, p.record.common[0].frameIndex + 1);
    EXPECT_EQ(p.pass.occlusion().denoisedInARow, 2u);
    // An inset of the same frame keeps the world's light: no second denoised frame.
    p.pass.drawInset(p.r.rig.gpu, p.state, p.frame);
    EXPECT_EQ(p.pass.state().inset.reason, "");
    EXPECT_EQ(p.record.common.size(), 2u);
    EXPECT_EQ(p.pass.occlusion().denoisedInARow, 2u);

    // Without NRD (the loader finds nothing here) the light is drawn but not denoised, and
    // the busy query stays quiet.
    p.pass.useDenoiser({});
    p.drawLight();
    EXPECT_TRUE(p.pass.occlusion().light.drawn);
    EXPECT_FALSE(p.pass.occlusion().denoisedThisFrame);
    EXPECT_EQ(p.pass.occlusion().light.lastError, "NRD would not be made (1)");
    const std::vector<std::string>& problems = p.pass.notes().texts();
    EXPECT_NE(
        std::find(problems.begin(), problems.end(), "the light at each pixel's denoiser: NRD would not be made (1)"),
        problems.end());
    EXPECT_FALSE(p.pass.lightFillingText(&text));
}

TEST(D3D12ModelPassPictureTest, ThePathTracerTracesItsTwoPassesDenoisesAndCompositesThePathLightIntoThePicture)
{
    RayPictureRig p;
    ASSERT_TRUE(p.executor);
    p.pass.drawModels(p.r.rig.gpu, p.state, p.frame);
    ASSERT_TRUE(p.drawPath());
    EXPECT_EQ(p.pass.state().refusedDraws, 0u) << p.pass.state().lastRefusal;
    for (const char* scope : {"models path", "models path bounces", "models path denoised", "models path composite"})
        EXPECT_EQ(p.pass.scopeTotals().count(scope), 1u) << scope;
    const PathPassRecord& record = p.pass.pathPasses().record();
    EXPECT_EQ(record.pathFrames, 1u);
    EXPECT_TRUE(record.denoisedThisFrame);
    EXPECT_EQ(record.denoisedFrames, 1u);
    EXPECT_TRUE(record.compositeDrew);
    EXPECT_EQ(record.denoiserReason, "");
    EXPECT_FALSE(record.cacheOn) << "the report's words of the frame's cache";
    EXPECT_EQ(record.cacheReason, p.pass.radianceCache().reason());

    // Diffuse and specular went to ReBLUR's pair together.
    ASSERT_EQ(p.record.denoisers.size(), 1u);
    EXPECT_EQ(p.record.denoisers[0], plat::nrd::kReblurDiffuseSpecular);
    const ModelPathTargets& t = p.pass.pathTargets();
    plat::nrd::Textures& taken = p.record.textures[0];
    EXPECT_EQ(taken[plat::nrd::Slot::InSpecularRadianceHitDistance], t.specularIn.texture.resource.Get());
    EXPECT_EQ(taken[plat::nrd::Slot::OutDiffuseRadianceHitDistance], t.diffuseOut.texture.resource.Get());

    // The first pass's light shown in the picture; the bounces wrote the hit distance.
    p.r.rig.gpu.submit(false);
    p.r.rig.gpu.finish();
    const std::vector<std::array<uint8_t, 4>> pixels = p.pixels();
    ASSERT_EQ(pixels.size(), 64u);
    for (uint32_t i = 0; i < 64; ++i)
        EXPECT_EQ(pixels[i], (std::array<uint8_t, 4>{64, 128, 191, 255})) << i % 8 << ", " << i / 8;
    const std::vector<float> hit = p.floats(const_cast<D3D12Texture&>(t.hit.texture));
    ASSERT_EQ(hit.size(), 64u);
    EXPECT_EQ(hit[27], 2.0f);

    // Without NRD the composite still shows the path light, and the reason is kept.
    p.pass.useDenoiser({});
    ASSERT_TRUE(p.drawPath());
    EXPECT_FALSE(p.pass.pathPasses().record().denoisedThisFrame);
    EXPECT_EQ(p.pass.pathPasses().record().denoiserReason, "NRD would not be made (1)");
    EXPECT_EQ(p.pass.pathPasses().record().pathFrames, 2u);
    const std::vector<std::string>& problems = p.pass.notes().texts();
    EXPECT_NE(std::find(problems.begin(), problems.end(), "the path's denoiser: NRD would not be made (1)"),
              problems.end());
}

TEST(D3D12ModelPassPictureTest, TheLampsShadowsAreDrawnThroughTheReservoirsAndDenoisedBesideTheLight)
{
    RayPictureRig p;
    ASSERT_TRUE(p.executor);
    // ReSTIR DI stood in for, and one lamp in the frame's grid, shadowed through it.
    p.pass.frameLights().library = {[](uint32_t, uint32_t w, uint32_t h) -> std::unique_ptr<RtxdiContext> {
                                        return std::make_unique<LampsContext>(w, h);
                                    },
                                    [](uint32_t count) { return std::vector<int8_t>(size_t(count) * 2, 0); }};
    GridLamp lamp;
    lamp.position = {0, 0, 4};
    lamp.reach = 10;
    lamp.colour = {1, 1, 1};
    const std::vector<GridLamp> lamps = {lamp};
    p.frame.lamps = lamps;
    p.frame.lampsWanted = true;
    p.frame.lampShadows = LampShadowMode::Rtxdi;
    p.frame.rays.gi = true;
    // The occlusion is asked, but the sun's shadows are traced by ray: only the light draws.
    ModelLighting look;
    look.occlusionA = true;
    p.frame.look = &look;
    EXPECT_FALSE(p.drawLight(true));
    const FrameLightRing& ring = p.pass.frameLights().ring;
    ASSERT_TRUE(ring.lightsStaged()) << ring.reason();
    const ModelOcclusion& o = p.pass.occlusion();
    EXPECT_TRUE(o.lamps.drawn);
    EXPECT_EQ(o.lamps.toggle, 1u);
    EXPECT_EQ(p.pass.scopeTotals().count("models lamps' shadows"), 1u);
    EXPECT_EQ(ring.inForce(), LampShadowMode::Rtxdi) << "kept while they drew";

    // The lamps' signal drawn over the view, then denoised by ReLAX after the light's ReBLUR.
    const std::vector<std::array<uint8_t, 4>> shadow = p.shown(const_cast<D3D12Texture&>(o.lamps.noisy.texture));
    ASSERT_EQ(shadow.size(), 64u);
    EXPECT_EQ(shadow[27], (std::array<uint8_t, 4>{128, 191, 0, 255}));
    EXPECT_EQ(p.record.denoisers, (std::vector<uint32_t>{plat::nrd::kReblurDiffuse, plat::nrd::kRelaxDiffuse}));
    ASSERT_EQ(p.record.textures.size(), 2u);
    EXPECT_EQ(p.record.textures[1][plat::nrd::Slot::InDiffuseRadianceHitDistance],
              o.lamps.noisy.texture.resource.Get());
    EXPECT_EQ(p.record.textures[1][plat::nrd::Slot::OutDiffuseRadianceHitDistance], o.lamps.out.texture.resource.Get());
    EXPECT_EQ(o.light.lampsDenoised, 1u);

    // Without the denoiser the lamps' shadows count as not drawn.
    p.pass.useDenoiser({});
    p.drawLight(true);
    EXPECT_FALSE(p.pass.occlusion().lamps.drawn);
    EXPECT_EQ(p.pass.occlusion().light.lampsDenoised, 1u);
}

TEST(D3D12ModelPassPictureTest, TheMoversShadeInPassesAndTheHoldTakesTheLastPassSums)
{
    RayPictureRig p;
    ASSERT_TRUE(p.executor);
    p.frame.moverPasses = 2;
    p.pass.drawModels(p.r.rig.gpu, p.state, p.frame);
    // The gate let the movers' shading in.
    p.pass.pathGate().setFlags(kPtMovers);
    ASSERT_TRUE(p.drawPath());
    EXPECT_EQ(p.pass.state().refusedDraws, 0u) << p.pass.state().lastRefusal;
    EXPECT_EQ(p.pass.scopeTotals().count("models path movers"), 1u);
    const PathPassRecord& record = p.pass.pathPasses().record();
    EXPECT_TRUE(record.moversRan);
    EXPECT_EQ(record.moverFrames, 1u);
    EXPECT_EQ(p.pass.pathPasses().holdIndex(), 1u) << "the hold went to the other held target";

    // The hold read the last pass's sums and wrote the held target it flipped to.
    const ModelPathTargets& t = p.pass.pathTargets();
    const std::vector<std::array<uint8_t, 4>> held = p.shown(const_cast<D3D12Texture&>(t.moverHeld[1].texture));
    ASSERT_EQ(held.size(), 64u);
    EXPECT_EQ(held[36], (std::array<uint8_t, 4>{128, 255, 0, 255}));
    EXPECT_EQ(p.state.unordered[2], nullptr) << "the passes' views are let go";
}

} // namespace
} // namespace qv::test
