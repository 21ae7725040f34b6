// The model pass's frame drawn through the Vulkan executor on lavapipe: placed models land
// where their vertices put them, in the colour their per-draw blocks carry, the nearer one
// kept by the reversed depth whatever the order, and a model whose nodes are not ready
// leaves its pixels alone.
#include "render/d3d12/d3d12_model_pass.h"

#include "d3d12_model_asset_fixture.h"
#include "d3d12_pipeline_rig.h"
#include "platform/gfx/d3d12_executor.h"
#include "platform/gfx/vk/vulkan_d3d12_executor.h"
#include "render/d3d12/d3d12_draw_state.h"
#include "render/d3d12/d3d12_model_frame.h"
#include "render/d3d12/d3d12_model_history.h"
#include "render/model_pass/model_lighting.h"
#include "render/shaders/shader_compiler_identity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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
        std::string reason;
        EXPECT_TRUE(plat::gfx::VulkanD3d12Executor::open(executor, reason)) << reason;
        if (!executor)
            return;
        scope = std::make_unique<plat::gfx::D3d12ExecutorScope>(r.rig.softDevice(), *executor);
        const D3D12Program* vsModel = addProgram(r, text, "vsModel", "vs_5_0");
        const D3D12Program* vsFull = addProgram(r, text, "vsFull", "vs_5_0");
        const D3D12Program* psModel = addProgram(r, text, "psModel", "ps_5_0");
        const D3D12Program* psPhoto = addProgram(r, text, "psPhoto", "ps_5_0");
        const D3D12Program* psOther = addProgram(r, text, "psOther", "ps_5_0");
        pass.createModelPrograms(
            [=](const ModelProgramRow& row, const char*, bool, const D3D12Program*& out, bool& refusedByList) {
                refusedByList = false;
                const std::string entry = row.entry;
                out = entry == "vsModel"               ? vsModel
                      : entry[0] == 'v'                ? vsFull
                      : entry == "psModel"             ? psModel
                      : entry.rfind("psPhoto", 0) == 0 ? psPhoto
                                                       : psOther;
                return std::string();
            },
            false, MicromapAsk{}, r.programs, true);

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
        pass.setShadowMapMaker([](uint32_t, D3D12Texture&, std::string&) { return false; });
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
    // The advanced world: lit by the stage's sky and sun, at an exposure of 2, the sun
    // 60 degrees off the face's normal.
    p.frame.worldFlags = {true, true};
    p.frame.exposure = 2;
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

    // The sun's light is pi over the exposure, at a cosine of one half.
    const double lit = 3.14159265358979 / 2 * 0.5;
    const std::array<int, 4> expectedLit = {int(std::lround(255 * std::min(1.0, lit))), int(std::lround(255 * lit / 2)),
                                            int(std::lround(255 * lit / 4)), 255};
    const std::vector<std::array<uint8_t, 4>> pixels = p.pixels();
    ASSERT_EQ(pixels.size(), 64u);
    for (uint32_t i = 0; i < 64; ++i) {
        const uint32_t x = i % 8, y = i / 8;
        const bool covered = x >= 5 && x <= 6 && y >= 2 && y <= 5;
        const std::array<int, 4> expected = covered ? expectedLit : std::array<int, 4>{128, 128, 128, 255};
        for (size_t c = 0; c < 4; ++c)
            EXPECT_NEAR(pixels[i][c], expected[c], 1) << x << ", " << y << " channel " << c;
    }
}

} // namespace
} // namespace qv::test
