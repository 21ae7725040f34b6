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
#include "render/shaders/shader_compiler_identity.h"

#include <gtest/gtest.h>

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

const D3D12Program* addProgram(PipelineRig& r, const char* entry, const char* profile)
{
    std::vector<uint8_t> code;
    std::string error;
    EXPECT_TRUE(compileShaderText(kModelPrograms, entry, profile, 0, code, error)) << entry << ": " << error;
    const D3D12Program* program = r.programs.addProgram(std::move(code), &error);
    EXPECT_NE(program, nullptr) << error;
    return program;
}

TEST(D3D12ModelPassPictureTest, TheNearerModelKeepsItsPixelsAndAnUnreadyModelDrawsNone)
{
    PipelineRig r;
    std::unique_ptr<plat::gfx::VulkanD3d12Executor> executor;
    std::string reason;
    ASSERT_TRUE(plat::gfx::VulkanD3d12Executor::open(executor, reason)) << reason;
    plat::gfx::D3d12ExecutorScope scope(r.rig.softDevice(), *executor);

    const D3D12Program* vsModel = addProgram(r, "vsModel", "vs_5_0");
    const D3D12Program* vsFull = addProgram(r, "vsFull", "vs_5_0");
    const D3D12Program* psModel = addProgram(r, "psModel", "ps_5_0");
    const D3D12Program* psOther = addProgram(r, "psOther", "ps_5_0");
    D3D12DrawState state{r.rig.gpu, r.pipelines};
    D3D12ModelPass pass;
    pass.createModelPrograms(
        [&](const ModelProgramRow& row, const char*, bool, const D3D12Program*& out, bool& refusedByList) {
            refusedByList = false;
            const std::string entry = row.entry;
            out = entry == "vsModel" ? vsModel : entry[0] == 'v' ? vsFull : entry == "psModel" ? psModel : psOther;
            return std::string();
        },
        false, MicromapAsk{}, r.programs, true);

    D3D12Texture picture = r.rig.committed(8, 8, 1, true);
    D3D12TextureDesc desc;
    desc.width = 8;
    desc.height = 8;
    desc.format = DXGI_FORMAT_D32_FLOAT;
    desc.depth = true;
    D3D12Texture depth;
    ASSERT_TRUE(r.rig.gpu.createCommittedTexture(desc, depth, &reason)) << reason;
    D3D12ModelFrame frame;
    frame.picture = &picture;
    frame.depth = &depth;
    frame.viewport = {0, 0, 8, 8};
    frame.scissor = {0, 0, 8, 8};

    // The first run makes the resources and points the pass at the device; then the
    // targets are cleared as the world passes leave them (reversed depth clears to 0).
    pass.drawModels(r.rig.gpu, state, frame);
    ASSERT_TRUE(pass.state().world.drew) << pass.state().world.reason;
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    pass.clearTarget(picture, grey, 0);
    pass.clearDepth(depth, 0.0f, 0);

    // Model 0 is near (greater depth) over the left half; model 1 far, drawn after it over
    // columns 2 to 7; model 2 would cover everything nearest of all, but its nodes are not
    // ready.
    Quad nearLeft(1, -1.0f, 0.0f, 0.75f), farRight(2, -0.5f, 1.0f, 0.25f), everywhere(3, -1.0f, 1.0f, 1.0f);
    const ColourFiller red({1, 0, 0, 1}), green({0, 1, 0, 1}), blue({0, 0, 1, 1});
    const std::vector<PlacedModelView> placed = {{&nearLeft.asset.view, &red},
                                                 {&farRight.asset.view, &green},
                                                 {&everywhere.asset.view, &blue}};
    frame.placedModels = &placed;
    pass.state().slots.nodesReady[0] = true;
    pass.state().slots.nodesReady[1] = true;
    pass.drawModels(r.rig.gpu, state, frame);
    EXPECT_EQ(pass.state().refusedDraws, 0u) << pass.state().lastRefusal;
    EXPECT_EQ(pass.state().world.instances, 2u);

    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    ASSERT_TRUE(r.rig.gpu.readPlaneRect(picture, 0, 0, 8, 8, bytes, pitch));
    EXPECT_EQ(executor->skipped(), 0u);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            const uint8_t* p = &bytes[y * pitch + x * 4];
            const std::array<uint8_t, 4> expected = x < 4 ? std::array<uint8_t, 4>{255, 0, 0, 255}
                                                          : std::array<uint8_t, 4>{0, 255, 0, 255};
            EXPECT_EQ((std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]}), expected) << x << ", " << y;
        }
    state.targets[0] = nullptr;
    state.depthTarget = nullptr;
}

} // namespace
} // namespace qv::test
